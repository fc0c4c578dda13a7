/*
 * Turns a complete frame check's result into bytes and back. Out writes a magic tag, then every
 * value as eight little-endian bytes: doubles by their bit pattern, lists as a count followed by
 * their items. In reads them back; a read past the end, a value out of range or a non-finite
 * double marks it failed, and every later read returns 0. encodeFrameCheck and decodeFrameCheck
 * must therefore list the fields in the same order.
 */
#include "platform/frame_check_record.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace wl {

namespace {

constexpr std::string_view kMagic = "WLFC1";

class Out {
public:
    void number(std::int64_t v) {
        // The bytes come from the unsigned value, so a negative number keeps its two's-complement
        // bits; 1 is written as 01 and then seven zero bytes.
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(static_cast<std::uint64_t>(v) >> (8 * i)));
    }
    void real(double v) {
        std::int64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        number(bits);
    }
    void list(const std::vector<int>& v) {
        number(static_cast<std::int64_t>(v.size()));
        for (const int n : v) number(n);
    }
    std::string bytes{kMagic};
};

class In {
public:
    // A missing or wrong tag leaves ok_ false from the start, so every read fails.
    explicit In(std::string_view b) : b_(b) { ok_ = b_.substr(0, kMagic.size()) == kMagic; at_ = kMagic.size(); }
    // The bytes are accepted only if no read failed and every byte was consumed, so trailing bytes
    // are rejected.
    bool ok() const { return ok_ && at_ == b_.size(); }
    std::int64_t number() {
        if (!ok_ || b_.size() - at_ < 8) return fail();
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= std::uint64_t{static_cast<unsigned char>(b_[at_ + i])} << (8 * i);
        at_ += 8;
        return static_cast<std::int64_t>(v);
    }
    double real() {
        const std::int64_t bits = number();
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        return std::isfinite(v) ? v : (fail(), 0.0);
    }
    // A frame number, 1 .. frames.
    int frame(int frames) {
        const std::int64_t n = number();
        return n >= 1 && n <= frames ? static_cast<int>(n) : static_cast<int>(fail());
    }
    // A count of `size`-byte items that the bytes left can hold.
    std::size_t count(std::size_t size) {
        const std::int64_t n = number();
        // The count is bounded by the unread bytes, so a damaged count cannot size a huge vector:
        // with 40 bytes left and 8-byte items, at most 5 are allowed.
        return n >= 0 && static_cast<std::uint64_t>(n) <= (b_.size() - at_) / size ? static_cast<std::size_t>(n) : fail();
    }
    std::vector<int> frames(int frames) {
        std::vector<int> v(count(8));
        for (int& n : v) n = frame(frames);
        // is_sorted accepts equal neighbours, so the lists must be non-descending.
        if (!std::is_sorted(v.begin(), v.end())) fail();
        return v;
    }

private:
    std::int64_t fail() {
        ok_ = false;
        return 0;
    }
    std::string_view b_;
    std::size_t at_ = 0;
    bool ok_ = false;
};

}  // namespace

// Only what a complete result holds is written: outcome, error, detail and audited are left out,
// and booleans go as 0 or 1.
std::string encodeFrameCheck(const FrameAuditResult& r) {
    Out out;
    out.number(r.statedFrames);
    out.number(r.frames);
    out.number(r.decoded);
    out.list(r.duplicates);
    out.number(static_cast<std::int64_t>(r.gaps.size()));
    for (const FrameGap& g : r.gaps) {
        out.number(g.lastBefore);
        out.number(g.firstAfter);
        out.number(g.missing);
    }
    out.list(r.undecodable);
    out.real(r.rate.stated);
    out.number(r.rate.fromTimes);
    out.real(r.rate.slowest);
    out.real(r.rate.fastest);
    out.number(r.rate.variable);
    return std::move(out.bytes);
}

std::optional<FrameAuditResult> decodeFrameCheck(std::string_view bytes) {
    In in(bytes);
    FrameAuditResult r;
    r.outcome = AuditOutcome::Complete;
    const std::int64_t stated = in.number(), frames = in.number(), decoded = in.number();
    // The 2^30 bound keeps the counts within an int; there must be at least one frame and no more
    // decoded pictures than frames.
    if (stated < 0 || stated >= (1 << 30) || frames < 1 || frames > (1 << 30) || decoded < 0 || decoded > frames)
        return std::nullopt;
    r.statedFrames = static_cast<int>(stated);
    // A stored check counts as complete, so every frame counts as audited.
    r.frames = r.audited = static_cast<int>(frames);
    r.decoded = static_cast<int>(decoded);
    r.duplicates = in.frames(r.frames);
    // Each gap is three 8-byte numbers, 24 bytes.
    r.gaps.resize(in.count(24));
    std::int64_t missing = 0;
    int after = 0;
    for (FrameGap& g : r.gaps) {
        g.lastBefore = in.frame(r.frames);
        g.firstAfter = in.frame(r.frames);
        const std::int64_t m = in.number();
        // Ascending, each after its frame before, and all the missing frame
        // times together a count that an int holds.
        if (g.firstAfter <= g.lastBefore || g.firstAfter <= after || m < 1 || (missing += m) > (1 << 30))
            return std::nullopt;
        g.missing = static_cast<int>(m);
        // after holds the previous gap's firstAfter, so the gaps must strictly ascend; the first
        // gap is compared with 0.
        after = g.firstAfter;
    }
    r.undecodable = in.frames(r.frames);
    r.rate.stated = in.real();
    r.rate.fromTimes = in.number() != 0;
    r.rate.slowest = in.real();
    r.rate.fastest = in.real();
    r.rate.variable = in.number() != 0;
    // Failed reads earlier only leave zeros behind; this rejects them, together with trailing
    // bytes.
    if (!in.ok()) return std::nullopt;
    return r;
}

}  // namespace wl
