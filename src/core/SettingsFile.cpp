#include "core/SettingsFile.h"

#include "core/Core.h"
#include "platform/CheckedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace SettingsFile {

QString asideName(const QString& path) {
    for (int n = 1; n <= 100; ++n) {
        const QString name = path + (n == 1 ? QStringLiteral(".broken") : QStringLiteral(".broken-%1").arg(n));
        // A dangling link counts as taken: renaming over it would lose it.
        if (!QFileInfo(name).exists() && !QFileInfo(name).isSymLink()) return name;
    }
    return {};
}

Written setOutDir(const QString& path, const QString& dir) {
    Written result;
    QJsonObject settings;
    const CheckedFile::ReadResult read = CheckedFile::read(path, Core::jsonLimit);
    const QJsonDocument doc = read.status == CheckedFile::ReadStatus::ok ? QJsonDocument::fromJson(read.bytes)
                                                                         : QJsonDocument();
    if (doc.isObject()) {
        settings = doc.object();
    } else if (read.status != CheckedFile::ReadStatus::missing) {
        const QString aside = asideName(path);
        if (aside.isEmpty()) {
            result.error = QStringLiteral("no free name to keep the unreadable ") + QFileInfo(path).fileName() + " aside";
            return result;
        }
        if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0) {
            result.error = QStringLiteral("keeping the unreadable file aside: ") + QString::fromLocal8Bit(std::strerror(errno));
            return result;
        }
        result.keptAside = aside;
    }
    settings.insert(QStringLiteral("outDir"), dir);
    result.ok = CheckedFile::write(path, QJsonDocument(settings).toJson(QJsonDocument::Compact), &result.error);
    return result;
}

}  // namespace SettingsFile
