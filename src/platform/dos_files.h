// Files by DOS path, with DOS error codes, on a Linux file system.
//
// The program names its files the DOS way (C:\BBS\USER.DAT, \GABBY.CTL,
// GABBY.LOG). A DOS path is carried onto Linux like this:
//   - backslashes (and slashes) separate names;
//   - a drive letter X: starts at the directory mapped for X (GABBY_DRIVE_X),
//     an unmapped drive and a path that starts with a separator start at the
//     root directory (/ on a real machine);
//   - a relative path starts at the current directory;
//   - each name is matched without regard to case when no exact match exists;
//   - a path that holds a slash and no backslash or drive is a Linux path and
//     is used as it is.
//
// Operations keep DOS's error reporting: each failing call leaves its DOS
// error code pending (the first one is kept) until TakeIoResult collects it,
// the way the program's file-error capture expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace gabby {

// DOS error codes the program sees.
enum DosError : uint16_t {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosNoMoreFiles = 18,
  kDosReadPastEnd = 100,
  kDosFileExists = 80,
  kDosWriteFailed = 101,
  kDosFileNotOpen = 103,
};

// DOS file attributes (directory search).
constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrVolume = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;
constexpr uint8_t kAttrAnyFile = 0x3F;

enum class FileAccess {
  kRead,    // existing file, reading
  kCreate,  // create or truncate, writing
  kAppend,  // existing file, writing at its end
  // Writing at its end, the file made when missing; it is never truncated,
  // so files several programs append to (the chat log of several nodes)
  // lose nothing.
  kAppendOrCreate,
  kReadWrite,  // existing file, both
  // A new file, writing at its end, that only its owner may read or write;
  // a name already taken is refused (kDosFileExists), never reused.
  kCreateNew,
};

using FileHandle = int;
constexpr FileHandle kNoFile = -1;

// One directory search in progress (find first / find next).
struct FindData {
  std::string name;  // the entry's name as stored
  uint8_t attr = 0;
  uint32_t size = 0;
  // Search state.
  std::string directory;
  std::string pattern;
  uint8_t wantedAttr = 0;
  std::size_t nextIndex = 0;
};

class DosFiles {
 public:
  DosFiles() = default;
  // Handles are file descriptors this object owns: copies would close them twice.
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;
  // Closes the files still open.
  virtual ~DosFiles();

  // Where an unmapped drive and a rooted path start ("/" by default), the
  // current directory for relative paths (the process's by default), and the
  // directory a drive letter stands for.
  void SetRootDirectory(std::string dir) { root_ = std::move(dir); }
  void SetCurrentDirectory(std::string dir) { current_ = std::move(dir); }
  void MapDrive(char letter, std::string dir);
  // Maps every GABBY_DRIVE_<letter> of the process environment.
  void MapDrivesFromEnvironment();

  // The Linux path a DOS path stands for, with case-insensitive matching of
  // names that exist.
  std::string ResolvePath(std::string_view dosPath) const;

  // kNoFile on failure, with the DOS error pending. Only regular files open:
  // a named pipe would block the open or the reads, a device (/dev/zero)
  // would never end; both are refused as access denied.
  virtual FileHandle Open(std::string_view dosPath, FileAccess access);
  // Why the last Open refused its file when the DOS code cannot tell: the
  // path and what it is instead of a regular file. Empty after any other
  // Open.
  const std::string& OpenRefusal() const { return openRefusal_; }
  // Reads up to n bytes; returns how many were read (0 at the end).
  virtual std::size_t ReadSome(FileHandle h, void* buffer, std::size_t n);
  // Reads exactly n bytes, as a record read does; a short read leaves
  // kDosReadPastEnd pending. Returns the bytes actually read.
  virtual std::size_t ReadBlock(FileHandle h, void* buffer, std::size_t n);
  virtual void Write(FileHandle h, const void* data, std::size_t n);
  void WriteText(FileHandle h, std::string_view text) { Write(h, text.data(), text.size()); }
  virtual void Seek(FileHandle h, uint32_t position);
  virtual uint32_t Size(FileHandle h);
  virtual void Close(FileHandle h);
  // Gives the file a new name, replacing a file of that name in one step
  // (the old one stays whole until the new one takes its place); the DOS
  // error is left pending.
  virtual void Rename(std::string_view fromDosPath, std::string_view toDosPath);

  // Directory search by DOS mask (wildcards * and ?, matched without regard
  // to case), entries sorted by name. Returns the DOS error: 0, 2, 3 or 18.
  virtual uint16_t FindFirst(std::string_view dosMask, uint8_t attr, FindData& data);
  virtual uint16_t FindNext(FindData& data);

  // The pending DOS error of the last failing operation, cleared by taking.
  uint16_t TakeIoResult();
  // Puts back a result taken for an operation done in between (a write
  // made at a wait), so that the one it belongs to still finds it.
  void PutBackIoResult(uint16_t code) { NoteResult(code); }

 protected:
  void NoteResult(uint16_t code);

 private:
  std::string root_ = "/";
  std::string current_;
  std::map<char, std::string> drives_;
  uint16_t pending_ = 0;
  std::string openRefusal_;
  // The descriptors Open handed out and Close has not yet closed; any other
  // number is an invalid handle, so a stray handle never closes a descriptor
  // someone else owns.
  std::set<FileHandle> openHandles_;
};

// DOS wildcard match of a name against a mask (* and ?), case-insensitive.
bool MatchDosMask(std::string_view mask, std::string_view name);

}  // namespace gabby
