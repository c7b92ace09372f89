#pragma once
#include <QUrl>

// The desktop's own handlers for addresses: web pages in the default browser, folders in the
// file manager.
class Desktop {
public:
    // Hands the address to its handler; false when it is not valid or nothing took it.
    static bool open(const QUrl& url);
};
