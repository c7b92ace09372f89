/*
 * Runs the loading screen from two timers that take turns. While the recording opens, tick() polls
 * the owner's callbacks and stores the stage line, the note flag, the tip and the eased camera
 * count, and paintEvent() draws from that stored state. fadeOut() stops the first timer and hands
 * over to fadeStep(), which finishes the count and leads through dissolve() to
 * removeFromSuperview(). leaving_ and gone_ are never cleared, so the way out runs in one
 * direction only.
 */
#include "screens/LoadingView.h"

#include "kit/Btn.h"
#include "kit/MarkView.h"
#include "kit/Paint.h"
#include "kit/Theme.h"
#include "platform/Desktop.h"
#include "platform/HostClock.h"
#include "platform/Queue.h"
#include "platform/Text.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

const std::array<QString, 8> Tips::all = {
    QStringLiteral("Hold a number key to cut to that camera. Let go to cut back."),
    QStringLiteral("Your clips stay on this computer."),
    QStringLiteral("Press S, then move over the timeline to skim. Hold Shift to skim smoothly."),
    QStringLiteral("Drag across the timeline to select a part. X removes it."),
    QStringLiteral("Double-click a hatched cut on the timeline to bring it back."),
    QStringLiteral("Saved and Sentry clips show a flag where the car saved them."),
    QStringLiteral("Arrow keys step one frame. Hold Shift to step one second."),
    QStringLiteral("Export can burn the speed, signals and FSD readout into the video."),
};

namespace {
// Integer division makes this 33 ms.
constexpr int kTickMs = 1000 / 30;
constexpr double kTileGap = 14;

// One centred line whose top edge lies at `top`; the font shrinks (not below 10) until the
// text fits `width` (by default the view's width less 40, at most 900).
void centered(QPainter& p, const QString& text, QFont font, const QColor& colour, double top,
              double kern, std::optional<double> width, double centre, double viewWidth) {
    const double w = width.value_or(std::min(viewWidth - 40, 900.0));
    // The kerned font is the one measured below, so the fit takes the letter spacing into account.
    font = Paint::kerned(font, kern);
    // Theme fonts are sized in whole pixels, so the steps are whole pixels too.
    while (Paint::textSize(text, font).width() > w && font.pixelSize() > 10) font.setPixelSize(font.pixelSize() - 1);
    const double h = std::ceil(Paint::textSize(text, font).height());
    p.save();
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRectF(centre - w / 2, top, w, h), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
    p.restore();
}

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}
}  // namespace

// bounded(8) gives 0 to 7 and has to match the size of Tips::all, because paintEvent() indexes the
// tips with it unchecked. Both timers are only set up here; showEvent() and fadeOut() start them.
LoadingView::LoadingView(QWidget* parent)
    : QWidget(parent), mark_(new MarkView(this)), timer_(new QTimer(this)), fadeTimer_(new QTimer(this)),
      started_(HostClock::now()), tipIndex_(int(QRandomGenerator::global()->bounded(8))) {
    // Clicks that reach the screen stop here instead of reaching the window under it.
    setAttribute(Qt::WA_NoMousePropagation);
    mark_->setLit(0);
    // onCancel is looked up at the click, so the owner may set or change it after construction.
    cancelBtn_ = new Btn(QStringLiteral("Cancel"), Btn::Style::normal, [this] {
        if (onCancel) onCancel();
    }, this);
    cancelBtn_->hide();
    timer_->setInterval(kTickMs);
    // started_ is read at every tick, so the time counts from the first show once showEvent() has
    // moved it.
    connect(timer_, &QTimer::timeout, this, [this] { tick(HostClock::now() - started_); });
    fadeTimer_->setInterval(kTickMs);
    connect(fadeTimer_, &QTimer::timeout, this, &LoadingView::fadeStep);
}

// Only the tiles change at once; the mark and the stage line follow at the next tick. The eased
// count carries on from where it was.
void LoadingView::setPresent(std::optional<std::vector<Camera>> cameras) {
    present_ = std::move(cameras);
    update();
}

