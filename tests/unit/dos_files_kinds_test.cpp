// What DosFiles opens: regular files only, logs that several programs append
// to, and a file put in place of another in one step.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>

#include "platform/dos_files.h"

namespace gabby {
namespace {

// Each test works in its own new directory, mapped as drive C, so a DOS name at the top of C: and
// Path() of the same name mean one file. Files are prepared and checked with plain streams, so the
// results do not depend on DosFiles itself.
class DosFilesKindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/gabby-kinds-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    files_.MapDrive('C', dir_);
  }
  void TearDown() override {
    // With an error code given, a failed removal does not throw out of TearDown.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void MakeFile(const std::string& name, const std::string& content) {
    std::ofstream out(Path(name), std::ios::binary);
    out << content;
  }
  // Binary mode keeps CR LF as written. A missing file reads as an empty string.
  std::string Contents(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Open, given a few seconds: a blocked open is released by opening the
  // pipe's other end, and counts as a failure.
  FileHandle OpenWithin(const std::string& dosPath, FileAccess access, const std::string& fifo) {
    // The async policy forces a second thread. A deferred call would run inside get(), where no
    // time limit applies.
    auto opening = std::async(std::launch::async, [&] { return files_.Open(dosPath, access); });
    if (opening.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
      ADD_FAILURE() << dosPath << " blocked in open";
      // On Linux, opening a pipe for both reading and writing does not wait and supplies both
      // ends, which lets the stuck open return. It has to happen before get(), which would
      // otherwise wait forever, and the descriptor stays open until get() is done.
      const int release = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
      const FileHandle h = opening.get();
      if (release >= 0) close(release);
      return h;
    }
    return opening.get();
  }

  std::string dir_;
  DosFiles files_;
};

TEST_F(DosFilesKindsTest, ANamedPipeIsRefusedForEveryAccessWithoutBlocking) {
  ASSERT_EQ(mkfifo(Path("GABBY.LOG").c_str(), 0644), 0);
  for (FileAccess access : {FileAccess::kRead, FileAccess::kCreate, FileAccess::kAppend,
                            FileAccess::kAppendOrCreate, FileAccess::kReadWrite}) {
    const int label = static_cast<int>(access);
    EXPECT_EQ(OpenWithin("C:\\GABBY.LOG", access, Path("GABBY.LOG")), kNoFile) << label;
    // Taking the result also clears it, so each access mode starts without the code of the one
    // before.
    EXPECT_EQ(files_.TakeIoResult(), kDosAccessDenied) << label;
    EXPECT_EQ(files_.OpenRefusal(), Path("GABBY.LOG") + " is a named pipe, not a regular file")
        << label;
  }
  // A pipe with a reader at its other end is refused all the same.
  const int reader = open(Path("GABBY.LOG").c_str(), O_RDONLY | O_NONBLOCK);
  // While this read end is held, a write-only open of the pipe would succeed at once. The refusal
  // below must therefore come from the kind of file, not from a failed open.
  ASSERT_GE(reader, 0);
  EXPECT_EQ(OpenWithin("C:\\GABBY.LOG", FileAccess::kAppend, Path("GABBY.LOG")), kNoFile);
  EXPECT_EQ(files_.TakeIoResult(), kDosAccessDenied);
  close(reader);
}

TEST_F(DosFilesKindsTest, DevicesAndSocketsAreRefusedAndTheNoteGoesWithTheNextOpen) {
  // The link is followed to judge the kind, but the note names the path that was asked for.
  ASSERT_EQ(symlink("/dev/zero", Path("GABBY.CTL").c_str()), 0);
  EXPECT_EQ(files_.Open("C:\\GABBY.CTL", FileAccess::kRead), kNoFile);
  EXPECT_EQ(files_.TakeIoResult(), kDosAccessDenied);
  EXPECT_EQ(files_.OpenRefusal(), Path("GABBY.CTL") + " is a character device, not a regular file");

  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address starts zeroed and the copy stops one byte short, so the path stays terminated.
  std::strncpy(address.sun_path, Path("LASTUS01.DAT").c_str(), sizeof address.sun_path - 1);
  // Binding is what creates the socket's entry in the directory; it need not listen.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(files_.Open("C:\\LASTUS01.DAT", FileAccess::kRead), kNoFile);
  EXPECT_EQ(files_.TakeIoResult(), kDosAccessDenied);
  EXPECT_NE(files_.OpenRefusal().find("is a socket"), std::string::npos);
  close(listener);

  // A regular file opens, and a missing one is no refusal of this kind.
  MakeFile("USER.DAT", "x");
  const FileHandle h = files_.Open("C:\\USER.DAT", FileAccess::kRead);
  EXPECT_NE(h, kNoFile);
  EXPECT_EQ(files_.OpenRefusal(), "");
  files_.Close(h);
  EXPECT_EQ(files_.Open("C:\\MISSING.DAT", FileAccess::kRead), kNoFile);
  EXPECT_EQ(files_.TakeIoResult(), kDosFileNotFound);
  EXPECT_EQ(files_.OpenRefusal(), "");
}

TEST_F(DosFilesKindsTest, AppendingOrCreatingNeverTruncatesAndAlwaysWritesAtTheEnd) {
  // Two writers, as two nodes of one BBS: the first creates the file.
  const FileHandle first = files_.Open("C:\\GABBY.LOG", FileAccess::kAppendOrCreate);
  ASSERT_NE(first, kNoFile);
  const FileHandle second = files_.Open("C:\\GABBY.LOG", FileAccess::kAppendOrCreate);
  ASSERT_NE(second, kNoFile);
  files_.WriteText(first, "one\r\n");
  files_.WriteText(second, "two\r\n");
  // The first writer's own last write ended at byte 5, where "two" now stands. Writing there would
  // destroy it, so the text has to go to the file's current end.
  files_.WriteText(first, "three\r\n");
  files_.Close(first);
  files_.Close(second);
  // The first error is kept until taken, so this one check covers both opens, the three writes and
  // both closes.
  EXPECT_EQ(files_.TakeIoResult(), kDosOk);
  EXPECT_EQ(Contents("GABBY.LOG"), "one\r\ntwo\r\nthree\r\n");

  const FileHandle again = files_.Open("C:\\GABBY.LOG", FileAccess::kAppendOrCreate);
  files_.WriteText(again, "four\r\n");
  files_.Close(again);
  EXPECT_EQ(Contents("GABBY.LOG"), "one\r\ntwo\r\nthree\r\nfour\r\n");
}

TEST_F(DosFilesKindsTest, RenameReplacesTheOldFileInOneStep) {
  // The target exists in lower case, so the rename must find it by case-insensitive match;
  // otherwise a second file would appear beside it.
  MakeFile("gabby.dat", "old\r\n");
  MakeFile("GABBY.$$$", "new\r\n");
  files_.Rename("C:\\GABBY.$$$", "C:\\GABBY.DAT");
  EXPECT_EQ(files_.TakeIoResult(), kDosOk);
  EXPECT_EQ(Contents("gabby.dat"), "new\r\n");  // the name already on the disk
  EXPECT_FALSE(std::filesystem::exists(Path("GABBY.$$$")));

  // The source is gone now. The target must survive the failed rename, which rules out deleting it
  // before the source is known to exist.
  files_.Rename("C:\\GABBY.$$$", "C:\\GABBY.DAT");
  EXPECT_EQ(files_.TakeIoResult(), kDosFileNotFound);
  EXPECT_EQ(Contents("gabby.dat"), "new\r\n");
}

}  // namespace
}  // namespace gabby
