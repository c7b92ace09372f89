// The menu bar and its commands.
#include "app/NativeApp.h"

#include "platform/Desktop.h"
#include "screens/UpdateCheck.h"
#include "screens/UpdateSheet.h"

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {
// The product's web site, of which the support page is "/support".
constexpr const char* siteHost = ZENTREL_SITE_HOST;
}  // namespace

void NativeApp::buildMenu() {
    auto* bar = new QMenuBar;
    const QPointer<NativeApp> self(this);
    // Commands of the controller hold it weakly; the window's own commands act on the window.
    auto command = [self](void (NativeApp::*op)()) {
        return [self, op] {
            if (self) (self.data()->*op)();
        };
    };
    auto add = [](QMenu* menu, const QString& title, std::function<void()> run,
                  const QList<QKeySequence>& keys = {}) {
        QAction* action = menu->addAction(title);
        action->setShortcuts(keys);
        action->setMenuRole(QAction::NoRole);
        QObject::connect(action, &QAction::triggered, action, [run = std::move(run)] { run(); });
        return action;
    };
    QWidget* win = window.get();

    QMenu* app = bar->addMenu(QStringLiteral("Zentrel"));
    add(app, QStringLiteral("About Zentrel"), command(&NativeApp::showAbout));
    app->addSeparator();
    add(app, QStringLiteral("Settings..."), command(&NativeApp::openSettings), {QKeySequence(Qt::CTRL | Qt::Key_Comma)});
    add(app, QStringLiteral("What's New..."), command(&NativeApp::openReleaseNotes));
    add(app, QStringLiteral("Check for Updates..."), command(&NativeApp::checkForUpdates));
    app->addSeparator();
    // Linux has no hiding of a whole application; the window goes to the task bar instead.
    add(app, QStringLiteral("Hide Zentrel"), [win] { win->showMinimized(); }, {QKeySequence(Qt::CTRL | Qt::Key_H)});
    app->addSeparator();
    add(app, QStringLiteral("Quit Zentrel"), [] { QCoreApplication::quit(); }, {QKeySequence(Qt::CTRL | Qt::Key_Q)});

    QMenu* file = bar->addMenu(QStringLiteral("File"));
    add(file, QStringLiteral("Open TeslaCam folder..."), command(&NativeApp::menuOpenFolder),
        {QKeySequence(Qt::CTRL | Qt::Key_O)});

    QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
    add(edit, QStringLiteral("Undo"), command(&NativeApp::menuUndo), {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    add(edit, QStringLiteral("Redo"), command(&NativeApp::menuRedo), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});

    QMenu* view = bar->addMenu(QStringLiteral("View"));
    add(view, QStringLiteral("Replay intro"), command(&NativeApp::replayIntro));
    add(view, QStringLiteral("Change vehicle..."), command(&NativeApp::changeVehicle));
    view->addSeparator();
    // F11 is the desktop's full-screen key; Ctrl+Super+F is kept for hands used to the other.
    add(view, QStringLiteral("Enter Full Screen"),
        [win] { win->setWindowState(win->windowState() ^ Qt::WindowFullScreen); },
        {QKeySequence(Qt::Key_F11), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_F)});

    QMenu* windows = bar->addMenu(QStringLiteral("Window"));
    add(windows, QStringLiteral("Minimize"), [win] { win->showMinimized(); }, {QKeySequence(Qt::CTRL | Qt::Key_M)});
    add(windows, QStringLiteral("Zoom"), [win] { win->setWindowState(win->windowState() ^ Qt::WindowMaximized); });

    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    add(help, QStringLiteral("Shortcuts"), command(&NativeApp::menuShortcuts), {QKeySequence(Qt::CTRL | Qt::Key_Slash)});
    add(help, QStringLiteral("Support and feedback"), command(&NativeApp::menuSupport));

    window->setMenuBar(bar);
}

void NativeApp::menuOpenFolder() { chooseFolder(); }

void NativeApp::replayIntro() { startIntro(true, false); }

void NativeApp::changeVehicle() { startIntro(true, true); }

QUrl NativeApp::supportPage() {
    QUrl page(QStringLiteral("https://") + QLatin1String(siteHost) + QStringLiteral("/support"), QUrl::StrictMode);
    if (page.host().isEmpty()) return {};
    return page;
}

void NativeApp::menuSupport() {
    const QUrl page = supportPage();
    if (page.isValid()) Desktop::open(page);
}

void NativeApp::checkForUpdates() {
    UpdateCheck::check(UpdateCheck::url(), UpdateCheck::myVersion(), [self = QPointer<NativeApp>(this)](UpdateCheck::Result result) {
        if (!self || !self->window) return;
        auto* sheet = new UpdateSheet(self->window->contentView(), result, self);
        sheet->onNotes = [self] {
            if (self) self->openReleaseNotes();
        };
        if (self->updateSheet) self->updateSheet->deleteLater();
        self->updateSheet = sheet;
        sheet->show();
    });
}