void LoadingView::setCloud(std::optional<Cloud> cloud) {
    cloud_ = cloud;
    cancelBtn_->setVisible(cloud_.has_value());
    relayout();
    update();
}

void LoadingView::setSolid(bool on) {
    solid_ = on;
    update();
}

void LoadingView::resizeEvent(QResizeEvent*) { relayout(); }

// Positions are measured from the middle of the view and must agree with paintEvent(). The mark
// ends 70 above the middle, 14 clear of the name that starts 56 above it, and the Cancel button's
// bottom edge lies 226 below.
void LoadingView::relayout() {
    const double cx = width() / 2.0, cy = height() / 2.0;
    mark_->setGeometry(QRectF(cx - 66, cy - 202, 132, 132).toRect());
    const QSizeF b = cancelBtn_->intrinsicSize();
    cancelBtn_->setGeometry(QRectF(cx - b.width() / 2, cy + 226 - b.height(), std::ceil(b.width()), b.height()).toRect());
}

void LoadingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A view hidden and shown again keeps its running timer and its start time, so the note's 8 s
    // are not counted afresh. Once leaving or gone, a show must not start the stopped timer again.
    if (timer_->isActive() || leaving_ || gone_) return;
    started_ = HostClock::now();
    timer_->start();
}

void LoadingView::tick(double elapsed) {
    if (leaving_) return;
    elapsed_ = elapsed;
    const int ready = cameras ? cameras() : 0;
    const int n = presentCount();
    // At 0.18 a tick one camera takes 6 ticks, about 0.2 s, and the cap stops the count exactly on
    // a whole number. When cameras() falls, the count stays where it is.
    if (shown_ < ready) shown_ = std::min(shown_ + 0.18, double(ready));
    // The mark is fully lit at 6 whatever the number of cameras: 2 of 4 shown gives 3. Without
    // cameras the division is skipped.
    mark_->setLit(n > 0 ? shown_ / n * 6 : 0);

    // The first source with something to say wins: download, cameras, detail, status. When none
    // has, stage_ keeps its last text, at first the one it was built with.
    if (cloud_) {
        stage_ = QStringLiteral("Downloading from iCloud  ·  %1 of %2 files").arg(cloud_->files).arg(cloud_->total);
    } else if (n > 0) {
        // Compared with the eased count rather than with cameras(), so the wording changes in the
        // same step in which the last tile gets its check.
        const QString line = n > shown_ ? QStringLiteral("Bringing the cameras online")
                                        : QStringLiteral("Starting every camera together");
        const QString count = QStringLiteral("This recording has %1 camera%2. ")
                                  .arg(n)
                                  .arg(n == 1 ? QString() : QStringLiteral("s"));
        // The count is named only below six cameras; from six on the line stands alone.
        stage_ = n < 6 ? count + line : line;
    } else if (const std::optional<QString> text = detail ? detail() : std::nullopt) {
        stage_ = *text;
    } else if (!status.isEmpty()) {
        stage_ = status;
    }

    showNote_ = elapsed > 8;
    // About every 7 s: the 210th thirtieth of a second of each cycle.
    const long long k = (long long)std::floor(elapsed * 30);
    // In C++ the remainder of a negative number is negative or zero, so 210 is added and the
    // remainder taken again: k = -1 gives 209, just as k = 209 does.
    if (((k % 210) + 210) % 210 == 209) tipIndex_ = (tipIndex_ + 1) % int(Tips::all.size());
    update();
}

void LoadingView::fadeOut() {
    if (leaving_ || gone_) return;
    // Set before anything else: from here tick() returns at once, so it cannot overwrite "Ready",
    // and showEvent() cannot restart its timer.
    leaving_ = true;
    timer_->stop();
    stage_ = QStringLiteral("Ready");
    update();
    if (Desktop::reduceMotion()) {
        mark_->setLit(6);
        dissolve();
        return;
    }
    fadeTimer_->start();
}

