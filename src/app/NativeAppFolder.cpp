// Opening footage folders: the scan behind the busy sheet, drops, drives, and the banner.
#include "app/NativeApp.h"

#include "browser/BusySheet.h"
#include "browser/EmptyCard.h"
#include "browser/FolderPicker.h"
#include "core/Core.h"
#include "core/ScanResult.h"
#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/Label.h"
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "platform/Desktop.h"
#include "platform/Queue.h"
#include "platform/Volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

void NativeApp::chooseFolder() {
    if (!window) return;
    if (picker) {
        picker->close();
        picker->deleteLater();
    }
    picker = new FolderPicker(window->contentView(), QStringLiteral("Open TeslaCam folder"),
                              Defaults::standard().string(QStringLiteral("nativeFolder")), QStringLiteral("Open"), {}, this);
    picker->onPick = [self = QPointer<NativeApp>(this)](const QString& path) {
        if (self) self->openFolder(path);
    };
    picker->show();
}

void NativeApp::openFolder(const QString& path) {
    Defaults::standard().set(QStringLiteral("nativeFolder"), path);
    Core::shared().allow(path);
    status->setText(QString());
    if (allEvents.empty()) {
        emptyCard->show();
        emptyCard->showOpening(path);
    }

    // A sheet already up stays and serves this scan: it shows the latest scan's counters, and
    // its Cancel stops the latest scan. Otherwise the sheet is due `busyDelay` from now.
    if (busyTimer) {
        busyTimer->stop();
        busyTimer->deleteLater();
    }
    busyTimer = nullptr;
    if (!busy) {
        busyTimer = new QTimer(this);
        busyTimer->setSingleShot(true);
        connect(busyTimer, &QTimer::timeout, this, [self = QPointer<NativeApp>(this)] {
            if (!self || !self->window) return;
            auto* sheet = new BusySheet(self->window->contentView(), self);
            sheet->onCancel = [self] {
                if (self) self->busyDone();
            };
            self->busy = sheet;
            sheet->show();
        });
        busyTimer->start(int(busyDelay * 1000));
    }

    // Starting this scan makes one still running return cancelled; that result, or one it
    // finished before noticing, belongs to an open that no longer counts and is dropped, so it
    // cannot take down this open's busy sheet. A result that finds the controller gone (the
    // application quit meanwhile) is dropped too.
    const int token = ++folderToken;
    Queue::global(Queue::Quality::userInitiated, [self = QPointer<NativeApp>(this), path, token] {
        ScanResult result = Core::shared().scan(path);
        Queue::main([self, path, token, result = std::move(result)] {
            if (self && token == self->folderToken) self->scanned(path, result);
        });
    });
}

void NativeApp::scanned(const QString& path, const ScanResult& result) {
    busyDone();
    if (result.cancelled) {
        if (allEvents.empty()) emptyCard->showDrop();
        return;
    }
    allEvents = result.events;
    cloudFolder = result.cloud > 0;
    if (!result.cloudDir.isEmpty()) {
        const bool one = result.cloudDir.size() == 1;
        const QString text = result.cloudDir.join(QStringLiteral(" and ")) + (one ? QStringLiteral(" is") : QStringLiteral(" are")) +
                             QStringLiteral(" still in iCloud, so ") + (one ? QStringLiteral("its") : QStringLiteral("their")) +
                             QStringLiteral(" footage is not listed.");
        showNote(text, QStringLiteral("Show in Folder"), [path] { Desktop::open(QUrl::fromLocalFile(path)); });
    }
    rebuildList(std::nullopt);
    computeDurations();
    emptyCard->setHidden(!allEvents.empty());
    if (!allEvents.empty()) {
        selectFirst();
    } else {
        emptyCard->showDrop();
        status->setText(QStringLiteral("No clips found in that folder."));
    }
}

void NativeApp::busyDone() {
    if (busyTimer) {
        busyTimer->stop();
        busyTimer->deleteLater();
    }
    busyTimer = nullptr;
    if (busy) {
        busy->close();
        busy->deleteLater();
    }
    busy = nullptr;
}

void NativeApp::dropped(const QList<QUrl>& urls) {
    if (urls.isEmpty()) return;
    const QString path = urls.first().toLocalFile();
    const QFileInfo info(path);
    if (info.isDir()) {
        openFolder(path);
    } else if (info.suffix().toLower() == QLatin1String("zip")) {
        // Unpacked off the main thread, so the window keeps answering meanwhile. An archive
        // that does not unpack opens nothing.
        Core::shared().importZip(path, [self = QPointer<NativeApp>(this)](const Core::ZipResult& unpacked) {
            if (self && unpacked.folder) self->openFolder(*unpacked.folder);
        });
    } else {
        openFolder(info.absolutePath());
    }
}

void NativeApp::watchDrives() {
    Volumes::watch(this, [self = QPointer<NativeApp>(this)](const QString& point) {
        if (self) self->driveMounted(point);
    });
}

void NativeApp::driveMounted(const QString& point) {
    const QString teslaCam = point + QStringLiteral("/TeslaCam");
    if (!QFileInfo::exists(teslaCam)) return;
    if (!engine) {
        openFolder(teslaCam);
        return;
    }
    showNote(QStringLiteral("TeslaCam found on ") + QFileInfo(point).fileName() + u'.', QStringLiteral("Open it"),
             [self = QPointer<NativeApp>(this), teslaCam] {
                 if (self) self->openFolder(teslaCam);
             });
}

namespace {
// Off the window at once; deleted once the event loop comes round.
void removeBanner(QPointer<CutBox>& bar) {
    if (bar) {
        bar->hide();
        bar->deleteLater();
    }
    bar = nullptr;
}
}  // namespace

void NativeApp::showNote(const QString& text, const QString& button, std::function<void()> action) {
    removeBanner(noteBar);
    QWidget* content = window ? window->contentView() : nullptr;
    if (!content) return;
    auto* box = new CutBox(content);
    box->setCut(10);
    box->setFill(Theme::raise);
    const QPointer<NativeApp> self(this);
    auto dismiss = [self] {
        if (self) removeBanner(self->noteBar);
    };
    auto* stack = new QHBoxLayout(box);
    stack->setContentsMargins(18, 8, 10, 8);
    stack->setSpacing(12);
    stack->addWidget(Label::make(text, Theme::bodyMedium(13), Theme::fg), 0, Qt::AlignVCenter);
    stack->addWidget(new Btn(button, Btn::Style::primary,
                             [action = std::move(action), dismiss] {
                                 if (action) action();
                                 dismiss();
                             }),
                     0, Qt::AlignVCenter);
    stack->addWidget(new Btn(QStringLiteral("Dismiss"), Btn::Style::plain, dismiss), 0, Qt::AlignVCenter);
    box->resize(stack->sizeHint());
    box->show();
    box->raise();
    noteBar = box;
    relayout();
}
