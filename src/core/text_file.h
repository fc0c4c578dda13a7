#pragma once
// Text built line by line with CR LF line ends, print-zone lines, and the two
// ways files are written: created anew (atomically: a temporary file beside the
// target, renamed over it only when complete, so a failure never leaves a
// half-written file in place of a good one) and appended to (logs).
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace wl {

inline constexpr std::string_view kLineEnd = "\r\n";

// A text of CR LF terminated lines.
class TextLines {
public:
    TextLines& line(std::string_view text = {});  // appends text and CR LF
    TextLines& raw(std::string_view text);        // appends text as it is
    const std::string& str() const { return text_; }
    bool empty() const { return text_.empty(); }

private:
    std::string text_;
};

// One line of fields placed at print zones: zones are 14 characters wide and
// start at columns 1, 15, 29, ...; each field starts at the first zone start at
// or after the column following the previous field, so a field that runs past
// the start of the next zone pushes the following field one zone further.
class PrintZoneLine {
public:
    static constexpr std::size_t kZoneWidth = 14;
    PrintZoneLine& field(std::string_view text);
    PrintZoneLine& number(double v);  // number text followed by one space
    const std::string& str() const { return text_; }

private:
    std::string text_;
};

// The lines of a text, at most `limit`: a line ends at CR LF, LF or CR, and a
// last line without its line end counts.
std::vector<std::string_view> splitLines(std::string_view text, std::size_t limit = SIZE_MAX);
// A text made to fit on one line of a file: CR and LF become blanks, since a
// line end inside a field would shift every later line.
std::string oneLine(std::string_view text);

enum class FileError {
    None,
    CannotCreate,      // folder missing or not writable
    CannotWrite,       // disk full or an I/O error while writing
    CannotReplace,     // the complete temporary file could not take the target's place
    CannotOpen,        // file missing or not readable
    CannotRead,
};
// Words for the operator: "Could not create C:/x/steps.txt: the folder is not writable."
std::string describe(FileError error, const std::filesystem::path& path);

// Creates or replaces a file. A replaced file keeps its permissions; a symbolic
// link is written through to its target and stays a link.
FileError writeFileAtomically(const std::filesystem::path& path, std::string_view content);
// Appends one record in one write, holding the file against other programs'
// appends meanwhile; a record that does not fit whole (a full disk) is taken
// off again, so the file ends with its last whole record.
FileError appendToFile(const std::filesystem::path& path, std::string_view content);
FileError readWholeFile(const std::filesystem::path& path, std::string& content);

}  // namespace wl
