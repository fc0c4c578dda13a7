// Finding frames: the frame shown always named beside the picture, a slider
// over the whole video, Enter in "Selected Frame" to show the frame typed, and
// keys on the picture (Left/Right one frame, PageUp/PageDown ten, Home/End the
// first and last frame). Every way goes through the same step: a frame of the
// video, shown with the play command of the step buttons.
#include "app/controls.h"
#include "app/session.h"
#include "core/number_text.h"
#include "frames/fselect.h"
#include "frames/playback_commands.h"
#include "platform/dialogs.h"
#include "platform/player.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

namespace wl {

namespace {
constexpr int kPageStep = 10;
}  // namespace

QWidget* fSelect::buildFrameNavigation(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("frameNavigation"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    sldFrame = named(new QSlider(Qt::Horizontal, row), QStringLiteral("sldFrame"), QStringLiteral("Frame"));
    sldFrame->setToolTip(QStringLiteral("Drag to show any frame of the video. On the picture: Left/Right one frame, "
                                        "PageUp/PageDown ten, Home/End the first and last frame."));
    sldFrame->setPageStep(kPageStep);
    sldFrame->setRange(1, 1);
    lblCurrentFrame = makeLabel(row, QStringLiteral("lblCurrentFrame"), QStringLiteral("No video"));
    lblCurrentFrame->setMinimumWidth(lblCurrentFrame->fontMetrics().horizontalAdvance(QStringLiteral("Frame 88888 of 88888")) + 8);
    lblCurrentFrame->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = lblCurrentFrame->font();
    bold.setBold(true);
    lblCurrentFrame->setFont(bold);
    layout->addWidget(sldFrame, 1);
    layout->addWidget(lblCurrentFrame);

    // The picture takes the keys once clicked.
    ezAVIWnd1->setFocusPolicy(Qt::StrongFocus);
    return row;
}

void fSelect::connectNavigation() {
    connect(ezAVIWnd1, &Player::PositionChange, this, &fSelect::showCurrentFrame);
    // The step buttons answer their keys anywhere in the window, also while a box has the focus.
    btnBack->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    btnForward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    btnBack->setToolTip(QStringLiteral("One frame back (Alt+Left; Left on the picture)"));
    btnForward->setToolTip(QStringLiteral("One frame forward (Alt+Right; Right on the picture)"));
    Text1->setToolTip(QStringLiteral("The current frame. Type a frame number and press Enter to show it."));
    connect(Text1, &QLineEdit::returnPressed, this, &fSelect::Text1_Enter);
    connect(sldFrame, &QSlider::valueChanged, this, [this](int frame) {
        if (sliderFollowsPlayer_) return;
        goToFrame(frame);
    });
    showCurrentFrame();
}

// The frame the player shows, and the slider's range and place, follow the player.
void fSelect::showCurrentFrame() {
    const int count = ezAVIWnd1->frameCount();
    const int frame = ezAVIWnd1->position();
    const bool follows = sliderFollowsPlayer_;
    sliderFollowsPlayer_ = true;
    sldFrame->setEnabled(count > 0);
    sldFrame->setRange(1, qMax(1, count));
    if (frame > 0) sldFrame->setValue(frame);
    sliderFollowsPlayer_ = follows;
    lblCurrentFrame->setText(count > 0 && frame > 0 ? QStringLiteral("Frame %1 of %2").arg(frame).arg(count)
                                                    : QStringLiteral("No video"));
}

void fSelect::goToFrame(int frame) {
    if (sequenceRunning()) return;
    const int count = ezAVIWnd1->frameCount();
    if (count <= 0) return;
    frame = qBound(1, frame, count);
    Text1->setText(QString::fromStdString(numberText(frame)));
    showFrameOf(Text1->text());
    showCurrentFrame();
}

void fSelect::Text1_Enter() {
    if (sequenceRunning()) return;
    if (const QString problem = session().pass().frameNumberProblem(Text1->text()); !problem.isEmpty()) {
        session().dialogs().inform(problem, MessageIcon::Exclamation);
        return;
    }
    goToFrame(static_cast<int>(readNumber(Text1->text().toStdString())));
}

bool fSelect::pictureKey(const QKeyEvent* key) {
    const int current = static_cast<int>(readNumber(Text1->text().toStdString()));
    switch (key->key()) {
        case Qt::Key_Left: btnBack_Click(); break;
        case Qt::Key_Right: btnForward_Click(); break;
        case Qt::Key_PageUp: goToFrame(current - kPageStep); break;
        case Qt::Key_PageDown: goToFrame(current + kPageStep); break;
        case Qt::Key_Home: goToFrame(1); break;
        case Qt::Key_End: goToFrame(ezAVIWnd1->frameCount()); break;
        default: return false;
    }
    showCurrentFrame();
    return true;
}

}  // namespace wl
