#pragma once
#include <QElapsedTimer>
#include <QPointF>
#include <QWidget>

#include <vector>

class QTimer;

// One burst of sparks over a view: white diamonds tinted in four colours fly out of a point in
// every direction, fall, spin and fade, drawn additively. Each colour emits `rate` sparks a
// second for the first 0.22 s; the burst removes itself after 3.2 s. It takes no pointer
// events. Main thread only.
class SparkBurst : public QWidget {
    Q_OBJECT
public:
    SparkBurst(QWidget* view, QPointF at, float rate);

    // Sparks alive at `seconds` after the burst began.
    int aliveAt(double seconds) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Spark {
        double born;      // seconds after the start
        double life;      // seconds
        QPointF velocity; // points a second, y down
        double scale;
        double spin;      // radians a second
        QColor colour;
    };

    const QPointF at_;
    std::vector<Spark> sparks_;
    QElapsedTimer clock_;
    QTimer* const frames_;
};

class Sparks {
public:
    static constexpr double emitting = 0.22;  // seconds new sparks are born
    static constexpr double lasting = 3.2;    // seconds until the burst is gone
    // Adds a burst to `view` at `at` (its coordinates); nothing without a view.
    static SparkBurst* burst(QWidget* view, QPointF at, float rate);
};
