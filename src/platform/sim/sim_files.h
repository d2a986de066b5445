// The simulated PC's files: the real DosFiles on a temporary directory, with
// faults a test can plant on particular files (a file that cannot be read,
// cannot be created, a full disk, a read error part-way through a file).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/dos_files.h"

namespace gabby::sim {

class SimFiles : public DosFiles {
 public:
  // How a test names a file (DOS or slash separators, relative to the
  // temporary directory, or already a path inside it) becomes a Linux path.
  using PathMapper = std::function<std::string(std::string_view)>;
  explicit SimFiles(PathMapper testPath) : testPath_(std::move(testPath)) {}

  // Each fault applies to the file the test names, however the program names
  // it, from the next open on.
  // Open to read or read-write: 5, once afterOpens opens have passed.
  void MakeUnreadable(std::string_view path, uint32_t afterOpens = 0);
  void MakeUncreatable(std::string_view path);                  // create, append, rename to: 5
  void MakeFull(std::string_view path, uint32_t bytesAllowed);  // writing past that size: 101
  void FailReadsAfter(std::string_view path, uint32_t offset);  // reading past that offset: 100

  FileHandle Open(std::string_view dosPath, FileAccess access) override;
  std::size_t ReadSome(FileHandle h, void* buffer, std::size_t n) override;
  std::size_t ReadBlock(FileHandle h, void* buffer, std::size_t n) override;
  void Write(FileHandle h, const void* data, std::size_t n) override;
  void Close(FileHandle h) override;
  void Rename(std::string_view fromDosPath, std::string_view toDosPath) override;

 private:
  enum class FaultKind { kUnreadable, kUncreatable, kFull, kReadError };
  struct Fault {
    FaultKind kind;
    std::string path;  // as the test named it
    uint32_t limit = 0;
    uint32_t opensLeft = 0;  // opens that pass before the fault strikes
  };
  struct OpenFile {
    FileAccess access;
    const Fault* full = nullptr;
    const Fault* readError = nullptr;
  };

  Fault* FindFault(std::string_view dosPath, FaultKind kind);
  // Whether the fault applies to this open (counting down its free opens).
  static bool Strikes(Fault* fault);
  // How many of n bytes a read at the handle's position may take; notes the
  // read error when the read reaches past the failing offset.
  std::size_t ReadAllowance(FileHandle h, std::size_t n);

  PathMapper testPath_;
  std::deque<Fault> faults_;  // only grows at the end, so OpenFile may point into it
  std::map<FileHandle, OpenFile> open_;
};

}  // namespace gabby::sim
