#pragma once
#include <QWidget>

#include <functional>
#include <limits>

// A two-handle time-range picker: a track showing `winA` to `winB` seconds with the selection
// `a` to `b` highlighted and a white handle at each end. A press takes the nearer handle (the
// start on a tie) and moves it to the pointer; with a finite `maxSpan` a press well inside
// the selection drags the whole of it. Handle drags keep at least 1 s selected, and never more
// than `maxSpan` (the other end follows). Times under the pointer are rounded to 0.1 s. The
// owner sets the window before the selection and keeps winA < winB and winA <= a <= b <= winB.
// Main thread only.
class RangeBar : public QWidget {
    Q_OBJECT
public:
    explicit RangeBar(QWidget* parent = nullptr);

    double winA = 0;
    double winB = 1;
    double maxSpan = std::numeric_limits<double>::infinity();
    // (a, b) after every change the pointer made while pressed; once (a, b) on release.
    std::function<void(double, double)> onChange;
    std::function<void(double, double)> onDone;

    double a() const { return a_; }
    double b() const { return b_; }
    // Both redraw.
    void setA(double a);
    void setB(double b);

    // x of time `t` in the view, and the time under x.
    double xOf(double t) const;
    double timeAt(double x) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Drag { none, start, end, whole };
    void dragTo(double x);

    double a_ = 0;
    double b_ = 1;
    Drag drag_ = Drag::none;
    double grab_ = 0;  // while the whole selection moves: the time at the press, less `a`
};
