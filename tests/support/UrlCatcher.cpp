/*
 * Registers itself as the desktop's handler for one scheme while it lives.
 */
#include "support/UrlCatcher.h"

#include <QDesktopServices>

UrlCatcher::UrlCatcher(QString scheme) : scheme_(std::move(scheme)) {
    QDesktopServices::setUrlHandler(scheme_, this, "open");
}

UrlCatcher::~UrlCatcher() { QDesktopServices::unsetUrlHandler(scheme_); }
