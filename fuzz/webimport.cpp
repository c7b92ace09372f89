// The web edition's local-storage database, imported at launch: it must end, whatever it holds.
#include "FuzzFiles.h"
#include "app/WebImport.h"
#include "platform/Defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString folder = scratch() + QStringLiteral("/webimport");
    // Emptied first, so that neither the database nor the defaults.json of an earlier input
    // carries over into this run.
    clear(folder);
    const QString web = folder + QStringLiteral("/WebsiteData/Default");
    const QString storage = web + QStringLiteral("/https_zentrel_0/LocalStorage/localstorage.sqlite3");
    // QFile::open creates the file but not its parent folders.
    QDir().mkpath(QFileInfo(storage).absolutePath());
    QFile file(storage);
    if (!file.open(QIODevice::WriteOnly)) return 0;
    file.write(bytesOf(data, size));
    // Closing flushes what QFile still buffers, so the import reads the whole input.
    file.close();
    Defaults defaults(folder + QStringLiteral("/defaults.json"));
    WebImport::run(defaults, web);
    return 0;
}
