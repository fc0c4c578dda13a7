#include "core/text_file.h"

#include "core/number_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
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

std::vector<std::string_view> splitLines(std::string_view text, std::size_t limit) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size() && lines.size() < limit) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

std::string oneLine(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

std::string describe(FileError error, const std::filesystem::path& path) {
    const std::string name = path.string();
    // A folder where the file should be is what the operator must remove or rename.
    std::error_code ec;
    if (error != FileError::None && std::filesystem::is_directory(path, ec))
        return "Could not " + std::string(error == FileError::CannotOpen || error == FileError::CannotRead ? "read " : "write ") +
               name + ": that name belongs to a folder, not a file. Rename or remove the folder.";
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

namespace {

// The file a path names: a symbolic link is followed to its target (which
// need not exist yet), so that replacing writes the target and keeps the link.
std::optional<std::filesystem::path> linkTarget(std::filesystem::path path) {
    constexpr int kMaxLinks = 40;  // the system's own limit on links in a row
    for (int i = 0; i < kMaxLinks; ++i) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(path, ec)) return path;
        std::filesystem::path next = std::filesystem::read_symlink(path, ec);
        if (ec) return std::nullopt;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return std::nullopt;  // a loop of links
}

}  // namespace

FileError writeFileAtomically(const std::filesystem::path& path, std::string_view content) {
    const auto target = linkTarget(path);
    if (!target) return FileError::CannotCreate;
    // A file that is replaced keeps its permissions (and, where allowed, its
    // owner); a new one gets the usual ones, as the umask allows.
    struct stat old {};
    const bool replacing = ::stat(target->c_str(), &old) == 0 && S_ISREG(old.st_mode);
    const std::string tmp = temporarySibling(*target);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
    if (fd < 0) return FileError::CannotCreate;
    if (replacing) {
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            [[maybe_unused]] const int owned = ::fchown(fd, old.st_uid, old.st_gid);  // only root may give a file away
        }
        ::fchmod(fd, old.st_mode & 07777);
    }
    const bool written = writeAll(fd, content) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(tmp.c_str());
        return FileError::CannotWrite;
    }
    if (std::rename(tmp.c_str(), target->c_str()) != 0) {
        ::unlink(tmp.c_str());
        return FileError::CannotReplace;
    }
    return FileError::None;
}

FileError appendToFile(const std::filesystem::path& path, std::string_view content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return FileError::CannotCreate;
    // Two programs may append to one log: each holds the file while it
    // appends and, on a short write, cuts back only its own part. The system
    // lets go of the lock when the file is closed or the program ends, so a
    // crash never leaves it held. (A file system without locks appends all the same.)
    int locked;
    do locked = ::flock(fd, LOCK_EX);
    while (locked != 0 && errno == EINTR);
    // One write call for the whole record; should it stop short (a full disk),
    // the file is cut back to where it ended, so that a log never ends in part
    // of a record.
    const off_t before = ::lseek(fd, 0, SEEK_END);
    ssize_t n;
    do n = ::write(fd, content.data(), content.size());
    while (n < 0 && errno == EINTR);
    const bool written = n == static_cast<ssize_t>(content.size());
    if (!written && n > 0 && before >= 0) {
        [[maybe_unused]] const int cut = ::ftruncate(fd, before);
    }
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
