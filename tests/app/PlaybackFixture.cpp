/*
 * Builds one small footage folder on disk, then drives a real window over it for the playback
 * tests. The folder's path sits in the static root, which listFootage() opens in a freshly
 * launched window. launchOnFootage() also waits out the window's own first open, so that a later
 * open() starts from a settled screen. Tests pick recordings through record(), and key() and
 * release() send events straight to the focused widget.
 */
#include "PlaybackFixture.h"

#include "FootageTree.h"
#include "ListFixture.h"
#include "player/PlaybackEngine.h"
#include "screens/LoadingView.h"
#include "support/EventLoop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <stdexcept>

QString PlaybackTest::root;

void PlaybackTest::SetUpTestSuite() {
    // GoogleTest runs this again for a suite derived from this one; a root already set means the
    // footage is written once and shared.
    if (!root.isEmpty()) return;
    static QTemporaryDir dir;  // lives for the program
    root = dir.filePath("TeslaCam-root");
    ClipPlan clip;
    clip.width = 320;
    clip.height = 208;
    clip.seconds = 4;

    FootageTree::Recording saved;
    saved.kind = FootageTree::Kind::Saved;
    saved.start = QDateTime(QDate(2024, 5, 1), QTime(12, 0));
    saved.clips = 3;
    saved.clip = clip;
    // Clips count from 0, so this is 1 s into the second; with 0.05 s skipped per 4 s clip it
    // plays at 3.95 + 1 = 4.95 s.
    saved.trigger = FootageTree::clipStart(saved, 1).addSecs(1);

    FootageTree::Recording recent;
    recent.kind = FootageTree::Kind::Recent;
    recent.start = QDateTime(QDate(2024, 5, 1), QTime(12, 3));
    recent.clips = 2;
    recent.clip = clip;
    // Returning false leaves that camera's file out; the front one remains, so both clips still
    // get a slot.
    recent.tweak = [](int c, const QString& camera, ClipPlan&) { return !(c == 1 && camera == "back"); };

    FootageTree::Recording late;
    late.kind = FootageTree::Kind::Saved;
    late.start = QDateTime(QDate(2024, 5, 1), QTime(13, 0));
    late.clips = 4;
    late.clip = clip;
    late.clip.seed = 7;
    // Without its front file the first clip gets no slot, so 4 clips play as 3.
    late.tweak = [](int c, const QString& camera, ClipPlan&) { return !(c == 0 && camera == "front"); };

    const FootageResult written = FootageTree::write(root, {saved, recent, late});
    if (!written.ok()) throw std::runtime_error(written.error.toStdString());
}

void PlaybackTest::listFootage() {
    launch();
    app->folders().openFolder(root);
    ASSERT_TRUE(spinUntil([&] { return app->panel().allEvents().size() == 3; }, 20));
    ASSERT_EQ(app->screen().currentEventID(), late().id);
}

void PlaybackTest::launchOnFootage() {
    listFootage();
    ASSERT_TRUE(waitPlaying(*app, late().id)) << app->chrome().status().text().toStdString();
    ASSERT_TRUE(waitUncovered(*app));
}

// Throws when nothing matches, since ASSERT macros need a void function; the message lists what
// was there.
const EventRecord& PlaybackTest::record(const QString& kind, const QString& time) const {
    for (const EventRecord& e : app->panel().allEvents())
        if (e.kind == kind && e.time == time) return e;
    QString listed;
    for (const EventRecord& e : app->panel().allEvents()) listed += " " + e.kind + "@" + e.time;
    throw std::runtime_error(("no " + kind + " recording at " + time + ";" + listed).toStdString());
}

void PlaybackTest::open(const EventRecord& event, std::optional<int> clip, std::optional<Camera> camera) {
    app->load(event, clip, camera);
    // Taken before the wait, as QPointer turns null once the view is destroyed; with no view it is
    // null already and the last wait passes at once.
    const QPointer<LoadingView> cover = app->screen().loadingView();
    ASSERT_TRUE(waitPlaying(*app, event.id)) << app->chrome().status().text().toStdString();
    startedAt = app->screen().engine()->currentTime();
    // The loading view of the first open swallows clicks until it has gone.
    ASSERT_TRUE(spinUntil([&] { return !cover; }, 30));
}

void PlaybackTest::key(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
    QString text;
    // In this range Qt's key codes equal the character codes, with letters in upper case: Key_A
    // without Shift gives "a". Other keys, such as arrows, carry no text.
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
        text = QChar(key);
        if (!(modifiers & Qt::ShiftModifier)) text = text.toLower();
    }
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : app->chrome().window();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text, autoRepeat);
    QApplication::sendEvent(target, &press);
}

void PlaybackTest::release(int key) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : app->chrome().window();
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &up);
}
