/*
 * Finds the movie box by reading only the top-level box headers through the read callback, loads
 * that box whole, and walks its tracks to gather, for the one track with the given ID, the sample
 * count, the composition offsets and whether its edit list has several entries. Boxes steps
 * through a byte span and records whether it stopped on a malformed box. readTrackBoxes recurses
 * through container boxes into one TrackBoxes record. compositionOffsets expands the run-length
 * 'ctts' entries into one offset per sample. A duplicate, cut-off or out-of-range box makes the
 * whole result empty, never partial.
 */
#include "platform/mp4_sample_table.h"

#include <cstring>
#include <string_view>

namespace wl {

namespace {

// A larger movie box gives no track rather than a read of that many bytes into memory.
constexpr std::int64_t kMaxMovieBox = std::int64_t{256} << 20;  // a day of video has a movie box of a few tens of MB
// 2^26 samples at most, which bounds the offsets vector reserved in compositionOffsets.
constexpr std::uint64_t kMaxSamples = std::uint64_t{1} << 26;
// Offsets must lie strictly between -2^28 and 2^28.
constexpr std::int64_t kMaxOffset = std::int64_t{1} << 28;  // FFmpeg drops a table with larger offsets

// Big-endian: bytes 00 00 01 00 give 256.
std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
std::uint64_t be64(const std::uint8_t* p) { return std::uint64_t{be32(p)} << 32 | be32(p + 4); }

// The boxes inside a span of bytes, one after the other.
class Boxes {
public:
    // Does not own the bytes; the span must outlive the iterator and every body it hands out.
    Boxes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // The next box: its type and its contents; false at the end, or when the
    // box is cut off or its size is wrong (`broken()`).
    bool next(std::string_view* type, const std::uint8_t** body, std::size_t* length) {
        // Only an exact end is a clean end; 1 to 7 bytes left over make the span broken.
        if (at_ == size_) return false;
        if (size_ - at_ < 8) return fail();
        const std::uint8_t* p = data_ + at_;
        std::uint64_t box = be32(p);
        std::size_t header = 8;
        // Size 1 puts a 64-bit size after the type, making the header 16 bytes; size 0 runs the
        // box to the end of the span.
        if (box == 1) {
            if (size_ - at_ < 16) return fail();
            box = be64(p + 8);
            header = 16;
        } else if (box == 0) {
            box = size_ - at_;
        }
        // A box of 12 bytes with 10 left, or one claiming fewer bytes than its own header, fails.
        if (box < header || box > size_ - at_) return fail();
        *type = std::string_view(reinterpret_cast<const char*>(p + 4), 4);
        *body = p + header;
        *length = static_cast<std::size_t>(box) - header;
        // After a failure at_ stays on the bad box, so every further call fails the same way.
        at_ += static_cast<std::size_t>(box);
        return true;
    }
    bool broken() const { return broken_; }

private:
    bool fail() {
        broken_ = true;
        return false;
    }
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool broken_ = false;
};

// One record per 'trak'; the optionals tell an absent box from a zero value, and broken is set on
// a duplicate or short box.
struct TrackBoxes {
    std::optional<std::uint32_t> id;
    std::optional<std::uint64_t> samples;
    // Points into the loaded movie box, so it is valid only while that buffer lives.
    const std::uint8_t* ctts = nullptr;
    std::size_t cttsLength = 0;
    bool edits = false;
    bool broken = false;
};

// Walks a box's children, the ones that lead to a sample table included.
void readTrackBoxes(const std::uint8_t* data, std::size_t size, TrackBoxes* t) {
    Boxes boxes(data, size);
    std::string_view type;
    const std::uint8_t* body = nullptr;
    std::size_t length = 0;
    while (boxes.next(&type, &body, &length)) {
        // Containers are walked into the same record, so a second 'tkhd' anywhere in the track
        // counts as a duplicate.
        if (type == "mdia" || type == "minf" || type == "stbl" || type == "edts") {
            readTrackBoxes(body, length, t);
        } else if (type == "tkhd") {
            // Version 1 has 64-bit times before the track's ID.
            const std::size_t at = length >= 1 && body[0] == 1 ? 20 : 12;
            // Offset 12 is 4 bytes of version and flags plus two 32-bit times; 20 is the same with
            // two 64-bit times.
            if (length < at + 4 || t->id) t->broken = true;
            else t->id = be32(body + at);
        } else if (type == "stsz" || type == "stz2") {
            // In both 'stsz' and 'stz2' the sample count is the third 32-bit word, after
            // version/flags and a size field.
            if (length < 12 || t->samples) t->broken = true;
            else t->samples = be32(body + 8);
        } else if (type == "ctts") {
            // A second 'ctts' still replaces the first, but the broken flag makes readMp4Track
            // reject the track.
            if (t->ctts) t->broken = true;
            t->ctts = body;
            t->cttsLength = length;
        } else if (type == "elst") {
            // The entry count follows version and flags; a single-entry list leaves edits false.
            if (length < 8) t->broken = true;
            else t->edits = be32(body + 4) > 1;
        }
    }
    // A malformed child marks the whole track broken.
    if (boxes.broken()) t->broken = true;
}

// The body is version/flags, an entry count, then 8-byte (count, offset) entries; with 10 samples,
// entries (4, 2) and (6, -1) give 2, 2, 2, 2 and six -1s.
std::optional<std::vector<std::int32_t>> compositionOffsets(const std::uint8_t* ctts, std::size_t length,
                                                            std::uint64_t samples) {
    if (length < 8) return std::nullopt;
    const std::uint64_t entries = be32(ctts + 4);
    // Entries must fit in the body: a 24-byte body holds at most 2.
    if (entries > (length - 8) / 8) return std::nullopt;
    std::vector<std::int32_t> offsets;
    offsets.reserve(static_cast<std::size_t>(samples));
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint8_t* e = ctts + 8 + i * 8;
        const std::uint32_t count = be32(e);
        // Read as signed, as FFmpeg does whatever the box's version says.
        const auto offset = static_cast<std::int32_t>(be32(e + 4));
        // offsets.size() never exceeds samples, so the subtraction cannot wrap; a run reaching
        // past the sample count is rejected.
        if (count > samples - offsets.size() || offset <= -kMaxOffset || offset >= kMaxOffset) return std::nullopt;
        offsets.insert(offsets.end(), count, offset);
    }
    // Runs that cover fewer samples than the count give nothing.
    if (offsets.size() != samples) return std::nullopt;
    return offsets;
}

}  // namespace

