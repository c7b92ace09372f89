// Start-up: the window, its menu and content, the developer switches, then the start folder.
#include "app/NativeApp.h"

#include "annotate/VellLanes.h"
#include "app/Build.h"

#include "browser/EmptyCard.h"
#include "browser/MiniCalendar.h"
#include "edit/KeptBar.h"
#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/LineLabel.h"
#include "kit/MarkView.h"
#include "kit/Scrub.h"
#include "kit/TabsFlow.h"
#include "kit/Theme.h"
#include "platform/Account.h"
#include "platform/Defaults.h"
#include "platform/Env.h"
#include "platform/Queue.h"
#include "platform/Text.h"
#include "platform/Volumes.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QPainter>
#include <QPalette>
#include <QRegularExpression>
#include <QStyleFactory>

namespace {
// The dark look of every standard widget the window shows (menus, the menu bar, dialogs).
void darkAppearance() {
    // The style is set before the palette, and a failed creation leaves the current style in use.
    // QApplication takes ownership of the new one.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    QPalette p;
    p.setColor(QPalette::Window, Theme::bg);
    p.setColor(QPalette::WindowText, Theme::fg);
    p.setColor(QPalette::Base, Theme::panel);
    p.setColor(QPalette::AlternateBase, Theme::raise);
    p.setColor(QPalette::Text, Theme::fg);
    p.setColor(QPalette::Button, Theme::raise);
    p.setColor(QPalette::ButtonText, Theme::fg);
    p.setColor(QPalette::BrightText, Theme::fg);
    p.setColor(QPalette::Highlight, Theme::accent);
    p.setColor(QPalette::HighlightedText, Theme::accentFg);
    p.setColor(QPalette::ToolTipBase, Theme::raise);
    p.setColor(QPalette::ToolTipText, Theme::fg);
    p.setColor(QPalette::PlaceholderText, Theme::dim);
    p.setColor(QPalette::Light, Theme::line);
    p.setColor(QPalette::Midlight, Theme::line);
    p.setColor(QPalette::Mid, Theme::line);
    p.setColor(QPalette::Dark, Theme::bg);
    p.setColor(QPalette::Shadow, Qt::black);
    // Setting a colour without a group fills the active, inactive and disabled groups alike, so
    // these three overrides have to come after the general colours.
    p.setColor(QPalette::Disabled, QPalette::WindowText, Theme::dim);
    p.setColor(QPalette::Disabled, QPalette::Text, Theme::dim);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, Theme::dim);
    QApplication::setPalette(p);
}

