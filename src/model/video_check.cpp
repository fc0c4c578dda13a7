/*
 * Decides whether a video still matches the identity a pass file records, first cheaply from the
 * file system, then from a computed fingerprint, and words the result for the interface.
 */
#include "model/video_check.h"

#include <QFileInfo>

namespace wl {

std::optional<VideoCheck> quickVideoCheck(const VideoIdentity& measured) {
    const QFileInfo file(measured.path);
    if (measured.path.isEmpty() || !file.exists()) return VideoCheck::Missing;
    // A negative recorded size skips the size test; a directory or other non-file under that name
    // always differs.
    if (!file.isFile() || (measured.size >= 0 && file.size() != measured.size)) return VideoCheck::Differs;
    if (measured.sha256.isEmpty()) return VideoCheck::Same;
    return std::nullopt;
}

VideoCheck compareVideo(const VideoIdentity& measured, const FileFingerprint& found) {
    // A failed hash separates a file that is gone from one that exists but could not be read,
    // which counts as differing.
    if (!found.ok()) return QFileInfo::exists(measured.path) ? VideoCheck::Differs : VideoCheck::Missing;
    if (measured.size >= 0 && found.size != measured.size) return VideoCheck::Differs;
    if (!measured.sha256.isEmpty() && found.sha256 != measured.sha256) return VideoCheck::Differs;
    return VideoCheck::Same;
}

QString videoCheckNote(VideoCheck check, const VideoIdentity& measured) {
    switch (check) {
        case VideoCheck::Missing: return QStringLiteral("the video %1 is missing").arg(measured.path);
        case VideoCheck::Differs: return QStringLiteral("the video differs from the one measured");
        case VideoCheck::Checking: return QStringLiteral("checking the video...");
        case VideoCheck::Same:
        case VideoCheck::Unchecked: return {};
    }
    return {};
}

}  // namespace wl
