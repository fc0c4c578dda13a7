/*
 * Compares generated text with expected files read from the test data folder, and names the first
 * differing line when they disagree. EXPECT_SAME_TEXT loads the file with expectedFile, then calls
 * firstDifference only to build the failure message. A missing file fails the test but still
 * returns empty content.
 */
#pragma once
// Expected files of the core tests (tests/data, CR LF line ends).
#include "core/text_file.h"

#include <gtest/gtest.h>

#include <string>

namespace wl::test {

inline std::string expectedFile(const std::string& name) {
    std::string content;
    const FileError e = readWholeFile(std::string(WAKELINE_TEST_DATA) + "/" + name, content);
    EXPECT_EQ(e, FileError::None) << "missing expected file " << name;
    return content;
}

// The first line where two texts differ, for a readable failure message.
inline std::string firstDifference(const std::string& actual, const std::string& expected) {
    std::size_t line = 1, start = 0;
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        if (actual[i] != expected[i]) {
            // The line runs from start to the next '\n', or to the end of the text when none
            // follows. Any '\r' stays inside the brackets.
            const auto endOf = [&](const std::string& s) { return s.substr(start, s.find('\n', start) - start); };
            return "line " + std::to_string(line) + ":\n  actual:   [" + endOf(actual) + "]\n  expected: [" +
                   endOf(expected) + "]";
        }
        // Counting after the comparison keeps start on the line that holds the differing byte.
        if (actual[i] == '\n') ++line, start = i + 1;
    }
    // When one text is a prefix of the other, no byte differs, so only the two lengths are
    // reported. Equal texts give "".
    return actual.size() == expected.size() ? "" : "lengths differ: " + std::to_string(actual.size()) + " vs " +
                                                       std::to_string(expected.size());
}

// The do/while(0) lets the macro stand as one statement. The actual argument is evaluated once.
#define EXPECT_SAME_TEXT(actual, expectedFileName)                                           \
    do {                                                                                     \
        const std::string wlExpected = ::wl::test::expectedFile(expectedFileName);          \
        const std::string wlActual = (actual);                                               \
        EXPECT_TRUE(wlActual == wlExpected) << ::wl::test::firstDifference(wlActual, wlExpected); \
    } while (0)

}  // namespace wl::test
