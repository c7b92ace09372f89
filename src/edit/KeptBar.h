#pragma once
#include <QRectF>
#include <QString>
#include <QWidget>
#include <functional>

// The thin bar above the edit timeline while the edit has cuts, read as a breadcrumb:
// "Whole recording" and its length, a "›", then "Kept piece" and the kept length. The part that
// matches the timeline's zoom is lit; the other lights under the pointer. A click on either part
// calls its callback, lit or not. The owner fills the texts and may place one view (its "Reset
// edit" button) at the bar's right end. Main thread only.
class KeptBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 34;

    explicit KeptBar(QWidget* parent = nullptr);

    // Durations as text; setting them does not redraw (the owner sets `zoomed` right after).
    QString whole;
    QString kept;
    // The timeline shows the kept pieces (false: the whole recording); setting it redraws.
    bool zoomed() const { return zoomed_; }
    void setZoomed(bool on);

    std::function<void()> onWhole;
    std::function<void()> onKept;

    // Hit areas of the two parts, worked out by each drawing; empty before the first.
    QRectF wholeR() const { return wholeR_; }
    QRectF keptR() const { return keptR_; }
    // 0 none, 1 the whole part, 2 the kept part.
    int hover() const { return hover_; }

    // Kept 6 inside the bar's right edge and centred on its height.
    void setTrailingView(QWidget* view);

    QSize sizeHint() const override { return {0, height}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeTrailing();

    bool zoomed_ = false;
    QRectF wholeR_;
    QRectF keptR_;
    int hover_ = 0;
    QWidget* trailing_ = nullptr;
};
