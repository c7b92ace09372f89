// Opening footage folders: the scan behind the busy sheet, drops, drives, and the banner.
#include "app/FolderOpener.h"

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

#include <QFileInfo>
#include <QHBoxLayout>
#include <QTimer>

namespace {
// The host named at the end of the drop card's text: where the car maker's dashcam archives come from.
constexpr const char* dashcamHost = ZENTREL_DASHCAM_HOST;

// What the status line says after a scan that lists nothing: clip files that were found but are
// not footage (empty, damaged or encrypted) are counted, and so are folders that would not open.
QString nothingListed(const ScanResult& result) {
    QString text = QStringLiteral("No clips found in that folder.");
    if (result.encrypted == 1) text = QStringLiteral("1 clip file was found in that folder but could not be read.");
    if (result.encrypted > 1)
        text = QString::number(result.encrypted) + QStringLiteral(" clip files were found in that folder but could not be read.");
    if (result.unopened == 1) text += QStringLiteral(" 1 folder in it could not be opened, so its clips are not listed.");
    if (result.unopened > 1)
        text += u' ' + QString::number(result.unopened) + QStringLiteral(" folders in it could not be opened, so their clips are not listed.");
    return text;
}

// Off the window at once; deleted once the event loop comes round.
void removeBanner(QPointer<CutBox>& bar) {
    if (bar) {
        bar->hide();
        bar->deleteLater();
    }
    bar = nullptr;
}
}  // namespace

FolderOpener::FolderOpener(NativeApp& app)
    : app_(app), emptyCard_(made_(new EmptyCard)), dropCard_(made_(new EmptyCard)) {
    emptyCard_->onChoose = [this] { chooseFolder(); };
    dropCard_->title->setText(QStringLiteral("Drop to import"));
    dropCard_->body->setText(QStringLiteral("Clips, a TeslaCam folder, or the zip from ") + QLatin1String(dashcamHost));
    dropCard_->openBtn->hide();
    // It covers the content view: what lies beneath (the empty card, a wall) recedes behind it.
    dropCard_->setAutoFillBackground(true);
    QPalette shade = dropCard_->palette();
    QColor veil = Theme::bg;
    veil.setAlphaF(0.85f);
    shade.setColor(QPalette::Window, veil);
    dropCard_->setPalette(shade);
}

FolderOpener::~FolderOpener() { made_.deleteAll(); }

void FolderOpener::showDropCard(bool over) {
    dropCard_->setVisible(over);
    // Above the sidebar, the wall, the empty card and whatever else covers the content view.
    if (over) dropCard_->raise();
}

FolderPicker* FolderOpener::picker() const { return picker_; }

BusySheet* FolderOpener::busy() const { return busy_; }

CutBox* FolderOpener::noteBar() const { return noteBar_; }

void FolderOpener::chooseFolder() {
    QWidget* host = app_.chrome().contentView();
    if (!host) return;
    if (picker_) {
        picker_->close();
        picker_->deleteLater();
    }
    picker_ =
        new FolderPicker(host, QStringLiteral("Open TeslaCam folder"),
                         Defaults::standard().string(QStringLiteral("nativeFolder")), QStringLiteral("Open"), {}, this);
    picker_->onPick = [self = QPointer<FolderOpener>(this)](const QString& path) {
        if (self) self->openFolder(path);
    };
    picker_->show();
}

void FolderOpener::openFolder(const QString& path) {
    Defaults::standard().set(QStringLiteral("nativeFolder"), path);
    Core::shared().allow(path);
    app_.chrome().status().clear();
    if (app_.panel().allEvents().empty()) {
        emptyCard_->show();
        emptyCard_->showOpening(path);
    }

    // A sheet already up stays and serves this scan: it shows the latest scan's counters, and
    // its Cancel stops the latest scan. Otherwise the sheet is due `busyDelay` from now.
    if (busyTimer_) {
        busyTimer_->stop();
        busyTimer_->deleteLater();
    }
    busyTimer_ = nullptr;
    if (!busy_) {
        busyTimer_ = new QTimer(this);
        busyTimer_->setSingleShot(true);
        connect(busyTimer_, &QTimer::timeout, this, [this] {
            QWidget* host = app_.chrome().contentView();
            if (!host) return;
            auto* sheet = new BusySheet(host, this);
            sheet->onCancel = [self = QPointer<FolderOpener>(this)] {
                if (self) self->busyDone();
            };
            busy_ = sheet;
            sheet->show();
        });
        busyTimer_->start(int(busyDelay * 1000));
    }

    // Starting this scan makes one still running return cancelled; that result, or one it
    // finished before noticing, belongs to an open that no longer counts and is dropped, so it
    // cannot take down this open's busy sheet. A result that finds the opener gone (the
    // application quit meanwhile) is dropped too.
    const int token = ++folderToken_;
    Queue::global(Queue::Quality::userInitiated, [self = QPointer<FolderOpener>(this), path, token] {
        ScanResult result = Core::shared().scan(path);
        Queue::main([self, path, token, result = std::move(result)] {
            if (self && token == self->folderToken_) self->scanned(path, result);
        });
    });
}

