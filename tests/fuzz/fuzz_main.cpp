// The libFuzzer entry points shared by every fuzzer (see fuzz_target.h).
#include "fuzz_target.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace wl::fuzz {

// Prints the condition, its place and the detail, then aborts, so libFuzzer keeps the input as a
// crash.
void propertyFailed(const char* condition, const char* file, int line, const std::string& detail) {
    std::fprintf(stderr, "\n==== property failed: %s\n     at %s:%d\n     %s\n", condition, file, line, detail.c_str());
    std::abort();
}

// Both the list and the name are wrapped in commas, so whole names must match. For example "x,ab"
// becomes ",x,ab,", which does not contain ",a,". An unset variable means no property is known to
// fail.
bool knownToFail(const char* name) {
    const char* known = std::getenv("WAKELINE_FUZZ_KNOWN");
    if (!known) return false;
    const std::string list = std::string(",") + known + ",";
    return list.find(std::string(",") + name + ",") != std::string::npos;
}

namespace {
// Never destroyed: the exit handler that prints it runs after static destructors may have.
std::map<std::string, long long>& knownFailures() {
    static auto* counts = new std::map<std::string, long long>;
    return *counts;
}
}  // namespace

void knownPropertyFailed(const char* name, const char* condition, const char* file, int line, const std::string& detail) {
    // The exit printer is registered once, on the first known failure, so runs without known
    // failures print no summary.
    static const bool reportAtExit = [] {
        std::atexit([] {
            for (const auto& [known, count] : knownFailures())
                std::fprintf(stderr, "known property %s failed on %lld inputs\n", known.c_str(), count);
        });
        return true;
    }();
    (void)reportAtExit;
    // Each name keeps its own count; only its first three failures are printed, and later ones are
    // just counted.
    const long long count = ++knownFailures()[name];
    if (count <= 3)
        std::fprintf(stderr, "\n==== known property %s failed (not fatal): %s\n     at %s:%d\n     %s\n", name, condition,
                     file, line, detail.c_str());
}

// Past the end this returns 0 without consuming anything, so reads never fail.
std::uint8_t InputReader::byte() {
    if (rest_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
}

// The buffer is zeroed first, so a short tail fills the low-address bytes and the rest stay zero.
// For example, 3 bytes left become bytes 0 to 2, with bytes 3 to 7 zero.
double InputReader::number() {
    char bytes[sizeof(double)] = {};
    const std::size_t n = std::min(rest_.size(), sizeof bytes);
    std::memcpy(bytes, rest_.data(), n);
    rest_.remove_prefix(n);
    double v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

double InputReader::finiteNumber() {
    const double v = number();
    return std::isfinite(v) ? v : 0.0;
}

// The length byte is consumed first and then clipped by maxLength and by the bytes left. For
// example, a length byte of 200 with maxLength 50 and 10 bytes left yields 10 bytes.
std::string InputReader::text(std::size_t maxLength) {
    const std::size_t n = std::min({std::size_t{byte()}, maxLength, rest_.size()});
    std::string s(rest_.substr(0, n));
    rest_.remove_prefix(n);
    return s;
}

namespace {

// An error from create_directories is ignored and shows up as a failed write. Each seed file is
// truncated and rewritten, and the first failed write returns 1.
int writeSeeds(const char* folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(folder, ec);
    for (const Seed& seed : seeds()) {
        std::ofstream out(fs::path(folder) / seed.name, std::ios::binary | std::ios::trunc);
        out.write(seed.bytes.data(), static_cast<std::streamsize>(seed.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "could not write the seed %s in %s\n", seed.name.c_str(), folder);
            return 1;
        }
    }
    return 0;
}

}  // namespace
}  // namespace wl::fuzz

// Only the exact form "--write-seeds FOLDER" writes the seeds and exits with their result; any
// other arguments go on to libFuzzer.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (*argc == 3 && std::strcmp((*argv)[1], "--write-seeds") == 0) std::exit(wl::fuzz::writeSeeds((*argv)[2]));
    return 0;
}

// This always returns 0, because a failed property reports itself by aborting.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    wl::fuzz::fuzzOne(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
