#pragma once
// Small pieces shared by the code that lays out the calibration screen's panel.
#include "app/controls.h"

#include <QGroupBox>
#include <QSizePolicy>

namespace wl::panel {

inline QGroupBox* groupBox(const QString& objectName, const QString& caption) {
    return named(new QGroupBox(caption), objectName, caption);
}

// Controls that come and go keep their room, so the panel does not jump.
inline void keepPlaceWhenHidden(QWidget* w) {
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
}

}  // namespace wl::panel
