// What the export dialog saves: the kind, the scope, the camera and the shape, the pieces they
// give, and the texts about them.
#include "exporter/ExportSheet.h"

#include "exporter/GifTrim.h"
#include "exporter/PreviewPlayer.h"
#include "exporter/PreviewView.h"
#include "exporter/RangeBar.h"
#include "exporter/Stills.h"
#include "kit/Btn.h"
#include "kit/Label.h"
#include "kit/Radio.h"
#include "kit/Scrub.h"
#include "kit/TimeText.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

QString ExportSheet::fmt(double seconds) { return TimeText::clock(seconds); }

GifTrim* ExportSheet::trim() const { return trim_.data(); }

QString ExportSheet::cameraTitle(Camera camera) {
    return QString::number(Cameras::raw(camera) + 1) + QStringLiteral("  ") + Cameras::label(camera);
}

// Gives the whole recording when it is at most 120 s or the range is over 600 s; otherwise adds
// the range's own length, at least 20 s, on both sides. Of 1000 s, 100 to 110 gives 80 to 130, and
// 5 to 35 gives 0 to 65.
std::pair<double, double> ExportSheet::rangeWindow(double a, double b, double total) {
    const double span = b - a;
    if (span > 600 || total <= 120) return {0, total};
    const double margin = span >= 20 ? span : 20;
    return {std::max(a - margin, 0.0), std::min(b + margin, total)};
}

std::optional<Camera> ExportSheet::camera() const {
    if (!cfg_.watch || cfg_.cameras.empty()) return std::nullopt;
    return cfg_.cameras[std::clamp<size_t>(size_t(std::max(camIndex_, 0)), 0, cfg_.cameras.size() - 1)];
}

QString ExportSheet::rangeSentence(double a, double b) const {
    return QStringLiteral("From ") + fmt(a) + QStringLiteral(" to ") + fmt(b) + QStringLiteral(". ") + fmt(b - a) +
           QStringLiteral(" long, out of the ") + fmt(cfg_.total) +
           QStringLiteral(" recording. Drag the handles to change the start and end.");
}

// Has to follow a change to keep_ or the camera. The playhead gets its new length and goes to 0
// before the preview starts and before showPhoto() checks its time against that length.
void ExportSheet::refresh() {
    pieces_ = cfg_.pieces(keep_, camera());
    const double length = Stills::lengthOf(pieces_);
    goBtn_->setEnabled(!pieces_.empty());
    // A bar over one kept range only: over several it would turn the edit into one stretch.
    if (!cfg_.watch && keep_.size() == 1) {
        const auto [a, b] = keep_.front();
        const auto [winA, winB] = rangeWindow(a, b, cfg_.total);
        rangeBar_->winA = winA;
        rangeBar_->winB = winB;
        rangeBar_->setA(a);
        rangeBar_->setB(b);
        rangeText_->setText(rangeSentence(a, b));
    }
    showRows();
    previewTime_->setText(QStringLiteral("0:00 / ") + fmt(length));
    playhead_->setMaxValue(length);
    playhead_->setValue(0);
    buildPreview();
    describe();
    showPhoto();
}

void ExportSheet::showRows() {
    const bool gif = kind_ == SaveKind::gif;
    for (QWidget* view : editViews_) view->setVisible(!gif);
    if (!cfg_.watch) {
        const bool oneRange = keep_.size() == 1;
        // The loop above has just shown the bar and its text again; here they are hidden once more
        // when several ranges are kept, so the order matters.
        rangeBar_->setVisible(!gif && oneRange);
        rangeText_->setVisible(!gif && oneRange);
    }
    for (Radio* radio : {momentRadio_, wholeRadio_})
        if (radio) radio->setVisible(kind_ == SaveKind::video);
}

