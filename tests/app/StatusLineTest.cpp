// The status line's rules of what may replace what, on the line alone.
#include "app/StatusLine.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <functional>

namespace {
using Kind = StatusLine::Kind;

// One message of each kind, as the window says it.
struct Said {
    QString text;
    // What most rules decide by. Whether the text is empty matters as well, since an empty message
    // is kept as plain.
    Kind kind;
};
const Said error{QStringLiteral("These clips could not be opened."), Kind::error};
const Said progress{QStringLiteral("Looking for motion 2 / 3..."), Kind::motion};
// Has the same kind as the progress text, so a rule that asks only for the kind cannot tell a
// finished scan from a running one.
const Said noMotion{QStringLiteral("No unusual movement found."), Kind::motion};
const Said opening{QStringLiteral("Opening..."), Kind::opening};
const Said ready{QStringLiteral("Getting the cameras ready..."), Kind::plain};
// As plain as the message about the cameras, which progress replaces. Only the true passed to
// showMotionProgress while editing keeps this one.
const Said editSays{QStringLiteral("Drag on the timeline to select a part."), Kind::plain};
// This note and the saved-edit note need kinds of their own because passNotes treats them
// differently: false removes this one and leaves the other, which goes on true.
const Said cutNote{QStringLiteral("Playing a part you cut out. It will not be in your export."), Kind::cutNote};
const Said savedEdit{QStringLiteral("This recording has a saved edit: open Edit video to see or reset it."),
                     Kind::editNote};
const Said cancelled{QStringLiteral("Download cancelled. Pick a recording to try again."), Kind::plain};
const Said empty{QString(), Kind::plain};
}  // namespace

// Each case sets a starting message, makes one call and checks what the line holds afterwards. The
// calls with rules may leave the line as it was, while show replaces even an error, and so it can
// also set the starting state.
TEST(StatusLine, RulesAskTheKindOfWhatTheLineSays) {
    struct Case {
        const char* what;
        Said before;
        // The single call under test. The functions below capture nothing, as the messages they
        // use are at namespace scope.
        std::function<void(StatusLine&)> act;
        Said after;
    };
    // The outcome of showStart depends on both sides. An empty text leaves progress standing but
    // clears a plain message, and the saved-edit note replaces progress but yields to an error.
    const std::vector<Case> cases = {
        {"an error wins over motion progress", error,
         [](StatusLine& s) { s.showMotionProgress(progress.text, false); }, error},
        {"and over the scan's outcome", error, [](StatusLine& s) { s.showMotionOutcome(noMotion.text); }, error},
        {"progress replaces a plain message", ready, [](StatusLine& s) { s.showMotionProgress(progress.text, false); },
         progress},
        {"while editing, what the edit says stays", editSays,
         [](StatusLine& s) { s.showMotionProgress(progress.text, true); }, editSays},
        {"while editing, an empty line takes progress", empty,
         [](StatusLine& s) { s.showMotionProgress(progress.text, true); }, progress},
        {"the outcome replaces what the edit says", editSays,
         [](StatusLine& s) { s.showMotionOutcome(noMotion.text); }, noMotion},
        {"marks found: the outcome empties the line", progress,
         [](StatusLine& s) { s.showMotionOutcome(QString()); }, empty},
        {"the next recording clears a motion message", noMotion, [](StatusLine& s) { s.replaceMotion(QString()); },
         empty},
        {"but nothing else", opening, [](StatusLine& s) { s.replaceMotion(QString()); }, opening},
        {"progress wins over the empty start text", progress,
         [](StatusLine& s) { s.showStart(QString(), Kind::plain); }, progress},
        {"the empty start text clears anything else", ready,
         [](StatusLine& s) { s.showStart(QString(), Kind::plain); }, empty},
        {"an open that failed while the one on screen started keeps its reason", error,
         [](StatusLine& s) { s.showStart(savedEdit.text, Kind::editNote); }, error},
        {"a start text replaces progress", progress,
         [](StatusLine& s) { s.showStart(savedEdit.text, Kind::editNote); }, savedEdit},
        {"the saved-edit note stays while paused", savedEdit, [](StatusLine& s) { s.passNotes(false); }, savedEdit},
        {"and goes once playing", savedEdit, [](StatusLine& s) { s.passNotes(true); }, empty},
        {"the removed-part note goes once its moment passes", cutNote, [](StatusLine& s) { s.passNotes(false); },
         empty},
        {"other messages stay while playing", noMotion, [](StatusLine& s) { s.passNotes(true); }, noMotion},
        {"a plain message replaces an error", error, [](StatusLine& s) { s.show(cancelled.text); }, cancelled},
        {"an empty message is plain whatever it is said as", cutNote,
         [](StatusLine& s) { s.show(QString(), Kind::error); }, empty},
    };
    for (const Case& c : cases) {
        // A new label and line for each case, so that no kind is carried over from the one before.
        QLabel label;
        StatusLine line(&label);
        line.show(c.before.text, c.before.kind);
        c.act(line);
        EXPECT_EQ(line.text(), c.after.text) << c.what;
        // Checked apart from the text because later calls are decided by it: a line that was
        // emptied must be plain again, or the next rule would still see a note or a motion
        // message.
        EXPECT_EQ(line.kind(), c.after.kind) << c.what;
        EXPECT_EQ(label.text(), c.after.text) << c.what;
    }
}

TEST(StatusLine, KeepsItsStateOnceItsLabelHasGone) {
    auto* label = new QLabel;
    StatusLine line(label);
    line.show(error.text, error.kind);
    delete label;
    EXPECT_EQ(line.view(), nullptr);
    // The error still holds progress off, so the rule reads the kind kept in the line and does not
    // need the label.
    line.showMotionProgress(progress.text, false);
    EXPECT_EQ(line.text(), error.text);
    line.show(ready.text);
    EXPECT_EQ(line.kind(), Kind::plain);
}
