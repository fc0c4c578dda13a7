#include "platform/frame_index.h"

#include <algorithm>
#include <cstring>

namespace wl {

namespace {

constexpr int kMaxFrames = 1 << 30;

int clampToFrames(std::int64_t n) { return static_cast<int>(std::clamp<std::int64_t>(n, -kMaxFrames, kMaxFrames)); }

// b - a for b >= a, at most kMaxFrames: hostile times may lie the whole range apart.
std::int64_t distance(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a), kMaxFrames));
}

// The decode time of slot n (1 for the first), without overflowing.
std::int64_t slotTime(std::int64_t first, int n) {
    const std::int64_t step = std::int64_t{n} - 1;
    if (step > 0 && first > std::numeric_limits<std::int64_t>::max() - step) return std::numeric_limits<std::int64_t>::max();
    if (step < 0 && first < std::numeric_limits<std::int64_t>::min() - step) return std::numeric_limits<std::int64_t>::min();
    return first + step;
}

}  // namespace

FrameIndex::FrameIndex(PacketTable table) {
    std::vector<PacketEntry>& packets = table.packets;
    statedFrames_ = table.statedFrames;
    numbering_ = table.slotted ? FrameNumbering::Slots : FrameNumbering::TimeRank;
    if (table.slotted) {
        // The index knows each chunk's slot, also when a damaged chunk header
        // made the demuxer lose count while reading on. A packet at a place
        // where the index lists no chunk is junk.
        slotAt_ = std::move(table.listedSlots);
        std::sort(slotAt_.begin(), slotAt_.end());
        slotAt_.erase(std::unique(slotAt_.begin(), slotAt_.end(),
                                  [](const auto& a, const auto& b) { return a.first == b.first; }),
                      slotAt_.end());
        for (PacketEntry& p : packets) p.dts = slotOfPosition(p.pos, p.dts);
        packets.erase(std::remove_if(packets.begin(), packets.end(),
                                     [&](const PacketEntry& p) { return !slotAt_.empty() && p.dts == kNoTime; }),
                      packets.end());
    } else {
        // Times that go back in decode order are not the file's own: they
        // depend on where reading began, and so does where a seek by time
        // lands. Such a file is numbered by the order of its packets and
        // always decoded from its first packet, sought to by its place: every
        // frame is then the picture reading it through gives.
        std::int64_t previous = kNoTime;
        for (const PacketEntry& p : packets) {
            if (p.dts == kNoTime) continue;
            if (previous != kNoTime && p.dts <= previous) numbering_ = FrameNumbering::FileOrder;
            previous = p.dts;
        }
        if (numbering_ == FrameNumbering::FileOrder) {
            firstPos_ = packets.front().pos;
            for (std::size_t i = 0; i < packets.size(); ++i) {
                packets[i].dts = static_cast<std::int64_t>(i);
                packets[i].pts = kNoTime;
                packets[i].key = false;  // the first packet is the only place to start from
            }
        }
    }
    std::vector<std::int64_t> times;
    bool allTimes = true;
    std::int64_t last = kNoTime;
    const bool chunks = table.fromIndex && table.slotted;
    for (const PacketEntry& p : packets) {
        std::int64_t dts = p.dts;
        if (dts == kNoTime) dts = last == kNoTime ? 0 : last + 1;
        if (last != kNoTime && dts <= last) continue;  // a chunk read twice, or junk
        last = dts;
        dts_.push_back(dts);
        if (chunks) {
            chunkPos_.push_back(p.pos);
            chunkSize_.push_back(p.size);
        }
        if (p.pts == kNoTime) allTimes = false;
        else times.push_back(p.pts);
        if (p.key) keys_.push_back({dts, 0});
        if (p.damaged) damaged_.push_back(dts);
    }
    if (dts_.empty()) {
        *this = FrameIndex();
        return;
    }
    // Cut off: fewer frame slots than the file states (empty chunks are
    // slots too), or a last packet that is damaged.
    incomplete_ = packets.back().damaged || (numbering_ == FrameNumbering::Slots && statedFrames_ > 0 &&
                                             distance(dts_.front(), dts_.back()) + 1 < statedFrames_);
    if (numbering_ == FrameNumbering::TimeRank && !allTimes) numbering_ = FrameNumbering::DecodeRank;
    if (numbering_ == FrameNumbering::TimeRank) {
        ranks_ = std::move(times);
        std::sort(ranks_.begin(), ranks_.end());
        ranks_.erase(std::unique(ranks_.begin(), ranks_.end()), ranks_.end());
    } else if (numbering_ == FrameNumbering::DecodeRank) {
        ranks_ = dts_;
    }
    if (keys_.empty() || keys_.front().dts != dts_.front()) keys_.insert(keys_.begin(), {dts_.front(), 0});
    for (Keyframe& k : keys_) k.number = numberOfDts(k.dts);
    frameCount_ = numbering_ == FrameNumbering::Slots
                      ? static_cast<int>(std::min<std::int64_t>(distance(dts_.front(), dts_.back()) + 1, kMaxFrames))
                      : static_cast<int>(std::min<std::size_t>(dts_.size(), kMaxFrames));
}

