#include "support/UrlCatcher.h"

#include <QDesktopServices>

UrlCatcher::UrlCatcher() { QDesktopServices::setUrlHandler("https", this, "open"); }

UrlCatcher::~UrlCatcher() { QDesktopServices::unsetUrlHandler("https"); }
