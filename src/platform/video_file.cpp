/*
 * Opens a video path as a regular file descriptor and serves reads from it by offset, both
 * directly and through an FFmpeg reading context. VideoFile::open checks the path with stat, opens
 * it without blocking, checks the descriptor again with fstat, then makes it blocking. openInput
 * wraps the file in a Reader that readPacket and seek share through the context's opaque pointer,
 * and freeCustomIo frees that Reader along with the context. Each Reader holds a shared reference
 * to the VideoFile, keeping its descriptor open while the context lives.
 */
#include "platform/video_file.h"

#include "platform/video_source.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wl {
namespace {

constexpr int kBufferSize = 64 * 1024;

// What a path names when it is not a regular file, in the operator's words.
QString whatItIs(mode_t mode) {
    if (S_ISDIR(mode)) return QStringLiteral("it is a folder");
    if (S_ISFIFO(mode)) return QStringLiteral("it is a named pipe, not a file");
    if (S_ISSOCK(mode)) return QStringLiteral("it is a socket, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("it is a device, not a file");
    return QStringLiteral("it is not a regular file");
}

// The state behind one FFmpeg reading context.
struct Reader {
    std::shared_ptr<VideoFile> file;
    // When set, the next read ends at once with AVERROR_EXIT, which lets another thread break off
    // FFmpeg's reading.
    const std::atomic<bool>* abort;
    // The offset readPacket reads from next; seek only moves it.
    std::int64_t position = 0;
};

int readPacket(void* opaque, uint8_t* buffer, int size) {
    auto* r = static_cast<Reader*>(opaque);
    if (r->abort && r->abort->load()) return AVERROR_EXIT;
    // readSome makes a single pread, so a short read is passed on as it is and FFmpeg asks again
    // for the rest.
    const long n = r->file->readSome(r->position, buffer, static_cast<std::size_t>(size));
    if (n < 0) return AVERROR(r->file->readError());
    // Zero bytes at the current position means the end of the file.
    if (n == 0) return AVERROR_EOF;
    r->position += n;
    return static_cast<int>(n);
}

int64_t seek(void* opaque, int64_t offset, int whence) {
    auto* r = static_cast<Reader*>(opaque);
    const std::int64_t size = r->file->size();
    // AVSEEK_FORCE is masked off, so a forced seek goes through the same cases as any other.
    switch (whence & ~AVSEEK_FORCE) {
        // AVSEEK_SIZE asks for the size without moving; a failed fstat, which gives -1, becomes
        // ENOSYS.
        case AVSEEK_SIZE: return size >= 0 ? size : AVERROR(ENOSYS);
        case SEEK_SET: break;
        case SEEK_CUR: offset += r->position; break;
        case SEEK_END:
            if (size < 0) return AVERROR(ENOSYS);
            offset += size;
            break;
        default: return AVERROR(EINVAL);
    }
    // A position past the end is accepted; the next read there then gives AVERROR_EOF.
    if (offset < 0) return AVERROR(EINVAL);
    r->position = offset;
    return offset;
}

}  // namespace

namespace ff {
void freeCustomIo(AVIOContext* io) {
    if (!io) return;
    // The Reader is freed through opaque first, then the context's buffer, then the context
    // itself.
    delete static_cast<Reader*>(io->opaque);
    av_freep(&io->buffer);
    avio_context_free(&io);
}
}  // namespace ff

std::shared_ptr<VideoFile> VideoFile::open(const QString& path, VideoError* error, QString* detail) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        *error = errno == ENOENT || errno == ENOTDIR ? VideoError::FileNotFound : VideoError::NotReadable;
        if (*error == VideoError::NotReadable) *detail = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        *error = VideoError::NotReadable;
        *detail = whatItIs(info.st_mode);
        return nullptr;
    }
    // Without O_NONBLOCK, opening a named pipe put in the file's place since
    // the check above would wait for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        *error = VideoError::NotReadable;
        *detail = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    // fstat on the descriptor itself confirms it is still a regular file, covering a swap between
    // the stat and the open.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        *error = VideoError::NotReadable;
        *detail = whatItIs(info.st_mode);
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::shared_ptr<VideoFile>(new VideoFile(fd));
}

VideoFile::~VideoFile() { ::close(fd_); }

std::int64_t VideoFile::size() const {
    struct stat info {};
    return ::fstat(fd_, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

std::optional<VideoFile::Identity> VideoFile::identity() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return std::nullopt;
    return Identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                    static_cast<std::int64_t>(info.st_size),
                    static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

long VideoFile::readSome(std::int64_t offset, void* data, std::size_t length) const {
    for (;;) {
        // Retries only on EINTR; any other error is kept in readError_, which readPacket turns
        // into an AVERROR.
        const ssize_t n = ::pread(fd_, data, length, static_cast<off_t>(offset));
        if (n >= 0) return static_cast<long>(n);
        if (errno == EINTR) continue;
        readError_ = errno;
        return -1;
    }
}

// Unlike readSome, loops until all `length` bytes are in; reaching the end of the file first
// returns false.
bool VideoFile::readAt(std::int64_t offset, void* data, std::size_t length) const {
    auto* out = static_cast<char*>(data);
    while (length > 0) {
        const ssize_t n = ::pread(fd_, out, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            readError_ = errno;
            return false;
        }
        if (n == 0) return false;
        out += n;
        offset += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

ff::Input VideoFile::openInput(const QByteArray& name, const std::atomic<bool>* abort, int* result) {
    *result = AVERROR(ENOMEM);
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return {};
    auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
    // shared_from_this needs the VideoFile to be owned by a shared_ptr, which open provides by
    // returning one.
    auto* reader = new Reader{shared_from_this(), abort};
    AVIOContext* io = buffer ? avio_alloc_context(buffer, kBufferSize, 0, reader, readPacket, nullptr, seek) : nullptr;
    if (!io) {
        delete reader;
        av_free(buffer);
        avformat_free_context(raw);
        return {};
    }
    raw->pb = io;
    *result = avformat_open_input(&raw, name.constData(), nullptr, nullptr);
    if (*result < 0) {  // raw is freed by avformat_open_input on failure, the reading context is not
        ff::freeCustomIo(io);
        return {};
    }
    return ff::Input(raw);
}

}  // namespace wl
