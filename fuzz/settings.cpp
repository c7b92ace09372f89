// The settings file as another copy or a damaged disk may leave it: read, changed, merged.
#include "FuzzFiles.h"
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
    return 0;
}