void ExportSheet::pick(SaveKind kind) {
    // A failure's message speaks of the kind that failed; it goes when another is chosen.
    if (kind != kind_ && job_ && job_->state() == u"error") msg_->setText(QString());
    kind_ = kind;
    kindBtn_->setTitle(SaveKinds::title(kind));
    switch (kind) {
    case SaveKind::video: goBtn_->setTitle(cfg_.watch ? QStringLiteral("Save video") : QStringLiteral("Export")); break;
    case SaveKind::gif: goBtn_->setTitle(QStringLiteral("Save GIF")); break;
    case SaveKind::photo: goBtn_->setTitle(QStringLiteral("Save photo")); break;
    }
    showRows();
    // deleteLater() leaves the picker alive until the event loop runs again, so it is taken out of
    // the column and hidden now, and describe() does not count its height.
    if (trim_) {
        trim_->stop();
        column_->removeWidget(trim_);
        trim_->deleteLater();
        trim_->hide();
        trim_ = nullptr;
    }
    if (kind == SaveKind::gif) {
        stopPreview();
        std::vector<Piece> source;
        double base = 0, at = 0;
        int place = column_->indexOf(kindNote_) + 1;
        if (cfg_.watch) {
            // 15 s either side of the playhead, cut at the recording's ends: with now = 5 of 100 s
            // the source is 0 to 20 and at is 5.
            const double lo = std::max(cfg_.now - 15, 0.0), hi = std::min(cfg_.now + 15, cfg_.total);
            source = cfg_.pieces({{lo, hi}}, camera());
            base = lo;
            at = cfg_.now - lo;
            ++place;  // after the camera row
        } else {
            const std::vector<Piece> parts = cfg_.pieces(keep_, std::nullopt);
            const double length = Stills::lengthOf(parts), p = playhead_->value();
            // Here times run along the joined pieces. Up to 30 s around the playhead, moved back
            // near the end: at 95 of 100 s, min(70, 80) starts it at 70 and at is 25. With less
            // than 30 s it starts at 0 and takes the whole length.
            const double start = std::max(std::min(length - 30, p - 15), 0.0);
            source = Stills::slice(parts, start, std::min(length - start, 30.0));
            base = start;
            at = p - start;
        }
        if (!source.empty()) {
            trim_ = new GifTrim(std::move(source), base, at);
            trim_->setShape(vertical_);
            column_->insertWidget(place, trim_);
            trim_->show();  // now, so the panel's size below counts it
        }
    }
    describe();
    showPhoto();
}

void ExportSheet::showPhoto() {
    if (kind_ != SaveKind::photo || !cfg_.watch || keep_.empty()) return;
    // chosen() gives the photo's time in the recording, while the playhead counts from the start
    // of the kept range: a photo at 52 s with 40 to 70 kept lies at 12.
    const double at = chosen().second - keep_.front().first;
    if (at < 0 || at > playhead_->maxValue()) return;
    player_->pause();
    previewBtn_->setTitle(QStringLiteral("Preview"));
    playhead_->setValue(at);
    skim(at);
}

void ExportSheet::scopeChanged(bool moment) {
    if (!momentRadio_ || !wholeRadio_) return;
    momentRadio_->setOn(moment);
    wholeRadio_->setOn(!moment);
    // The radios exist only where cfg_.moment holds a value, so past the check above it can be
    // read.
    keep_ = {moment ? *cfg_.moment : TimeRange{0, cfg_.total}};
    refresh();
}

void ExportSheet::pickCamera(int index) {
    if (!camBtn_ || index < 0 || index >= int(cfg_.cameras.size())) return;
    camIndex_ = index;
    const Camera chosen = cfg_.cameras[index];
    camBtn_->setTitle(cameraTitle(chosen));
    refresh();
    // The picker still holds the old camera's pieces; picking the same kind again replaces it.
    if (trim_) pick(kind_);
}

void ExportSheet::pickShape(bool vertical) {
    vertical_ = vertical;
    shapeBtn_->setTitle(vertical ? QStringLiteral("Vertical") : QStringLiteral("Wide"));
    shapeChanged();
}

// The pieces stay the same, so the preview is not loaded again; the overlay is built for one shape
// and has to be made anew.
void ExportSheet::shapeChanged() {
    preview_->setShape(vertical_);
    if (trim_) trim_->setShape(vertical_);
    dress();
}

std::pair<std::vector<ExportSheet::Piece>, double> ExportSheet::chosen() const {
    switch (kind_) {
    case SaveKind::video: return {cfg_.pieces(keep_, camera()), 0};
    case SaveKind::gif: return {trim_ ? trim_->pieces() : std::vector<Piece>(), 0};
    case SaveKind::photo: break;
    }
    if (cfg_.watch) {
        // A photo is rendered from 0.2 s of video, moved back at the end: with now = total = 60 it
        // is 59.8 to 60. The time returned is the recording's here, but runs along the joined
        // pieces for an edit.
        const double s = std::max(std::min(cfg_.total - 0.2, cfg_.now), 0.0);
        return {cfg_.pieces({{s, std::min(s + 0.2, cfg_.total)}}, camera()), s};
    }
    const std::vector<Piece> parts = cfg_.pieces(keep_, std::nullopt);
    const double s = std::max(std::min(Stills::lengthOf(parts) - 0.2, playhead_->value()), 0.0);
    return {Stills::slice(parts, s, 0.2), s};
}

void ExportSheet::describe() {
    if (!kindBtn_) return;
    QString text;
    if (kind_ == SaveKind::gif) text = QStringLiteral("A small looping GIF.");
    else if (kind_ == SaveKind::photo && cfg_.watch) text = QStringLiteral("The picture at ") + fmt(cfg_.now) + u'.';
    else if (kind_ == SaveKind::photo) text = QStringLiteral("The picture at the playhead, ") + fmt(chosen().second) + u'.';
    kindNote_->setText(text);
    kindNote_->setVisible(!text.isEmpty());
    // Rows may have been shown or hidden since the last layout; without this the height could come
    // from old values.
    column_->invalidate();
    panel()->setFixedSize(520, std::max(column_->totalHeightForWidth(520), 300));
}
