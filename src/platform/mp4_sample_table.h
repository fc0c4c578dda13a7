#pragma once
// What FFmpeg's MP4/MOV demuxer does not give through its index: each
// sample's composition offset (its presentation time less its decode time),
// read from the file's own sample table ('ctts'), with the sample count
// ('stsz'/'stz2'). With the demuxer's index (decode times, places, sizes,
// keyframes) it makes a video's packet table without reading its packets.
// Plain C++ over a function that reads the file.
//
//   const std::optional<Mp4Track> track = readMp4Track(read, fileSize, trackId);
//   if (track && track->samples == entries) ... pts = dts + track->offsets[i] ...
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace wl {

// Reads `size` bytes at `offset` into `data`; false when they cannot all be read.
using ReadAt = std::function<bool(std::int64_t offset, void* data, std::size_t size)>;

struct Mp4Track {
    std::uint64_t samples = 0;           // the sample count of its sample sizes box
    std::vector<std::int32_t> offsets;   // one per sample, in decode order; empty when the track has no 'ctts'
    bool edits = false;                  // an edit list ('elst') with more than one entry
};

// The track with this ID (FFmpeg's AVStream::id for MP4/MOV) of the file's
// movie box, when the file is a plain MP4/MOV with all its samples in that box:
// nothing for a fragmented file (its sample tables come in fragments), for a
// file without the track, or for boxes that are cut off, inconsistent or larger
// than the file.
std::optional<Mp4Track> readMp4Track(const ReadAt& read, std::int64_t fileSize, std::uint32_t trackId);

}  // namespace wl
