#pragma once
#include "kit/CutBox.h"

#include <QColor>
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The small hand-drawn controls the workspace's strips are built of. Each reports through its
// callbacks and keeps no workspace state; the strip code sizes them. Main thread only.

// A panel of rows of controls: a cut-corner body that swallows presses between its controls,
// so they reach neither the canvas nor the wall beneath.
class VellStrip : public CutBox {
    Q_OBJECT
public:
    explicit VellStrip(const std::vector<std::vector<QWidget*>>& rows, QWidget* parent = nullptr);

    // The rows' fitting size plus 6 on every side.
    QSize wanted() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QWidget* const rows_;
};

// A chip naming a choice: highlighted while the pointer is over it.
class VellChip : public QWidget {
    Q_OBJECT
public:
    VellChip(const QString& title, std::function<void(bool inside)> hover, std::function<void()> pick,
             QWidget* parent = nullptr);

    bool over() const { return over_; }
    QString title() const { return title_; }
    // The title's width rounded up plus 24, by 30.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const QString title_;
    const std::function<void(bool)> hover_;
    const std::function<void()> pick_;
    bool over_ = false;
};

// A colour to pick; the current one is ringed.
class VellSwatch : public QWidget {
    Q_OBJECT
public:
    VellSwatch(const QColor& color, bool on, std::function<void()> pick, QWidget* parent = nullptr);

    QColor color() const { return color_; }
    bool on() const { return on_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const QColor color_;
    const bool on_;
    const std::function<void()> pick_;
};

// A value between `lo` and `hi` set by pressing and dragging along the track, 7 pixels in from
// each side.
class VellSlider : public QWidget {
    Q_OBJECT
public:
    VellSlider(double value, double lo, double hi, QWidget* parent = nullptr);

    std::function<void(double)> onChange;  // every value set from the pointer
    std::function<void()> onDone;          // the release

    double value() const { return value_; }
    // The knob's centre for `value` in a track `width` wide.
    static double knob(double value, double lo, double hi, double width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setFrom(double x);

    double value_;
    const double lo_, hi_;
};

// A duration in seconds ("3.0 s"), changed by dragging sideways: 60 pixels a second. It reports
// the value the pointer asks for and shows what its owner sets.
class VellDial : public QWidget {
    Q_OBJECT
public:
    explicit VellDial(double value, QWidget* parent = nullptr);

    std::function<void(double)> onDrag;
    std::function<void()> onDone;

    double value() const { return value_; }
    void setValue(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double value_;
    std::optional<std::pair<double, double>> start_;  // the pointer's global x and the value at the press
};

// A one-line text field on the raised colour. Escape and Return end the workspace's editing
// (`onLeave`, on the next turn of the main queue) instead of reaching the field.
class VellField : public QLineEdit {
    Q_OBJECT
public:
    VellField(const QString& text, const QString& hint, QWidget* parent = nullptr);

    std::function<void(const QString&)> onType;  // the whole text after every change
    std::function<void()> onDone;                // editing ended
    std::function<void()> onLeave;               // Escape or Return

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
