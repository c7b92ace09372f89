/*
 * Gives an annotation controller the surroundings of the main window, so that tests can drive it
 * over an engine and a camera wall. `engine` and `scrub` are references into the host, so what
 * SetUp stores in them is what the controller reads through VellHost. The wall's layout and the
 * turn search call back into the controller, which is therefore made before either is set going. A
 * failed ASSERT in these helpers ends the helper alone: the calling test goes on with the failure
 * recorded.
 */
#include "WorkspaceFixture.h"

#include "annotate/VellControls.h"
#include "annotate/VellFile.h"
#include "kit/Btn.h"
#include "kit/PopMenu.h"
#include "kit/Scrub.h"
#include "platform/Defaults.h"
#include "player/CamGrid.h"
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"
#include "support/HostWindow.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <cstdlib>

namespace {
// These can outlive a test, so they are removed on both sides of it; otherwise a choice made in
// one test could reach the next.
const char* const kRemembered[] = {"vellMark", "vellShape", "vellLasts"};
}  // namespace

VellItem item(VellKind kind, std::int64_t id, double from, double to) {
    VellItem i;
    i.id = id;
    i.kind = kind;
    i.x = 200, i.y = 300, i.x2 = 400, i.y2 = 420, i.bx = 900, i.by = 300;
    i.from = from;
    i.to = to;
    return i;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList stripTitles(QWidget* strip) {
    QStringList found;
    if (!strip) return found;
    // Descendants at any depth count, so a label inside another control is listed as well.
    for (QWidget* w : strip->findChildren<QWidget*>()) {
        if (auto* chip = qobject_cast<VellChip*>(w)) found << chip->title();
        else if (auto* button = qobject_cast<Btn*>(w)) found << button->title();
        else if (auto* label = qobject_cast<QLabel*>(w)) found << label->text();
        else if (auto* field = qobject_cast<VellField*>(w)) found << "[" + field->placeholderText() + "]";
        else if (qobject_cast<VellSwatch*>(w)) found << "swatch";
        else if (qobject_cast<VellDial*>(w)) found << "dial";
        else if (qobject_cast<VellSlider*>(w)) found << "slider";
    }
    return found;
}

Btn* buttonOf(QWidget* strip, const QString& title) {
    for (Btn* b : strip->findChildren<Btn*>())
        if (b->title() == title) return b;
    return nullptr;
}

void pickRow(int index) {
    ASSERT_TRUE(PopMenu::current());
    // value() gives null for an index past the last row, which the next line turns into a failure.
    QWidget* row = PopMenu::current()->snapshotView()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).value(index);
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton, {}, {20, 15});
}

void TestHost::togglePlay() {
    ++toggles;
    shown->togglePlay();
}

void Workspace::SetUp() {
    setenv("ZENTREL_SUPPORT", QFile::encodeName(support.path()).constData(), 1);
    for (const char* key : kRemembered) Defaults::standard().remove(key);
    engine = readyEngine(overlayRecording());
    ASSERT_TRUE(engine);
    window = hostWindow({1200, 700});
    scrub = new Scrub(window.get());
    made = std::make_unique<VellController>(host);
    host.search.onFound = [this] { made->update(); };
    makeGrid({0, 0, 1200, 700});
    window->activateWindow();  // for the keyboard focus
}

void Workspace::TearDown() {
    // TearDown also runs after SetUp has stopped at its ASSERT, when there is no engine.
    if (engine) engine->pause();
    // `window` is declared after `made` and would be destroyed first; the reset ends the
    // controller while the window and its wall still exist.
    made.reset();
    for (const char* key : kRemembered) Defaults::standard().remove(key);
    unsetenv("ZENTREL_SUPPORT");
}

void Workspace::makeGrid(QRect frame) {
    grid = new CamGrid(engine->players(), window.get());
    // Set before the wall gets its size, or its first layout could pass the controller by.
    grid->onLayout = [this](CamGrid& laid) { made->layout(laid); };
    grid->setGeometry(frame);
    grid->show();
    host.search.feed(*grid, engine);
    spinPosted();  // its layout tells the workspace about it
}

void Workspace::hoverChip(const QString& title, bool inside) {
    made->update();
    ASSERT_TRUE(made->strip());
    for (VellChip* chip : made->strip()->findChildren<VellChip*>()) {
        if (chip->title() != title) continue;
        if (inside) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(chip, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(chip, &leave);
        }
        return;
    }
    ADD_FAILURE() << "no chip " << title.toStdString();
}

void Workspace::chooseWholeClip() {
    made->update();
    ASSERT_TRUE(made->strip());
    for (Btn* b : made->strip()->findChildren<Btn*>()) {
        // Just the start is compared; a strip whose range button reads otherwise ends in the
        // failure below.
        if (!b->title().startsWith("This moment")) continue;
        QTest::mouseClick(b, Qt::LeftButton);
        pickRow(1);
        ASSERT_TRUE(made->wholeClip());
        return;
    }
    ADD_FAILURE() << "no range menu";
}

void Workspace::reopen() {
    made->hold();
    made->open(kID);
    host.search.start(*engine);
    made->tick();
}

void Workspace::open(const VellDoc& doc) {
    writeDoc(doc);
    reopen();
}

bool Workspace::tickUntil(const std::function<bool()>& done) {
    return spinUntil([&] {
        // Ticked before each check, so `done` sees the work of at least one tick.
        made->tick();
        return done();
    }, kWait);
}

void Workspace::seek(double t) {
    bool arrived = false;
    engine->seek(t, [&] { arrived = true; });
    ASSERT_TRUE(spinUntil([&] { return arrived; }, kWait));
}

void Workspace::play() {
    engine->play();
    ASSERT_TRUE(spinUntil([&] { return engine->isPlaying(); }, kWait));
}

void Workspace::writeDoc(const VellDoc& doc) { ASSERT_TRUE(VellFile::write(kKey, doc, false)); }

// The document is opened by kID but stored under kKey, the same text with `_` and `/` turned into
// `-`, so the two must change together.
QString Workspace::docPath() const { return VellFile::path(kKey); }
