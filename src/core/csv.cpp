/*
 * Turns fields into CSV text: csvField quotes a field only when it must, csvRecord joins fields
 * with commas and ends them with CR LF, and CsvTable keeps a header and rows of the same width so
 * that text() writes the header record followed by each row in order.
 */
#include "core/csv.h"

#include "core/number_text.h"

namespace wl {

std::string csvField(std::string_view text) {
    const bool special = text.find_first_of(",\"\r\n") != std::string_view::npos;
    const bool padded = !text.empty() && (text.front() == ' ' || text.front() == '\t' || text.back() == ' ' ||
                                          text.back() == '\t');
    if (!special && !padded) return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        // Each double quote is written twice inside the quotes, so a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string csvRecord(const std::vector<std::string>& fields) {
    // A lone empty field would make an empty line, which readers skip.
    if (fields.size() == 1 && fields[0].empty()) return "\"\"\r\n";
    std::string record;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) record += ',';
        record += csvField(fields[i]);
    }
    record += "\r\n";
    return record;
}

CsvTable::CsvTable(std::vector<std::string> header) : header_(std::move(header)) {}

bool CsvTable::addRow(std::vector<std::string> fields) {
    // A row of the wrong width is refused, so every record keeps the header's field count.
    if (fields.size() != header_.size()) return false;
    rows_.push_back(std::move(fields));
    return true;
}

std::string CsvTable::text() const {
    std::string text = csvRecord(header_);
    for (const auto& row : rows_) text += csvRecord(row);
    return text;
}

std::string csvNumber(double v) {
    std::string text = plainNumberText(v);
    // Adds the 0 before the point: .5 becomes 0.5 and -.05 becomes -0.05.
    if (text.starts_with('.')) text.insert(0, "0");
    else if (text.starts_with("-.")) text.insert(1, "0");
    return text;
}

}  // namespace wl
