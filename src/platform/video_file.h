#pragma once
// A video file opened for reading by the video code itself, and handed to
// FFmpeg through a reading context of its own, so that FFmpeg never opens a
// path. Anything that is not a regular file (a named pipe, a device, a
// socket, a folder) is refused before a byte of it is read: FFmpeg would wait
// for a named pipe's writer forever. Private to the platform library's video
// code.
//
//   std::shared_ptr<VideoFile> file = VideoFile::open(path, &error, &detail);
//   ff::Input input = file->openInput(name, &abort, &r);  // r: FFmpeg's result
#include "platform/ffmpeg_handles.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace wl {

enum class VideoError;

class VideoFile : public std::enable_shared_from_this<VideoFile> {
public:
    // The file at `path`, or null with the reason (FileNotFound, NotReadable
    // with the operator's words for what the path is instead of a file).
    static std::shared_ptr<VideoFile> open(const QString& path, VideoError* error, QString* detail);
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    std::int64_t size() const;  // the size now; -1 when it cannot be known
    // What tells this file from any other, and from itself after a change:
    // its device, inode, size and modification time (nanoseconds), now.
    struct Identity {
        std::uint64_t device = 0, inode = 0;
        std::int64_t size = 0, modified = 0;
        bool operator==(const Identity&) const = default;
    };
    std::optional<Identity> identity() const;
    // Reads up to `length` bytes at `offset`: the count read, 0 at the end,
    // -1 on a read error (readError() says which).
    long readSome(std::int64_t offset, void* data, std::size_t length) const;
    // Reads exactly `length` bytes at `offset`; false on a read error or the end.
    bool readAt(std::int64_t offset, void* data, std::size_t length) const;

    // FFmpeg's demuxer over this file (probing its format, reading its
    // header); null with FFmpeg's error code in *result. Reads fail once
    // *abort is set, which breaks a read that does not come back.
    ff::Input openInput(const QByteArray& name, const std::atomic<bool>* abort, int* result);
    // The error of the last read that failed (an errno value); 0 none.
    int readError() const { return readError_.load(); }

private:
    explicit VideoFile(int fd) : fd_(fd) {}
    int fd_;
    mutable std::atomic<int> readError_{0};
};

}  // namespace wl
