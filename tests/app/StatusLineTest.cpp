// The status line's rules of what may replace what, on the line alone.
#include "app/StatusLine.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <functional>

namespace {
using Kind = StatusLine::Kind;

const QString kError = QStringLiteral("These clips could not be opened.");
const QString kProgress = QStringLiteral("Looking for motion 2 / 3...");
const QString kNoMotion = QStringLiteral("No unusual movement found.");
const QString kEditSays = QStringLiteral("Drag on the timeline to select a part.");
const QString kCut = QStringLiteral("Playing a part you cut out. It will not be in your export.");
const QString kSavedEdit = QStringLiteral("This recording has a saved edit: open Edit video to see or reset it.");
const QString kReady = QStringLiteral("Getting the cameras ready...");
}  // namespace

TEST(StatusLine, RulesAskTheKindOfWhatTheLineSays) {
    struct Case {
        const char* what;
        QString before;
        Kind beforeKind;
        std::function<void(StatusLine&)> act;
        QString after;
        Kind afterKind;
    };
    const std::vector<Case> cases = {
        {"an error wins over motion progress", kError, Kind::error,
         [](StatusLine& s) { s.showMotionProgress(kProgress, false); }, kError, Kind::error},
        {"and over the scan's outcome", kError, Kind::error, [](StatusLine& s) { s.showMotionOutcome(kNoMotion); },
         kError, Kind::error},
        {"progress replaces a plain message", kReady, Kind::plain,
         [](StatusLine& s) { s.showMotionProgress(kProgress, false); }, kProgress, Kind::motion},
        {"while editing, what the edit says stays", kEditSays, Kind::plain,
         [](StatusLine& s) { s.showMotionProgress(kProgress, true); }, kEditSays, Kind::plain},
        {"while editing, an empty line takes progress", QString(), Kind::plain,
         [](StatusLine& s) { s.showMotionProgress(kProgress, true); }, kProgress, Kind::motion},
        {"the outcome replaces what the edit says", kEditSays, Kind::plain,
         [](StatusLine& s) { s.showMotionOutcome(kNoMotion); }, kNoMotion, Kind::motion},
        {"marks found: the outcome empties the line", kProgress, Kind::motion,
         [](StatusLine& s) { s.showMotionOutcome(QString()); }, QString(), Kind::plain},
        {"the next recording clears a motion message", kNoMotion, Kind::motion,
         [](StatusLine& s) { s.replaceMotion(QString()); }, QString(), Kind::plain},
        {"but nothing else", QStringLiteral("Opening..."), Kind::opening,
         [](StatusLine& s) { s.replaceMotion(QString()); }, QStringLiteral("Opening..."), Kind::opening},
        {"progress wins over the empty start text", kProgress, Kind::motion,
         [](StatusLine& s) { s.showStart(QString(), Kind::plain); }, kProgress, Kind::motion},
        {"the empty start text clears anything else", kReady, Kind::plain,
         [](StatusLine& s) { s.showStart(QString(), Kind::plain); }, QString(), Kind::plain},
        {"a start text replaces progress", kProgress, Kind::motion,
         [](StatusLine& s) { s.showStart(kSavedEdit, Kind::editNote); }, kSavedEdit, Kind::editNote},
        {"the saved-edit note stays while paused", kSavedEdit, Kind::editNote,
         [](StatusLine& s) { s.passNotes(false); }, kSavedEdit, Kind::editNote},
        {"and goes once playing", kSavedEdit, Kind::editNote, [](StatusLine& s) { s.passNotes(true); }, QString(),
         Kind::plain},
        {"the removed-part note goes once its moment passes", kCut, Kind::cutNote,
         [](StatusLine& s) { s.passNotes(false); }, QString(), Kind::plain},
        {"other messages stay while playing", kNoMotion, Kind::motion, [](StatusLine& s) { s.passNotes(true); },
         kNoMotion, Kind::motion},
        {"a plain message replaces an error", kError, Kind::error,
         [](StatusLine& s) { s.show(QStringLiteral("Download cancelled. Pick a recording to try again.")); },
         QStringLiteral("Download cancelled. Pick a recording to try again."), Kind::plain},
        {"an empty message is plain whatever it is said as", kCut, Kind::cutNote,
         [](StatusLine& s) { s.show(QString(), Kind::error); }, QString(), Kind::plain},
    };
    for (const Case& c : cases) {
        QLabel label;
        StatusLine line(&label);
        line.show(c.before, c.beforeKind);
        c.act(line);
        EXPECT_EQ(line.text(), c.after) << c.what;
        EXPECT_EQ(line.kind(), c.afterKind) << c.what;
        EXPECT_EQ(label.text(), c.after) << c.what;
    }
}

TEST(StatusLine, KeepsItsStateOnceItsLabelHasGone) {
    auto* label = new QLabel;
    StatusLine line(label);
    line.show(kError, Kind::error);
    delete label;
    EXPECT_EQ(line.view(), nullptr);
    line.showMotionProgress(kProgress, false);
    EXPECT_EQ(line.text(), kError);
    line.show(kReady);
    EXPECT_EQ(line.kind(), Kind::plain);
}
