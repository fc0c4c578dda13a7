/*
 * Shared test helpers: expectedFile reads a reference text from the directory named by the
 * WAKELINE_TEST_DATA macro, and sameText returns a gtest AssertionResult whose failure message
 * carries the diagnosis, so it can be wrapped in EXPECT_TRUE or ASSERT_TRUE.
 */
#pragma once
// Byte-exact comparison of a produced text with an expected file under
// tests/data, reporting the first line that differs (CR and LF made visible).
#include "core/text_file.h"

#include <gtest/gtest.h>

#include <string>

namespace wl::testing {

inline std::string expectedFile(const std::string& name) {
    std::string text;
    const FileError e = readWholeFile(std::string(WAKELINE_TEST_DATA) + "/" + name, text);
    // A failed read is only a nonfatal expectation, so the caller still gets a text back and the
    // comparison still runs and reports its own difference.
    EXPECT_EQ(e, FileError::None) << "missing expected file " << name;
    return text;
}

inline std::string visible(std::string s) {
    std::string out;
    for (char c : s) {
        if (c == '\r') out += "<CR>";
        else if (c == '\n') out += "<LF>";
        else out += c;
    }
    return out;
}

inline ::testing::AssertionResult sameText(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    std::size_t line = 1, start = 0, i = 0;
    // i stops at the first differing byte, or at the shorter length when one text begins the
    // other; line and start advance only on bytes both texts share, so they are valid for both.
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) {
        if (actual[i] == '\n') ++line, start = i + 1;
        ++i;
    }
    // The slice runs through the line's newline, so a differing line ending shows up, for example
    // <LF> against <CR><LF>.
    auto lineAt = [&](const std::string& s) { return visible(s.substr(start, s.find('\n', start) - start + 1)); };
    return ::testing::AssertionFailure() << "texts differ first in line " << line << " (byte " << i << ")\n  actual:   "
                                         << lineAt(actual) << "\n  expected: " << lineAt(expected)
                                         << "\n  sizes: " << actual.size() << " vs " << expected.size();
}

}  // namespace wl::testing
