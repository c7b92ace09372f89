#pragma once
#include "layers/Layer.h"
#include "player/VideoSurface.h"

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <memory>

class AbstractPlayer;

// A player's picture with an overlay laid exactly over it. The overlay is a layer tree built
// at the size of the rendered video (y up, as in an export); it is scaled uniformly onto the
// view and centred, which puts it over the aspect-fitted picture, and painted at the player's
// time. Main thread only.
class PreviewView : public QWidget {
    Q_OBJECT
public:
    explicit PreviewView(QWidget* parent = nullptr);

    void setPlayer(AbstractPlayer* player);
    AbstractPlayer* player() const { return player_; }
    // Fit (landscape) or fill (9:16 cut from the middle).
    void setGravity(VideoSurface::Gravity gravity);
    // The size and gravity of the export's shape: 480 x 270 with the picture fitted, or for
    // the 9:16 shape 152 x 270 filled from the middle.
    void setShape(bool vertical);
    VideoSurface* surface() const { return surface_; }

    // Shows `layer` (none: no overlay) built for a picture of `size`, instead of the overlay
    // shown so far.
    void show(std::shared_ptr<const Layer> layer, QSizeF size);
    const std::shared_ptr<const Layer>& over() const { return over_; }
    QSizeF picture() const { return picture_; }
    // Where the overlay lands in the view; empty without one.
    QRectF overlayRect() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Overlay;

    VideoSurface* const surface_;
    Overlay* const overlay_;
    QPointer<AbstractPlayer> player_;
    std::shared_ptr<const Layer> over_;
    QSizeF picture_;
};
