#include "platform/Desktop.h"

#include <QDesktopServices>

bool Desktop::open(const QUrl& url) { return url.isValid() && QDesktopServices::openUrl(url); }
