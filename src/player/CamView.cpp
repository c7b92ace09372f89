/*
 * Shows one camera's picture with its name chip, either as the big view or as a strip tile with
 * bars, rounded mask and tooltip. The setters store a value and mostly go through `restyle`, which
 * rebuilds the chip and then posts a layout request that `relayout` answers. The player's frame
 * signal leads to `followPlayer`, which watches for lost footage and a changed picture size. Mouse
 * presses and releases go to the owner's callbacks.
 */
#include "player/CamView.h"

#include "kit/Paint.h"
#include "kit/Theme.h"
#include "kit/Tip.h"
#include "platform/Notify.h"
#include "player/ChipLabel.h"
#include "player/TileDecor.h"
#include "media/AbstractPlayer.h"
#include "player/VideoSurface.h"

#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>

namespace {
constexpr qreal kTileMask = 10;
constexpr int kTipDelayMs = 600;
const QString noFootageText = QStringLiteral(" - no footage");
}  // namespace

// `player` may be null, in which case no frame signal is connected and the default picture size
// holds. The raise calls fix the stacking: video, decor, chip, then the "Preparing..." label on
// top.
CamView::CamView(AbstractPlayer* player, Camera camera, QWidget* parent)
    : QWidget(parent),
      playerLayer(new VideoSurface(this)),
      chip(new ChipLabel(this)),
      camera(camera),
      prep(new QLabel(QStringLiteral("Preparing..."), this)),
      decor_(new TileDecor(this)),
      tipTimer_(new QTimer(this)) {
    playerLayer->setPlayer(player);
    // The video and the label let the mouse through, so that presses reach this view's own
    // handlers.
    playerLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
    decor_->raise();
    chip->raise();
    prep->setFont(Theme::head(12));
    QPalette palette = prep->palette();
    palette.setColor(QPalette::WindowText, Theme::dim);
    prep->setPalette(palette);
    prep->setAttribute(Qt::WA_TransparentForMouseEvents);
    prep->hide();
    prep->raise();

    tipTimer_->setSingleShot(true);
    tipTimer_->setInterval(kTipDelayMs);
    connect(tipTimer_, &QTimer::timeout, this, [this] {
        Tip::show(tipText(this->camera, shownNumber()), QCursor::pos(), this);
        // Remembered so that the destructor can tell this view's tip from one shown since by
        // another view.
        shownTip_ = Tip::current();
    });
    Notify::observe(Theme::edgesChanged, this, [this] { setNeedsLayout(); });
    // Queued, so `followPlayer` runs from this view's event loop and not in the middle of the
    // player's own work.
    if (player) connect(player, &AbstractPlayer::frameChanged, this, &CamView::followPlayer, Qt::QueuedConnection);
    // Starts at the size already reported by `pictureSize`, so the first frame calls
    // `onPictureSize` only if the size really differs.
    shownSize_ = pictureSize();
    restyle();
}

// Runs for every frame signal, so it acts only on a change: restyling the chip or telling the
// owner each time would cost a layout per frame.
void CamView::followPlayer() {
    const AbstractPlayer* player = playerLayer->player();
    if (!player) return;
    const bool lost = player->footageMissing();
    if (lost != footageLost_) {
        footageLost_ = lost;
        restyle();
    }
    const QSize size = pictureSize();
    if (size != shownSize_) {
        shownSize_ = size;
        if (onPictureSize) onPictureSize();
    }
}

CamView::~CamView() {
    // Leaving never comes for a view that goes while the pointer rests on it.
    if (shownTip_ && shownTip_ == Tip::current()) Tip::hide();
}

void CamView::setBars(std::vector<double> bars) {
    bars_ = std::move(bars);
    setNeedsLayout();
}

void CamView::setNumber(std::optional<int> number) {
    number_ = number;
    restyle();
}

void CamView::setBalance(std::optional<Balance::Curve> curve) {
    // An equal curve is dropped before the lookup tables are built again. Clearing the curve
    // installs identity tables, which takes the old colours off the picture.
    if (curve == balance_) return;
    balance_ = std::move(curve);
    playerLayer->setColorTables(balance_ ? Balance::filter(*balance_) : VideoSurface::identityTables());
}

void CamView::setNoFootage(bool on) {
    noFootage_ = on;
    restyle();
}

void CamView::setBig(bool on) {
    big_ = on;
    restyle();
}

// The picture fades to 0.4 on the video surface itself; the restyle is for the chip, whose text
// colour depends on the same flag.
void CamView::setDimmed(bool on) {
    dimmed_ = on;
    playerLayer->setOpacity(on ? 0.4 : 1);
    restyle();
}

