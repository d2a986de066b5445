// Files by DOS path on a Linux file system, with DOS error codes.
//
// Handles are the Linux file descriptors themselves; the set of descriptors
// this object opened tells a valid handle from a stale or invented one.
#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

namespace gabby {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The program's own upper-casing: only a-z change, so a CP437 letter such as
// 0x84 never equals 0x8E here, exactly as in every other comparison it makes.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  }
  return true;
}

bool HasDrivePrefix(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0]);
}

std::string JoinPath(const std::string& base, const std::vector<std::string>& names) {
  std::string out = base;
  for (const std::string& name : names) {
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
  }
  return out;
}

std::string ChildPath(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

// The name to use for `name` inside `dir`: the name itself when it exists,
// else the first entry (in byte order, so the choice never changes between
// runs) equal to it without regard to case, else the name as given so that a
// new file gets the name the program wrote.
std::string MatchNameInDirectory(const std::string& dir, const std::string& name) {
  struct stat st;
  if (lstat(ChildPath(dir, name).c_str(), &st) == 0) return name;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return name;
  std::string best;
  bool found = false;
  while (const dirent* entry = readdir(d)) {
    std::string_view candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (SameIgnoringCase(candidate, name) && (!found || candidate < best)) {
      best = std::string(candidate);
      found = true;
    }
  }
  closedir(d);
  return found ? best : name;
}

bool ParentIsDirectory(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const std::size_t cut = p.rfind('/');
  std::string parent = cut == std::string::npos ? "." : cut == 0 ? "/" : p.substr(0, cut);
  struct stat st;
  return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

uint16_t OpenErrorCode(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
      return ParentIsDirectory(path) ? kDosFileNotFound : kDosPathNotFound;
    case ENOTDIR:  // a name on the way is a file, so that directory is missing
      return kDosPathNotFound;
    case EEXIST: return kDosFileExists;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    default:  // EACCES, EPERM, EISDIR, EROFS and whatever else refuses the file
      return kDosAccessDenied;
  }
}

// What the sysop is told about a file refused for not being a regular one.
std::string RefusalOf(const std::string& path, mode_t mode) {
  const char* kind = S_ISFIFO(mode)   ? "a named pipe"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "something";
  return path + " is " + kind + ", not a regular file";
}

ssize_t ReadOnce(int fd, void* buffer, std::size_t n) {
  ssize_t got;
  do {
    got = read(fd, buffer, n);
  } while (got < 0 && errno == EINTR);
  return got;
}

// A descriptor we opened that the kernel calls bad was opened the other way
// round (reading a file opened for writing): DOS calls that access denied.
uint16_t ReadErrorCode(int error) { return error == EBADF ? kDosAccessDenied : kDosReadPastEnd; }

bool GlobMatch(std::string_view mask, std::string_view name) {
  std::size_t m = 0;
  std::size_t n = 0;
  std::size_t starMask = std::string_view::npos;
  std::size_t starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == '?' || UpperAscii(mask[m]) == UpperAscii(name[n]))) {
      ++m;
      ++n;
    } else if (starMask != std::string_view::npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

struct FoundEntry {
  std::string name;
  uint8_t attr = 0;
  uint32_t size = 0;
};

uint32_t ClampSize(off_t size) {
  if (size < 0) return 0;
  if (static_cast<unsigned long long>(size) > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(size);
}

// Every entry of the directory that the search reports, sorted by name.
// False when the directory cannot be read.
bool ListMatches(const std::string& dir, const std::string& pattern, uint8_t wantedAttr,
                 std::vector<FoundEntry>& out) {
  out.clear();
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return false;
  while (const dirent* entry = readdir(d)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!MatchDosMask(pattern, name)) continue;
    struct stat st;
    if (fstatat(dirfd(d), entry->d_name, &st, 0) != 0) continue;  // a dangling link is no entry
    const bool isDirectory = S_ISDIR(st.st_mode);
    const bool hidden = name.front() == '.';
    if (isDirectory && (wantedAttr & kAttrDirectory) == 0) continue;
    if (hidden && (wantedAttr & kAttrHidden) == 0) continue;
    FoundEntry found;
    found.name = std::string(name);
    if (isDirectory) found.attr |= kAttrDirectory;
    if (hidden) found.attr |= kAttrHidden;
    if ((st.st_mode & S_IWUSR) == 0) found.attr |= kAttrReadOnly;
    found.size = isDirectory ? 0 : ClampSize(st.st_size);
    out.push_back(std::move(found));
  }
  closedir(d);
  std::sort(out.begin(), out.end(),
            [](const FoundEntry& a, const FoundEntry& b) { return a.name < b.name; });
  return true;
}

// The directory is listed again for every step: a search is short and a
// FindData carries no list, so it stays a plain record the caller may copy.
uint16_t NextMatch(FindData& data) {
  std::vector<FoundEntry> entries;
  if (!ListMatches(data.directory, data.pattern, data.wantedAttr, entries)) return kDosNoMoreFiles;
  if (data.nextIndex >= entries.size()) return kDosNoMoreFiles;
  const FoundEntry& entry = entries[data.nextIndex++];
  data.name = entry.name;
  data.attr = entry.attr;
  data.size = entry.size;
  return kDosOk;
}

}  // namespace

