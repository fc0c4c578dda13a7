#pragma once
// The comparison screen: a pass's first measurement beside a second
// official's blind re-measure. The verdict of each official (and, where they
// disagree, that no overall verdict is given), the comparison text with the
// differences per point and per buoy and the limits of agreement, the points
// that differ by more than their uncertainty for a second look, and a graph of
// both paths. "Return", or the close button of its title bar, closes it.
#include "app/screen_window.h"
#include "model/pass_comparison.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace wl {

class PathsGraph;

class Compare final : public ScreenWindow {
    Q_OBJECT
public:
    explicit Compare(Session& session);

    // Shows the comparison of the pass file `path`.
    void showComparison(const PassComparison& comparison, const QString& path);
    void cmdReturn_Click();

protected:
    // The title bar's close button: "Return".
    void leaveByClose() override { cmdReturn_Click(); }

private:
    QLabel* Label1;          // "Comparison of Two Officials"
    QLabel* lblPassFile;     // the pass file compared
    QLabel* lblVerdicts;     // both verdicts, and whether they agree
    QPlainTextEdit* txtComparison;
    QListWidget* lstSecondLook;  // the points that differ by more than their uncertainty
    PathsGraph* picPaths;
    QLabel* lblLegend;
    QPushButton* cmdReturn;  // "Return"
};

}  // namespace wl
