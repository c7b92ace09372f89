#pragma once
#include <QWidget>

// The window's glass backdrop. X11 offers no portable blur of what lies behind a window, so
// the plate paints its own scene for the glass to show (a dark field lit by soft pools of
// colour), veiled by the theme's background and frosted by a heads-up material as strongly as
// the glass amount asks. It belongs under every other child of the window's content view and
// takes no pointer events. Main thread only.
class GlassPlate : public QWidget {
    Q_OBJECT
public:
    explicit GlassPlate(QWidget* parent = nullptr);

    // The glass amount, 0 (clear) to 1 (frosted); used as given.
    qreal amount() const { return amount_; }
    void setAmount(qreal amount);

    // How opaque the material is over the scene: min(1.6 a, 1) x 0.7 + 0.3.
    static qreal plateOpacity(qreal amount);
    // How opaque the theme's background is between the scene and the material:
    // max(a - 0.5, 0) x 0.9.
    static qreal veilOpacity(qreal amount);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal amount_ = 0.5;
};
