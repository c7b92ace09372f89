/*
 * Builds a column of heading, progress line, bar and Cancel button on a sheet's panel, and keeps
 * the line and the bar in step with the scan counters in Core. show() starts the timer, each
 * timeout runs poll(), and close() stops it. Cancelling ends in the same close(), so the polling
 * stops either way.
 */
#include "browser/BusySheet.h"

#include "core/Core.h"
#include "kit/Bar.h"
#include "kit/Btn.h"
#include "kit/Label.h"
#include "kit/Paint.h"
#include "kit/Sheet.h"
#include "kit/Theme.h"

#include <QTimer>
#include <QVBoxLayout>

BusySheet::BusySheet(QWidget* host, QObject* parent)
    : QObject(parent), host_(host), sheet_(new Sheet(host, this)), timer_(new QTimer(this)) {
    QWidget* content = sheet_->panel();
    auto* heading = Label::make(QStringLiteral("OPENING FOLDER"), Paint::kerned(Theme::head(20), 1.2), Theme::fg);
    msg = Label::make(QStringLiteral("Reading the folder..."), Theme::body(13), Theme::dim);
    bar = new Bar;
    // The callback holds a QPointer, so a press after this object has gone does nothing.
    cancelBtn_ = new Btn(QStringLiteral("Cancel"), Btn::Style::normal, [sheet = QPointer<BusySheet>(this)] {
        if (sheet) sheet->cancel();
    });
    auto* stack = new QVBoxLayout(content);
    // 34 above the stack leave room for where the platform's sheets keep their title bar.
    stack->setContentsMargins(22, 34, 22, 22);
    stack->setSpacing(12);
    stack->addWidget(heading, 0, Qt::AlignLeft);
    stack->addWidget(msg, 0, Qt::AlignLeft);
    stack->addWidget(bar);
    stack->addWidget(cancelBtn_, 0, Qt::AlignLeft);
    // The height is read from the stack once its rows are in; a row added later would not be
    // counted.
    content->setFixedSize(440, stack->sizeHint().height());
    sheet_->setEscapeButton(cancelBtn_);

    timer_->setInterval(pollMs);
    connect(timer_, &QTimer::timeout, this, &BusySheet::poll);
}

BusySheet::~BusySheet() = default;

QWidget* BusySheet::panel() const { return sheet_->panel(); }

void BusySheet::show() {
    sheet_->show();
    // The first poll comes one interval later; until then the line keeps the constructor's text.
    timer_->start();
}

void BusySheet::cancel() {
    Core::shared().cancelScan();
    if (onCancel) onCancel();
    close();
}

void BusySheet::close() {
    timer_->stop();
    sheet_->close();
}

QString BusySheet::progressText(int found, int checked) {
    if (found == 0) return QStringLiteral("Reading the folder...");
    // The parameters print in reverse: found 12 and checked 3 give "Checking 3 of 12 clips".
    return QStringLiteral("Checking %1 of %2 clips").arg(checked).arg(found);
}

void BusySheet::poll() {
    const Core::ScanProgress progress = Core::shared().scanProgress();
    msg->setText(progressText(progress.found, progress.checked));
    // Nothing found yet means an empty bar rather than a division by zero; 3 of 12 sets 0.25.
    bar->setValue(progress.found > 0 ? double(progress.checked) / double(progress.found) : 0.0);
}