// Lights one more quarter camera per step; with every camera lit, the fade follows 0.35 s later.
void LoadingView::fadeStep() {
    // With no list known the mark still lights in steps, as if for 6 cameras: from 0 that takes 24
    // steps, about 0.8 s. A known but empty list gives 0, which lights the mark fully and ends the
    // stepping at once.
    const int m = present_ ? int(present_->size()) : 6;
    shown_ = std::min(shown_ + 0.25, double(m));
    // tick() no longer runs, so the clock for the pulses has to be moved on here.
    elapsed_ = HostClock::now() - started_;
    mark_->setLit(m > 0 ? shown_ / m * 6 : 6);
    update();
    if (shown_ < m) return;
    // Stopped before the wait, or each further step would queue another dissolve().
    fadeTimer_->stop();
    Queue::after(0.35, this, [this] { dissolve(); });
}

void LoadingView::dissolve() {
    // The view may have been removed during the wait before this call, and a fade already running
    // must not be started twice.
    if (gone_ || fader_) return;
    auto* effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(effect);
    fader_ = new QVariantAnimation(this);
    fader_->setDuration(300);
    QEasingCurve easeIn(QEasingCurve::BezierSpline);
    // The control points (0.42, 0) and (1, 1) make the fade start slowly and gather speed.
    easeIn.addCubicBezierSegment({0.42, 0}, {1, 1}, {1, 1});
    fader_->setEasingCurve(easeIn);
    fader_->setStartValue(1.0);
    fader_->setEndValue(0.0);
    // The effect is also the connection's context, so Qt drops the connection when the effect is
    // destroyed and the captured pointer is not used after that.
    connect(fader_, &QVariantAnimation::valueChanged, effect, [effect](const QVariant& v) { effect->setOpacity(v.toReal()); });
    connect(fader_, &QVariantAnimation::finished, this, [this] {
        if (gone_) return;
        const QPointer<LoadingView> self(this);  // the callback may drop the view itself
        if (onDissolve) onDissolve();
        if (self) removeFromSuperview();
    });
    fader_->start();
}

void LoadingView::removeFromSuperview() {
    // A second call does nothing, which the end of the fade relies on when onDissolve has already
    // removed the view.
    if (gone_) return;
    gone_ = true;
    timer_->stop();
    fadeTimer_->stop();
    if (fader_) fader_->stop();
    hide();
    // Deferred to the event loop, because this can run inside a signal of the view's own children,
    // such as the animation's finished().
    deleteLater();
}

std::vector<QRectF> LoadingView::tiles(QSizeF size, int count) {
    std::vector<QRectF> rects;
    if (count <= 0) return rects;
    // The row takes the view's width less 100, at most 820, and the tiles share what the gaps
    // leave. In a view 1000 wide, 6 cameras give (820 - 70) / 6 = 125 each, starting at x = 90; 4
    // cameras would get 194.5, are held to 150 and start at x = 179.
    const double tw = std::min((std::min(size.width() - 100, 820.0) - (count - 1) * kTileGap) / count, 150.0);
    const double th = 0.62 * tw;
    const double cx = size.width() / 2, rowMiddle = size.height() / 2 + 78;
    const double x0 = cx - (count * tw + (count - 1) * kTileGap) / 2;
    for (int i = 0; i < count; ++i) rects.emplace_back(x0 + i * (tw + kTileGap), rowMiddle - th / 2, tw, th);
    return rects;
}

void LoadingView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double W = width(), H = height();
    const QPointF c(W / 2, H / 2);
    // With the glass look on and solid_ off nothing is filled, so what lies behind the view stays
    // visible.
    if (!Theme::glassOn() || solid_) p.fillRect(rect(), Theme::bg);

    auto line = [&](const QString& text, const QFont& font, const QColor& colour, double top, double kern = 0) {
        centered(p, text, font, colour, top, kern, std::nullopt, c.x(), W);
    };
    line(QStringLiteral("Zentrel"), Theme::head(44), Theme::fg, c.y() - 56, 1.8);
    paintTiles(p);
    paintProgress(p, c);
    const double lift = cloud_ ? 54 : 0;  // a download's lines sit higher, under its bar
    // During a download the stage line moves from 178 to 124 below the middle and the note from
    // 204 to 150, which keeps them between the byte count at 84 and the Cancel button.
    line(stage_, Theme::body(14), Theme::dim, c.y() + 178 - lift);
    if (showNote_) line(note, Theme::body(12), withAlpha(Theme::dim, 0.8), c.y() + 204 - lift);
    p.fillRect(QRectF(c.x() - 24, H - 93, 48, 1), Theme::line);
    line(Tips::all[size_t(tipIndex_)], Theme::body(13), withAlpha(Theme::fg, 0.8), H - 76);
}

