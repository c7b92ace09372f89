// The settings files as another copy or a damaged disk may leave them: defaults.json read,
// changed and merged by two stores; settings.json read for the export folder and written.
#include "FuzzFiles.h"
#include "core/Core.h"
#include "core/SettingsFile.h"
#include "platform/Defaults.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString folder = scratch() + QStringLiteral("/settings");
    clear(folder);
    const QString path = folder + QStringLiteral("/defaults.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return 0;
    file.write(bytesOf(data, size));
    file.close();
    Defaults first(path), second(path);
    first.stringList(QStringLiteral("nativeRecent"));
    first.data(QStringLiteral("logo"));
    first.dictionary(QStringLiteral("edit:a"));
    second.set(QStringLiteral("fav:b"), true);
    first.set(QStringLiteral("edit:a"), QJsonObject{{QStringLiteral("cuts"), QJsonValue()}});
    first.remove(QStringLiteral("skim"));
    first.merge(QStringLiteral("edit:a"), [](const QJsonValue& stored) { return stored; });

    const QString settings = folder + QStringLiteral("/settings.json");
    QFile same(settings);
    if (!same.open(QIODevice::WriteOnly)) return 0;
    same.write(bytesOf(data, size));
    same.close();
    Core::exportFolderIn(settings, QStringLiteral("/fallback"));
    SettingsFile::setOutDir(settings, QStringLiteral("/media/CAR/Exports"));
    return 0;
}