// The application's icon is its product mark, drawn fully lit on a clear ground.
QIcon markIcon() {
    QIcon icon;
    // The mark is drawn afresh at each size, so Qt can pick a close match instead of stretching
    // one picture.
    for (int side : {32, 64, 256}) {
        MarkView mark;
        mark.resize(side, side);
        QPixmap picture(side, side);
        // A new pixmap starts with undefined contents, so it is cleared before anything is drawn
        // on it.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        // Passing only DrawChildren leaves out the widget's window background, which would
        // otherwise fill the transparent ground.
        mark.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        // The painter has to finish before the pixmap is handed to the icon.
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

// Gives position then size, as x, y, width, height, for debugLine().
QString frameText(const QRect& r) {
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(Text::real(r.x()), Text::real(r.y()), Text::real(r.width()), Text::real(r.height()));
}

// What each part hands the window's frame, by where it goes.
WindowChrome::Pieces windowPieces(NativeApp& app) {
    RecordingScreen& screen = app.screen();
    EditSession& edit = app.edit();
    WindowChrome::Pieces pieces;
    pieces.header = {edit.undoBtn(), edit.redoBtn(), edit.editBtn(), app.sheets().exportBtn()};
    pieces.tabs = app.panel().tabsStack();
    pieces.calendar = app.panel().calendar();
    pieces.list = app.panel().listScroll();
    pieces.emptyCard = app.folders().emptyCard();
    pieces.dropCard = app.folders().dropCard();
    pieces.bar = {screen.backBtn(),      screen.playBtn(),      screen.forwardBtn(), screen.timeLabel(),
                  screen.scrub(),        app.motion().pmBtn(),  app.motion().nmBtn(), edit.mainCameraLabel(),
                  edit.camBtn(),         edit.resetBtn(),       screen.skimBtn(),    screen.momentBtn(),
                  screen.rateBtn()};
    // The scrubber is already in the bar's list; naming it again here singles it out as the piece
    // that stretches.
    pieces.barStretch = screen.scrub();
    pieces.keptBar = edit.keptBar();
    pieces.incBar = edit.incBar();
    pieces.selTools = {edit.snapBtn(),   screen.jumpBtn(), edit.loopBtn(),
                       edit.removeBtn(), edit.keepBtn(),   edit.clearBtn()};
    pieces.timeline = screen.timeline();
    // Outside developer builds the lanes keep their default value, so whoever lays out the pieces
    // has to cope without them.
    if (Build::dev) pieces.lanes = app.workspace().lanes();
    return pieces;
}
}  // namespace

// The order matters: fonts and palette come before the window and its parts, the window before its
// layout and key handlers, and the start folder last, when the handlers and the drive watch are in
// place.
void NativeApp::applicationDidFinishLaunching() {
    Theme::registerFonts();
    darkAppearance();
    // An icon that was set earlier is kept.
    if (QApplication::windowIcon().isNull()) QApplication::setWindowIcon(markIcon());

    chrome_.makeWindow();
    buildMenu();
    chrome_.buildLayout(windowPieces(*this));
    chrome_.showWindow();

    const QPointer<NativeApp> self(this);
    // Once the application object is gone the handlers answer false, so the key counts as not
    // handled.
    chrome_.window()->onKeyDown = [self](QKeyEvent* event) { return self && self->keyDown(event); };
    chrome_.window()->onKeyUp = [self](QKeyEvent* event) { return self && self->keyUp(event); };
    if (const std::optional<QString> vell = Env::get("ZENTREL_VELL"); Build::dev && vell)
        workspace_.startDemo(*vell);

    folders_.watchDrives();
    // The environment's developer switches count only in developer builds.
    if (Build::dev) devSwitches_.startDemos();
    // Waits 1.5 seconds after start-up, and the pointer is checked again because the object may be
    // gone by then.
    Queue::after(1.5, this, [self] {
        if (self) self->maybeShowWhatsNew();
    });
    if (Build::dev && Env::has("ZENTREL_SNAP")) tour_.start();
    startIntro(Env::get("ZENTREL_INTRO") == QStringLiteral("1"), false);
    if (Build::dev) devSwitches_.scheduleHooks();
    chrome_.applyGlass();
    if (const std::optional<QString> folder = startFolder()) folders_.openFolder(*folder);
}

QString NativeApp::debugLine() const {
    const EmptyCard* card = folders_.emptyCard();
    return QStringLiteral("[dbg] empty hidden=%1 frame=%2 box=%3 holder=%4 title=%5\n")
        .arg(card->isHidden() ? QStringLiteral("true") : QStringLiteral("false"), frameText(card->geometry()),
             frameText(card->box->geometry()), frameText(chrome_.holder()->geometry()), card->title->text());
}

// Supplies the mounted volumes; the overload below does the choosing from whatever list it is
// given.
std::optional<QString> NativeApp::startFolder() { return startFolder(Volumes::mounted()); }

// Tries three sources in order and stops at the first that answers. The environment's folder is
// returned without checking that it exists, while the remembered one must still be there. Then the
// volumes are tried in list order: if the first has no TeslaCam folder and the second does, the
// second one's is returned.
std::optional<QString> NativeApp::startFolder(const QStringList& volumes) {
    if (const auto folder = Env::get("ZENTREL_FOLDER")) return folder;
    if (const auto last = Defaults::standard().string(QStringLiteral("nativeFolder")); last && QFileInfo::exists(*last))
        return last;
    for (const QString& volume : volumes) {
        const QString teslaCam = volume + QStringLiteral("/TeslaCam");
        if (QFileInfo::exists(teslaCam)) return teslaCam;
    }
    return std::nullopt;
}

// A stored name is returned exactly as it is; only the account's full name goes through
// firstNameOf().
QString NativeApp::firstName() {
    const QString stored = Defaults::standard().string(QStringLiteral("name"), QString());
    if (!stored.isEmpty()) return stored;
    return firstNameOf(Account::fullName());
}

// Cuts a display name or login down to one word: the part before the first space, then before a
// dot, underscore or hyphen, then before a digit. So "sam.k9" becomes "sam" and then "Sam", and
// "maya7" becomes "Maya". An empty name, or one that starts with a digit, gives an empty string.
QString NativeApp::firstNameOf(const QString& fullName) {
    QString name = fullName.split(u' ', Qt::SkipEmptyParts).value(0);
    const QStringList parts = name.split(QRegularExpression(QStringLiteral("[._-]")), Qt::SkipEmptyParts);
    // A word made only of separators has no parts and is kept whole.
    if (!parts.isEmpty()) name = parts.first();
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i].isDigit()) {
            name.truncate(i);
            break;
        }
    }
    // A capital anywhere means the name already has its own spelling, so "McKay" is left alone.
    if (name != name.toLower()) return name;
    // All lower case: capitalise each word.
    QString titled = name;
    for (qsizetype i = 0; i < titled.size(); ++i)
        if (i == 0 || titled[i - 1].isSpace()) titled[i] = titled[i].toUpper();
    return titled;
}
