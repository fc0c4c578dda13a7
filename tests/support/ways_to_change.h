#pragma once
// The ways an operator changes a check box or an option button: the mouse, the
// keyboard, and the "Toggle" action of assistive software, which calls
// toggle() and never emits clicked. Every one of them must run the control's
// rule; tests run theirs once for each way.
//
//   void lockRule_data() { test::addWays(); }
//   void lockRule() { QFETCH(int, way); test::change(box, way); ... }
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QtTest>

namespace wl::test {

enum Way : int { Click = 0, SpaceKey = 1, AccessibleToggle = 2 };

// The column "way", one row per way; `rows` adds the rows of a row prefix.
inline void addWayColumn() { QTest::addColumn<int>("way"); }
inline void addWays() {
    addWayColumn();
    QTest::newRow("mouse click") << int(Click);
    QTest::newRow("space key") << int(SpaceKey);
    QTest::newRow("accessibility toggle") << int(AccessibleToggle);
}
inline const char* wayName(int way) {
    switch (way) {
        case Click: return "mouse click";
        case SpaceKey: return "space key";
        default: return "accessibility toggle";
    }
}

// Changes the control the chosen way; false when that way is not offered.
inline bool change(QAbstractButton* button, int way) {
    switch (way) {
        case Click: button->click(); return true;
        case SpaceKey: QTest::keyClick(button, Qt::Key_Space); return true;
        default: {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
            QAccessibleActionInterface* actions = accessible ? accessible->actionInterface() : nullptr;
            const QString toggle = QAccessibleActionInterface::toggleAction();
            if (!actions || !actions->actionNames().contains(toggle)) return false;
            actions->doAction(toggle);
            return true;
        }
    }
}

}  // namespace wl::test
