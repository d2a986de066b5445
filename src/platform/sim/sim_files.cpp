// Fault injection on top of the real DOS file services.
#include "platform/sim/sim_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace gabby::sim {

namespace {

// Only ASCII a to z are folded; bytes above 127 must match exactly. Strings of different lengths
// are unequal before any byte is compared.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// DOS names are case-blind, so a file the program creates under another
// spelling is still the file the test meant.
bool SameFile(const std::string& a, const std::string& b) {
  // Normalizing works on the text alone, so "." and ".." parts drop out even when the file does
  // not exist yet, as with a create.
  std::string x = std::filesystem::path(a).lexically_normal().string();
  std::string y = std::filesystem::path(b).lexically_normal().string();
  return SameIgnoringCase(x, y);
}

// Seeking by 0 from the current place reports the offset without moving it. A failed seek counts
// as offset 0.
uint64_t Position(FileHandle h) {
  off_t at = lseek(h, 0, SEEK_CUR);
  return at < 0 ? 0 : static_cast<uint64_t>(at);
}

bool IsAppend(FileAccess access) {
  return access == FileAccess::kAppend || access == FileAccess::kAppendOrCreate ||
         access == FileAccess::kCreateNew;
}

uint64_t FileSize(FileHandle h) {
  struct stat info {};
  return fstat(h, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

}  // namespace

void SimFiles::MakeUnreadable(std::string_view path, uint32_t afterOpens) {
  faults_.push_back({FaultKind::kUnreadable, std::string(path), 0, afterOpens});
}

void SimFiles::MakeUncreatable(std::string_view path) {
  faults_.push_back({FaultKind::kUncreatable, std::string(path), 0});
}

void SimFiles::MakeFull(std::string_view path, uint32_t bytesAllowed) {
  faults_.push_back({FaultKind::kFull, std::string(path), bytesAllowed});
}

void SimFiles::FailReadsAfter(std::string_view path, uint32_t offset) {
  faults_.push_back({FaultKind::kReadError, std::string(path), offset});
}

// The program's path is resolved only once a fault of the wanted kind turns up, so a file service
// with no such fault skips that work. The pointer returned stays good while further faults are
// planted, because the deque only grows at its end.
SimFiles::Fault* SimFiles::FindFault(std::string_view dosPath, FaultKind kind) {
  Fault* found = nullptr;
  std::string resolved;
  for (Fault& fault : faults_) {
    if (fault.kind != kind) continue;
    if (resolved.empty()) resolved = ResolvePath(dosPath);
    if (SameIgnoringCase(dosPath, fault.path) || SameFile(resolved, testPath_(fault.path))) {
      found = &fault;  // the latest planted fault of a kind wins
    }
  }
  return found;
}

// A fault that waits for some opens lets them pass first.
bool SimFiles::Strikes(Fault* fault) {
  // Each call may use up one free open, so it must be asked once per open. With afterOpens 2 the
  // first two calls answer false, taking the count to 1 and then 0, and the third and later ones
  // answer true.
  if (fault == nullptr) return false;
  if (fault->opensLeft == 0) return true;
  --fault->opensLeft;
  return false;
}

FileHandle SimFiles::Open(std::string_view dosPath, FileAccess access) {
  bool reads = access == FileAccess::kRead || access == FileAccess::kReadWrite;
  bool creates = access == FileAccess::kCreate || IsAppend(access);
  if ((reads && Strikes(FindFault(dosPath, FaultKind::kUnreadable))) ||
      (creates && Strikes(FindFault(dosPath, FaultKind::kUncreatable)))) {
    NoteResult(kDosAccessDenied);
    return kNoFile;
  }
  FileHandle h = DosFiles::Open(dosPath, access);
  if (h != kNoFile) {
    // Size and read faults are tied to the handle here, so one planted while a file is open leaves
    // that handle alone and takes effect at the next open.
    open_[h] = {access, FindFault(dosPath, FaultKind::kFull),
                FindFault(dosPath, FaultKind::kReadError)};
  }
  return h;
}

// With the fault at 100 in a file of 300 bytes, a read of 50 at position 80 would end at 130: the
// error is noted and 20 is returned. The end is capped at the file's size, so asking for more than
// a short file holds is no error by itself.
std::size_t SimFiles::ReadAllowance(FileHandle h, std::size_t n) {
  auto it = open_.find(h);
  if (it == open_.end() || it->second.readError == nullptr) return n;
  uint64_t limit = it->second.readError->limit;
  uint64_t at = Position(h);
  uint64_t end = std::min<uint64_t>(at + n, FileSize(h));
  if (end <= limit) return n;
  NoteResult(kDosReadPastEnd);
  return at < limit ? static_cast<std::size_t>(limit - at) : 0;
}

std::size_t SimFiles::ReadSome(FileHandle h, void* buffer, std::size_t n) {
  std::size_t allowed = ReadAllowance(h, n);
  if (allowed == 0 && n > 0) return 0;
  return DosFiles::ReadSome(h, buffer, allowed);
}

std::size_t SimFiles::ReadBlock(FileHandle h, void* buffer, std::size_t n) {
  std::size_t allowed = ReadAllowance(h, n);
  if (allowed == 0 && n > 0) return 0;
  return DosFiles::ReadBlock(h, buffer, allowed);
}

void SimFiles::Write(FileHandle h, const void* data, std::size_t n) {
  auto it = open_.find(h);
  if (it == open_.end() || it->second.full == nullptr) {
    DosFiles::Write(h, data, n);
    return;
  }
  // The limit is a position in the file, not a count per handle: appending handles are measured
  // from the file's size, others from where they stand. With limit 10 and position 8, a write of 5
  // has room for 2, stores those and notes the failure.
  uint64_t limit = it->second.full->limit;
  uint64_t at = IsAppend(it->second.access) ? FileSize(h) : Position(h);
  uint64_t room = at < limit ? limit - at : 0;
  if (n <= room) {
    DosFiles::Write(h, data, n);
    return;
  }
  // A full disk takes what fits and refuses the rest.
  if (room > 0) DosFiles::Write(h, data, static_cast<std::size_t>(room));
  NoteResult(kDosWriteFailed);
}

void SimFiles::Rename(std::string_view fromDosPath, std::string_view toDosPath) {
  // Only the target name is checked, since renaming creates that name; a fault planted on the
  // source does not stop the rename.
  if (Strikes(FindFault(toDosPath, FaultKind::kUncreatable))) {
    NoteResult(kDosAccessDenied);
    return;
  }
  DosFiles::Rename(fromDosPath, toDosPath);
}

void SimFiles::Close(FileHandle h) {
  // The system may hand the same descriptor number to a later open, so the entry with its fault
  // pointers goes along with the handle.
  open_.erase(h);
  DosFiles::Close(h);
}

}  // namespace gabby::sim
