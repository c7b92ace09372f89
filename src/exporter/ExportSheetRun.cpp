// The export dialog's run: the options gathered on the main thread, the render off it, the
// progress polled four times a second, and the saved card or the error at the end.
#include "exporter/ExportSheet.h"

#include "exporter/ExportRun.h"
#include "exporter/GifTrim.h"
#include "exporter/SavedCard.h"
#include "kit/Bar.h"
#include "kit/Btn.h"
#include "kit/Check.h"
#include "kit/CutField.h"
#include "kit/Label.h"
#include "platform/Defaults.h"
#include "platform/Queue.h"

#include <QPointer>
#include <QTimer>

namespace {
// The typed name without blanks and tabs at either end.
QString trimmed(QString text) {
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype from = 0, to = text.size();
    while (from < to && blank(text[from])) ++from;
    while (to > from && blank(text[to - 1])) --to;
    return text.mid(from, to - from);
}
}  // namespace

void ExportSheet::go() {
    stopPreview();
    std::vector<Piece> pieces = chosen().first;
    if (pieces.empty()) return;
    if (trim_) trim_->stop();

    const Defaults& defaults = Defaults::standard();
    ExportRun::Task task;
    task.kind = kind_;
    task.pieces = std::move(pieces);
    task.options.wm = defaults.string(QStringLiteral("wm"), QStringLiteral("on")) == u"on";
    task.options.hud = cfg_.hasTele && hudBox_ && hudBox_->on();
    task.options.car = defaults.string(QStringLiteral("car"), QString());
    task.options.loc = defaults.string(QStringLiteral("loc"), QStringLiteral("view")) == u"all";
    const QString typed = trimmed(nameField_->text());
    task.options.name = cfg_.prefix + u' ' + (typed.isEmpty() ? cfg_.defaultName : typed);
    task.options.place = QString();
    // The shape as it is now: a change after go is not this run's.
    task.options.vertical = vertical_;
    task.options.burnIn = cfg_.burnIn();
    task.outDir = Core::shared().outDir();
    job_ = std::make_shared<Core::Job>();
    task.job = job_;

    goBtn_->setEnabled(false);
    progress_->setValue(0);
    progress_->show();
    msg_->setText(QStringLiteral("Rendering..."));
    describe();

    const QPointer<ExportSheet> self(this);
    Queue::global(Queue::Quality::userInitiated, [self, task = std::move(task), report = onLateFailure]() mutable {
        const std::shared_ptr<Core::Job> job = task.job;
        ExportRun::run(std::move(task));
        Queue::main([self, job, report] {
            // The sheet that would have shown the failure is gone: the window says it.
            if ((!self || self->closed_) && job->state() == u"error" && report)
                report(QStringLiteral("Export failed: ") + job->error());
        });
    });
    poll_->start();
}

void ExportSheet::poll() {
    if (!job_) {
        poll_->stop();
        return;
    }
    progress_->setValue(job_->pct);
    const QString state = job_->state();
    if (state == u"done") {
        poll_->stop();
        const QPointer<QWidget> window = host();
        close();
        if (window) SavedCard::show(job_->out(), window);
    } else if (state == u"error") {
        poll_->stop();
        progress_->hide();
        goBtn_->setEnabled(true);
        msg_->setText(QStringLiteral("Export failed: ") + job_->error());
        describe();
    }
}