// Without a player the size is an invalid QSize of -1 by -1, so it falls to the default like an
// empty one. Callers therefore get a usable size before the first frame.
QSize CamView::pictureSize() const {
    const QSize size = playerLayer->player() ? playerLayer->player()->presentationSize() : QSize();
    return size.width() > 0 && size.height() > 0 ? size : defaultPictureSize;
}

void CamView::restyle() {
    const QString n = QString::number(shownNumber());
    if (big_) {
        const QFont font = Paint::kerned(Theme::head(24), 1.8);
        QList<ChipLabel::Run> runs{{QStringLiteral(" ") + n + QStringLiteral("  ") + Cameras::label(camera).toUpper(),
                                    font, Qt::white}};
        // The big picture says it too, in the chip's own light on the camera's colour.
        if (showsNoFootage())
            runs.append({noFootageText, Theme::bodyW(18, 500), QColor::fromRgbF(1, 1, 1, 0.8f)});
        runs.append({QStringLiteral("  "), font, Qt::white});
        chip->setRuns(runs);
        chip->setFill(Theme::cam(camera));
        chip->setCut(8);
    } else {
        const QFont font = Theme::bodyMedium(11);
        QList<ChipLabel::Run> runs{{QStringLiteral(" ") + n + QStringLiteral("  ") + Cameras::label(camera), font,
                                    dimmed_ ? Theme::dim : QColor(Qt::white)}};
        if (showsNoFootage()) runs.append({noFootageText, Theme::bodyW(11, 500), Theme::dim});
        runs.append({QStringLiteral(" "), font, Qt::white});
        chip->setRuns(runs);
        chip->setFill(QColor::fromRgbF(0.07f, 0.07f, 0.07f, 0.7f));
        chip->setCut(5);
    }
    // The chip is sized after its runs are set, since its width comes from the text.
    chip->sizeToFit();
    setNeedsLayout();
    chip->update();
}

// Bars start at y = 0 and are 16 high for a value of 1. With 60 values over a width of 120 the
// step is 2 and each bar 1.7 wide, so a 0.5 at index 3 gives a bar at x = 6, 8 high. Values under
// 0.06 draw nothing. When the step falls below 1.3 the bars stay 1 wide, and below a step of 1
// they overlap.
QPainterPath CamView::barsPath(const std::vector<double>& values, qreal width) {
    QPainterPath path;
    if (values.empty()) return path;
    const qreal step = width / qreal(values.size());
    const qreal barWidth = std::max(step - 0.3, 1.0);
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] >= 0.06) path.addRect(QRectF(qreal(i) * step, 0, barWidth, values[i] * 16));
    return path;
}

QString CamView::tipText(Camera camera, int number) {
    return QStringLiteral("Cut to ") + Cameras::label(camera) + QStringLiteral(" at the playhead (") +
           QString::number(number) + QStringLiteral(")");
}

void CamView::relayout() {
    const QSizeF size = this->size();
    playerLayer->setGeometry(rect());
    decor_->setGeometry(rect());
    prep->adjustSize();
    prep->move((width() - prep->width()) / 2, (height() - prep->height()) / 2);
    const bool tile = !big_;
    // A big view passes a corner radius of 0 and empty paths, which clears whatever the decor held
    // as a tile.
    decor_->set(TileDecor::cornerMask(size, tile ? kTileMask : 0),
                tile ? barsPath(bars_, size.width()) : QPainterPath(), Theme::cam(camera),
                tile && Theme::edgesOn() ? TileDecor::outline(size) : QPainterPath());
    const int margin = big_ ? 10 : 4;
    chip->move(margin, margin);
}

void CamView::setNeedsLayout() { QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest)); }

bool CamView::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) relayout();
    return QWidget::event(event);
}

void CamView::resizeEvent(QResizeEvent*) { relayout(); }

// Only tiles have a tip. Entering just starts the single-shot timer, so a pointer that leaves
// within 600 ms never brings one up.
void CamView::enterEvent(QEnterEvent*) {
    if (big_) return;
    tipTimer_->start();
}

void CamView::leaveEvent(QEvent*) { cancelTip(); }

// Does both halves because the tip may be still waiting or already on screen.
void CamView::cancelTip() {
    tipTimer_->stop();
    Tip::hide();
}

// Acts on the press, not on a completed click. The tip goes first, so a pending one can't appear
// after the owner has reacted.
void CamView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    cancelTip();
    if (onClick) onClick();
}

// Qt keeps sending the mouse to the widget that was pressed, so the release arrives here even when
// the pointer has moved off the tile.
void CamView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onRelease) onRelease();
}
