// CSV files as RFC 4180 writes them: quoting, CR LF records, the points table,
// and a read back by Python's csv module, the reader spreadsheets agree with.
#include "core/csv.h"
#include "core/points_csv.h"
#include "core/text_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace wl {
namespace {

// Each case pairs a text with the field written for it. A field is quoted when it holds a comma, a
// quote, a CR, an LF, or a leading or trailing blank or tab, and quotes inside are doubled. Blanks
// inside ("in side"), accented letters and the empty text pass through unquoted.
TEST(CsvField, QuotesOnlyWhatMustBeQuoted) {
    const struct {
        std::string_view text, field;
    } cases[] = {
        {"", ""},
        {"345", "345"},
        {"-0.05", "-0.05"},
        {"Lake Ébène", "Lake Ébène"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"lf\nonly", "\"lf\nonly\""},
        {"cr\ronly", "\"cr\ronly\""},
        {" leading", "\" leading\""},
        {"trailing ", "\"trailing \""},
        {"\ttab", "\"\ttab\""},
        {"in side", "in side"},
    };
    for (const auto& c : cases) EXPECT_EQ(csvField(c.text), c.field) << c.text;
}

// A record holding one empty field is written as a quoted empty field. Otherwise it would be a
// bare CR LF, which a reader takes as a record with no fields.
TEST(CsvRecord, CommasBetweenFieldsAndCrLfAtTheEnd) {
    EXPECT_EQ(csvRecord({"a", "", "c,d"}), "a,,\"c,d\"\r\n");
    EXPECT_EQ(csvRecord({"", ""}), ",\r\n");
    EXPECT_EQ(csvRecord({""}), "\"\"\r\n");  // not an empty line
}

// addRow refuses any row whose width differs from the header's, with one field too few or one too
// many, and adds nothing for it. So rowCount is 2 and the text holds only rows 1 and 4.
TEST(CsvTable, HeaderThenRowsAndEveryRowAsWideAsTheHeader) {
    CsvTable t({"Point", "Note"});
    EXPECT_TRUE(t.addRow({"1", "fine"}));
    EXPECT_FALSE(t.addRow({"2"}));
    EXPECT_FALSE(t.addRow({"3", "x", "y"}));
    EXPECT_TRUE(t.addRow({"4", "a \"b\", c"}));
    EXPECT_EQ(t.rowCount(), 2u);
    EXPECT_EQ(t.text(), "Point,Note\r\n1,fine\r\n4,\"a \"\"b\"\", c\"\r\n");
    EXPECT_EQ(CsvTable({"Only"}).text(), "Only\r\n");
}

// Values are printed to fifteen significant digits, so 0.1 + 0.2 comes out as 0.3. Negative zero
// prints as plain 0, and a value as small as 1e-05 takes the exponent form.
TEST(CsvNumber, FifteenDigitsWithTheZeroBeforeThePoint) {
    const struct {
        double v;
        std::string_view text;
    } cases[] = {{0, "0"}, {-0.0, "0"}, {0.5, "0.5"}, {-0.05, "-0.05"}, {27, "27"}, {-259, "-259"},
                 {1.3649, "1.3649"}, {0.1 + 0.2, "0.3"}, {1e-05, "1E-05"}, {123456.789, "123456.789"}};
    for (const auto& c : cases) EXPECT_EQ(csvNumber(c.v), c.text) << c.v;
}

// Buoy 0 is written as an empty field, auto-advance as yes or no, and a missing uncertainty as an
// empty last field. Deviation shows two decimals (0.11, -0.05, 0.00), while the other numbers drop
// trailing zeros (-31.0 becomes -31).
TEST(PointsCsv, OneRowAPointInAFixedLayout) {
    PointRow first{1, 40, 1, 248, 208.5, 1.3649, -27.1, 0.11, false, 0.012};
    PointRow auto_{2, 51, 0, 250, 212, 1.2, -31.0, -0.05, true, std::nullopt};
    PointRow halves{3, 60, 6, 0.5, 3, 1.245, -232, -0.005, false, std::nullopt};  // -0.005 shows as 0
    const std::vector<PointRow> rows{first, auto_, halves};
    EXPECT_EQ(pointsCsvText(rows),
              "Point,Frame,Buoy,Line X (px),Line Y (px),CourseX (m),CourseY (m),Deviation (m),Auto-advance,"
              "Uncertainty (m)\r\n"
              "1,40,1,248,208.5,1.3649,-27.1,0.11,no,0.012\r\n"
              "2,51,,250,212,1.2,-31,-0.05,yes,\r\n"
              "3,60,6,0.5,3,1.245,-232,0.00,no,\r\n");
    // With no points the table is the header record alone.
    EXPECT_EQ(pointsCsvText({}), csvRecord(pointCsvHeader()));
}

// ---- read back by Python's csv module -------------------------------------------

class CsvReadBack : public ::testing::Test {
protected:
    // mkdtemp creates a new folder and rewrites the X's of the local pattern in place; the name is
    // copied into folder_ before the pattern goes out of scope.
    void SetUp() override {
        char pattern[] = "/tmp/wakeline-csv-XXXXXX";
        folder_ = ::mkdtemp(pattern);
    }
    void TearDown() override {
        // The error_code overload keeps teardown from throwing when the folder is already gone.
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    // The records of the CSV text as Python's csv module reads them from a file.
    std::vector<std::vector<std::string>> readByPython(const std::string& text) {
        const std::filesystem::path file = folder_ / "table.csv";
        EXPECT_EQ(writeFileAtomically(file, text), FileError::None);
        // Fields separated by US (0x1f), records ended by RS (0x1e), as UTF-8 bytes.
        const std::string command =
            "/usr/bin/python3 -c 'import csv,sys\n"
            "with open(sys.argv[1], newline=\"\", encoding=\"utf-8\") as f:\n"
            "    for r in csv.reader(f, strict=True):\n"
            "        sys.stdout.buffer.write(\"\\x1f\".join(r).encode(\"utf-8\") + b\"\\x1e\")\n' " +
            file.string();
        // The script sits in single quotes so its double quotes reach Python unchanged. newline=""
        // lets the csv module handle CR LF inside quoted fields itself, and strict=True makes bad
        // quoting raise, which turns into a nonzero exit status.
        FILE* pipe = ::popen(command.c_str(), "r");
        EXPECT_NE(pipe, nullptr);
        if (!pipe) return {};
        std::string out;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        EXPECT_EQ(::pclose(pipe), 0) << "/usr/bin/python3 (Debian's, from scripts/install-deps.sh) could not read the file";
        std::vector<std::vector<std::string>> records;
        std::size_t start = 0;
        // Each record ends at an RS byte and its fields are split at US bytes. These control
        // characters appear in none of the test fields, so they cannot be confused with field
        // text. The piece after the last US is pushed too, so a record with no separator still
        // yields one field.
        for (std::size_t end; (end = out.find('\x1e', start)) != std::string::npos; start = end + 1) {
            std::vector<std::string> fields;
            const std::string record = out.substr(start, end - start);
            std::size_t from = 0;
            for (std::size_t sep; (sep = record.find('\x1f', from)) != std::string::npos; from = sep + 1)
                fields.push_back(record.substr(from, sep - from));
            fields.push_back(record.substr(from));
            records.push_back(fields);
        }
        return records;
    }
    std::filesystem::path folder_;
};

// The rows cover an empty field, CR LF and a lone LF inside fields, padding blanks, a lone quote
// and a field that is only a comma. The read back must equal them field for field.
TEST_F(CsvReadBack, EveryFieldComesBackAsWritten) {
    const std::vector<std::vector<std::string>> rows{
        {"Point", "Note", "Place"},
        {"1", "", "Lake Ébène"},
        {"2", "a,b", "say \"hi\""},
        {"3", "two\r\nlines", "lf\nonly"},
        {"4", " padded ", "\""},
        {"5", ",", "\"\""},
    };
    CsvTable t(rows[0]);
    for (std::size_t i = 1; i < rows.size(); ++i) ASSERT_TRUE(t.addRow(rows[i]));
    EXPECT_EQ(readByPython(t.text()), rows);
}

TEST_F(CsvReadBack, ThePointsTableHasARowAPointAndItsNumbers) {
    std::vector<PointRow> points;
    // Buoy (i + 3) / 4 runs 1 to 7 and is never 0, so column 2 can be compared with to_string.
    // Every fifth point auto-advances and odd points carry an uncertainty. Exact equality after
    // stod holds only if the written text parses back to the same double.
    for (int i = 1; i <= 25; ++i)
        points.push_back({i, 39 + 17 * i, (i + 3) / 4, 200.0 + i, 180.5 + i / 2.0, 1.25 + i / 1000.0, -10.25 * i,
                          (i % 7 - 3) / 100.0, i % 5 == 0, i % 2 ? std::optional<double>(i / 100.0) : std::nullopt});
    const auto records = readByPython(pointsCsvText(points));
    // The header plus one record per point.
    ASSERT_EQ(records.size(), points.size() + 1);
    EXPECT_EQ(records[0], pointCsvHeader());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const PointRow& p = points[i];
        const auto& r = records[i + 1];
        ASSERT_EQ(r.size(), 10u);
        EXPECT_EQ(std::stoi(r[0]), p.point);
        EXPECT_EQ(std::stoi(r[1]), p.frame);
        EXPECT_EQ(r[2], std::to_string(p.buoy));
        EXPECT_EQ(std::stod(r[3]), p.lineX);
        EXPECT_EQ(std::stod(r[4]), p.lineY);
        EXPECT_EQ(std::stod(r[5]), p.courseX);
        EXPECT_EQ(std::stod(r[6]), p.courseY);
        EXPECT_EQ(std::stod(r[7]), p.deviation);
        EXPECT_EQ(r[8], p.autoAdvance ? "yes" : "no");
        if (p.uncertainty) EXPECT_EQ(std::stod(r[9]), *p.uncertainty);
        else EXPECT_EQ(r[9], "");
    }
}

}  // namespace
}  // namespace wl
