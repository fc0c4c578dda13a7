#pragma once
// wakeline --export-frame VIDEO N OUT: writes frame N of VIDEO exactly as the
// player shows it at zoom 100 (the decoded picture at the video's own size) in
// the format that OUT's extension names: .png, .jpg or .jpeg (JPEG, quality
// 95) or .bmp, in upper or lower case; any other extension is refused before
// the video is opened. It reads the video through the same source as the
// player, so it also checks the player's frame accuracy from outside.
#include <QString>

namespace wl {

struct FrameExport {
    int exitCode = 0;  // 0 written; 1 the video, the frame or the output failed
    QString message;   // one line for standard error; empty on success
};

FrameExport exportFrame(const QString& video, const QString& frameText, const QString& output);

}  // namespace wl
