#pragma once
// The micro-adjust arrows: small filled arrows drawn in code, so they scale
// with the device pixel ratio and need no image files.
#include <QIcon>

namespace wl {

enum class ArrowDirection { Up, Down, Left, Right };

QIcon arrowIcon(ArrowDirection direction, int size = 22);

}  // namespace wl
