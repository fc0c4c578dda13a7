#include "core/date_time.h"
#include "core/text_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wl {
namespace {

namespace fs = std::filesystem;

class TempFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/wakeline-core-XXXXXX";
        folder = ::mkdtemp(pattern);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(folder, fs::perms::owner_all, ec);
        fs::remove_all(folder, ec);
    }
    std::string read(const fs::path& p) {
        std::string s;
        EXPECT_EQ(readWholeFile(p, s), FileError::None);
        return s;
    }
    fs::path folder;
};

TEST(TextLines, EveryLineEndsWithCrLf) {
    TextLines t;
    t.line("Slalom Pass Results").line().line(" ");
    EXPECT_EQ(t.str(), "Slalom Pass Results\r\n\r\n \r\n");
}

TEST(PrintZoneLine, FieldsStartAtColumnsOneFifteenAndTwentyNine) {
    PrintZoneLine l;
    l.number(1).number(1086).number(27.899);
    EXPECT_EQ(l.str(), " 1            " " 1086         " " 27.899 ");
}

TEST(PrintZoneLine, AFieldRunningPastTheNextZoneStartPushesTheFollowingFieldOn) {
    PrintZoneLine exact;  // 14 characters end exactly before column 15
    exact.field("12345678901234").field("x");
    EXPECT_EQ(exact.str(), "12345678901234x");

    PrintZoneLine past;  // 15 characters occupy column 15: next zone is column 29
    past.field("123456789012345").field("x");
    EXPECT_EQ(past.str(), "123456789012345" + std::string(13, ' ') + "x");
}

TEST(DateTimeText, MonthFirstAndTwentyFourHours) {
    const LocalDateTime t{2026, 12, 7, 9, 41, 3};
    EXPECT_EQ(dateText(t), "12-07-2026");
    EXPECT_EQ(timeText(t), "09:41:03");
    EXPECT_EQ(monthDayText(t), "1207");
    EXPECT_EQ(monthDayText({2026, 3, 7, 23, 59, 59}), "0307");
    EXPECT_EQ(timeText({2026, 3, 7, 23, 59, 59}), "23:59:59");
}

TEST_F(TempFolder, AtomicWriteReplacesTheWholeFile) {
    const fs::path p = folder / "steps.txt";
    ASSERT_EQ(writeFileAtomically(p, "a long first content\r\n"), FileError::None);
    ASSERT_EQ(writeFileAtomically(p, "short\r\n"), FileError::None);
    EXPECT_EQ(read(p), "short\r\n");
    int leftovers = 0;
    for (const auto& e : fs::directory_iterator(folder)) leftovers += e.path() != p;
    EXPECT_EQ(leftovers, 0) << "no temporary file stays behind";
}

TEST_F(TempFolder, AppendCreatesThenGrows) {
    const fs::path p = folder / "RecordLog.txt";
    ASSERT_EQ(appendToFile(p, "one\r\n"), FileError::None);
    ASSERT_EQ(appendToFile(p, "two\r\n"), FileError::None);
    EXPECT_EQ(read(p), "one\r\ntwo\r\n");
}

TEST_F(TempFolder, AFolderThatCannotTakeTheFileIsReportedAndTheOldFileStays) {
    // A "folder" that is a plain file refuses new files for every user, root included.
    const fs::path notAFolder = folder / "plain-file";
    ASSERT_EQ(writeFileAtomically(notAFolder, "good\r\n"), FileError::None);
    EXPECT_EQ(writeFileAtomically(notAFolder / "deviation.txt", "new\r\n"), FileError::CannotCreate);
    EXPECT_EQ(appendToFile(notAFolder / "log.txt", "x"), FileError::CannotCreate);
    EXPECT_EQ(read(notAFolder), "good\r\n");
}

TEST_F(TempFolder, ATargetThatCannotBeReplacedKeepsItsContent) {
    // A folder standing where the file should go cannot be replaced by rename.
    const fs::path p = folder / "steps.txt";
    fs::create_directory(p);
    EXPECT_EQ(writeFileAtomically(p, "x"), FileError::CannotReplace);
    EXPECT_TRUE(fs::is_directory(p));
    int leftovers = 0;
    for (const auto& e : fs::directory_iterator(folder)) leftovers += e.path() != p;
    EXPECT_EQ(leftovers, 0) << "the temporary file is removed";
}

TEST_F(TempFolder, MissingFolderAndMissingFileAreErrorsWithWords) {
    EXPECT_EQ(writeFileAtomically(folder / "no" / "such.txt", "x"), FileError::CannotCreate);
    std::string s;
    EXPECT_EQ(readWholeFile(folder / "absent.ipt", s), FileError::CannotOpen);
    EXPECT_NE(describe(FileError::CannotCreate, folder / "x.txt").find("x.txt"), std::string::npos);
}

