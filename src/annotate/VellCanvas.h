#pragma once
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <QWidget>

class VellController;

// The workspace's canvas over the camera wall's big picture, placed by the controller directly
// above the chevrons with the frame of that picture (in four-up, its camera's cell). The editor
// space (1448 units wide, as high as the controller measured) is fitted and centred in it; the
// controller paints into it and answers its presses.
//
// It takes no pointer hit of its own: presses over it reach the picture beneath, and only its
// strip takes them. Qt hides a widget's children from the pointer along with the widget, so the
// strip floats as the canvas's sibling stacked directly above it, placed in the canvas's
// coordinates and going with it. Presses sent to the canvas itself become the controller's
// gestures. Ctrl+Z, Ctrl+Shift+Z and Ctrl+D anywhere in its window are offered to the workspace
// before the window's menu shortcuts see them, except while a sheet is up over the window.
// Main thread only.
class VellCanvas : public QWidget {
    Q_OBJECT
public:
    VellCanvas(VellController* vell, QWidget* parent);
    ~VellCanvas() override;

    // The editor space fitted into a canvas of `size`: units to pixels, and where it starts.
    struct Fit {
        double scale = 1;
        QPointF origin;
    };
    static Fit fit(QSizeF size, double height);
    double scale() const;
    QPointF origin() const;
    // A canvas point in editor space, and back.
    QPointF toEditor(QPointF point) const;
    QPointF onScreen(QPointF editor) const;

    // The strip floating over the canvas; the canvas never owns it. `frame` is in canvas
    // coordinates.
    void setStrip(QWidget* strip);
    QWidget* strip() const { return strip_; }
    void placeStrip(QRect frame);
    void showStrip(bool shown);

    // Paints again when it shows something now or showed something at its last paint; a
    // canvas with nothing to show costs the picture beneath no repaint.
    void redraw();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    double editorHeight() const;

    const QPointer<VellController> vell_;
    QPointer<QWidget> strip_;
    QRect stripFrame_;  // in canvas coordinates
    bool stripShown_ = true;
    bool painted_ = false;  // the last paint showed something
    int swallow_ = 0;       // the key press that follows a taken key equivalent
};
