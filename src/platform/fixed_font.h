#pragma once
// A font whose characters all have the same width, for text laid out in
// columns (the results report). The system's fixed font is taken when it
// measures as one; fontconfig's choice is not always such a font, and Qt's
// fixedPitch() is not to be trusted either (it answers false for Noto Sans
// Mono, which is monospaced), so fonts are checked by measuring them.
#include <QFont>

namespace wl {

// The first font in which "iiii", "WWWW" and "...." are equally wide, tried
// in this order: the system's fixed font, the "monospace" family, the families
// Qt calls fixed pitch, any family. The system's fixed font when none is.
QFont monospacedFont();

}  // namespace wl
