/*
 * Finds a monospaced font by measuring text rather than trusting font flags: `isMonospaced` is the
 * one test, `chooseMonospacedFont` applies it to candidates in turn, and `monospacedFont` keeps
 * the choice for the rest of the run.
 */
#include "platform/fixed_font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>
#include <cmath>
#include <optional>

namespace wl {
namespace {

bool isMonospaced(const QFont& font) {
    const QFontMetricsF m(font);
    const double narrow = m.horizontalAdvance(QStringLiteral("iiii"));
    const double wide = m.horizontalAdvance(QStringLiteral("WWWW"));
    const double dots = m.horizontalAdvance(QStringLiteral("...."));
    // With "WWWW" 40 pixels wide, "iiii" and "...." must each be within 0.4 pixels of it.
    const double tolerance = 0.01 * wide;
    // A font that measures zero width would pass the comparisons trivially, so it is rejected.
    return wide > 0 && std::fabs(narrow - wide) <= tolerance && std::fabs(dots - wide) <= tolerance;
}

QFont chooseMonospacedFont() {
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (isMonospaced(system)) return system;

    QFont generic(QStringLiteral("monospace"));
    generic.setStyleHint(QFont::TypeWriter);
    // Each candidate takes the system fixed font's size, so the choice only changes the face.
    generic.setPointSizeF(system.pointSizeF());
    if (isMonospaced(generic)) return generic;

    const QStringList families = QFontDatabase::families();
    auto firstMonospaced = [&](bool onlyFixedPitch) -> std::optional<QFont> {
        for (const QString& family : families) {
            if (onlyFixedPitch && !QFontDatabase::isFixedPitch(family)) continue;
            QFont f(family);
            f.setPointSizeF(system.pointSizeF());
            if (isMonospaced(f)) return f;
        }
        return std::nullopt;
    };
    // Families Qt calls fixed pitch are measured first; the full list is tried only when none of
    // them passes.
    if (auto f = firstMonospaced(true)) return *f;
    if (auto f = firstMonospaced(false)) return *f;
    return system;
}

}  // namespace

QFont monospacedFont() {
    // Chosen once per run; kept as its description, since a QFont must not
    // outlive the application object.
    static const QString chosen = chooseMonospacedFont().toString();
    QFont font;
    // A new QFont is rebuilt from the stored description on each call.
    font.fromString(chosen);
    return font;
}

}  // namespace wl
