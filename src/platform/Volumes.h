#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// Mounted drives, read from the kernel's mount table: the mount points under /run/media/<user>,
// /media and /mnt, where desktops and users put removable and added drives.
class Volumes {
public:
    static QString mountTable() { return QStringLiteral("/proc/self/mounts"); }

    // Mount points of the drives in the table's order (the kernel's: oldest mount first).
    static QStringList mounted(const QString& table = mountTable());
    // The drive mount points among the lines of a mount table ("device point type options ...",
    // with blanks and backslashes in a field written as \040 and \134).
    static QStringList parse(const QByteArray& table, const QString& user);

    // Calls `onMount` on the main thread with the mount point of every drive mounted from now
    // on, until `owner` is destroyed. Unmounting is not reported.
    static void watch(QObject* owner, std::function<void(const QString& point)> onMount);
};
