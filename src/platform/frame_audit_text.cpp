// The frame check's words: its one-line summary and its sentence on a
// flagged frame (frame_audit.h gives examples of both).
#include "platform/frame_audit.h"

#include <QStringList>

namespace wl {

namespace {

// Joins the number with the singular word only when n is exactly 1, so 0 takes the plural:
// plural(0, "gap", "gaps") gives "0 gaps".
QString plural(int n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// " (frame 640)", " (frames 640, 641)" when there are few, else nothing;
// without `word`, " (640, 641)".
QString frameList(const std::vector<int>& frames, bool word = true) {
    // An empty list or one of more than three frames gives no numbers, which keeps the summary one
    // short line: four duplicates read only "4 duplicates".
    if (frames.empty() || frames.size() > 3) return {};
    QStringList numbers;
    for (const int n : frames) numbers << QString::number(n);
    // The bare form is for undecodable frames, whose text already carries the word: "2 frames
    // cannot be decoded (720, 721)".
    if (!word) return QStringLiteral(" (%1)").arg(numbers.join(QStringLiteral(", ")));
    return QStringLiteral(" (%1 %2)").arg(QLatin1String(frames.size() == 1 ? "frame" : "frames"), numbers.join(QStringLiteral(", ")));
}

QString gapsText(const FrameAuditResult& r) {
    if (r.gaps.empty()) return QStringLiteral("no gaps");
    const QString count = plural(static_cast<int>(r.gaps.size()), "gap", "gaps");
    const int missing = r.missingFrames();
    // With more than one gap only the total of missing frame times is given: 4 gaps holding 6
    // times read "4 gaps (6 frames missing)".
    if (r.gaps.size() > 1) return QStringLiteral("%1 (%2 missing)").arg(count, plural(missing, "frame", "frames"));
    const FrameGap& g = r.gaps.front();
    // With lastBefore 300, firstAfter 304 and missing 3, 304 - 300 - 1 = 3, so the gap reads
    // "frames 301-303 missing"; one missing frame reads "frame 301".
    if (g.firstAfter - g.lastBefore - 1 == g.missing) {  // the missing frames have numbers (AVI)
        const QString which = g.missing == 1 ? QStringLiteral("frame %1").arg(g.lastBefore + 1)
                                             : QStringLiteral("frames %1-%2").arg(g.lastBefore + 1).arg(g.firstAfter - 1);
        return QStringLiteral("%1 (%2 missing)").arg(count, which);
    }
    // Here the missing times have no frame numbers of their own, so the gap is placed by the frame
    // after it: lastBefore 301, firstAfter 302, missing 1 gives 302 - 301 - 1 = 0, not 1, and
    // reads "1 frame missing before frame 302".
    return QStringLiteral("%1 (%2 missing before frame %3)").arg(count, plural(missing, "frame", "frames")).arg(g.firstAfter);
}

// Gaps and duplicates are always named, in that order; undecodable frames are named only when
// there are some.
QString findingsText(const FrameAuditResult& r) {
    QString text = gapsText(r) + ", ";
    text += r.duplicates.empty() ? QStringLiteral("no duplicates")
                                 : plural(static_cast<int>(r.duplicates.size()), "duplicate", "duplicates") +
                                       frameList(r.duplicates);
    if (!r.undecodable.empty())
        text += QStringLiteral(", %1 cannot be decoded%2")
                    .arg(plural(static_cast<int>(r.undecodable.size()), "frame", "frames"), frameList(r.undecodable, false));
    return text;
}

}  // namespace

QString auditSummary(const FrameAuditResult& r, const QString& path) {
    switch (r.outcome) {
        // A failed audit has no counts, so the video source's message stands alone; this is the
        // only case that uses path.
        case AuditOutcome::Failed: return describeVideoError(r.error, path, r.detail);
        case AuditOutcome::Cancelled:
            // A cancelled audit gives only how far it got and none of its findings.
            return QStringLiteral("Frame check stopped after %1 of %2 frames").arg(r.audited).arg(r.frames);
        case AuditOutcome::Complete: break;
    }
    QString text = QStringLiteral("%1, %2").arg(plural(r.frames, "frame", "frames"), findingsText(r));
    QStringList notes;
    // A stated count of 0 means the header states none, so only a positive count that differs is
    // noted.
    if (r.statedFrames > 0 && r.statedFrames != r.frames)
        notes << QStringLiteral("the file states %1").arg(plural(r.statedFrames, "frame", "frames"));
    // The rates are rounded to one decimal: 24.84 and 25.16 read "24.8 to 25.2 fps".
    if (r.rate.variable)
        notes << QStringLiteral("variable frame rate (%1 to %2 fps)")
                     .arg(QString::number(r.rate.slowest, 'f', 1), QString::number(r.rate.fastest, 'f', 1));
    if (!notes.isEmpty()) text += QStringLiteral("; ") + notes.join(QStringLiteral("; "));
    return text;
}

// Each set flag adds its own sentence, in the order missing, gap before, duplicate, undecodable,
// joined by spaces; when any() is false the result is empty.
QString describeFrameFlags(int frame, const FrameFlags& flags) {
    QStringList sentences;
    if (flags.missing)
        sentences << QStringLiteral("Frame %1 has no picture of its own (a dropped frame): it shows the picture of the frame before it.")
                         .arg(frame);
    if (flags.missingBefore > 0)
        sentences << QStringLiteral("Frame %1 follows a gap of %2.").arg(frame).arg(plural(flags.missingBefore, "missing frame", "missing frames"));
    if (flags.duplicate)
        sentences << QStringLiteral("Frame %1 repeats the picture of frame %2 (a duplicated frame).").arg(frame).arg(frame - 1);
    if (flags.undecodable) sentences << QStringLiteral("Frame %1 cannot be decoded.").arg(frame);
    return sentences.join(QLatin1Char(' '));
}

}  // namespace wl