void FolderOpener::scanned(const QString& path, const ScanResult& result) {
    busyDone();
    RecordingsPanel& panel = app_.panel();
    if (result.cancelled) {
        if (panel.allEvents().empty()) emptyCard_->showDrop();
        return;
    }
    cloudFolder_ = result.cloud > 0;
    if (!result.cloudDir.isEmpty()) {
        const bool one = result.cloudDir.size() == 1;
        const QString text =
            result.cloudDir.join(QStringLiteral(" and ")) + (one ? QStringLiteral(" is") : QStringLiteral(" are")) +
            QStringLiteral(" still in iCloud, so ") + (one ? QStringLiteral("its") : QStringLiteral("their")) +
            QStringLiteral(" footage is not listed.");
        showNote(text, QStringLiteral("Show in Folder"), [path] { Desktop::open(QUrl::fromLocalFile(path)); });
    }
    panel.setAllEvents(result.events);
    emptyCard_->setHidden(!panel.allEvents().empty());
    if (!panel.allEvents().empty()) {
        panel.selectFirst();
    } else {
        emptyCard_->showDrop();
        app_.chrome().status().show(nothingListed(result));
    }
}

void FolderOpener::busyDone() {
    if (busyTimer_) {
        busyTimer_->stop();
        busyTimer_->deleteLater();
    }
    busyTimer_ = nullptr;
    if (busy_) {
        busy_->close();
        busy_->deleteLater();
    }
    busy_ = nullptr;
}

void FolderOpener::dropped(const QList<QUrl>& urls) {
    if (urls.isEmpty()) return;
    const QString path = urls.first().toLocalFile();
    const QFileInfo info(path);
    if (info.isDir()) {
        openFolder(path);
    } else if (info.suffix().toLower() == QLatin1String("zip")) {
        // Unpacked off the main thread, so the window keeps answering meanwhile. An archive
        // that does not unpack opens nothing, and the status line says why.
        Core::shared().importZip(path, [self = QPointer<FolderOpener>(this)](const Core::ZipResult& unpacked) {
            if (!self) return;
            if (unpacked.folder) {
                self->openFolder(*unpacked.folder);
                return;
            }
            const QString why = unpacked.error;
            self->app_.chrome().status().show(
                why.isEmpty() ? QStringLiteral("That zip archive could not be opened.") : why);
        });
    } else {
        openFolder(info.absolutePath());
    }
}

void FolderOpener::watchDrives() {
    Volumes::watch(this, [self = QPointer<FolderOpener>(this)](const QString& point) {
        if (self) self->driveMounted(point);
    });
}

void FolderOpener::driveMounted(const QString& point) {
    const QString teslaCam = point + QStringLiteral("/TeslaCam");
    if (!QFileInfo::exists(teslaCam)) return;
    if (!app_.screen().engine()) {
        openFolder(teslaCam);
        return;
    }
    showNote(QStringLiteral("TeslaCam found on ") + QFileInfo(point).fileName() + u'.', QStringLiteral("Open it"),
             [self = QPointer<FolderOpener>(this), teslaCam] {
                 if (self) self->openFolder(teslaCam);
             });
}

void FolderOpener::showNote(const QString& text, const QString& button, std::function<void()> action) {
    removeBanner(noteBar_);
    QWidget* content = app_.chrome().contentView();
    if (!content) return;
    auto* box = new CutBox(content);
    box->setCut(10);
    box->setFill(Theme::raise);
    const QPointer<FolderOpener> self(this);
    auto dismiss = [self] {
        if (self) removeBanner(self->noteBar_);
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
    noteBar_ = box;
    app_.chrome().setBanner(box);
}
