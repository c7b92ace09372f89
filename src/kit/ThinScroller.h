#pragma once
#include <QScrollBar>

// A vertical scroll bar 8 pixels wide that draws only a rounded knob, no track; install it
// with QAbstractScrollArea::setVerticalScrollBar.
class ThinScroller : public QScrollBar {
    Q_OBJECT
public:
    static constexpr int thickness = 8;

    explicit ThinScroller(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The knob's rectangle before it is inset for drawing.
    QRect knob() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
