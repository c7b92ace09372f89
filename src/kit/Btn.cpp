/*
 * Draws the button by hand and runs its pointer handling. The setters store state and ask for a
 * repaint, a new layout or both; painting derives colours and shape from that state each time.
 * Enter, leave and drag events all go through one pair of entered and left steps, which keep the
 * hover flag, the fade and the tooltip timer in line with each other. The click callback runs on
 * release, not on press.
 */
#include "kit/Btn.h"

#include "kit/Paint.h"
#include "kit/Theme.h"
#include "kit/Tip.h"
#include "platform/Notify.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>
#include <cmath>

namespace {
QColor darkened(const QColor& c) { return Paint::blend(c, 0.2, Qt::black); }
}  // namespace

Btn::Btn(const QString& title, Style style, std::function<void()> onClick, QWidget* parent)
    : QWidget(parent), onClick(std::move(onClick)), title_(title), style_(style),
      tipTimer_(new QTimer(this)), fader_(new QVariantAnimation(this)) {
    // Moves must arrive with no button held too, so that the tooltip opens at the pointer's latest
    // position and not where it entered.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    tipTimer_->setSingleShot(true);
    tipTimer_->setInterval(600);
    connect(tipTimer_, &QTimer::timeout, this, [this] {
        // Tested again here because the tip may have been cleared during the 0.6 s wait.
        if (tip) Tip::show(*tip, pointer_, this);
    });
    fader_->setDuration(180);
    fader_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(fader_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        alpha_ = v.toReal();
        update();
    });
    Notify::observe(Theme::edgesChanged, this, [this] { update(); });
}

void Btn::setKeyColor(std::optional<QColor> colour) {
    keyColor_ = colour;
    update();
}

void Btn::setSelected(bool on) {
    selected_ = on;
    update();
}

void Btn::setTitle(const QString& title) {
    title_ = title;
    // With an icon the title is not drawn, so it has to reach assistive tools as the accessible
    // name.
    if (icon_) setAccessibleName(title_);
    updateGeometry();
    update();
}

void Btn::setStyle(Style style) {
    style_ = style;
    updateGeometry();  // the title font differs between styles
    update();
}

void Btn::setChevrons(bool on) {
    chevrons_ = on;
    updateGeometry();
    update();
}

void Btn::setPad(qreal pad) {
    pad_ = pad;
    updateGeometry();
}

void Btn::setEnabled(bool on) {
    enabled_ = on;
    update();
}

void Btn::setTransportIcon(bool on) {
    transportIcon_ = on;
    updateGeometry();
    update();
}

void Btn::setIcon(std::optional<Icon> icon) {
    icon_ = icon;
    setAccessibleName(title_);
    updateGeometry();
    update();
}

void Btn::setRestingAlpha(std::optional<qreal> alpha) {
    restingAlpha_ = alpha;
    // The new alpha applies at once. A fade still running would overwrite it with its next value,
    // so it is stopped first.
    fader_->stop();
    alpha_ = alpha.value_or(1);
    update();
}

void Btn::setHeldForward(bool on) {
    // Has no visible effect without a resting alpha, as the button is then at 1 already.
    heldForward_ = on;
    fade();
}

QFont Btn::titleFont() const {
    return style_ == Style::primary || style_ == Style::alert ? Theme::head(13) : Theme::bodyMedium(13);
}

QSizeF Btn::intrinsicSize() const {
    if (transportIcon_) return {46, 30};
    if (icon_) return {38, 30};
    // A title 41.3 wide becomes 42, plus the default pad of 26 makes 68, or 88 with chevrons.
    // Painting takes the same pad and 20 off again to find the title's room, so the two must
    // change together.
    const qreal text = std::ceil(Paint::textSize(title_, titleFont()).width());
    return {text + pad_ + (chevrons_ ? 20 : 0), 30};
}

QSize Btn::sizeHint() const {
    const QSizeF s = intrinsicSize();
    return {int(std::ceil(s.width())), int(s.height())};
}

