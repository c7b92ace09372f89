#pragma once
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>

class VellController;

// The developer build's list of the document's items as time bars over the clip under the
// playhead, one 24-high row each, four rows in view and the rest scrolled to. A row's name
// brings its item on screen; its bar drags the item's start, end or whole span; "Hide"/"Show"
// and "Delete" act at once. Every drag is one undo step. Its height follows the number of
// items (sizeHint, which the window lays it out by). Main thread only.
class VellLanes : public QWidget {
    Q_OBJECT
public:
    explicit VellLanes(VellController* vell, QWidget* parent = nullptr);

    static constexpr double rowH = 24;
    static constexpr double top = 6;     // the first row's top
    static constexpr double nameW = 160;
    static constexpr double endW = 112;

    // The height for `items` items: none for none, else up to four rows and 22.
    static double wantedHeight(int items);
    // The bar area's width in a view `width` wide: what the name and end columns leave, at least 10.
    static double barWidth(double width);
    // Where time `t` of the span (a, b) lies in a view `width` wide.
    static double xOf(double t, double a, double b, double width);

    // Follows the document: height, scroll range, drawing.
    void refresh();
    double offset() const { return offset_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Drag {
        std::int64_t id = 0;
        int mode = 0;  // 0 the start, 1 the end, 2 the whole span
        double x = 0;  // the press
        double from = 0, to = 0;
    };
    int count() const;
    void clampOffset();

    const QPointer<VellController> vell_;
    std::optional<Drag> drag_;
    double offset_ = 0;
    int height_ = 0;
};
