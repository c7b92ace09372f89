#pragma once
#include <QColor>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <optional>

// The panel: content clipped to the cut-corner shape, a solid body, an optional outline and
// top bar drawn above the panel's children, and in the window's glass look a translucent
// body with a lit rim. Derived panels lay out their own children in relayout().
class CutBox : public QWidget {
    Q_OBJECT
public:
    explicit CutBox(QWidget* parent = nullptr);

    // Called with true when the pointer enters the panel and false when it leaves it
    // (moving onto a child does not count as leaving).
    std::function<void(bool)> onPointer;

    qreal cut() const { return cut_; }
    void setCut(qreal cut);
    QColor fill() const { return fill_; }
    void setFill(const QColor& fill);
    // An explicit outline colour; shown in every mode.
    std::optional<QColor> edge() const { return edge_; }
    void setEdge(std::optional<QColor> edge);
    // Whether the edges setting outlines this panel, and in the accent colour.
    bool outlined() const { return outlined_; }
    void setOutlined(bool on);
    bool accentEdge() const { return accentEdge_; }
    void setAccentEdge(bool on);
    // A 3-high bar along the top edge.
    std::optional<QColor> topBar() const { return topBar_; }
    void setTopBar(std::optional<QColor> colour);
    // Takes part in the window's glass look.
    bool glassy() const { return glassy_; }
    void setGlassy(bool on);
    // Where the rim's glint is brightest, in the panel's coordinates; far outside at first.
    QPointF light() const { return light_; }
    void setLight(QPointF point);

    // What the panel draws now: glass mode is `glassy` with the glass look in force.
    bool glassMode() const;
    QColor bodyColor() const;
    std::optional<QColor> outlineColor() const;

protected:
    // Applies the geometry after a resize or a setting change; derived panels extend it.
    virtual void relayout();
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Chrome;
    void restyle();

    qreal cut_ = 12;
    QColor fill_;
    std::optional<QColor> edge_;
    bool outlined_ = true;
    bool accentEdge_ = false;
    std::optional<QColor> topBar_;
    bool glassy_ = false;
    QPointF light_{-999, -999};
    Chrome* chrome_ = nullptr;  // child painted above all other children
};
