/*
 * Opens addresses through the desktop and shows files in the file manager over D-Bus. reveal()
 * sends the message from showItemsCall() without blocking; with no session bus, or on an error
 * reply, it falls back to open() on the first file's folder.
 */
#include "platform/Desktop.h"

#include "platform/Env.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>

bool Desktop::open(const QUrl& url) { return url.isValid() && QDesktopServices::openUrl(url); }

QDBusMessage Desktop::showItemsCall(const QStringList& paths) {
    QStringList uris;
    for (const QString& path : paths) uris << QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << uris << QString();
    return call;
}

void Desktop::reveal(const QStringList& paths) {
    if (paths.isEmpty()) return;
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(paths.first()).absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        open(folder);
        return;
    }
    // The watcher has no parent, so its handler must delete it. No reply within 5000 ms counts as
    // an error too and opens the folder.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(showItemsCall(paths), 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* call) {
        if (call->isError()) open(folder);
        call->deleteLater();
    });
}

bool Desktop::reduceMotion() {
    const auto value = Env::nonEmpty("ZENTREL_REDUCE_MOTION");
    return value && *value != QLatin1String("0");
}