std::int64_t FrameIndex::slotOfPosition(std::int64_t pos, std::int64_t dts) const {
    if (slotAt_.empty() || pos < 0) return dts;
    // Index entries point at the chunk header, packets at the data 8 bytes on.
    for (const std::int64_t at : {pos - 8, pos}) {
        const auto it = std::lower_bound(slotAt_.begin(), slotAt_.end(), std::make_pair(at, kNoTime));
        if (it != slotAt_.end() && it->first == at) return it->second;
    }
    return kNoTime;
}

int FrameIndex::numberOfDts(std::int64_t dts) const {
    if (dts_.empty()) return 0;
    if (numbering_ == FrameNumbering::Slots) {
        const std::int64_t from = dts_.front();
        return clampToFrames(dts >= from ? distance(from, dts) + 1 : 1 - distance(dts, from));
    }
    const auto it = std::lower_bound(dts_.begin(), dts_.end(), dts);
    return static_cast<int>(it - dts_.begin()) + 1;
}

int FrameIndex::numberOfTime(std::int64_t pts) const {
    if (numbering_ != FrameNumbering::TimeRank || pts == kNoTime) return 0;
    const auto it = std::lower_bound(ranks_.begin(), ranks_.end(), pts);
    if (it == ranks_.end() || *it != pts) return 0;
    return static_cast<int>(it - ranks_.begin()) + 1;
}

int FrameIndex::keyIndexFor(int target) const {
    const auto it = std::upper_bound(keys_.begin(), keys_.end(), target,
                                     [](int t, const Keyframe& k) { return t < k.number; });
    return std::max(0, static_cast<int>(it - keys_.begin()) - 1);
}

bool FrameIndex::hasPacketFor(int number) const {
    if (numbering_ != FrameNumbering::Slots) return true;
    return std::binary_search(dts_.begin(), dts_.end(), slotTime(firstDts(), number));
}

bool FrameIndex::damaged(std::int64_t dts) const { return std::binary_search(damaged_.begin(), damaged_.end(), dts); }

std::int64_t FrameIndex::decodeTimeOf(std::int64_t pos, std::int64_t dts, std::int64_t read) const {
    switch (numbering_) {
        case FrameNumbering::Slots: return slotOfPosition(pos, dts);
        case FrameNumbering::FileOrder: return read;  // the first packet's time is 0
        case FrameNumbering::DecodeRank:
        case FrameNumbering::TimeRank: return dts;
    }
    return dts;
}

std::optional<FrameChunk> FrameIndex::chunkFor(int n) const {
    if (chunkPos_.empty() || n < 1 || n > frameCount_) return std::nullopt;
    const auto at = std::upper_bound(dts_.begin(), dts_.end(), slotTime(firstDts(), n));
    if (at == dts_.begin()) return std::nullopt;
    const auto k = static_cast<std::size_t>(at - dts_.begin() - 1);
    return FrameChunk{chunkPos_[k], chunkSize_[k], numberOfDts(dts_[k])};
}

// ---------------------------------------------------------------- bytes

