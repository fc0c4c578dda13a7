#include "core/text_file.h"

#include "core/number_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace wl {

TextLines& TextLines::line(std::string_view text) {
    text_.append(text);
    text_.append(kLineEnd);
    return *this;
}

TextLines& TextLines::raw(std::string_view text) {
    text_.append(text);
    return *this;
}

PrintZoneLine& PrintZoneLine::field(std::string_view text) {
    if (!text_.empty()) {
        const std::size_t next = (text_.size() + kZoneWidth - 1) / kZoneWidth * kZoneWidth;
        text_.append(next - text_.size(), ' ');
    }
    text_.append(text);
    return *this;
}

PrintZoneLine& PrintZoneLine::number(double v) { return field(numberText(v) + " "); }

std::string describe(FileError error, const std::filesystem::path& path) {
    const std::string name = path.string();
    switch (error) {
        case FileError::None: return {};
        case FileError::CannotCreate: return "Could not create " + name + ": the folder is missing or not writable.";
        case FileError::CannotWrite: return "Could not write " + name + ": the disk may be full.";
        case FileError::CannotReplace: return "Could not replace " + name + ": the file is kept as it was.";
        case FileError::CannotOpen: return "Could not open " + name + ": the file is missing or not readable.";
        case FileError::CannotRead: return "Could not read " + name + ".";
    }
    return "Could not use " + name + ".";
}

namespace {

bool writeAll(int fd, std::string_view content) {
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string temporarySibling(const std::filesystem::path& path) {
    static std::mt19937_64 rng{std::random_device{}()};
    std::ostringstream name;
    name << path.string() << ".tmp-" << ::getpid() << "-" << std::hex << rng();
    return name.str();
}

}  // namespace

FileError writeFileAtomically(const std::filesystem::path& path, std::string_view content) {
    const std::string tmp = temporarySibling(path);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return FileError::CannotCreate;
    const bool written = writeAll(fd, content) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(tmp.c_str());
        return FileError::CannotWrite;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return FileError::CannotReplace;
    }
    return FileError::None;
}

FileError appendToFile(const std::filesystem::path& path, std::string_view content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return FileError::CannotCreate;
    const bool written = writeAll(fd, content);
    const bool closed = ::close(fd) == 0;
    return written && closed ? FileError::None : FileError::CannotWrite;
}

FileError readWholeFile(const std::filesystem::path& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return FileError::CannotOpen;
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return FileError::CannotRead;
    content = s.str();
    return FileError::None;
}

}  // namespace wl
