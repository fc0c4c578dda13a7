/*
 * Rebuilds the sample plan from the starting frame typed in the frame selection window and the
 * pass state, then writes the plan's listing, steps.txt, into the application folder. A refusal
 * from steps_calculation becomes a message to the operator, and no file is written. A failed write
 * is reported, but the result still counts as success.
 */
#include "app/sample_plan_step.h"

#include "app/session.h"
#include "core/number_text.h"
#include "core/sample_plan.h"
#include "core/text_file.h"
#include "frames/fselect.h"
#include "platform/dialogs.h"

#include <QLineEdit>

namespace wl {

namespace {

// Turns each refusal reason into the text the operator sees; TooManySamples fills in the sample
// count the plan would need and the kMaxSamples limit.
QString refusalMessage(const PlanRefusal& refusal) {
    switch (refusal.reason) {
        case PlanRefusal::Reason::NoLeadDistance:
            return QStringLiteral("The line length must be longer than 11.5 m to plan the samples at the buoys.");
        case PlanRefusal::Reason::WindowTooShort:
            return QStringLiteral(
                "The starting and ending frames are too close together to plan the samples at the six buoys.");
        case PlanRefusal::Reason::TooManySamples:
            return QStringLiteral(
                       "The starting and ending frames are too far apart: the sample plan would need %1 samples, "
                       "and at most %2 can be measured.\nChoose the frames where the boat passes the entrance and "
                       "the exit gate.")
                .arg(QString::fromStdString(plainNumberText(refusal.sampleCount)))
                .arg(kMaxSamples);
    }
    // Reached only for a reason value outside the enum; that case gives an empty message.
    return {};
}

}  // namespace

bool runStepsCalculation(Session& session) {
    const double start = readNumber(session.frameSelection().txtStartFrame->text().toStdString());
    // On a refusal the function returns before anything is written, so steps.txt keeps whatever an
    // earlier plan wrote there.
    if (const auto refusal = steps_calculation(session.state, start)) {
        session.dialogs().inform(refusalMessage(*refusal), MessageIcon::Exclamation);
        return false;
    }
    const QString path = session.pathInApplicationFolder(QStringLiteral("steps.txt"));
    const FileError error = writeFileAtomically(path.toStdString(), stepsFileText(session.state));
    // Only the failed listing is reported; the return value stays true because steps_calculation
    // has already put the new plan into session.state.
    if (error != FileError::None)
        session.dialogs().inform(QString::fromStdString(describe(error, path.toStdString())) +
                                     QStringLiteral("\nThe sample plan is in place; only its listing steps.txt is "
                                                    "missing."),
                                 MessageIcon::Exclamation);
    return true;
}

}  // namespace wl
