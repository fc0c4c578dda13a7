#include "platform/video_index.h"

#include "platform/mp4_sample_table.h"
#include "platform/video_cache.h"
#include "platform/video_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace wl {

namespace {

constexpr int kReadBack = 8;  // index entries read back from the file
constexpr int kReadOn = 8;    // MP4: packets read before one to find it after a seek

bool isAvi(const AVFormatContext* format) { return std::strcmp(format->iformat->name, "avi") == 0; }
bool isMp4(const AVFormatContext* format) { return std::strstr(format->iformat->name, "mp4") != nullptr; }

// The entries read back: the first, the last, and some evenly between.
std::vector<int> sampledEntries(int entries) {
    std::vector<int> picked;
    for (int i = 0; i < kReadBack; ++i) picked.push_back(static_cast<int>(std::int64_t{entries - 1} * i / (kReadBack - 1)));
    picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
    return picked;
}

// Whether the AVI chunks of a table made from the index have, in the file,
// the headers the table says, read back by sample: a four-character name
// ("00dc"), then the size.
bool chunkHeadersHold(const PacketTable& t, const VideoFile& file) {
    for (const int i : sampledEntries(static_cast<int>(t.packets.size()))) {
        const PacketEntry& p = t.packets[static_cast<std::size_t>(i)];
        unsigned char header[8];
        if (p.pos < 8 || !file.readAt(p.pos - 8, header, sizeof header)) return false;
        for (int c = 0; c < 4; ++c)
            if (!std::isalnum(header[c])) return false;
        const std::uint32_t size = header[4] | header[5] << 8 | header[6] << 16 | std::uint32_t{header[7]} << 24;
        if (size != static_cast<std::uint32_t>(p.size)) return false;
    }
    return true;
}

// Whether a table from the cache fits the file: every packet that the video
// code reads straight from the file lies inside it, and the chunks hold.
bool fits(const PacketTable& t, const VideoFile& file) {
    if (!t.fromIndex) return true;
    const std::int64_t end = file.size();
    for (const PacketEntry& p : t.packets)
        if (p.pos < 0 || p.size < 0 || p.pos > end - p.size) return false;
    return !t.slotted || chunkHeadersHold(t, file);
}

// AVI: the index is believed when it accounts for every slot of the stream
// (its chunks' slots run from 0 to the stream's length), in file order, every
// chunk it names lies whole inside the file, and the chunks read back have
// the headers it says. Then it tells all that reading every packet would:
// each chunk's slot, size and keyframe flag.
std::optional<PacketTable> aviTable(const AVStream* st, const VideoFile& file) {
    const int entries = avformat_index_get_entries_count(st);
    const std::int64_t end = file.size();
    if (entries <= 0 || st->nb_frames <= 0 || entries > st->nb_frames || end <= 0) return std::nullopt;
    PacketTable t;
    t.slotted = true;
    t.fromIndex = true;
    t.statedFrames = st->nb_frames;
    t.packets.reserve(static_cast<std::size_t>(entries));
    t.listedSlots.reserve(static_cast<std::size_t>(entries));
    std::int64_t lastSlot = -1, lastPos = -1;
    for (int i = 0; i < entries; ++i) {
        const AVIndexEntry* e = avformat_index_get_entry(const_cast<AVStream*>(st), i);
        if (!e || e->size <= 0 || e->timestamp <= lastSlot || e->pos <= lastPos || e->pos > end - 8 - e->size)
            return std::nullopt;
        if (i == 0 && e->timestamp != 0) return std::nullopt;
        lastSlot = e->timestamp;
        lastPos = e->pos;
        // Packets start after the chunk header the index points at.
        t.packets.push_back({e->pos + 8, e->timestamp, kNoTime, e->size, (e->flags & AVINDEX_KEYFRAME) != 0, false});
        t.listedSlots.emplace_back(e->pos, e->timestamp);
    }
    if (lastSlot + 1 != st->nb_frames || !chunkHeadersHold(t, file)) return std::nullopt;
    return t;
}

// MP4/MOV: the demuxer's index holds each sample's decode time, place, size
// and keyframe flag; the presentation times come from the file's own table
// of composition offsets (mp4_sample_table.h). Believed when the index and
// that table count the same samples, with no edit that reorders them, decode
// times and places ascending inside the file, and the samples read back
// through the demuxer having the places and times the table gives them.
std::optional<PacketTable> mp4Table(AVFormatContext* format, int stream, const VideoFile& file, AVPacket* packet,
                                    bool* moved) {
    AVStream* st = format->streams[stream];
    const int entries = avformat_index_get_entries_count(st);
    const std::int64_t end = file.size();
    if (entries <= 0 || st->nb_frames != entries || end <= 0 || st->id < 0) return std::nullopt;
    const ReadAt read = [&file](std::int64_t at, void* data, std::size_t size) { return file.readAt(at, data, size); };
    const std::optional<Mp4Track> track = readMp4Track(read, end, static_cast<std::uint32_t>(st->id));
    if (!track || track->edits || track->samples != static_cast<std::uint64_t>(entries)) return std::nullopt;
    PacketTable t;
    t.fromIndex = true;
    t.statedFrames = st->nb_frames;
    t.packets.reserve(static_cast<std::size_t>(entries));
    std::int64_t lastDts = kNoTime, lastPos = -1;
    for (int i = 0; i < entries; ++i) {
        const AVIndexEntry* e = avformat_index_get_entry(st, i);
        if (!e || e->size <= 0 || (e->flags & AVINDEX_DISCARD_FRAME) || (lastDts != kNoTime && e->timestamp <= lastDts) ||
            e->timestamp == kNoTime || e->pos <= lastPos || e->pos > end - e->size)
            return std::nullopt;
        lastDts = e->timestamp;
        lastPos = e->pos;
        const std::int64_t offset = track->offsets.empty() ? 0 : track->offsets[static_cast<std::size_t>(i)];
        t.packets.push_back({e->pos, e->timestamp, e->timestamp + offset, e->size, (e->flags & AVINDEX_KEYFRAME) != 0, false});
    }
    // Read back: the demuxer adds a shift of its own to every presentation
    // time (negative offsets, edit lists), the same for all.
    std::optional<std::int64_t> shift;
    *moved = true;
    for (const int i : sampledEntries(entries)) {
        const PacketEntry& p = t.packets[static_cast<std::size_t>(i)];
        // The demuxer seeks by its own times, which an edit list may shift
        // from the index's: a little before the sample, then read on to it.
        const int from = std::max(0, i - kReadOn);
        if (av_seek_frame(format, stream, t.packets[static_cast<std::size_t>(from)].dts,
                          AVSEEK_FLAG_ANY | AVSEEK_FLAG_BACKWARD) < 0)
            return std::nullopt;
        int r = 0;
        for (int tries = 0; tries <= 2 * kReadOn; ++tries) {
            while ((r = av_read_frame(format, packet)) >= 0 && packet->stream_index != stream) av_packet_unref(packet);
            if (r < 0 || packet->pos >= p.pos) break;
            av_packet_unref(packet);
        }
        if (r < 0) return std::nullopt;
        const bool same = packet->pos == p.pos && packet->dts == p.dts && packet->size == p.size && packet->pts != kNoTime &&
                          (!shift || packet->pts - p.pts == *shift);
        if (same && !shift) shift = packet->pts - p.pts;
        av_packet_unref(packet);
        if (!same) return std::nullopt;
    }
    for (PacketEntry& p : t.packets) p.pts += *shift;
    return t;
}

// Every packet read once, without decoding.
std::optional<PacketTable> readTable(AVFormatContext* format, int stream, AVPacket* packet, const std::atomic<bool>* abort) {
    PacketTable t;
    AVStream* st = format->streams[stream];
    t.slotted = isAvi(format);
    t.statedFrames = st->nb_frames;
    for (;;) {
        const int r = av_read_frame(format, packet);
        if (r == AVERROR(EAGAIN)) continue;
        if (r < 0) break;  // the end, or damage: what was read is the video
        if (packet->stream_index == stream && packet->size > 0)
            t.packets.push_back({packet->pos, packet->dts, packet->pts, packet->size, (packet->flags & AV_PKT_FLAG_KEY) != 0,
                                 (packet->flags & AV_PKT_FLAG_CORRUPT) != 0});
        av_packet_unref(packet);
    }
    if (abort && *abort) return std::nullopt;
    if (t.slotted) {
        // The index, whole or as the demuxer found it while reading.
        const int entries = avformat_index_get_entries_count(st);
        for (int i = 0; i < entries; ++i) {
            const AVIndexEntry* e = avformat_index_get_entry(st, i);
            if (e && e->size > 0) t.listedSlots.emplace_back(e->pos, e->timestamp);
        }
    }
    return t;
}

}  // namespace

