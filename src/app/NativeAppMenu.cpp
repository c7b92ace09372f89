// The menu bar and its commands.
#include "app/NativeApp.h"

#include "platform/Desktop.h"

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {
// The product's web site, of which the support page is "/support".
constexpr const char* siteHost = ZENTREL_SITE_HOST;
}  // namespace

// Fills a menu bar and hands it to chrome_ at the end. The window must exist by now, since several
// commands keep a pointer to it.
void NativeApp::buildMenu() {
    auto* bar = new QMenuBar;
    const QPointer<NativeApp> self(this);
    // Commands run while the controller exists; the window's own commands act on the window.
    auto command = [self](void (*run)(NativeApp&)) {
        // Both captures are copies, so the command outlives this function. As run is a plain
        // function pointer, the lambdas passed in cannot capture anything and must work through
        // their NativeApp argument.
        return [self, run] {
            if (self) run(*self);
        };
    };
    auto add = [](QMenu* menu, const QString& title, std::function<void()> run, const QList<QKeySequence>& keys = {}) {
        QAction* action = menu->addAction(title);
        action->setShortcuts(keys);
        // Without this, Qt on macOS may move an item to another menu because of words such as
        // About, Settings or Quit in its title.
        action->setMenuRole(QAction::NoRole);
        // With the action as context, the connection ends when the action is deleted.
        QObject::connect(action, &QAction::triggered, action, [run = std::move(run)] { run(); });
        return action;
    };
    // A bare pointer, not covered by the check in command: the window has to outlive the actions
    // that use it.
    QWidget* win = chrome_.window();

    QMenu* app = bar->addMenu(QStringLiteral("Zentrel"));
    add(app, QStringLiteral("About Zentrel"), command([](NativeApp& a) { a.sheets().showAbout(); }));
    app->addSeparator();
    add(app, QStringLiteral("Settings..."), command([](NativeApp& a) { a.sheets().openSettings(); }),
        {QKeySequence(Qt::CTRL | Qt::Key_Comma)});
    add(app, QStringLiteral("What's New..."), command([](NativeApp& a) { a.openReleaseNotes(); }));
    add(app, QStringLiteral("Check for Updates..."), command([](NativeApp& a) { a.checkForUpdates(); }));
    app->addSeparator();
    // Linux has no hiding of a whole application; the window goes to the task bar instead.
    add(app, QStringLiteral("Hide Zentrel"), [win] { win->showMinimized(); }, {QKeySequence(Qt::CTRL | Qt::Key_H)});
    app->addSeparator();
    // Needs neither controller nor window, so it is not wrapped in command.
    add(app, QStringLiteral("Quit Zentrel"), [] { QCoreApplication::quit(); }, {QKeySequence(Qt::CTRL | Qt::Key_Q)});

    QMenu* file = bar->addMenu(QStringLiteral("File"));
    add(file, QStringLiteral("Open TeslaCam folder..."), command([](NativeApp& a) { a.menuOpenFolder(); }),
        {QKeySequence(Qt::CTRL | Qt::Key_O)});

    // Within this function, edit means the menu and hides the member of that name that holds the
    // editing state.
    QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
    add(edit, QStringLiteral("Undo"), command([](NativeApp& a) { a.menuUndo(); }),
        {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    add(edit, QStringLiteral("Redo"), command([](NativeApp& a) { a.menuRedo(); }),
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});

    QMenu* view = bar->addMenu(QStringLiteral("View"));
    add(view, QStringLiteral("Replay intro"), command([](NativeApp& a) { a.sheets().replayIntro(); }));
    add(view, QStringLiteral("Change vehicle..."), command([](NativeApp& a) { a.sheets().changeVehicle(); }));
    view->addSeparator();
    // F11 is the desktop's full-screen key; Ctrl+Super+F is kept for hands used to the other.
    chrome_.trackFullScreen(add(view, QStringLiteral("Enter Full Screen"),
                                [win] { win->setWindowState(win->windowState() ^ Qt::WindowFullScreen); },
                                {QKeySequence(Qt::Key_F11), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_F)}));

    QMenu* windows = bar->addMenu(QStringLiteral("Window"));
    add(windows, QStringLiteral("Minimize"), [win] { win->showMinimized(); }, {QKeySequence(Qt::CTRL | Qt::Key_M)});
    // The exclusive or flips the maximized flag alone; a full-screen flag set at the same time is
    // kept.
    add(windows, QStringLiteral("Zoom"), [win] { win->setWindowState(win->windowState() ^ Qt::WindowMaximized); });

    QMenu* help = bar->addMenu(QStringLiteral("Help"));
    add(help, QStringLiteral("Shortcuts"), command([](NativeApp& a) { a.sheets().menuShortcuts(); }),
        {QKeySequence(Qt::CTRL | Qt::Key_Slash)});
    add(help, QStringLiteral("Support and feedback"), command([](NativeApp& a) { a.menuSupport(); }));

    // Done once the menus are complete; until here the bar has no parent.
    chrome_.setMenuBar(bar);
}

QUrl NativeApp::supportPage() {
    QUrl page(QStringLiteral("https://") + QLatin1String(siteHost) + QStringLiteral("/support"), QUrl::StrictMode);
    // An address that fails strict parsing, or has no host, becomes an empty QUrl, which is not
    // valid.
    if (page.host().isEmpty()) return {};
    return page;
}

void NativeApp::menuSupport() {
    const QUrl page = supportPage();
    // With no valid page the command quietly does nothing.
    if (page.isValid()) Desktop::open(page);
}
