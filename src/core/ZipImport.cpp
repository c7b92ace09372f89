// Core's zip import: an archive unpacked by the system's unzip tool into a folder of its own.
#include "core/Core.h"
#include "core/ZipIndex.h"
#include "platform/Queue.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const char* const unzipTool = "/usr/bin/unzip";

// Whether unzip would write the entry below its destination: no absolute name, no ".."
// component (either slash separates), no link.
bool staysInside(const ZipIndex::Entry& entry) {
    if (entry.isLink()) return false;
    for (const QByteArray& name : entry.names) {
        if (name.startsWith('/') || name.startsWith('\\')) return false;
        QByteArray normal = name;
        normal.replace('\\', '/');
        for (const QByteArray& part : normal.split('/'))
            if (part == "..") return false;
    }
    return true;
}

// Whether everything below the folder is a plain folder or a regular file.
bool onlyFilesAndFolders(const QString& folder) {
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        struct stat st{};
        if (::lstat(QFile::encodeName(it.next()).constData(), &st) != 0) return false;
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return false;
    }
    return true;
}

// Claims a new folder named after the archive in `library`: "clips", else "clips 2", "clips 3"...
// Creating it is the claim, so two imports never share one.
std::optional<QString> claimFolder(const QString& library, const QString& name) {
    const QString base = library + u'/' + name;
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? base : base + u' ' + QString::number(n);
        if (::mkdir(QFile::encodeName(candidate).constData(), 0755) == 0) return candidate;
        if (errno != EEXIST) return std::nullopt;
    }
}

const QString escapes = QStringLiteral(
    "The archive holds links or paths that lead outside its folder, so it was not unpacked.");

Core::ZipResult failure(const QString& message) { return {std::nullopt, message}; }
}  // namespace

Core::ZipResult Core::importZip(const QString& archive) const {
    const QString path = QFileInfo(archive).absoluteFilePath();
    const auto entries = ZipIndex::read(path);
    if (!entries) return failure(QStringLiteral("This file is not a zip archive that can be read."));
    if (!std::all_of(entries->begin(), entries->end(), staysInside))
        return failure(escapes);

    // unzip treats *, ? and [ in the archive's file name as a pattern and would unpack whatever
    // matches; a link with a plain name in a private folder hands it this file and no other.
    QTemporaryDir handOver(QDir::tempPath() + QStringLiteral("/zentrel-unzip-XXXXXX"));
    const QString link = handOver.path() + QStringLiteral("/archive.zip");
    if (!handOver.isValid() || !QFile::link(path, link))
        return failure(QStringLiteral("The archive could not be handed to the unzip tool."));

    const QString library = defaultOut() + QStringLiteral("/Library");
    QDir().mkpath(library);
    QString name = QFileInfo(path).fileName();
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot > 0) name.truncate(dot);
    const auto destination = claimFolder(library, name);
    if (!destination) return failure(QStringLiteral("The folder for the archive could not be made."));

    QProcess unzip;
    unzip.setStandardInputFile(QProcess::nullDevice());
    unzip.setStandardOutputFile(QProcess::nullDevice());
    unzip.setStandardErrorFile(QProcess::nullDevice());
    // unzip asks for the password of an encrypted entry on the controlling terminal and waits
    // for an answer; in a session of its own it has none, so it gives up at once instead.
    unzip.setChildProcessModifier([] { ::setsid(); });
    unzip.start(QString::fromLatin1(unzipTool), {QStringLiteral("-oq"), link, QStringLiteral("-d"), *destination});
    if (!unzip.waitForStarted(-1)) return failure(QStringLiteral("The unzip tool could not be started."));
    unzip.waitForFinished(-1);
    if (unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0)
        return failure(QStringLiteral("The archive could not be unpacked."));

    // A second guard in case unzip read the archive differently from the check above.
    if (!onlyFilesAndFolders(*destination)) {
        QDir(*destination).removeRecursively();
        return failure(escapes);
    }
    return {destination, QString()};
}

void Core::importZip(const QString& archive, std::function<void(ZipResult)> onDone) const {
    Queue::global(Queue::Quality::userInitiated, [this, archive, onDone = std::move(onDone)] {
        ZipResult result = importZip(archive);
        Queue::main([result = std::move(result), onDone] { onDone(result); });
    });
}
