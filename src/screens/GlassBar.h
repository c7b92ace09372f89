#pragma once
#include "kit/CutBox.h"

class QSlider;

// The small bar at the bottom centre of the window that sets how frosted the window's glass
// is, from "Clear" to "Frosted", live, with "Done". The slider's value is stored straight
// under user default "glassAmount" (0 to 1) and announced with Theme::glassAmountChanged;
// the bar keeps no state of its own. A press on the bar outside its controls goes no further.
// Main thread only.
class GlassBar : public CutBox {
    Q_OBJECT
public:
    // Replaces any bar on `content` with a new one, starting from the stored amount, above
    // `content`'s other children, centred 22 above its bottom edge. Nothing without `content`.
    static GlassBar* show(QWidget* content);
    // Removes the bar on `content`; false when there was none.
    static bool dismiss(QWidget* content);

    explicit GlassBar(QWidget* parent = nullptr);

    QSlider* slider() const { return slider_; }
    // The slider's steps: its range is 0 to steps, stored divided by steps.
    static constexpr int steps = 1000;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void changed(int value);
    void place();

    QSlider* slider_;
};
