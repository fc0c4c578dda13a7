#pragma once
// The frame numbering of a video stream, made from its table of packets: which
// picture is frame N, where its keyframes are, which frame slots hold data,
// and where the chunk of each frame lies. The video source and the frame check
// both number frames with it, so that "frame N" is the same picture in both.
// Plain C++: the table comes from the container's index or from reading the
// file (video_index.h), or from the cache; nothing here reads a file.
//
// The rules:
//   - AVI (`slotted`): each chunk is one frame slot, and its decode time
//     counts slots; frame 1 is the first slot with data, the last frame the
//     last slot with data, and a slot without data (an empty chunk) is a
//     frame that shows the picture before it. A packet read from the file
//     finds its slot through the index by its position.
//   - Presentation times on every packet: a frame's number is the rank of its
//     picture's time among all packets' times.
//   - Otherwise the rank of the decode time of the packet that released the
//     picture, less the decoder's delay.
//   - Where the decode times go back (a raw stream whose demuxer makes its
//     times up from headers that restart or are missing), they mean nothing:
//     the packets are numbered by their order in the file, and every frame is
//     decoded from the first packet, found by its position.
// Numbers never come from time x frame rate.
//
//   PacketTable table = ...;                // packets in file order
//   const FrameIndex index(std::move(table));
//   if (index.empty()) ... no frames ...
//   index.frameCount(); index.keyIndexFor(n); index.numberOfDts(dts);
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wl {

// No time: FFmpeg's AV_NOPTS_VALUE.
inline constexpr std::int64_t kNoTime = std::numeric_limits<std::int64_t>::min();

struct PacketEntry {
    std::int64_t pos = -1;       // where its data starts in the file; -1 unknown
    std::int64_t dts = kNoTime;  // decode time (AVI: the chunk's slot)
    std::int64_t pts = kNoTime;  // presentation time
    std::int32_t size = 0;
    bool key = false;
    bool damaged = false;  // cut off, or marked corrupt by the demuxer
    bool operator==(const PacketEntry&) const = default;
};

// What is known of a stream's packets, before any numbering.
struct PacketTable {
    bool slotted = false;    // AVI: one decode-time tick per frame slot
    bool fromIndex = false;  // the packets are the container's index, not what reading the file gave
    std::int64_t statedFrames = 0;  // the frame count the stream's header states; 0 none
    std::vector<PacketEntry> packets;  // the video stream's packets, in file order
    // AVI: the chunks its index lists, by the position of the chunk's header,
    // with their slots. Also those whose header is damaged, which reading
    // the file does not find.
    std::vector<std::pair<std::int64_t, std::int64_t>> listedSlots;
    bool operator==(const PacketTable&) const = default;
};

// The table as bytes, for the cache, and back. Decoding checks every count
// against the bytes there are: a damaged or hostile cache file gives nothing,
// never a table larger than its bytes could hold.
std::string encodePacketTable(const PacketTable& table);
std::optional<PacketTable> decodePacketTable(std::string_view bytes);

enum class FrameNumbering : std::uint8_t {
    Slots,       // AVI: the decode time counts frame slots
    DecodeRank,  // the rank of the decode time (some packet has no presentation time)
    FileOrder,   // decode times that go back: the packet's place in the file
    TimeRank,    // presentation times on every packet: the rank of the time
};

struct Keyframe {
    std::int64_t dts;
    int number;  // the number of its slot; its picture may show later (open GOP)
};

// Where a frame's picture lies, for intra-only video read chunk by chunk.
struct FrameChunk {
    std::int64_t pos;
    int size;
    int number;  // the frame whose own chunk it is: a frame without one (a dropped frame) shows the one before
};

class FrameIndex {
public:
    FrameIndex() = default;
    explicit FrameIndex(PacketTable table);

    bool empty() const { return dts_.empty(); }
    FrameNumbering numbering() const { return numbering_; }
    int frameCount() const { return frameCount_; }
    std::int64_t statedFrames() const { return statedFrames_; }
    // The file ends before its last frame: the pictures the decoder holds
    // back until the end depend on the pictures that are missing.
    bool incomplete() const { return incomplete_; }
    std::int64_t firstDts() const { return dts_.empty() ? 0 : dts_.front(); }
    // FileOrder: where the first packet lies; decoding starts there.
    std::int64_t firstPos() const { return firstPos_; }
    // The decode times of the packets that count, ascending.
    const std::vector<std::int64_t>& packetDts() const { return dts_; }
    const std::vector<Keyframe>& keys() const { return keys_; }
    // TimeRank: every packet's presentation time, ascending, each once.
    const std::vector<std::int64_t>& times() const { return ranks_; }
    // AVI: the slots the index lists (with data), ascending by position.
    const std::vector<std::pair<std::int64_t, std::int64_t>>& listedSlots() const { return slotAt_; }

    // The number of the slot of a packet with this decode time.
    int numberOfDts(std::int64_t dts) const;
    // TimeRank: the frame whose picture has this presentation time; 0 when no packet has it.
    int numberOfTime(std::int64_t pts) const;
    // The last keyframe whose slot is at or before frame `target` (an index into keys()).
    int keyIndexFor(int target) const;
    // Whether frame `number` has a packet of its own (AVI: an empty slot has none).
    bool hasPacketFor(int number) const;
    // Whether the packet of this decode time holds damaged data.
    bool damaged(std::int64_t dts) const;

    // The decode time a packet read from the file is decoded with: its slot
    // (AVI, found by its position; kNoTime when the index lists no chunk
    // there: junk), its place in the file counted from the first packet
    // (FileOrder: `read` packets were read before it since the first), or its
    // own decode time.
    std::int64_t decodeTimeOf(std::int64_t pos, std::int64_t dts, std::int64_t read) const;

    // Intra-only video whose table is the container's index: the chunk that
    // frame n shows (its own, or for an empty slot the last one before it).
    bool hasChunks() const { return !chunkPos_.empty(); }
    std::optional<FrameChunk> chunkFor(int n) const;

private:
    std::int64_t slotOfPosition(std::int64_t pos, std::int64_t dts) const;

    FrameNumbering numbering_ = FrameNumbering::Slots;
    int frameCount_ = 0;
    std::int64_t statedFrames_ = 0;
    bool incomplete_ = false;
    std::int64_t firstPos_ = -1;
    std::vector<std::int64_t> dts_;    // packets kept, ascending
    std::vector<std::int64_t> ranks_;  // TimeRank: every packet's time, sorted, once each; DecodeRank: dts_
    std::vector<Keyframe> keys_;       // in decode order
    std::vector<std::int64_t> damaged_;  // ascending
    std::vector<std::pair<std::int64_t, std::int64_t>> slotAt_;  // AVI: chunk header position -> slot, by position
    std::vector<std::int64_t> chunkPos_;  // fromIndex: each kept packet's data, in the order of dts_
    std::vector<int> chunkSize_;
};

}  // namespace wl
