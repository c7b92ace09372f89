/*
 * Changes one key of a JSON settings file by reading it, replacing the key in memory and writing
 * the whole object back.
 */
#include "core/SettingsFile.h"

#include "core/Core.h"
#include "platform/CheckedFile.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace SettingsFile {

Written setOutDir(const QString& path, const QString& dir) {
    Written result;
    QJsonObject settings;
    const CheckedFile::ReadResult read = CheckedFile::read(path, Core::jsonLimit);
    const QJsonDocument doc = read.status == CheckedFile::ReadStatus::ok ? QJsonDocument::fromJson(read.bytes)
                                                                         : QJsonDocument();
    if (doc.isObject()) {
        // A missing file skips both branches and starts from an empty object.
        settings = doc.object();
    } else if (read.status != CheckedFile::ReadStatus::missing) {
        const std::optional<QString> aside = CheckedFile::keepAside(path, &result.error);
        // Stopping here with ok still false keeps the write below from replacing content that
        // could not be set aside.
        if (!aside) return result;
        result.keptAside = *aside;
    }
    settings.insert(QStringLiteral("outDir"), dir);
    result.ok = CheckedFile::writeFollowing(path, QJsonDocument(settings).toJson(QJsonDocument::Compact), &result.error);
    return result;
}

}  // namespace SettingsFile