std::optional<StreamTable> loadPacketTable(AVFormatContext* format, int stream, const VideoFile& file, AVPacket* packet,
                                           const std::atomic<bool>* abort) {
    const bool avi = isAvi(format);
    if (const std::optional<std::string> bytes = readCachedFact(file, CachedFact::PacketTable)) {
        if (std::optional<PacketTable> t = decodePacketTable(*bytes); t && t->slotted == avi && fits(*t, file))
            return StreamTable{std::move(*t), TableSource::Cache, false};
    }
    StreamTable made;
    std::optional<PacketTable> t;
    if (avi) t = aviTable(format->streams[stream], file);
    else if (isMp4(format)) t = mp4Table(format, stream, file, packet, &made.moved);
    made.source = TableSource::ContainerIndex;
    if (!t) {
        if (made.moved) {
            // Back to the first sample, which the read-back left.
            const AVIndexEntry* first = avformat_index_get_entry(format->streams[stream], 0);
            if (!first || av_seek_frame(format, stream, first->timestamp, AVSEEK_FLAG_ANY | AVSEEK_FLAG_BACKWARD) < 0)
                return std::nullopt;
        }
        t = readTable(format, stream, packet, abort);
        made.source = TableSource::Reading;
        made.moved = true;
    }
    if (!t || (abort && *abort)) return std::nullopt;
    made.table = std::move(*t);
    writeCachedFact(file, CachedFact::PacketTable, encodePacketTable(made.table));
    return made;
}

}  // namespace wl
