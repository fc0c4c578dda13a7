#include "core/date_time.h"
#include "core/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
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

}  // namespace
}  // namespace wl