DosFiles::~DosFiles() {
  for (FileHandle h : openHandles_) close(h);
}

void DosFiles::MapDrive(char letter, std::string dir) {
  if (!IsAsciiLetter(letter)) return;
  const char drive = UpperAscii(letter);
  if (dir.empty()) {
    drives_.erase(drive);
  } else {
    drives_[drive] = std::move(dir);
  }
}

void DosFiles::MapDrivesFromEnvironment() {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string name = std::string("GABBY_DRIVE_") + letter;
    const char* value = std::getenv(name.c_str());
    if (value != nullptr && *value != '\0') MapDrive(letter, value);
  }
}

std::string DosFiles::ResolvePath(std::string_view dosPath) const {
  const bool drive = HasDrivePrefix(dosPath);
  if (!drive && dosPath.find('/') != std::string_view::npos &&
      dosPath.find('\\') == std::string_view::npos) {
    return std::string(dosPath);
  }

  std::string base;
  bool anchored = true;  // false: relative to the current directory
  std::string_view rest = dosPath;
  if (drive) {
    const auto mapped = drives_.find(UpperAscii(dosPath[0]));
    base = mapped != drives_.end() ? mapped->second : root_;
    rest.remove_prefix(2);
  } else if (!rest.empty() && IsSeparator(rest.front())) {
    base = root_;
  } else {
    base = current_;
    anchored = false;
  }

  std::vector<std::string> names;
  std::size_t pos = 0;
  while (pos < rest.size()) {
    std::size_t end = pos;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view component = rest.substr(pos, end - pos);
    pos = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (!names.empty() && names.back() != "..") {
        names.pop_back();
      } else if (!anchored) {
        names.emplace_back("..");  // above the current directory: let the file system say
      }
      // At the top of a drive or the root, ".." stays there.
      continue;
    }
    names.push_back(MatchNameInDirectory(JoinPath(base, names), std::string(component)));
  }

  if (base.empty() && names.empty()) return std::string(".");
  std::string path = JoinPath(base, names);
  if (!rest.empty() && IsSeparator(rest.back()) && path.back() != '/') path += '/';
  return path;
}

FileHandle DosFiles::Open(std::string_view dosPath, FileAccess access) {
  openRefusal_.clear();
  if (dosPath.empty()) {
    NoteResult(kDosFileNotFound);
    return kNoFile;
  }
  const std::string path = ResolvePath(dosPath);
  // Not blocking: opening a named pipe would otherwise wait for its other
  // end; the file is refused right after anyway.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  switch (access) {
    case FileAccess::kRead: flags |= O_RDONLY; break;
    case FileAccess::kCreate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case FileAccess::kAppend: flags |= O_WRONLY | O_APPEND; break;
    case FileAccess::kAppendOrCreate: flags |= O_WRONLY | O_APPEND | O_CREAT; break;
    case FileAccess::kReadWrite: flags |= O_RDWR; break;
    case FileAccess::kCreateNew: flags |= O_WRONLY | O_APPEND | O_CREAT | O_EXCL; break;
  }
  const mode_t mode = access == FileAccess::kCreateNew ? 0600 : 0644;
  int fd;
  do {
    fd = open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    // ENXIO: a named pipe nobody reads, a socket, a device that is not there.
    struct stat st {};
    if (error == ENXIO && stat(path.c_str(), &st) == 0) openRefusal_ = RefusalOf(path, st.st_mode);
    NoteResult(OpenErrorCode(error, path));
    return kNoFile;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // Linux lets a directory be opened for reading; DOS does not.
    if (!S_ISDIR(st.st_mode)) openRefusal_ = RefusalOf(path, st.st_mode);
    close(fd);
    NoteResult(kDosAccessDenied);
    return kNoFile;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  openHandles_.insert(fd);
  return fd;
}

std::size_t DosFiles::ReadSome(FileHandle h, void* buffer, std::size_t n) {
  if (openHandles_.count(h) == 0) {
    NoteResult(kDosInvalidHandle);
    return 0;
  }
  if (n == 0) return 0;
  const ssize_t got = ReadOnce(h, buffer, n);
  if (got < 0) {
    NoteResult(ReadErrorCode(errno));
    return 0;
  }
  return static_cast<std::size_t>(got);
}

