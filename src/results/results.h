#pragma once
// The results screen: the pass report, its files and the deviation graph.
//
// Opening the screen (construction) builds the report of the last completed
// measurement from the shared state and the start screen's pass details, shows
// it, appends it to the day's result log and starts the one-shot graph timer,
// whose tick draws the measured path. Saved reports of earlier passes can be
// drawn over the same graph in light colours; the legend names each path.
// "Return" (and closing the window) destroys the screen: the next opening
// builds everything anew.
#include "app/screen_window.h"
#include "core/report.h"

#include <QColor>
#include <QImage>
#include <string>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace wl {

class PictureCanvas;

class Results final : public ScreenWindow {
    Q_OBJECT
public:
    explicit Results(Session& session);

    // The graph's drawing area in its own units (twips): the fixed geometry lies
    // between x 6240 and 9120 and y 300 and 6135; the axis captions sit below.
    static constexpr double kGraphLeft = 6000, kGraphRight = 9600, kGraphBottom = 6900;

    // The colours a saved report can be drawn in, numbered 1..7 as the prompt lists them.
    struct OverlayColour {
        const char* name;
        QColor color;
    };
    static const OverlayColour& overlayColour(int number);  // 1..7
    static QString colourPrompt();

    void Form_Load();
    void Timer1_Timer();
    void btnSaveResults_Click();
    void btnDisplay_Click();
    void btnSaveGraph_Click();
    void Command1_Click();
    void btnOpenResultsFolder_Click();

    // Beside the report (results_companion.cpp).
    QString graphTitle() const;
    static QString graphSideNote();
    // The name the save dialogs offer, from the skier and the date.
    QString suggestedFileName(const QString& extension) const;
    static QString withExtension(const QString& path, const QString& extension);

    // The graph as Save Graph writes it: the drawing with its labels, and the legend below.
    QImage graphImage() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildGraph();
    void drawFixedGeometry();
    void setBuoyLabels(BoatDirection direction);
    void addLegendEntry(const QString& text, QColor color);
    void showText(const std::string& text);
    void showPassFile();
    QLabel* buildAutoAdvanceNote(QWidget* parent);
    void showAutoAdvanceNote();
    QLabel* buildFrameCheckNote(QWidget* parent);
    void showFrameCheckNote();
    QPushButton* buildOpenResultsFolder(QWidget* parent);
    QWidget* buildGraphTitle(QWidget* parent);
    void showGraphTitle();
    QLabel* buildOfficialLine(QWidget* parent);
    void showOfficial();

    ReportInput input_;        // the pass details and options the report was built from
    bool reportBuilt_ = false;
    std::string shownText_;    // what txtResults shows, with its CR LF line ends
    QWidget* graphView_ = nullptr;

private:
    // The controls: other code finds them by their object names.
    QLabel* Label1;               // "Pass Results"
    QLabel* lblOfficial;          // "Measured by Ada Official": who measured the pass reported
    QLabel* lblPassFile;          // the pass file of a pass opened with "Open Pass", and its video's state
    QLabel* lblAutoAdvance;       // how many points auto-advance recorded, when any
    QLabel* lblFrameCheck;        // the measuring frames the frame audit flags, when any
    QPlainTextEdit* txtResults;
    QLabel* lblGraphTitle;        // skier, date and video of the pass
    QLabel* lblGraphSide;         // which side is toward the skier buoy
    QPushButton* btnOpenResultsFolder;  // "Open Results Folder"
    QListWidget* List1;           // legend
    PictureCanvas* picGraph;      // the drawing surface of the graph
    QLabel* Label2;               // axis caption "20   10    0   10   20"
    QLabel* Label3;               // buoy number labels, bottom (Label3) to top (Label8)
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QPushButton* btnSaveResults;  // "Save Result File"
    QPushButton* btnDisplay;      // "Read and Display Results File"
    QPushButton* btnSaveGraph;    // "Save Graph"
    QPushButton* Command1;        // "Return"
    QTimer* Timer1;               // one shot, 500 ms: draws the measured path
};

}  // namespace wl
