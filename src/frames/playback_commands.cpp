/*
 * Turns numeric frames and speeds into number text, then builds the same player command strings
 * the text forms produce.
 */
#include "frames/playback_commands.h"

#include "core/number_text.h"

namespace wl {

QString playCommand(double from, double to, bool wait) {
    return playCommand(QString::fromStdString(numberText(from)), QString::fromStdString(numberText(to)), wait);
}

QString speedCommand(double speed) {
    return QStringLiteral("set speed ") + QString::fromStdString(numberText(speed)) + QStringLiteral(" wait");
}

}  // namespace wl
