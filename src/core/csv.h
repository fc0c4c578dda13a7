#pragma once
// Comma-separated values as RFC 4180 defines them, for files that spreadsheets
// and other programs read:
//
//   CsvTable t({"Point", "Frame", "Note"});
//   t.addRow({"1", "345", "boat \"turned\", see frame"});
//   t.text() == "Point,Frame,Note\r\n"
//               "1,345,\"boat \"\"turned\"\", see frame\"\r\n"
//
// - every record, the last included, ends with CR LF;
// - a field is enclosed in double quotes when it holds a comma, a double
//   quote, a CR or an LF, or begins or ends with a blank (which some readers
//   would trim); a double quote inside it is written twice;
// - every record has as many fields as the header.
// The text is written as it is given (UTF-8 in this program), without a byte
// order mark.
#include <string>
#include <string_view>
#include <vector>

namespace wl {

// One field as it stands in a record: quoted when it must be.
std::string csvField(std::string_view text);

// One record: its fields separated by commas, then CR LF (a record of one
// empty field is written "" so that it is not an empty line).
std::string csvRecord(const std::vector<std::string>& fields);

class CsvTable {
public:
    explicit CsvTable(std::vector<std::string> header);
    // Adds a record; false, and nothing added, when it has not as many fields
    // as the header.
    bool addRow(std::vector<std::string> fields);
    std::size_t rowCount() const { return rows_.size(); }
    std::size_t columnCount() const { return header_.size(); }
    // The header record followed by the rows.
    std::string text() const;

private:
    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> rows_;
};

// A number for a CSV field: the program's number text without the leading
// blank (at most 15 significant digits, no trailing zeros), with the 0 that
// spreadsheets write before the point: 0.5, -0.05, 27, 1E-05.
std::string csvNumber(double v);

}  // namespace wl
