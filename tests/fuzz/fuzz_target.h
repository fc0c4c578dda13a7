#pragma once
// The shape of every fuzzer: one function that feeds an input to the code
// under test and checks properties that must hold for every input, and the
// seed inputs the build writes for it. fuzz_main.cpp turns the two into a
// libFuzzer program:
//
//   wakeline_<name>_fuzzer [libFuzzer options] CORPUS...   fuzzes
//   wakeline_<name>_fuzzer --write-seeds FOLDER           writes the seeds and exits
//
// A property that does not hold aborts with FUZZ_CHECK's message, so libFuzzer
// keeps the input as a crash artifact. A property checked with
// FUZZ_CHECK_KNOWN(name, ...) whose name is listed in the environment variable
// WAKELINE_FUZZ_KNOWN (names separated by commas) is one known to fail on a
// defect being mended elsewhere: its failures are counted and the first few
// shown, the rest of that input is skipped, and fuzzing goes on, so that the
// fuzzer still finds crashes and memory errors. The count is printed at exit
// as "known property NAME failed on N inputs".
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace wl::fuzz {

struct Seed {
    std::string name;   // file name in the seed folder
    std::string bytes;
};

// Defined by each fuzzer.
void fuzzOne(std::string_view input);
std::vector<Seed> seeds();

[[noreturn]] void propertyFailed(const char* condition, const char* file, int line, const std::string& detail);
bool knownToFail(const char* name);
void knownPropertyFailed(const char* name, const char* condition, const char* file, int line, const std::string& detail);

// Reads an input as a stream of values; past its end every value is 0.
class InputReader {
public:
    explicit InputReader(std::string_view input) : rest_(input) {}
    std::uint8_t byte();
    bool flag() { return byte() & 1; }
    double number();                           // 8 bytes as they lie in memory: every double there is
    double finiteNumber();                     // the same, with NaN and infinities read as 0
    std::string text(std::size_t maxLength);   // a length byte, then that many bytes
    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

}  // namespace wl::fuzz

#define FUZZ_CHECK(condition, detail)                                                            \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::ostringstream fuzzDetail_;                                                      \
            fuzzDetail_ << detail;                                                               \
            ::wl::fuzz::propertyFailed(#condition, __FILE__, __LINE__, fuzzDetail_.str());       \
        }                                                                                        \
    } while (false)

#define FUZZ_CHECK_KNOWN(name, condition, detail)                                                \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::ostringstream fuzzDetail_;                                                      \
            fuzzDetail_ << detail;                                                               \
            if (!::wl::fuzz::knownToFail(name))                                                  \
                ::wl::fuzz::propertyFailed(#condition, __FILE__, __LINE__, fuzzDetail_.str());   \
            ::wl::fuzz::knownPropertyFailed(name, #condition, __FILE__, __LINE__, fuzzDetail_.str()); \
            return;                                                                              \
        }                                                                                        \
    } while (false)
