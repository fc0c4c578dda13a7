#pragma once
// What the video code learns about a video file once and keeps between runs,
// in the user's cache folder ($XDG_CACHE_HOME/Wakeline/video, by default
// ~/.cache/Wakeline/video): the table of its packets (video_index.h), so that a
// second opening reads no packet and no index, and the result of its frame
// check. Private to the platform library's video code.
//
// An entry belongs to one file as it is now: it is found by the file's device
// and inode, and holds the file's size and modification time, and a checksum
// of its first and last 64 KB, which must all still match. Entries are
// written whole or not at all (a new file renamed over the old), readable by
// the user alone; a damaged or foreign entry is read as no entry. Failing to
// write one (a full disk, a read-only home) only costs the next opening time.
// The folder keeps at most a few thousand entries, the oldest going first.
//
//   if (auto bytes = readCachedFact(*file, CachedFact::PacketTable)) ... decode *bytes ...
//   writeCachedFact(*file, CachedFact::PacketTable, bytes);
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wl {

class VideoFile;

enum class CachedFact : std::uint8_t {
    PacketTable = 1,  // the stream's packets (frame_index.h)
    FrameCheck = 2,   // the frame check's result (frame_audit.h)
};

// The folder the entries are kept in (not created).
QString videoCacheFolder();

std::optional<std::string> readCachedFact(const VideoFile& file, CachedFact fact);
void writeCachedFact(const VideoFile& file, CachedFact fact, std::string_view bytes);

}  // namespace wl