std::optional<Mp4Track> readMp4Track(const ReadAt& read, std::int64_t fileSize, std::uint32_t trackId) {
    // The movie box, among the top-level boxes (the media data may be many gigabytes).
    std::int64_t at = 0, movieAt = -1, movieSize = 0;
    // Only 8 or 16 header bytes are read per top-level box, and the scan stops at the first
    // 'moov'.
    while (at < fileSize && movieAt < 0) {
        std::uint8_t h[16];
        if (fileSize - at < 8 || !read(at, h, 8)) return std::nullopt;
        std::int64_t size = be32(h);
        std::int64_t header = 8;
        if (size == 1) {
            if (fileSize - at < 16 || !read(at + 8, h + 8, 8)) return std::nullopt;
            const std::uint64_t large = be64(h + 8);
            // Checked against the file size before it is made signed.
            if (large > static_cast<std::uint64_t>(fileSize)) return std::nullopt;
            size = static_cast<std::int64_t>(large);
            header = 16;
        } else if (size == 0) {
            size = fileSize - at;
        }
        // Every accepted box is at least its header long, so at always advances and the loop ends.
        if (size < header || size > fileSize - at) return std::nullopt;
        if (std::memcmp(h + 4, "moov", 4) == 0) {
            movieAt = at + header;
            movieSize = size - header;
        }
        at += size;
    }
    if (movieAt < 0 || movieSize > kMaxMovieBox) return std::nullopt;
    std::vector<std::uint8_t> movie(static_cast<std::size_t>(movieSize));
    // An empty movie box skips the read; its walk then finds no track.
    if (!movie.empty() && !read(movieAt, movie.data(), movie.size())) return std::nullopt;

    std::optional<Mp4Track> found;
    Boxes boxes(movie.data(), movie.size());
    std::string_view type;
    const std::uint8_t* body = nullptr;
    std::size_t length = 0;
    while (boxes.next(&type, &body, &length)) {
        // A movie-extends box anywhere among the movie box's children gives nothing, even after
        // the track was found.
        if (type == "mvex") return std::nullopt;  // fragments follow the movie box
        if (type != "trak") continue;
        TrackBoxes t;
        readTrackBoxes(body, length, &t);
        // Tracks with another ID or none are skipped, even when broken.
        if (!t.id || *t.id != trackId) continue;
        // A second track with the same ID gives nothing.
        if (found || t.broken || !t.samples || *t.samples > kMaxSamples) return std::nullopt;
        Mp4Track track;
        track.samples = *t.samples;
        track.edits = t.edits;
        // Without 'ctts' the offsets stay empty.
        if (t.ctts) {
            auto offsets = compositionOffsets(t.ctts, t.cttsLength, track.samples);
            if (!offsets) return std::nullopt;
            track.offsets = std::move(*offsets);
        }
        found = std::move(track);
    }
    // A malformed box later in the movie box discards a track already found.
    if (boxes.broken()) return std::nullopt;
    return found;
}

}  // namespace wl
