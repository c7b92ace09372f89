#include "platform/Desktop.h"

#include "platform/Env.h"

#include <QDesktopServices>

bool Desktop::open(const QUrl& url) { return url.isValid() && QDesktopServices::openUrl(url); }

bool Desktop::reduceMotion() {
    const auto value = Env::nonEmpty("ZENTREL_REDUCE_MOTION");
    return value && *value != QLatin1String("0");
}
