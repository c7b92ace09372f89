/*
 * Works out folder paths from environment variables and the standard locations, with a fallback
 * under the home folder where a location comes back empty.
 */
#include "platform/Paths.h"

#include "platform/Env.h"

#include <QDir>
#include <QStandardPaths>

QString Paths::home() { return QDir::homePath(); }

QString Paths::support() {
    // An empty value counts as unset, so caches never land in the file-system root.
    if (auto dir = Env::nonEmpty("ZENTREL_SUPPORT")) return *dir;
    return home() + QStringLiteral("/.local/share/Zentrel");
}

QString Paths::defaultExport() {
    QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (videos.isEmpty()) videos = home() + QStringLiteral("/Videos");
    return videos + QStringLiteral("/Zentrel");
}

QString Paths::temp() { return QDir::tempPath(); }

QString Paths::userTemp() {
    // A relative value is ignored, as it would depend on the working directory. "/run/user/1000"
    // gives "/run/user/1000/Zentrel"; "run" falls through to the cache folder.
    if (const auto runtime = Env::nonEmpty("XDG_RUNTIME_DIR"); runtime && QDir::isAbsolutePath(*runtime))
        return *runtime + QStringLiteral("/Zentrel");
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty()) cache = home() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/Zentrel/tmp");
}
