// The player side of the frame selection window: the settings panel, the zoom
// choice, the check boxes, the position notification and the frame capture.
#include "app/controls.h"
#include "app/session.h"
#include "core/number_text.h"
#include "frames/frame_audit_line.h"
#include "frames/fselect.h"
#include "platform/dialogs.h"
#include "platform/player.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <limits>

namespace wl {

namespace {

// Limits of the settings panel. The player takes any 32-bit value, but a zoom
// of 0 or a width of a million pixels leaves nothing usable on the screen (or
// no memory for the picture), so the panel keeps to what a picture can use.
constexpr double kMaxZoom = 400;
constexpr double kMaxSpeed = 100000;  // 100 times normal speed
constexpr double kMaxVolume = 1000;
constexpr double kMaxPlayerSide = 8192;  // pixels: a 4K video at "Zoom" (200 %) keeps its shape
constexpr double kMaxUpdateTimer = std::numeric_limits<std::int32_t>::max();

QString text(const std::string& s) { return QString::fromStdString(s); }

// The size from the zoom choice's arithmetic, kept where a widget can be.
float playerSide(double pixels) { return static_cast<float>(std::clamp(pixels, 0.0, kMaxPlayerSide)); }

}  // namespace

void fSelect::toNormalSize() {
    selectZoomOption(0);
    ezAVIWnd1->setZoom(100);
    // No further scaling: the zoom choice has already brought a zoomed player
    // back to its normal size, and opening the file sizes the player to the
    // video, which the width and height boxes then follow. Scaling again here
    // would shrink the picture at every return to the start screen.
}

void fSelect::openVideo(const QString& path) {
    ezAVIWnd1->setFileName(QString());
    ezAVIWnd1->setFileName(path);
    videoFileSet();
    show_player_settings();
}

void fSelect::videoFileSet() {
    Player& p = *ezAVIWnd1;
    if (p.frameCount() > 0) {
        session().pass().videoOpened(p.FileName(), p.frameCount(), p.codecName(), p.framesPerSecond(), p.videoSize());
        frameAudit_->start(p.FileName());
        // Frames chosen on another video may lie beyond this one's end.
        session().pass().dropFramesOutsideVideo();
    } else {
        // The check of the video opened before says nothing about this file.
        frameAudit_->noVideo();
    }
    showCurrentFrame();
}

void fSelect::selectZoomOption(int index) {
    // toggled() runs the zoom choice only when the option was not selected before.
    optZoom[static_cast<std::size_t>(index)]->setChecked(true);
}

void fSelect::optZoom_Click(int index) {
    // The width and height boxes hold the player's size as last read back: the
    // reference of the scaling, so Zoom then Normal comes back to the same size.
    const double factor = index == 1 ? 2.0 : 0.5;
    ezAVIWnd1->setZoom(index == 1 ? 200 : 100);
    ezAVIWnd1->setPlayerWidth(playerSide(readNumber(txtWidth->text().toStdString()) * factor));
    txtWidth->setText(text(plainNumberText(ezAVIWnd1->playerWidth())));
    ezAVIWnd1->setPlayerHeight(playerSide(readNumber(txtHeight->text().toStdString()) * factor));
    txtHeight->setText(text(plainNumberText(ezAVIWnd1->playerHeight())));
    placeFileNameBox();
    txtFilename->setText(ezAVIWnd1->FileName());
}

void fSelect::show_player_settings() {
    txtZoom->setText(QString::number(ezAVIWnd1->Zoom()));
    txtVolume->setText(QString::number(ezAVIWnd1->Volume()));
    txtSpeed->setText(QString::number(ezAVIWnd1->Speed()));
    txtUTimer->setText(QString::number(ezAVIWnd1->UpdateTimer()));
    txtWidth->setText(text(plainNumberText(ezAVIWnd1->playerWidth())));
    txtHeight->setText(text(plainNumberText(ezAVIWnd1->playerHeight())));
}

std::optional<double> fSelect::settingValue(QLineEdit* box, const QString& what, double min, double max,
                                            bool wholeNumber) {
    std::optional<double> v = readWholeNumber(box->text().toStdString());
    if (v && wholeNumber) v = roundHalfEven(*v);
    if (!v || *v < min || *v > max) {
        session().dialogs().inform(QStringLiteral("%1 must be a number from %2 to %3.")
                                       .arg(what, text(plainNumberText(min)), text(plainNumberText(max))),
                                   MessageIcon::Exclamation);
        return std::nullopt;
    }
    return v;
}

void fSelect::cmdZoom_Click() {
    if (const auto v = settingValue(txtZoom, QStringLiteral("Zoom"), 1, kMaxZoom, true)) {
        ezAVIWnd1->setZoom(static_cast<int>(*v));
        txtZoom->setText(QString::number(ezAVIWnd1->Zoom()));
    }
}

void fSelect::cmdVolume_Click() {
    if (const auto v = settingValue(txtVolume, QStringLiteral("Volume"), 0, kMaxVolume, true)) {
        ezAVIWnd1->setVolume(static_cast<int>(*v));
        txtVolume->setText(QString::number(ezAVIWnd1->Volume()));
    }
}

void fSelect::cmdSpeed_Click() {
    if (const auto v = settingValue(txtSpeed, QStringLiteral("Speed"), 1, kMaxSpeed, true)) {
        ezAVIWnd1->setSpeed(static_cast<int>(*v));
        txtSpeed->setText(QString::number(ezAVIWnd1->Speed()));
    }
}

void fSelect::cmdSetUTimer_Click() {
    // Read the lenient way ("auto" reads 0); only a value no timer can hold is refused.
    const double v = roundHalfEven(readNumber(txtUTimer->text().toStdString()));
    if (v < 0 || v > kMaxUpdateTimer) {
        session().dialogs().inform(QStringLiteral("Update Timer must be a number from 0 to %1 (milliseconds).")
                                       .arg(text(plainNumberText(kMaxUpdateTimer))),
                                   MessageIcon::Exclamation);
        return;
    }
    ezAVIWnd1->setUpdateTimer(static_cast<int>(v));
    txtUTimer->setText(QString::number(ezAVIWnd1->UpdateTimer()));
}

void fSelect::cmdSetWidth_Click() {
    if (const auto v = settingValue(txtWidth, QStringLiteral("Width"), 1, kMaxPlayerSide, false)) {
        ezAVIWnd1->setPlayerWidth(static_cast<float>(*v));
        txtWidth->setText(text(plainNumberText(ezAVIWnd1->playerWidth())));
    }
}

void fSelect::cmdSetHeight_Click() {
    if (const auto v = settingValue(txtHeight, QStringLiteral("Height"), 1, kMaxPlayerSide, false)) {
        ezAVIWnd1->setPlayerHeight(static_cast<float>(*v));
        txtHeight->setText(text(plainNumberText(ezAVIWnd1->playerHeight())));
    }
}

void fSelect::cmdControl_Click(int index) {
    switch (index) {
        case 0:
            ezAVIWnd1->Play();
            trackPosition_ = true;
            return;
        case 1:
            ezAVIWnd1->Stop();
            showFrameOf(Text1->text());
            return;
        case 2: ezAVIWnd1->Reverse(); return;
        default: return;
    }
}

void fSelect::cmdSendString_Click() {
    const QString answer = ezAVIWnd1->SendMCIString(txtMCIString->text());
    if (!answer.isEmpty()) setWindowTitle(answer);
}

void fSelect::cmdOpenFile_Click() {
    ezAVIWnd1->OpenFile(session().pass().details().videoFile, QStringLiteral("ezVid File Dialog"));
    const QString name = ezAVIWnd1->FileName();
    if (name.isEmpty()) return;
    videoFileSet();
    // Only the bare file name, whichever separator the path uses.
    txtFilename->setText(name.mid(qMax(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/'))) + 1));
    // The player has sized itself to the new video: the boxes follow it first,
    // so that going back to "Normal" scales from the new size.
    show_player_settings();
    selectZoomOption(0);
    ezAVIWnd1->setZoom(100);
    placeFileNameBox();
    show_player_settings();
}

void fSelect::resolution_Click(QCheckBox* clicked) {
    for (QCheckBox* c : {cb1024x768, cb800x600, cb640x480})
        if (c != clicked) c->setChecked(false);
}

void fSelect::Text2_Change() {
    expert_ = Text2->text() == QLatin1String("wideview");
    if (!expert_) return;  // once shown, the panel stays
    settingsGroup_->show();
    for (QWidget* w : settingsPanelControls()) w->show();
}

void fSelect::ezAVIWnd1_PositionChange(int position) {
    session().state.PlayerPosition = position;
    if (trackPosition_ && position != 0) Text1->setText(text(numberText(position)));
}

bool fSelect::Capture_Desktop(const QString& fileName) {
    Q_UNUSED(fileName);
    // The whole frame as the player shows it, then stretched to the chosen
    // capture size. (A picture of the window would be cut at the screen's
    // edge; the calibration and measurement screens fit and scroll the whole
    // frame themselves, so a frame larger than the screen keeps every pixel.)
    QImage frame = ezAVIWnd1->displayedFrame();
    QSize size = frame.size();
    if (cb1024x768->isChecked())
        size = {1024, 768};
    else if (cb800x600->isChecked())
        size = {800, 600};
    else if (cb640x480->isChecked())
        size = {640, 480};
    if (!frame.isNull() && size != frame.size())
        frame = frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    session().frames().capture(frame, {ezAVIWnd1->FileName(), ezAVIWnd1->position()});
    return true;
}

}  // namespace wl
