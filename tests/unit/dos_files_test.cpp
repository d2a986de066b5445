// DOS paths, DOS error codes and directory search on a real file system.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gabby {
namespace {

// A scratch tree under /tmp:
//   root/        where rooted paths and unmapped drives start
//   c/           drive C
//   cur/         the current directory
class DosFilesTest : public ::testing::Test {
 protected:
  // The three directories are made before files_ is pointed at them, and each has a different
  // role, so a path resolved from the wrong start shows up in the expected text.
  void SetUp() override {
    char pattern[] = "/tmp/gabby-dosfiles-XXXXXX";
    // A fatal failure here ends SetUp, and googletest then skips the test body.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    top_ = pattern;
    MakeDir("root");
    MakeDir("c");
    MakeDir("cur");
    files_.SetRootDirectory(Path("root"));
    files_.SetCurrentDirectory(Path("cur"));
    files_.MapDrive('C', Path("c"));
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(top_, ignored);
  }

  std::string Path(const std::string& relative) const { return top_ + "/" + relative; }
  // Makes missing parents too. create_directories returns false when the directory is already
  // there, so making the same one twice fails the test.
  void MakeDir(const std::string& relative) {
    ASSERT_TRUE(std::filesystem::create_directories(Path(relative)));
  }
  // The parent directory must exist, since a stream creates none; the check at the end reports
  // that. A fatal failure leaves this helper, not the test that called it.
  void MakeFile(const std::string& relative, const std::string& content = "") {
    std::ofstream out(Path(relative), std::ios::binary);
    out << content;
    ASSERT_TRUE(out.good()) << relative;
  }
  std::string Contents(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string top_;
  DosFiles files_;
};

TEST_F(DosFilesTest, ResolvesDosPathsWithCaseMatching) {
  MakeDir("c/Bbs/Files/Area1");
  MakeFile("c/Bbs/User.Dat");
  MakeFile("c/Bbs/Files/Area1/readme.TXT");
  // Two names that differ in case alone. "dup" equals neither, and "DUP" wins because 'U' (0x55)
  // sorts before 'u' (0x75).
  MakeDir("c/Dup");
  MakeDir("c/DUP");
  MakeFile("root/Gabby.Ctl");
  MakeFile("cur/gabby.log");
  MakeDir("cur/Sub");

  struct Case {
    std::string dosPath;
    std::string expected;  // relative to the scratch tree
  } cases[] = {
      {"C:\\BBS\\USER.DAT", "c/Bbs/User.Dat"},
      {"c:\\bbs\\user.dat", "c/Bbs/User.Dat"},
      {"C:/bbs/USER.dat", "c/Bbs/User.Dat"},
      {"C:\\\\BBS\\\\USER.DAT", "c/Bbs/User.Dat"},
      {"C:\\BBS\\FILES\\AREA1\\README.TXT", "c/Bbs/Files/Area1/readme.TXT"},
      {"C:\\BBS\\.\\FILES\\..\\USER.DAT", "c/Bbs/User.Dat"},
      {"C:\\..\\BBS\\USER.DAT", "c/Bbs/User.Dat"},  // ".." stops at the drive's top
      {"C:\\BBS\\NEW.LOG", "c/Bbs/NEW.LOG"},          // not there yet: the name as given
      {"C:\\NOWHERE\\FILE.TXT", "c/NOWHERE/FILE.TXT"},
      {"C:\\BBS\\", "c/Bbs/"},
      {"C:", "c"},
      {"C:USER.DAT", "c/USER.DAT"},
      // An exact name wins; otherwise the first case-insensitive match in
      // byte order, so the choice is stable.
      {"C:\\Dup", "c/Dup"},
      {"C:\\dup", "c/DUP"},
      {"\\GABBY.CTL", "root/Gabby.Ctl"},
      {"Q:\\GABBY.CTL", "root/Gabby.Ctl"},  // unmapped drive
      {"GABBY.LOG", "cur/gabby.log"},
      {"SUB\\X.TXT", "cur/Sub/X.TXT"},
      {"..\\C\\BBS", "cur/../c/Bbs"},  // relative paths may climb
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files_.ResolvePath(c.dosPath), Path(c.expected)) << c.dosPath;
  }
  // A lone backslash keeps its slash at the end, while an empty path gives the current directory
  // with none.
  EXPECT_EQ(files_.ResolvePath("\\"), Path("root/"));
  EXPECT_EQ(files_.ResolvePath(""), Path("cur"));
}

// Without a drive letter or a backslash, a path with slashes gets no case matching and no prefix:
// c/bbs stays although the disk has Bbs, and the relative path is not put under cur. "C:/bbs" in
// the table above is still a DOS path because of its drive.
TEST_F(DosFilesTest, LinuxPathsAreUsedAsTheyAre) {
  MakeDir("c/Bbs");
  EXPECT_EQ(files_.ResolvePath(Path("c/bbs/user.dat")), Path("c/bbs/user.dat"));
  EXPECT_EQ(files_.ResolvePath("relative/dir/file"), "relative/dir/file");
}

TEST(DosFilesDefaults, RootIsSlashAndCurrentIsTheProcesses) {
  // With no directories set, rooted paths start at "/" and relative ones stay relative, so the
  // system resolves them against the process's own directory. The NO_SUCH names should match
  // nothing there, which leaves their spelling alone.
  DosFiles files;
  EXPECT_EQ(files.ResolvePath("\\TMP"), "/tmp");
  EXPECT_EQ(files.ResolvePath("Z:\\TMP\\"), "/tmp/");
  EXPECT_EQ(files.ResolvePath("NO_SUCH_NAME_QX.TXT"), "NO_SUCH_NAME_QX.TXT");
  EXPECT_EQ(files.ResolvePath("NO_SUCH_DIR_QX\\A.TXT"), "NO_SUCH_DIR_QX/A.TXT");
}

TEST_F(DosFilesTest, DrivesComeFromTheEnvironment) {
  MakeDir("d/Mail");
  ASSERT_EQ(setenv("GABBY_DRIVE_D", Path("d").c_str(), 1), 0);
  ASSERT_EQ(setenv("GABBY_DRIVE_E", "", 1), 0);
  // A new object rather than the fixture's, so the drives come from the environment alone and the
  // unmapped E falls back to "/" instead of the scratch root.
  DosFiles files;
  files.MapDrivesFromEnvironment();
  EXPECT_EQ(files.ResolvePath("d:\\MAIL\\X.MSG"), Path("d/Mail/X.MSG"));
  EXPECT_EQ(files.ResolvePath("E:\\TMP"), "/tmp");  // empty value: unmapped
  // The environment belongs to the whole process, so tests that run later would see these values.
  unsetenv("GABBY_DRIVE_D");
  unsetenv("GABBY_DRIVE_E");
}

TEST_F(DosFilesTest, CreatesUnderACaseMismatchedDirectory) {
  MakeDir("c/Bbs");
  FileHandle h = files_.Open("C:\\BBS\\GABBY.LOG", FileAccess::kCreate);
  ASSERT_NE(h, kNoFile);
  files_.WriteText(h, "hello");
  files_.Close(h);
  EXPECT_EQ(files_.TakeIoResult(), kDosOk);
  EXPECT_EQ(Contents("c/Bbs/GABBY.LOG"), "hello");
  // The file must go into the existing Bbs, not into a second directory spelled as the path was.
  EXPECT_FALSE(std::filesystem::exists(Path("c/BBS")));

  // Found again under any spelling.
  h = files_.Open("c:\\bbs\\gabby.log", FileAccess::kRead);
  ASSERT_NE(h, kNoFile);
  char buffer[8] = {};
  EXPECT_EQ(files_.ReadSome(h, buffer, sizeof buffer), 5u);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  files_.Close(h);
  EXPECT_EQ(files_.TakeIoResult(), kDosOk);
}

// The code tells where the path broke: a missing last part is "file not found", while a missing
// directory or a plain file used as one is "path not found". A directory in the place of the file
// is "access denied" for reading, creating and appending alike.
TEST_F(DosFilesTest, OpenFailuresGiveDosCodes) {
  MakeDir("c/Bbs");
  MakeFile("c/Bbs/User.Dat", "x");
  struct Case {
    const char* dosPath;
    FileAccess access;
    uint16_t expected;
  } cases[] = {
      {"C:\\BBS\\MISSING.DAT", FileAccess::kRead, kDosFileNotFound},
      {"C:\\BBS\\MISSING.DAT", FileAccess::kAppend, kDosFileNotFound},
      {"C:\\BBS\\MISSING.DAT", FileAccess::kReadWrite, kDosFileNotFound},
      {"C:\\NODIR\\USER.DAT", FileAccess::kRead, kDosPathNotFound},
      {"C:\\NODIR\\NEW.DAT", FileAccess::kCreate, kDosPathNotFound},
      {"C:\\BBS\\USER.DAT\\X", FileAccess::kRead, kDosPathNotFound},  // a file on the way
      {"C:\\BBS", FileAccess::kRead, kDosAccessDenied},               // a directory is no file
      {"C:\\BBS", FileAccess::kCreate, kDosAccessDenied},
      {"C:\\BBS", FileAccess::kAppend, kDosAccessDenied},
      {"", FileAccess::kRead, kDosFileNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files_.Open(c.dosPath, c.access), kNoFile) << c.dosPath;
    // Must be taken in each round, or the first row's code would hide the later ones.
    EXPECT_EQ(files_.TakeIoResult(), c.expected) << c.dosPath;
  }
}

TEST_F(DosFilesTest, FirstErrorIsKeptUntilTaken) {
  // Three failures with three different codes follow: file not found, path not found, invalid
  // handle. The first one must come out, and taking it leaves kDosOk.
  EXPECT_EQ(files_.Open("C:\\MISSING.DAT", FileAccess::kRead), kNoFile);
  EXPECT_EQ(files_.Open("C:\\NODIR\\X.DAT", FileAccess::kRead), kNoFile);
  files_.Close(12345);
  FileHandle h = files_.Open("C:\\NEW.DAT", FileAccess::kCreate);  // a success keeps it too
  ASSERT_NE(h, kNoFile);
  files_.Close(h);
  EXPECT_EQ(files_.TakeIoResult(), kDosFileNotFound);
  EXPECT_EQ(files_.TakeIoResult(), kDosOk);
}

// A private file is made new, for its owner alone, and never replaces one.
TEST_F(DosFilesTest, CreatesNewFilesForTheOwnerOnly) {
  FileHandle h = files_.Open("C:\\PRIVATE.TXT", FileAccess::kCreateNew);
  ASSERT_NE(h, kNoFile);
  files_.WriteText(h, "one");
  files_.Close(h);
  struct stat st {};
  ASSERT_EQ(stat(Path("c/PRIVATE.TXT").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for the group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(files_.TakeIoResult(), kDosOk);

  // Another name's case finds the same file.
  EXPECT_EQ(files_.Open("C:\\private.txt", FileAccess::kCreateNew), kNoFile);
  EXPECT_EQ(files_.TakeIoResult(), kDosFileExists);
  EXPECT_EQ(Contents("c/PRIVATE.TXT"), "one");
}

// A result taken for an operation in between goes back for the one it
// belongs to, which still comes first.
TEST_F(DosFilesTest, AResultPutBackIsTakenAgain) {
  EXPECT_EQ(files_.Open("C:\\MISSING.DAT", FileAccess::kRead), kNoFile);
  // Taking the earlier code first makes room for the one from Close, which would otherwise be
  // dropped behind it.
  const uint16_t earlier = files_.TakeIoResult();
  files_.Close(12345);
  EXPECT_EQ(files_.TakeIoResult(), kDosInvalidHandle);
  files_.PutBackIoResult(earlier);
  EXPECT_EQ(files_.TakeIoResult(), kDosFileNotFound);
  // Putting back kDosOk must not create an error, so a caller can return what it took without
  // looking at it.
  files_.PutBackIoResult(kDosOk);
  EXPECT_EQ(files_.TakeIoResult(), kDosOk);
}

TEST_F(DosFilesTest, ReadsWritesAppendsAndSeeks) {
  FileHandle h = files_.Open("C:\\DATA.BIN", FileAccess::kCreate);
  ASSERT_NE(h, kNoFile);
  files_.WriteText(h, "ABCDEF");
  files_.Close(h);

  h = files_.Open("C:\\DATA.BIN", FileAccess::kAppend);
  ASSERT_NE(h, kNoFile);
  files_.WriteText(h, "GH");
  files_.Close(h);
  EXPECT_EQ(Contents("c/DATA.BIN"), "ABCDEFGH");

  h = files_.Open("C:\\DATA.BIN", FileAccess::kReadWrite);
  ASSERT_NE(h, kNoFile);
  EXPECT_EQ(files_.Size(h), 8u);
  files_.Seek(h, 2);
  files_.WriteText(h, "xy");
  // Reads and writes share one position. The file now holds ABxyEFGH and the write left the
  // position at 4; going back to 1 and reading four bytes gives BxyE.
  files_.Seek(h, 1);
  char buffer[4] = {};
  EXPECT_EQ(files_.ReadBlock(h, buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "BxyE");
  files_.Close(h);
  EXPECT_EQ(files_.TakeIoResult(), kDosOk);
  EXPECT_EQ(Contents("c/DATA.BIN"), "ABxyEFGH");

  // Creating again truncates.
  h = files_.Open("C:\\DATA.BIN", FileAccess::kCreate);
  ASSERT_NE(h, kNoFile);
  EXPECT_EQ(files_.Size(h), 0u);
  files_.Close(h);
  EXPECT_EQ(files_.TakeIoResult(), kDosOk);
}

// ReadBlock wants the whole record. Of five bytes the first call takes four; the second gets the
// last one, returns 1 and also sets the read-past-end code.
TEST_F(DosFilesTest, ShortRecordReadIsReadPastEnd) {
  MakeFile("c/Rec.Dat", "12345");
  FileHandle h = files_.Open("C:\\REC.DAT", FileAccess::kRead);
  ASSERT_NE(h, kNoFile);
  char buffer[4];
  EXPECT_EQ(files_.ReadBlock(h, buffer, 4), 4u);
  EXPECT_EQ(files_.TakeIoResult(), kDosOk);
  EXPECT_EQ(files_.ReadBlock(h, buffer, 4), 1u);
  EXPECT_EQ(buffer[0], '5');
  EXPECT_EQ(files_.TakeIoResult(), kDosReadPastEnd);
  // The plain read just reports the end.
  EXPECT_EQ(files_.ReadSome(h, buffer, 4), 0u);
  EXPECT_EQ(files_.TakeIoResult(), kDosOk);
  files_.Close(h);
}

TEST_F(DosFilesTest, WrongWayAccessIsDenied) {
  MakeFile("c/In.Txt", "abc");
  FileHandle h = files_.Open("C:\\IN.TXT", FileAccess::kRead);
  ASSERT_NE(h, kNoFile);
  files_.WriteText(h, "x");
  EXPECT_EQ(files_.TakeIoResult(), kDosAccessDenied);
  files_.Close(h);
  h = files_.Open("C:\\OUT.TXT", FileAccess::kCreate);
  ASSERT_NE(h, kNoFile);
  char buffer[2];
  // Zero bytes alone would look like the end of the file; the code taken next tells the two apart.
  EXPECT_EQ(files_.ReadSome(h, buffer, 2), 0u);
  EXPECT_EQ(files_.TakeIoResult(), kDosAccessDenied);
  files_.Close(h);
  // The refused write must have left the file's content alone.
  EXPECT_EQ(Contents("c/In.Txt"), "abc");
}

TEST_F(DosFilesTest, ClosedAndForeignHandlesAreInvalid) {
  FileHandle h = files_.Open("C:\\X.TXT", FileAccess::kCreate);
  ASSERT_NE(h, kNoFile);
  files_.Close(h);
  // From here h is just an old number that DosFiles no longer owns.
  ASSERT_EQ(files_.TakeIoResult(), kDosOk);

  // A descriptor someone else opened is not ours to use or close.
  const int foreign = open("/dev/null", O_RDONLY | O_CLOEXEC);
  // The system hands out the lowest free descriptor, so this may be the very number h had.
  // DosFiles must go by what it opened itself, not by whether the number is open.
  ASSERT_GE(foreign, 0);
  char buffer[1];
  // The plus turns each lambda into a plain function pointer. Lambdas have a type each, and the
  // list needs one common type to be deduced.
  const auto operations = {
      +[](DosFiles& f, FileHandle fh) { f.WriteText(fh, "x"); },
      +[](DosFiles& f, FileHandle fh) { char b[1]; f.ReadSome(fh, b, 1); },
      +[](DosFiles& f, FileHandle fh) { char b[1]; f.ReadBlock(fh, b, 1); },
      +[](DosFiles& f, FileHandle fh) { f.Seek(fh, 0); },
      +[](DosFiles& f, FileHandle fh) { f.Size(fh); },
      +[](DosFiles& f, FileHandle fh) { f.Close(fh); },
  };
  for (FileHandle bad : {h, foreign, kNoFile}) {
    int step = 0;
    for (auto operation : operations) {
      operation(files_, bad);
      EXPECT_EQ(files_.TakeIoResult(), kDosInvalidHandle) << "handle " << bad << " step " << step++;
    }
  }
  // fcntl fails on a closed descriptor, so this shows that the refused Close left the foreign one
  // open. The read then finds it still at work: /dev/null gives 0 bytes.
  EXPECT_NE(fcntl(foreign, F_GETFD), -1);
  EXPECT_EQ(read(foreign, buffer, 1), 0);
  close(foreign);
}

TEST_F(DosFilesTest, FilesLeftOpenAreClosedWithTheObject) {
  // Declared outside the block because the number is needed after the object is gone.
  int fd;
  {
    DosFiles files;
    fd = files.Open(Path("c/Keep.Txt"), FileAccess::kCreate);
    ASSERT_NE(fd, kNoFile);
  }
  // An error here means the descriptor was closed by the destructor, as nothing else in the block
  // closes it.
  EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}

// Adds a directory whose entries each test one rule of the search: mixed case, a name starting
// with a dot, a directory that fits the mask, and a name without an extension. The contents differ
// in length so that the reported sizes can be told apart.
class DosFindTest : public DosFilesTest {
 protected:
  void SetUp() override {
    // The base must run first; it makes the scratch tree that the paths below are built on.
    DosFilesTest::SetUp();
    MakeDir("c/Bbs");
    MakeFile("c/Bbs/COSYS112.GAB", "twelve");
    MakeFile("c/Bbs/COSYS105.GAB", "five");
    MakeFile("c/Bbs/cosys101.gab", "1");
    MakeFile("c/Bbs/COSYS201.GAB");
    MakeFile("c/Bbs/COSYS1.TXT");
    MakeFile("c/Bbs/.COSYS199.GAB");
    MakeDir("c/Bbs/COSYS150.GAB");
    MakeFile("c/Bbs/README");
  }

  // Every name the search reports, in order, with its attributes.
  std::vector<std::string> Search(const std::string& mask, uint8_t attr) {
    std::vector<std::string> found;
    FindData data;
    // Any code but kDosOk ends the loop, so a failed search looks like an empty one here. The
    // codes themselves are checked in ReportsDosErrors.
    for (uint16_t rc = files_.FindFirst(mask, attr, data); rc == kDosOk; rc = files_.FindNext(data)) {
      // Name, attributes and size joined by slashes: a plain file holding "five" reads
      // COSYS105.GAB/0/4.
      found.push_back(data.name + "/" + std::to_string(data.attr) + "/" + std::to_string(data.size));
    }
    return found;
  }
};

TEST_F(DosFindTest, ListsMatchesInNameOrderWithAttributes) {
  using V = std::vector<std::string>;
  // Names sort by byte, so the lower-case one comes last. With attribute 0 the directory and the
  // dot file are left out although their names hold COSYS1.
  EXPECT_EQ(Search("C:\\BBS\\COSYS1*.GAB", 0),
            (V{"COSYS105.GAB/0/4", "COSYS112.GAB/0/6", "cosys101.gab/0/1"}));
  // The mask and the directory in any case.
  EXPECT_EQ(Search("c:\\bbs\\cosys1*.gab", 0),
            (V{"COSYS105.GAB/0/4", "COSYS112.GAB/0/6", "cosys101.gab/0/1"}));
  // The directory bit adds directories to the plain files instead of selecting them alone. They
  // carry attribute 16 and size 0.
  EXPECT_EQ(Search("C:\\BBS\\COSYS1*.GAB", kAttrDirectory),
            (V{"COSYS105.GAB/0/4", "COSYS112.GAB/0/6", "COSYS150.GAB/16/0", "cosys101.gab/0/1"}));
  // A name starting with a dot counts as hidden, attribute 2. The mask needs its leading star to
  // reach past that dot.
  EXPECT_EQ(Search("C:\\BBS\\*COSYS1??.GAB", kAttrAnyFile),
            (V{".COSYS199.GAB/2/0", "COSYS105.GAB/0/4", "COSYS112.GAB/0/6", "COSYS150.GAB/16/0",
               "cosys101.gab/0/1"}));
  EXPECT_EQ(Search("C:\\BBS\\*.*", 0),
            (V{"COSYS1.TXT/0/0", "COSYS105.GAB/0/4", "COSYS112.GAB/0/6", "COSYS201.GAB/0/0",
               "README/0/0", "cosys101.gab/0/1"}));
  // A mask ending in a dot picks names that have no extension.
  EXPECT_EQ(Search("C:\\BBS\\*.", 0), (V{"README/0/0"}));
  // A Linux directory works as well.
  EXPECT_EQ(Search(Path("c/Bbs/COSYS2*.GAB"), 0), (V{"COSYS201.GAB/0/0"}));
}

TEST_F(DosFindTest, ReadOnlyFilesMatchAndSaySo) {
  // Without write permission the file gets attribute 1, and it is found even though the search did
  // not ask for that bit.
  ASSERT_EQ(chmod(Path("c/Bbs/COSYS201.GAB").c_str(), 0444), 0);
  EXPECT_EQ(Search("C:\\BBS\\COSYS2*.GAB", 0), (std::vector<std::string>{"COSYS201.GAB/1/0"}));
}

TEST_F(DosFindTest, SearchesRelativeToTheCurrentDirectory) {
  // The mask carries no directory, so the current one decides what is searched; the second half
  // reaches the same file from one level up, again with the case matched.
  files_.SetCurrentDirectory(Path("c/Bbs"));
  EXPECT_EQ(Search("COSYS2*.GAB", 0), (std::vector<std::string>{"COSYS201.GAB/0/0"}));
  files_.SetCurrentDirectory(Path("c"));
  EXPECT_EQ(Search("BBS\\COSYS2*.GAB", 0), (std::vector<std::string>{"COSYS201.GAB/0/0"}));
}

TEST_F(DosFindTest, ReportsDosErrors) {
  // An existing directory without a match gives "no more files", a directory that cannot be
  // searched gives "path not found", and a mask with no name in it gives "file not found".
  struct Case {
    const char* mask;
    uint16_t expected;
  } cases[] = {
      {"C:\\BBS\\COSYS3*.GAB", kDosNoMoreFiles},
      {"C:\\NODIR\\*.*", kDosPathNotFound},
      {"C:\\BBS\\README\\*.*", kDosPathNotFound},
      {"", kDosFileNotFound},
      {"C:\\BBS\\", kDosFileNotFound},
  };
  for (const Case& c : cases) {
    FindData data;
    EXPECT_EQ(files_.FindFirst(c.mask, kAttrAnyFile, data), c.expected) << c.mask;
  }
  // A search leaves no I/O error pending.
  EXPECT_EQ(files_.TakeIoResult(), kDosOk);

  FindData data;
  ASSERT_EQ(files_.FindFirst("C:\\BBS\\COSYS2*.GAB", 0, data), kDosOk);
  EXPECT_EQ(files_.FindNext(data), kDosNoMoreFiles);
  // Asking again after the end gives the same answer, and the record still holds the last match.
  EXPECT_EQ(files_.FindNext(data), kDosNoMoreFiles);
  EXPECT_EQ(data.name, "COSYS201.GAB");
}

TEST(MatchDosMask, WildcardsAndCase) {
  // A star may stand for nothing, while "?" needs a character: ".TXT" fails "?.TXT". For A*B*C
  // against ABCBC the matcher must not settle for the first C; the second star has to take "CB" so
  // that the final C ends the name.
  struct Case {
    const char* mask;
    const char* name;
    bool expected;
  } cases[] = {
      {"*.*", "COSYS105.GAB", true},
      {"*.*", "README", true},
      {"*", "a.b.c", true},
      {"COSYS1*.GAB", "COSYS105.GAB", true},
      {"COSYS1*.GAB", "cosys105.gab", true},
      {"COSYS1*.GAB", "COSYS205.GAB", false},
      {"COSYS1*.GAB", "COSYS105.GAB.BAK", false},
      {"COSYS*.*", "COSYS", true},
      {"README.*", "README", true},
      {"README.*", "READMEX", false},
      {"*.", "README", true},
      {"*.", "READ.ME", false},
      {"?.TXT", "A.TXT", true},
      {"?.TXT", "AB.TXT", false},
      {"?.TXT", ".TXT", false},
      {"A*B*C", "AxxBxxC", true},
      {"A*B*C", "AxxBxx", false},
      {"A*B*C", "ABCBC", true},
      {"GABBY.LOG", "gabby.log", true},
      {"GABBY.LOG", "GABBY.LO", false},
      {"\x84.TXT", "\x8E.TXT", false},  // only a-z fold, as in all the program's comparisons
      {"\x84.TXT", "\x84.txt", true},
      {"", "X", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchDosMask(c.mask, c.name), c.expected) << c.mask << " vs " << c.name;
  }
}

}  // namespace
}  // namespace gabby
