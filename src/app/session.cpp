#include "app/session.h"

#include "app/form1.h"
#include "calibration/grid_setup.h"
#include "frames/fselect.h"
#include "manual/manual.h"
#include "measure/measure.h"
#include "results/results.h"

#include <QDir>
#include <QTimer>

namespace wl {

Session::Session(Services services) : services_(std::move(services)), frames_(services_.clipboard) {}

Session::~Session() {
    // Results and the screens that reach into others go first.
    results_.reset();
    gridSetup_.reset();
    measure_.reset();
    fSelect_.reset();
    manual_.reset();
    form1_.reset();
}

QString Session::pathInApplicationFolder(const QString& name) const {
    return QDir(services_.applicationFolder).absoluteFilePath(name);
}

void Session::start() { form1().show(); }

void Session::endProgram() {
    if (services_.endProgram) services_.endProgram();
}

Form1& Session::form1() {
    if (!form1_) form1_ = std::make_unique<Form1>(*this);
    return *form1_;
}

fSelect& Session::frameSelection() {
    if (!fSelect_) fSelect_ = std::make_unique<fSelect>(*this);
    return *fSelect_;
}

Grid_Setup& Session::gridSetup() {
    if (!gridSetup_) gridSetup_ = std::make_unique<Grid_Setup>(*this);
    return *gridSetup_;
}

Measure& Session::measure() {
    if (!measure_) measure_ = std::make_unique<Measure>(*this);
    return *measure_;
}

Manual& Session::manual() {
    if (!manual_) manual_ = std::make_unique<Manual>(*this);
    return *manual_;
}

Results& Session::openResults() {
    destroyResults();
    results_ = std::make_unique<Results>(*this);
    return *results_;
}

void Session::destroyResults() {
    if (!results_) return;
    // "Return" runs inside a handler of the screen itself: let it finish first.
    results_.release()->deleteLater();
}

}  // namespace wl
