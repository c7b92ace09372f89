#include "player/PathView.h"

#include "core/PitchStore.h"
#include "platform/Notify.h"
#include "player/EditorSpace.h"
#include "player/OverlayPicture.h"

#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace {
constexpr double kRate = 30;
constexpr qreal kEdgeReach = 2;  // picture units the stroked edges reach beyond the outline
constexpr double kClipLength = 60;  // a camera clip is a minute at most

// Whether FSD drives at some point of the track from `from` to `to` seconds.
bool drivesItself(const std::vector<TurnFinder::P>& data, double from, double to) {
    auto p = std::lower_bound(data.begin(), data.end(), from, [](const TurnFinder::P& q, double t) { return q.t < t; });
    for (; p != data.end() && p->t <= to; ++p)
        if (p->fsd) return true;
    return false;
}
}  // namespace

PathView::PathView(QWidget* parent)
    : QWidget(parent), picture_(new OverlayPicture(this, kRate, [this] { return state(); }, [this] { return bounds(); },
                                                   [this](QPainter& p) { draw(p); })) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    Notify::observe(QString::fromLatin1(PitchStore::changed), this, [this] { picture_->request(); });
}

void PathView::setOnFront(bool on) {
    if (on == onFront_) return;
    onFront_ = on;
    picture_->request();
}

void PathView::setEditorHeight(double height) {
    if (height == editorHeight_) return;
    editorHeight_ = height;
    picture_->request();
}

void PathView::refresh() {
    picture_->request();
    if (timer_ || !feed || !feed().playing) return;
    timer_ = new QTimer(this);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &PathView::step);
    timer_->start(int(1000 / kRate));
}

void PathView::step() {
    picture_->request();
    if (feed && feed().playing) return;
    timer_->deleteLater();
    timer_ = nullptr;
}

QByteArray PathView::state() {
    now_.reset();
    if (!FSDPath::on() || !onFront_ || editorHeight_ != EditorSpace::pictureHeight || !feed) return {};
    Feed feed = this->feed();
    if (!feed.data) return {};
    // A clip's pitch is asked for as soon as it is shown with FSD ahead in it, so it is mostly
    // measured before its first ribbon shows, and asked for wherever a ribbon shows. Measuring
    // decodes the whole clip, so clips driven without FSD are never measured.
    const bool ribbon = FSDPath::reveal(*feed.data, feed.time).first > 0.5;
    const bool wanted = ribbon || drivesItself(*feed.data, feed.time, feed.time - feed.into + kClipLength);
    const double lift = wanted && feed.clip ? PitchStore::shared().offset(*feed.clip, feed.into) : 0;
    const QByteArray state = pictureState(feed.time, quintptr(feed.data.get()), qint64(feed.data->size()), lift);
    now_ = Now{std::move(feed), lift};
    return state;
}

QRect PathView::bounds() {
    shape_ = now_ ? FSDPath::shape(*now_->feed.data, now_->feed.time, now_->lift) : std::nullopt;
    if (!shape_) return {};
    const QRectF area = shape_->outline.boundingRect().adjusted(-kEdgeReach, -kEdgeReach, kEdgeReach, kEdgeReach);
    const QTransform t = EditorSpace::pictureToView(size(), editorHeight_);
    return t.mapRect(area & EditorSpace::area(editorHeight_)).toAlignedRect();
}

void PathView::draw(QPainter& p) const {
    if (!shape_) return;
    p.setTransform(EditorSpace::pictureToView(size(), editorHeight_), true);
    p.setClipRect(EditorSpace::area(editorHeight_), Qt::IntersectClip);
    FSDPath::paint(p, *shape_);
}

void PathView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    picture_->paint(p);
}
