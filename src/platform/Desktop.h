#pragma once
#include <QDBusMessage>
#include <QStringList>
#include <QUrl>

// The desktop's own handlers for addresses: web pages in the default browser, folders in the
// file manager.
class Desktop {
public:
    // Hands the address to its handler; false when it is not valid or nothing took it.
    static bool open(const QUrl& url);
    // Shows the files selected in the file manager, through the freedesktop FileManager1
    // service; where no file manager answers, opens the folder of the first file instead.
    // The files themselves are never opened. Returns at once; main thread.
    static void reveal(const QStringList& paths);
    // The FileManager1 ShowItems call for these files.
    static QDBusMessage showItemsCall(const QStringList& paths);
    // The desktop's wish for less movement on screen. Linux desktops share no one switch for
    // it, so the answer is false unless ZENTREL_REDUCE_MOTION is set to something other than
    // "0" or an empty text. Read on every call.
    static bool reduceMotion();
};