void LoadingView::paintTiles(QPainter& p) const {
    const int n = presentCount();
    if (n == 0) return;
    // At a count of 2.4 the first two tiles are ready and the third pulses as the next one
    // awaited. At exactly 0 no tile pulses.
    const int k = int(std::floor(shown_));
    // Swings between 0.05 and 0.11 opacity about every 1.26 s (2π / 5).
    const double pulse = (std::sin(elapsed_ * 5) + 1) * 0.06 * 0.5 + 0.05;
    const double body = Theme::glassOn() ? 0.35 : 1;
    const std::vector<QRectF> rects = tiles(size(), n);
    for (int i = 0; i < n; ++i) {
        const QRectF& t = rects[size_t(i)];
        const bool ready = i < k;
        const QPainterPath shape = cutBezier(t, 8);
        p.fillPath(shape, Theme::rgb(ready ? 0x10171B : 0x0C0F12, body));
        if (i == k && shown_ > 0) p.fillPath(shape, withAlpha(Theme::accent, pulse));
        p.strokePath(cutBezier(t.adjusted(0.5, 0.5, -0.5, -0.5), 7.4),
                     ready ? QPen(Theme::accent, 1.6) : QPen(Theme::line, 1));

        const QFont font = ready ? Theme::bodyMedium(12) : Theme::body(12);
        // present_ holds a list here, because a count of 0 has returned above.
        const QString label = QStringLiteral("%1  %2").arg(i + 1).arg(Cameras::label((*present_)[size_t(i)]));
        // The text's line box ends 22 below the tile's top edge.
        const double h = Paint::textSize(label, font).height();
        Paint::text(p, {t.left() + 10, t.top() + 22 - h}, label, font, ready ? Theme::fg : Theme::dim);

        if (ready) {
            QPen pen(Theme::accent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            const QPointF check[] = {{t.right() - 28, t.bottom() - 16}, {t.right() - 22, t.bottom() - 10},
                                     {t.right() - 12, t.bottom() - 22}};
            p.drawPolyline(check, 3);
        }
    }
}

void LoadingView::paintProgress(QPainter& p, QPointF c) const {
    if (cloud_) {
        // A total of 0 bytes, not known yet or empty, counts as no progress instead of dividing by
        // zero; the bar's width is clamped below in case the bytes exceed the total.
        const double f = cloud_->totalBytes > 0 ? double(cloud_->bytes) / double(cloud_->totalBytes) : 0;
        p.fillRect(QRectF(c.x() - 190, c.y() + 67, 380, 3), Theme::line);
        p.fillRect(QRectF(c.x() - 190, c.y() + 67, std::clamp(f, 0.0, 1.0) * 380, 3), Theme::accent);
        const QString bytes = Text::fileSize(cloud_->bytes) + QStringLiteral(" of ") + Text::fileSize(cloud_->totalBytes);
        centered(p, bytes, Theme::body(12), Theme::dim, c.y() + 84, 0, std::nullopt, c.x(), width());
    } else if (presentCount() == 0) {
        // No cameras known yet: a block swinging across the track and back about every 2.9 s.
        p.fillRect(QRectF(c.x() - 120, c.y() + 68, 240, 2), Theme::line);
        // The block travels 160, the track's 240 less its own 80, so it touches both ends without
        // leaving the track.
        const double x = c.x() - 120 + (std::sin(elapsed_ * 2.2) + 1) * 0.5 * 160;
        p.fillRect(QRectF(x, c.y() + 68, 80, 2), Theme::accent);
    }
}
