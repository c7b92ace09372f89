/*
 * Carries out one export on the calling thread: anything but a video first gets a still sink in
 * its options, then the render's result is turned into the job's path or error and final state.
 */
#include "exporter/ExportRun.h"

#include "exporter/Stills.h"

void ExportRun::run(Task task) {
    Core::Job& job = *task.job;
    if (task.kind != SaveKind::video) {
        task.options.still = [kind = task.kind, folder = task.outDir](const QString& stem) {
            return Stills::sink(kind, stem, folder);
        };
    }
    const Core::Rendered rendered = Core::shared().render(task.pieces, task.options, job);
    if (!rendered.ok()) {
        job.setError(rendered.error->message);
        job.setState(QStringLiteral("error"));
        return;
    }
    job.setOut(rendered.path);
    job.setState(QStringLiteral("done"));
}
