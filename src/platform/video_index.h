#pragma once
// The table of a video stream's packets (frame_index.h), for numbering its
// frames: from the cache (video_cache.h); else from the container's own index
// (AVI's idx1 or OpenDML index, MP4/MOV's sample table) where that index is
// whole and consistent, which costs no reading of packets; else by reading
// every packet once, without decoding. A table that was made is kept in the
// cache. Private to the platform library's video code.
//
// The container's index is checked cheaply before it is believed: its entry
// count against the stream's frame count, its places ascending and inside the
// file, and a sample of its entries read back from the file.
#include "platform/ffmpeg_handles.h"
#include "platform/frame_index.h"

#include <atomic>
#include <optional>

namespace wl {

class VideoFile;

enum class TableSource {
    Cache,           // kept from an earlier opening of the same file
    ContainerIndex,  // the container's index
    Reading,         // every packet read
};

struct StreamTable {
    PacketTable table;
    TableSource source = TableSource::Reading;
    // The demuxer was moved (packets read, or sought to): reading from the
    // start needs a seek, or a new demuxer.
    bool moved = false;
};

// The stream's table; nothing when `abort` was set meanwhile. `packet` is
// scratch space for reading. Other streams of `format` are to be discarded.
std::optional<StreamTable> loadPacketTable(AVFormatContext* format, int stream, const VideoFile& file, AVPacket* packet,
                                           const std::atomic<bool>* abort);

}  // namespace wl
