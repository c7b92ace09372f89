#include "exporter/ExportRun.h"

#include "exporter/Stills.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sys/stat.h>

QString ExportRun::makeTempFolder() {
    const QString path = QDir::tempPath() + QStringLiteral("/zt-still-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Made by us alone: an existing path of that name is never used.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0) return {};
    return path;
}

void ExportRun::run(Task task) {
    Core::Job& job = *task.job;
    const auto fail = [&job](const QString& message) {
        job.setError(message);
        job.setState(QStringLiteral("error"));
    };
    QString temp;
    if (task.kind != SaveKind::video) {
        temp = makeTempFolder();
        if (temp.isEmpty()) return fail(Stills::writeError(task.kind).message);
        task.options.into = temp;
    }
    const auto removeTemp = [&temp] {
        if (!temp.isEmpty()) QDir(temp).removeRecursively();
    };

    const Core::Rendered rendered = Core::shared().render(task.pieces, task.options, job);
    if (!rendered.ok()) {
        removeTemp();
        return fail(rendered.error->message);
    }
    QString out = rendered.path;
    if (task.kind != SaveKind::video) {
        const QString base = QFileInfo(rendered.path).fileName().remove(QStringLiteral(".mp4"));
        const Stills::Made made = Stills::make(task.kind, rendered.path, base, task.outDir, {});
        removeTemp();
        if (made.error) return fail(made.error->message);
        out = made.path;
    }
    job.setOut(out);
    job.setState(QStringLiteral("done"));
}