TEST(FullDisk, AWriteThatCannotCompleteLeavesTheTargetUntouched) {
    // /dev/full accepts opening and fails every write with ENOSPC; a temporary
    // file cannot be made there, so use it through append, which writes in place.
    if (!fs::exists("/dev/full")) GTEST_SKIP();
    EXPECT_EQ(appendToFile("/dev/full", "x"), FileError::CannotWrite);
}

// Lowers this process's file size limit for the life of the object: a write
// that would pass it stops there, as on a full disk (part of the bytes written,
// then an error), with no root rights and no special file system needed.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of killing the test
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

TEST_F(TempFolder, AnAppendThatRunsOutOfSpaceLeavesNoPartOfItsRecord) {
    const fs::path p = folder / "ResultLog1207.txt";
    const std::string earlier = std::string(8000, 'a') + "\r\n";
    ASSERT_EQ(appendToFile(p, earlier), FileError::None);
    const std::string record = std::string(14094, 'b') + "\r\n";
    {
        const FileSizeLimit full(earlier.size() + 6000);  // room for 6000 bytes of the record only
        EXPECT_EQ(appendToFile(p, record), FileError::CannotWrite);
    }
    // (Compared by size first: a failure shows two numbers, not 20,000 letters.)
    EXPECT_EQ(read(p).size(), earlier.size()) << "the log still ends with its last whole record";
    EXPECT_TRUE(read(p) == earlier);
    ASSERT_EQ(appendToFile(p, "next\r\n"), FileError::None);
    EXPECT_TRUE(read(p) == earlier + "next\r\n");
}

TEST_F(TempFolder, AReplacedFileKeepsItsPermissions) {
    const fs::path p = folder / "grid.ipt";
    ASSERT_EQ(writeFileAtomically(p, "old\r\n"), FileError::None);
    for (const auto mode : {fs::perms::owner_read | fs::perms::owner_write,
                            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::group_write | fs::perms::others_read}) {
        fs::permissions(p, mode);
        ASSERT_EQ(writeFileAtomically(p, "new\r\n"), FileError::None);
        EXPECT_EQ(read(p), "new\r\n");
        EXPECT_EQ(fs::status(p).permissions(), mode);
    }
}

TEST_F(TempFolder, ANewFileTakesTheUsualPermissions) {
    const mode_t mask = ::umask(022);
    const fs::path p = folder / "steps.txt";
    const FileError written = writeFileAtomically(p, "x\r\n");
    ::umask(mask);
    ASSERT_EQ(written, FileError::None);
    EXPECT_EQ(fs::status(p).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                               fs::perms::others_read);
}

TEST_F(TempFolder, ReplacingThroughASymlinkWritesItsTarget) {
    fs::create_directory(folder / "setups");
    const fs::path target = folder / "setups" / "north tower.ipt";
    ASSERT_EQ(writeFileAtomically(target, "old\r\n"), FileError::None);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    // A link to a link, the last one relative to its own folder.
    fs::create_symlink("setups/north tower.ipt", folder / "current.ipt");
    fs::create_symlink(folder / "current.ipt", folder / "latest.ipt");

    ASSERT_EQ(writeFileAtomically(folder / "latest.ipt", "new\r\n"), FileError::None);
    EXPECT_TRUE(fs::is_symlink(folder / "latest.ipt"));
    EXPECT_TRUE(fs::is_symlink(folder / "current.ipt"));
    EXPECT_EQ(read(target), "new\r\n");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    int inSetups = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder / "setups")) ++inSetups;
    EXPECT_EQ(inSetups, 1) << "no temporary file stays beside the target";

    // A link whose target does not exist yet creates it.
    fs::create_symlink("setups/new.ipt", folder / "dangling.ipt");
    ASSERT_EQ(writeFileAtomically(folder / "dangling.ipt", "made\r\n"), FileError::None);
    EXPECT_TRUE(fs::is_symlink(folder / "dangling.ipt"));
    EXPECT_EQ(read(folder / "setups" / "new.ipt"), "made\r\n");

    // A loop of links is refused, not followed for ever.
    fs::create_symlink(folder / "loop-b", folder / "loop-a");
    fs::create_symlink(folder / "loop-a", folder / "loop-b");
    EXPECT_NE(writeFileAtomically(folder / "loop-a", "x"), FileError::None);
    EXPECT_TRUE(fs::is_symlink(folder / "loop-a"));
}

}  // namespace
}  // namespace wl
