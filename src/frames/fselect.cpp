#include "frames/fselect.h"

#include "app/controls.h"
#include "app/session.h"
#include "core/number_text.h"
#include "platform/player.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace wl {

fSelect::fSelect(Session& session) : ScreenWindow(session, QStringLiteral("fSelect"), OnClose::EndProgram) {
    setWindowTitle(QStringLiteral("Start and End Frame Selection Window"));
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    ezAVIWnd1 = session.makePlayer(central);
    ezAVIWnd1->setObjectName(QStringLiteral("ezAVIWnd1"));
    grid->addWidget(ezAVIWnd1, 0, 0, 1, 4);
    optZoom[0] = makeOption(central, QStringLiteral("optZoom0"), QStringLiteral("Normal"));
    optZoom[1] = makeOption(central, QStringLiteral("optZoom1"), QStringLiteral("Zoom"));
    txtWidth = makeTextBox(central, QStringLiteral("txtWidth"), QStringLiteral("Set Width"), QStringLiteral("0"));
    txtHeight = makeTextBox(central, QStringLiteral("txtHeight"), QStringLiteral("Set Height"), QStringLiteral("0"));
    Text1 = makeTextBox(central, QStringLiteral("Text1"), QStringLiteral("Selected Frame"));
    txtSetupFrame = makeTextBox(central, QStringLiteral("txtSetupFrame"), QStringLiteral("Select Setup"));
    txtStartFrame = makeTextBox(central, QStringLiteral("txtStartFrame"), QStringLiteral("Select Start"));
    txtLastFrame = makeTextBox(central, QStringLiteral("txtLastFrame"), QStringLiteral("Select Ending "));
    grid->addWidget(optZoom[0], 1, 0);
    grid->addWidget(optZoom[1], 1, 1);
    grid->addWidget(Text1, 2, 0);
    grid->addWidget(txtSetupFrame, 2, 1);
    grid->addWidget(txtStartFrame, 2, 2);
    grid->addWidget(txtLastFrame, 2, 3);
    grid->addWidget(txtWidth, 3, 0);
    grid->addWidget(txtHeight, 3, 1);
    setCentralWidget(central);
    optZoom[0]->setChecked(true);
}

void fSelect::selectZoomOption(int index) {
    const auto i = static_cast<std::size_t>(index);
    if (optZoom[i]->isChecked()) return;
    optZoom[i]->setChecked(true);
}

void fSelect::halvePlayerSize() {
    ezAVIWnd1->setPlayerWidth(static_cast<float>(readNumber(txtWidth->text().toStdString()) * 0.5));
    txtWidth->setText(QString::fromStdString(plainNumberText(ezAVIWnd1->playerWidth())));
    ezAVIWnd1->setPlayerHeight(static_cast<float>(readNumber(txtHeight->text().toStdString()) * 0.5));
    txtHeight->setText(QString::fromStdString(plainNumberText(ezAVIWnd1->playerHeight())));
}

void fSelect::show_player_settings() {
    txtWidth->setText(QString::fromStdString(plainNumberText(ezAVIWnd1->playerWidth())));
    txtHeight->setText(QString::fromStdString(plainNumberText(ezAVIWnd1->playerHeight())));
}

}  // namespace wl
