#pragma once
// A label the operator can drag anywhere over its window, optionally carrying
// a companion control with it (the cross size label carries its scroll bar).
//
// The label and its companion float over the window's content. Until the
// first drag they sit where a placeholder in the window's layout is, and
// follow it when the window is laid out again; once dragged they stay where
// the operator left them.
//
// The drag works in the label's own coordinates: mouse down remembers the
// position (X0, Y0); every mouse move while dragging adds X - X0 to the left
// and Y - Y0 to the top of the label and of the companion; because the label
// has just moved by that much, it follows the mouse. Mouse up ends the drag.
#include <QObject>
#include <QPoint>
#include <QPointer>

class QLabel;
class QWidget;

namespace wl {

class LabelDrag final : public QObject {
    Q_OBJECT
public:
    // `companion` (may be null) sits below the label, as wide as the placeholder.
    LabelDrag(QLabel* label, QWidget* companion, QWidget* placeholder);

    bool dragging() const { return dragging_; }
    bool dragged() const { return dragged_; }

    // Puts the label (and companion) on the placeholder unless it has been dragged.
    void followPlaceholder();

    void MouseDown(QPoint position);
    void MouseMove(QPoint position);
    void MouseUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* label_;
    QPointer<QWidget> companion_;
    QPointer<QWidget> placeholder_;
    bool dragging_ = false;
    bool dragged_ = false;
    QPoint start_;
};

}  // namespace wl