std::size_t DosFiles::ReadBlock(FileHandle h, void* buffer, std::size_t n) {
  if (openHandles_.count(h) == 0) {
    NoteResult(kDosInvalidHandle);
    return 0;
  }
  char* out = static_cast<char*>(buffer);
  std::size_t total = 0;
  while (total < n) {
    const ssize_t got = ReadOnce(h, out + total, n - total);
    if (got < 0) {
      NoteResult(ReadErrorCode(errno));
      return total;
    }
    if (got == 0) break;
    total += static_cast<std::size_t>(got);
  }
  if (total < n) NoteResult(kDosReadPastEnd);
  return total;
}

void DosFiles::Write(FileHandle h, const void* data, std::size_t n) {
  if (openHandles_.count(h) == 0) {
    NoteResult(kDosInvalidHandle);
    return;
  }
  const char* in = static_cast<const char*>(data);
  std::size_t left = n;
  while (left > 0) {
    const ssize_t put = write(h, in, left);
    if (put < 0) {
      if (errno == EINTR) continue;
      // EBADF on our own descriptor: the file was opened for reading only.
      NoteResult(errno == EBADF ? kDosAccessDenied : kDosWriteFailed);
      return;
    }
    if (put == 0) {  // the kernel took nothing: the disk cannot take more
      NoteResult(kDosWriteFailed);
      return;
    }
    in += put;
    left -= static_cast<std::size_t>(put);
  }
}

void DosFiles::Seek(FileHandle h, uint32_t position) {
  if (openHandles_.count(h) == 0) {
    NoteResult(kDosInvalidHandle);
    return;
  }
  if (lseek(h, static_cast<off_t>(position), SEEK_SET) < 0) {
    NoteResult(errno == EBADF ? kDosInvalidHandle : kDosReadPastEnd);
  }
}

uint32_t DosFiles::Size(FileHandle h) {
  struct stat st;
  if (openHandles_.count(h) == 0 || fstat(h, &st) != 0) {
    NoteResult(kDosInvalidHandle);
    return 0;
  }
  return ClampSize(st.st_size);
}

void DosFiles::Close(FileHandle h) {
  if (openHandles_.erase(h) == 0) {
    NoteResult(kDosInvalidHandle);
    return;
  }
  // Linux releases the descriptor even when close reports EINTR; never retry.
  if (close(h) != 0 && errno != EINTR) {
    NoteResult(errno == EBADF ? kDosInvalidHandle : kDosWriteFailed);
  }
}

void DosFiles::Rename(std::string_view fromDosPath, std::string_view toDosPath) {
  const std::string from = ResolvePath(fromDosPath);
  const std::string to = ResolvePath(toDosPath);
  if (rename(from.c_str(), to.c_str()) != 0) NoteResult(OpenErrorCode(errno, from));
}

uint16_t DosFiles::FindFirst(std::string_view dosMask, uint8_t attr, FindData& data) {
  data = FindData{};
  std::string_view dirPart;
  std::string_view namePart = dosMask;
  std::size_t cut = dosMask.size();
  while (cut > 0 && !IsSeparator(dosMask[cut - 1])) --cut;
  if (cut > 0) {
    dirPart = dosMask.substr(0, cut);
    namePart = dosMask.substr(cut);
  } else if (HasDrivePrefix(dosMask)) {
    dirPart = dosMask.substr(0, 2);
    namePart = dosMask.substr(2);
  }
  if (namePart.empty()) return kDosFileNotFound;

  const std::string dir = ResolvePath(dirPart);
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDosPathNotFound;

  data.directory = dir;
  data.pattern = std::string(namePart);
  data.wantedAttr = attr;
  data.nextIndex = 0;
  return NextMatch(data);
}

uint16_t DosFiles::FindNext(FindData& data) { return NextMatch(data); }

uint16_t DosFiles::TakeIoResult() {
  const uint16_t result = pending_;
  pending_ = 0;
  return result;
}

void DosFiles::NoteResult(uint16_t code) {
  if (pending_ == 0) pending_ = code;
}

bool MatchDosMask(std::string_view mask, std::string_view name) {
  if (GlobMatch(mask, name)) return true;
  // DOS gives every name an extension, empty when it has no dot: "*.*" and
  // "README.*" match README, and "*." matches exactly the names without one.
  if (name.find('.') != std::string_view::npos) return false;
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*") {
    return GlobMatch(mask.substr(0, mask.size() - 2), name);
  }
  if (!mask.empty() && mask.back() == '.') return GlobMatch(mask.substr(0, mask.size() - 1), name);
  return false;
}

}  // namespace gabby