namespace {

// Numbers as variable-length integers, 7 bits a byte, signed ones zig-zagged.
// Positions and times are written as the difference from the one before,
// which in a sound table is small and positive.
class Writer {
public:
    void unsignedNumber(std::uint64_t v) {
        while (v >= 0x80) {
            out_.push_back(static_cast<char>((v & 0x7F) | 0x80));
            v >>= 7;
        }
        out_.push_back(static_cast<char>(v));
    }
    void signedNumber(std::int64_t v) {
        unsignedNumber((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
    }
    void byte(std::uint8_t b) { out_.push_back(static_cast<char>(b)); }
    void raw(std::string_view s) { out_.append(s); }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool ok() const { return ok_; }
    std::size_t left() const { return in_.size() - at_; }
    std::uint64_t unsignedNumber() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ >= in_.size()) return fail();
            const auto b = static_cast<std::uint8_t>(in_[at_++]);
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return v;
        }
        return fail();
    }
    std::int64_t signedNumber() {
        const std::uint64_t u = unsignedNumber();
        return static_cast<std::int64_t>((u >> 1) ^ (~(u & 1) + 1));
    }
    std::uint8_t byte() {
        if (at_ >= in_.size()) return static_cast<std::uint8_t>(fail());
        return static_cast<std::uint8_t>(in_[at_++]);
    }
    bool expect(std::string_view s) {
        if (in_.substr(at_, s.size()) != s) return fail(), false;
        at_ += s.size();
        return true;
    }

private:
    std::uint64_t fail() {
        ok_ = false;
        at_ = in_.size();
        return 0;
    }
    std::string_view in_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

constexpr std::string_view kTableMagic = "WLPT1";
enum PacketFlags : std::uint8_t { kKey = 1, kDamaged = 2, kHasDts = 4, kHasPts = 8 };

// Wrapping differences: every pair of 64-bit values round-trips.
std::int64_t minus(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
std::int64_t plus(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

}  // namespace

std::string encodePacketTable(const PacketTable& table) {
    Writer w;
    w.raw(kTableMagic);
    w.byte(static_cast<std::uint8_t>((table.slotted ? 1 : 0) | (table.fromIndex ? 2 : 0)));
    w.signedNumber(table.statedFrames);
    w.unsignedNumber(table.packets.size());
    std::int64_t pos = 0, dts = 0;
    for (const PacketEntry& p : table.packets) {
        std::uint8_t flags = (p.key ? kKey : 0) | (p.damaged ? kDamaged : 0);
        if (p.dts != kNoTime) flags |= kHasDts;
        if (p.pts != kNoTime) flags |= kHasPts;
        w.byte(flags);
        w.signedNumber(minus(p.pos, pos));
        pos = p.pos;
        if (p.dts != kNoTime) {
            w.signedNumber(minus(p.dts, dts));
            dts = p.dts;
        }
        if (p.pts != kNoTime) w.signedNumber(minus(p.pts, p.dts == kNoTime ? dts : p.dts));
        w.signedNumber(p.size);
    }
    w.unsignedNumber(table.listedSlots.size());
    pos = 0;
    dts = 0;
    for (const auto& [at, slot] : table.listedSlots) {
        w.signedNumber(minus(at, pos));
        w.signedNumber(minus(slot, dts));
        pos = at;
        dts = slot;
    }
    return w.take();
}

std::optional<PacketTable> decodePacketTable(std::string_view bytes) {
    Reader r(bytes);
    if (!r.expect(kTableMagic)) return std::nullopt;
    PacketTable t;
    const std::uint8_t kind = r.byte();
    if (kind > 3) return std::nullopt;
    t.slotted = kind & 1;
    t.fromIndex = kind & 2;
    t.statedFrames = r.signedNumber();
    // Every packet takes at least 4 bytes, every slot 2: a count beyond what
    // the bytes can hold is damage, found before anything is allocated.
    const std::uint64_t packets = r.unsignedNumber();
    if (!r.ok() || packets > r.left() / 4) return std::nullopt;
    t.packets.resize(static_cast<std::size_t>(packets));
    std::int64_t pos = 0, dts = 0;
    for (PacketEntry& p : t.packets) {
        const std::uint8_t flags = r.byte();
        if (flags > 15) return std::nullopt;
        p.key = flags & kKey;
        p.damaged = flags & kDamaged;
        p.pos = pos = plus(pos, r.signedNumber());
        if (flags & kHasDts) p.dts = dts = plus(dts, r.signedNumber());
        if (flags & kHasPts) p.pts = plus(p.dts == kNoTime ? dts : p.dts, r.signedNumber());
        const std::int64_t size = r.signedNumber();
        if (size < 0 || size > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
        p.size = static_cast<std::int32_t>(size);
        // A time written as "none" is never read back as a time.
        if ((p.dts == kNoTime) != !(flags & kHasDts) || (p.pts == kNoTime) != !(flags & kHasPts)) return std::nullopt;
    }
    const std::uint64_t listedSlots = r.unsignedNumber();
    if (!r.ok() || listedSlots > r.left() / 2) return std::nullopt;
    t.listedSlots.resize(static_cast<std::size_t>(listedSlots));
    pos = 0;
    dts = 0;
    for (auto& [at, slot] : t.listedSlots) {
        at = pos = plus(pos, r.signedNumber());
        slot = dts = plus(dts, r.signedNumber());
    }
    if (!r.ok() || r.left() != 0) return std::nullopt;
    return t;
}

}  // namespace wl
