#pragma once
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The horizontal scrub bar: a thin track filled up to `value`, a round knob, highlighted bands,
// diamond marks, an optional flag with its own tooltip, and an optional range with two
// handles. Values are in the owner's units, 0 to `maxValue`; presses snap onto the flag and
// the snap targets when the pointer is within 8 pixels of one.
class Scrub : public QWidget {
    Q_OBJECT
public:
    explicit Scrub(QWidget* parent = nullptr);

    // Whether the global snapping switch applies; when false the bar always snaps.
    bool obeysSnap = true;
    QString flagText;              // tooltip near the flag
    std::vector<double> snapTo;    // further snap targets, after the flag

    double maxValue() const { return maxValue_; }
    void setMaxValue(double v);
    double value() const { return value_; }
    void setValue(double v);
    std::optional<double> flag() const { return flag_; }
    void setFlag(std::optional<double> v);
    const std::vector<std::pair<double, double>>& bands() const { return bands_; }
    void setBands(std::vector<std::pair<double, double>> bands);
    const std::vector<double>& marks() const { return marks_; }
    void setMarks(std::vector<double> marks);
    std::optional<std::pair<double, double>> range() const { return range_; }
    void setRange(std::optional<std::pair<double, double>> range);

    std::function<void()> onBegin;              // a scrub drag starts
    std::function<void(double)> onMove;         // the press and every drag step
    std::function<void(double)> onEnd;          // the release
    // Every range drag step (finished false) and once on release (finished true).
    std::function<void(double start, double end, bool finished)> onRange;

    bool dragging() const { return dragging_; }
    // x of a value in the bar's coordinates.
    double position(double v) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Grab {
        int mode;  // 0 start handle, 1 end handle, 2 the whole range
        double x, a, b;
    };
    double valueAt(const QMouseEvent* event) const;
    double trackWidth() const;

    double maxValue_ = 1;
    double value_ = 0;
    std::optional<double> flag_;
    std::vector<std::pair<double, double>> bands_;
    std::vector<double> marks_;
    std::optional<std::pair<double, double>> range_;
    std::optional<Grab> grab_;
    bool dragging_ = false;
};
