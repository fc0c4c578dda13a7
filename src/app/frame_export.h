#pragma once
// wakeline --export-frame VIDEO N OUT.png: writes frame N of VIDEO exactly as
// the player shows it at zoom 100 (the decoded picture at the video's own
// size) as a PNG file. It reads the video through the same source as the
// player, so it also checks the player's frame accuracy from outside.
#include <QString>

namespace wl {

struct FrameExport {
    int exitCode = 0;  // 0 written; 1 the video, the frame or the output failed
    QString message;   // one line for standard error; empty on success
};

FrameExport exportFrame(const QString& video, const QString& frameText, const QString& output);

}  // namespace wl