QColor Btn::textColor() const {
    // Comes before the style, so a disabled button gets the dim colour whatever its look or hover
    // state.
    if (!enabled_) return Theme::dim;
    switch (style_) {
    case Style::normal: return selected_ ? Theme::accent : Theme::fg;
    case Style::primary: return Theme::accentFg;
    // Hovering fills this style with the accent colour, so the text switches to the colour meant
    // for it.
    case Style::deck: return hover_ ? Theme::accentFg : Theme::fg;
    case Style::tab:
    case Style::plain: return Theme::fg;
    case Style::alert: return Qt::white;
    }
    return Theme::fg;
}

void Btn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(alpha_);
    const QRectF b = rect();
    const qreal w = b.width(), h = b.height(), cx = w / 2, cy = h / 2;

    // Whatever stays unset is not drawn: the plain style has neither body nor edge, and the
    // primary and alert styles have no edge.
    std::optional<QColor> body, edge;
    const bool edges = style_ == Style::normal || style_ == Style::deck || style_ == Style::tab ? Theme::edgesOn() : false;
    switch (style_) {
    case Style::normal:
        body = hover_ ? Theme::raise : Theme::panel;
        // The hover edge shows even when edges are switched off; that setting governs only the
        // resting edge.
        if (hover_) edge = Theme::dim;
        else if (edges) edge = Theme::line;
        break;
    case Style::primary:
        // The order of the tests sets the priority: disabled, then pressed, then hovered. A
        // pressed button is normally hovered as well, so testing hover first would hide the
        // pressed look.
        body = !enabled_ ? Theme::raise : down_ ? darkened(Theme::accent) : hover_ ? Theme::rgb(0x6AD0E2) : Theme::accent;
        break;
    case Style::deck:
        body = hover_ ? Theme::accent : Theme::rgb(0x161B1F);
        if (hover_) edge = Theme::accent;
        else if (edges) edge = Theme::rgb(0x47515A);
        break;
    case Style::tab:
        body = hover_ ? Theme::raise : Theme::panel;
        if (selected_) edge = Theme::accent;
        else if (hover_) edge = Theme::dim;
        else if (edges) edge = Theme::line;
        break;
    case Style::plain: break;
    case Style::alert:
        body = down_ ? darkened(Theme::rgb(0xD6584B)) : hover_ ? Theme::rgb(0xE46A5D) : Theme::rgb(0xD6584B);
        break;
    }
    if (body) p.fillPath(cutBezier(b, 7), *body);
    // Inset by half a point so that the 1-point stroke lies wholly inside the widget and is not
    // clipped at its border.
    if (edge) p.strokePath(cutBezier(b.adjusted(0.5, 0.5, -0.5, -0.5), 6.414), QPen(*edge, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));

    if (keyColor_) p.fillRect(QRectF(8, h - 5, w - 16, 2), *keyColor_);

    const QColor text = textColor();
    if (icon_) {
        drawIcon(p, style_ == Style::plain && hover_ ? Theme::accent : text);
        return;
    }
    if (transportIcon_) {
        // The title selects the glyph: exactly "Pause" draws two bars, anything else the play
        // triangle. Changing or translating that title therefore changes the picture.
        if (title_ == QLatin1String("Pause")) {
            p.fillRect(QRectF(cx - 5.5, cy - 6, 3.6, 12), text);
            p.fillRect(QRectF(cx + 1.9, cy - 6, 3.6, 12), text);
        } else {
            QPainterPath play;
            play.moveTo(cx - 4, cy - 6.5);
            play.lineTo(cx - 4, cy + 6.5);
            play.lineTo(cx + 6.5, cy);
            play.closeSubpath();
            p.fillPath(play, text);
        }
        return;
    }
    const QFont font = titleFont();
    // A button squeezed below its size shows as much of its title as fits, then an ellipsis.
    const qreal room = w - pad_ - (chevrons_ ? 20 : 0);
    // The half point of tolerance keeps small measuring differences from shortening a title that
    // fits.
    const QString title = Paint::textSize(title_, font).width() > room + 0.5
                              ? QFontMetricsF(font).elidedText(title_, Qt::ElideRight, room)
                              : title_;
    const QSizeF size = Paint::textSize(title, font);
    if (chevrons_) {
        // With chevrons the title starts at a fixed 12 from the left, leaving the right end to the
        // marks; without them it is centred.
        Paint::text(p, {12, (h - size.height()) / 2}, title, font, text);
        // y grows downward here: the upper chevron points down, the lower one up.
        const qreal x = w - 14;
        QPainterPath marks;
        marks.moveTo(x - 3.5, cy + 5.5);
        marks.lineTo(x, cy + 2.5);
        marks.lineTo(x + 3.5, cy + 5.5);
        marks.moveTo(x - 3.5, cy - 5.5);
        marks.lineTo(x, cy - 2.5);
        marks.lineTo(x + 3.5, cy - 5.5);
        p.strokePath(marks, QPen(Theme::dim, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        return;
    }
    const QColor colour = style_ == Style::plain ? (hover_ ? Theme::accent : Theme::fg) : text;
    Paint::text(p, {(w - size.width()) / 2, (h - size.height()) / 2}, title, font, colour);
}

void Btn::drawIcon(QPainter& p, const QColor& colour) const {
    // The switch below reads the icon without a check, so this may be called only while one is
    // set.
    const qreal cx = width() / 2.0, cy = height() / 2.0;
    // The icons are drawn about the centre with y upward.
    auto at = [&](qreal x, qreal y) { return QPointF(cx + x, cy - y); };
    // Takes points relative to the centre and flips them itself: in a 38 x 30 button {0, 8} lands
    // at (19, 7), above the middle. Passing points already converted would shift them twice.
    auto poly = [&](std::initializer_list<QPointF> points, bool closed = false) {
        QPainterPath path;
        bool first = true;
        for (QPointF q : points) {
            if (first) path.moveTo(at(q.x(), q.y()));
            else path.lineTo(at(q.x(), q.y()));
            first = false;
        }
        if (closed) path.closeSubpath();
        return path;
    };
    auto line = [&](const QPainterPath& path, qreal width) {
        p.strokePath(path, QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    };
    switch (*icon_) {
    case Icon::snap: {
        QPainterPath magnet;
        magnet.moveTo(at(-5, 3));
        magnet.lineTo(at(-5, -1.5));
        magnet.cubicTo(at(-5, -4.3), at(-2.8, -6.2), at(0, -6.2));
        magnet.cubicTo(at(2.8, -6.2), at(5, -4.3), at(5, -1.5));
        magnet.lineTo(at(5, 3));
        const QPen pen(colour, 3.6, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);  // the pole tips stand apart
        p.strokePath(magnet, pen);
        p.strokePath(poly({{-5, 4.6}, {-5, 7}}), pen);
        p.strokePath(poly({{5, 4.6}, {5, 7}}), pen);
        break;
    }
    // The lower arrow is the upper one turned by half a turn, with both coordinates of each point
    // negated: (-8, -0.5) becomes (8, 0.5). A change to one half needs the same change in the
    // other.
    case Icon::loop: {
        QPainterPath upper;
        upper.moveTo(at(-8, -0.5));
        upper.lineTo(at(-8, 1.5));
        upper.cubicTo(at(-8, 3.5), at(-6.5, 5), at(-4.5, 5));
        upper.lineTo(at(4, 5));
        line(upper, 1.7);
        p.fillPath(poly({{8.5, 5}, {3.5, 8.4}, {3.5, 1.6}}, true), colour);
        QPainterPath lower;
        lower.moveTo(at(8, 0.5));
        lower.lineTo(at(8, -1.5));
        lower.cubicTo(at(8, -3.5), at(6.5, -5), at(4.5, -5));
        lower.lineTo(at(-4, -5));
        line(lower, 1.7);
        p.fillPath(poly({{-8.5, -5}, {-3.5, -8.4}, {-3.5, -1.6}}, true), colour);
        break;
    }
    case Icon::skim:
        line(poly({{0, -8}, {0, 8}}), 1.7);
        line(poly({{-4.5, 4}, {-8.5, 0}, {-4.5, -4}}), 1.7);
        line(poly({{4.5, 4}, {8.5, 0}, {4.5, -4}}), 1.7);
        break;
    case Icon::moment:
        p.fillPath(poly({{-6, 8}, {6, 8}, {6, -1}, {0, -8}, {-6, -1}}, true), colour);
        break;
    case Icon::remove:
        line(poly({{-7, 4.5}, {7, 4.5}}), 1.7);
        line(poly({{-2.5, 4.5}, {-2.5, 7.5}, {2.5, 7.5}, {2.5, 4.5}}), 1.7);
        line(poly({{-5, 4.5}, {-4, -7.5}, {4, -7.5}, {5, 4.5}}), 1.7);
        line(poly({{-1.6, 1}, {-1.4, -4}}), 1.3);
        line(poly({{1.6, 1}, {1.4, -4}}), 1.3);
        break;
    case Icon::clear:
        line(poly({{-5, -5}, {5, 5}}), 1.7);
        line(poly({{-5, 5}, {5, -5}}), 1.7);
        break;
    case Icon::layers:
        line(poly({{0, 6}, {6.5, 2.7}, {0, -0.6}, {-6.5, 2.7}, {0, 6}}, true), 1.4);
        line(poly({{-6.5, -0.4}, {0, -3.7}, {6.5, -0.4}}), 1.4);
        line(poly({{-6.5, -3.4}, {0, -6.7}, {6.5, -3.4}}), 1.4);
        break;
    }
}

void Btn::fade() {
    if (!restingAlpha_) return;
    const qreal target = hover_ || heldForward_ ? 1.0 : *restingAlpha_;
    fader_->stop();
    // Starts from the alpha shown now, so a fade reversed halfway does not jump: with a resting
    // alpha of 0.4, leaving at 0.7 runs from 0.7 down to 0.4.
    fader_->setStartValue(alpha_);
    fader_->setEndValue(target);
    fader_->start();
}

void Btn::pointerEntered() {
    // Set before the fade, which reads the flag to choose its target.
    hover_ = true;
    fade();
    update();
    if (tip) tipTimer_->start();
}

void Btn::pointerLeft() {
    hover_ = false;
    fade();
    // Leaving drops the pressed look, and coming back with the button still held does not restore
    // it.
    down_ = false;
    update();
    tipTimer_->stop();
    Tip::hide();
}

void Btn::enterEvent(QEnterEvent* event) {
    pointer_ = event->globalPosition().toPoint();
    // A drag may have registered the entering already; the guard keeps the late event from
    // restarting the fade and the tooltip wait.
    if (!hover_) pointerEntered();
}

void Btn::leaveEvent(QEvent*) {
    if (hover_) pointerLeft();
}

void Btn::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // Ignored so that the parent widget gets the other buttons' presses.
        event->ignore();
        return;
    }
    // A press ends the tooltip for this visit: the timer starts again only when the pointer next
    // enters.
    tipTimer_->stop();
    Tip::hide();
    // A disabled button still takes the left press without passing it to the parent; it just never
    // looks pressed.
    if (enabled_) {
        down_ = true;
        update();
    }
}

void Btn::mouseMoveEvent(QMouseEvent* event) {
    pointer_ = event->globalPosition().toPoint();
    // While a button is held the pointer stays grabbed and Qt defers enter and leave until
    // the release; crossing the edge still counts as leaving and entering.
    if (event->buttons() & Qt::LeftButton) {
        const bool inside = rect().contains(event->position().toPoint());
        if (inside && !hover_) pointerEntered();
        // The pressed flag counts too, so a press that arrived without a preceding enter is also
        // cleared when the pointer moves off.
        if (!inside && (hover_ || down_)) pointerLeft();
    }
}

void Btn::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    down_ = false;
    update();
    // Goes by where the release happens, not by the pressed flag: dragging off and back still
    // clicks, releasing outside does not. The callback comes last, so it finds the button already
    // unpressed.
    if (enabled_ && rect().contains(event->position().toPoint()) && onClick) onClick();
}
