/*
 * Paints a panel in two layers: the widget fills the body, and a Chrome child over the same
 * rectangle draws the outline, bar and rim above its siblings. Setters that affect one layer
 * repaint just that one, while a new cut, glassiness or edges setting goes through restyle(),
 * which lays out again and repaints both. relayout() also runs on resize and keeps the mask and
 * the chrome matched to the size. Child events and an event filter lift the chrome back on top
 * when siblings arrive or are restacked.
 */
#include "kit/CutBox.h"

#include "kit/Paint.h"
#include "kit/Theme.h"
#include "platform/Notify.h"

#include <QChildEvent>
#include <QPainter>
#include <QRegion>

// Outline, top bar, rim and glint: above the panel's children, transparent to the pointer.
class CutBox::Chrome : public QWidget {
public:
    explicit Chrome(CutBox* box) : QWidget(box), box_(box) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF b = rect();
        const qreal cut = box_->cut_;
        if (auto colour = box_->outlineColor()) {
            p.setPen(QPen(*colour, 1));
            p.setBrush(Qt::NoBrush);
            p.drawPath(cutBezier(b.adjusted(0.5, 0.5, -0.5, -0.5), cut - 0.586));
        }
        if (box_->topBar_) p.fillRect(QRectF(0, 0, b.width(), 3), *box_->topBar_);
        if (!box_->glassMode()) return;
        auto white = [](qreal a) { return QColor::fromRgbF(1, 1, 1, float(a)); };
        const QBrush rim = Paint::linear(b, {0, 0}, {1, 1},
                                         {{0, white(0.75)}, {0.2, white(0.24)}, {0.5, white(0.09)},
                                          {0.8, white(0.14)}, {1, white(0.45)}});
        p.strokePath(cutBezier(b.adjusted(0.7, 0.7, -0.7, -0.7), cut), QPen(rim, 1.2));
        if (b.width() <= 0 || b.height() <= 0) return;
        QColor glintAccent = Theme::accent, clear = Theme::accent;
        glintAccent.setAlphaF(0.75f);
        clear.setAlpha(0);
        // At the initial light of (-999, -999) the whole panel usually lies beyond the 280 radius,
        // where the gradient holds its last, fully clear stop, so no glint shows.
        const QBrush glint = Paint::radial(box_->light_, 280, {{0, white(1)}, {0.3, glintAccent}, {1, clear}});
        p.strokePath(cutBezier(b.adjusted(0.8, 0.8, -0.8, -0.8), cut), QPen(glint, 1.6));
    }

private:
    CutBox* box_;
};

CutBox::CutBox(QWidget* parent) : QWidget(parent), fill_(Theme::panel) {
    chrome_ = new Chrome(this);
    Notify::observe(Theme::edgesChanged, this, [this] { restyle(); });
}

void CutBox::setCut(qreal cut) {
    cut_ = cut;
    restyle();
}

void CutBox::setFill(const QColor& fill) {
    fill_ = fill;
    update();
}

void CutBox::setEdge(std::optional<QColor> edge) {
    edge_ = edge;
    chrome_->update();
}

void CutBox::setOutlined(bool on) {
    outlined_ = on;
    chrome_->update();
}

void CutBox::setAccentEdge(bool on) {
    accentEdge_ = on;
    chrome_->update();
}

void CutBox::setTopBar(std::optional<QColor> colour) {
    topBar_ = colour;
    chrome_->update();
}

void CutBox::setGlassy(bool on) {
    glassy_ = on;
    restyle();
}

void CutBox::setLight(QPointF point) {
    light_ = point;
    // The point shows only in the glint, which needs glass mode; otherwise it is just kept for a
    // later repaint.
    if (glassMode()) chrome_->update();
}

bool CutBox::glassMode() const { return glassy_ && Theme::glassOn(); }

QColor CutBox::bodyColor() const {
    if (!glassMode()) return fill_;
    // The default panel fill turns into a faint white film, while any other fill keeps its hue at
    // 0.35 opacity.
    if (fill_ == Theme::panel) return QColor::fromRgbF(1, 1, 1, 0.025f);
    QColor c = fill_;
    c.setAlphaF(0.35f);
    return c;
}

std::optional<QColor> CutBox::outlineColor() const {
    if (edge_) return edge_;
    // In glass mode the rim stands in for the outline that the edges setting would give.
    if (glassMode()) return std::nullopt;
    if (Theme::edgesOn() && outlined_) return accentEdge_ ? Theme::accent : Theme::line;
    return std::nullopt;
}

void CutBox::restyle() {
    relayout();
    update();
    chrome_->update();
}

void CutBox::relayout() {
    // The mask stands a pixel outside the chamfers so their antialiased edge survives it;
    // children are clipped to within that pixel.
    const qreal inner = cut_ - 1.5;
    // The default cut of 12 gives a mask cut at 10.5. A cut of 1.5 or less leaves nothing to clip,
    // and an earlier mask must go or it would still trim the corners.
    if (inner > 0 && width() > 0 && height() > 0)
        setMask(QRegion(cutBezier(rect(), inner).toFillPolygon().toPolygon()));
    else
        clearMask();
    chrome_->setGeometry(rect());
    chrome_->raise();
}

void CutBox::resizeEvent(QResizeEvent*) { relayout(); }

void CutBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(cutBezier(rect(), cut_), bodyColor());
}

void CutBox::enterEvent(QEnterEvent*) {
    if (onPointer) onPointer(true);
}

void CutBox::leaveEvent(QEvent*) {
    if (onPointer) onPointer(false);
}

void CutBox::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    // The chrome's own constructor triggers this event while chrome_ is still null. Later tests
    // keep the filter off the chrome and off children that are not widgets.
    if (!chrome_ || event->child() == chrome_ || !event->child()->isWidgetType()) return;
    if (event->added()) {
        event->child()->installEventFilter(this);
        chrome_->raise();
    }
}

bool CutBox::eventFilter(QObject* watched, QEvent* event) {
    // A filter stays on a child that has moved to another parent, hence the parent test. The
    // chrome carries no filter, so raising it does not lead back here.
    if (event->type() == QEvent::ZOrderChange && watched->parent() == this) chrome_->raise();
    return QWidget::eventFilter(watched, event);
}
