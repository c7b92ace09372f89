#include "WorkspaceFixture.h"

#include "annotate/VellControls.h"
#include "annotate/VellFile.h"
#include "kit/Btn.h"
#include "kit/Scrub.h"
#include "platform/Defaults.h"
#include "player/CamGrid.h"
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"
#include "support/HostWindow.h"

#include <QFile>
#include <QLabel>
#include <cstdlib>

namespace {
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

void Workspace::SetUp() {
    setenv("ZENTREL_SUPPORT", QFile::encodeName(support.path()).constData(), 1);
    for (const char* key : kRemembered) Defaults::standard().remove(key);
    engine = readyEngine(overlayRecording());
    ASSERT_TRUE(engine);
    window = hostWindow({1200, 700});
    scrub = new Scrub(window.get());
    grid = new CamGrid(engine->players(), window.get());
    grid->onLayout = [](CamGrid& laid) { VellController::shared().layout(laid); };
    grid->setGeometry(0, 0, 1200, 700);
    grid->show();
    window->activateWindow();  // for the keyboard focus
    spinFor(0.05);  // its layout tells the workspace about it
    VellController::shared().setApp({.currentEventID = [this] { return id; },
                                     .engine = [this] { return engine; },
                                     .scrub = [this] { return scrub; },
                                     .togglePlay =
                                         [this] {
                                             ++toggles;
                                             engine->togglePlay();
                                         },
                                     .editMode = [this] { return editMode; }});
}

void Workspace::TearDown() {
    if (engine) engine->pause();
    VellController& vell = VellController::shared();
    vell.setApp({});
    vell.setAsk(std::nullopt);
    vell.setPreview(std::nullopt);
    vell.setSelected(std::nullopt);
    vell.setSharing(false);
    vell.setWholeClip(false);
    for (const char* key : kRemembered) Defaults::standard().remove(key);
    unsetenv("ZENTREL_SUPPORT");
}

void Workspace::reopen() {
    VellController& vell = VellController::shared();
    vell.hold();
    vell.resume();
    vell.tick();
}

void Workspace::open(const VellDoc& doc) {
    writeDoc(doc);
    reopen();
}

bool Workspace::tickUntil(const std::function<bool()>& done) {
    return spinUntil([&] {
        VellController::shared().tick();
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

QString Workspace::docPath() const { return VellFile::path(kKey); }
