#pragma once
#include "core/Camera.h"

#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class AbstractPlayer;
class ChipLabel;
class TileDecor;
class VideoSurface;

// The tile at the head of the wall's strip that stands for quad mode: the four quad cameras at
// once, 2 x 2 in quad slot order, under the chip " 4 Cameras ". Main thread only.
class FourTile : public QWidget {
    Q_OBJECT
public:
    // `players` indexed by the camera's value, as the engine holds them.
    explicit FourTile(const std::vector<std::unique_ptr<AbstractPlayer>>& players, QWidget* parent = nullptr);

    std::function<void()> onClick;     // a press
    ChipLabel* const chip;

    // The cameras shown, in quad slot order (at most four); slots beyond them are black.
    const std::vector<Camera>& cams() const { return cams_; }
    void setCams(std::vector<Camera> cams);
    // Quad mode is the view shown big: the pictures at 0.4 and a dim chip. Acts on every call.
    bool current() const { return current_; }
    void setCurrent(bool on);

    VideoSurface* feed(int slot) const { return feeds_[size_t(slot)]; }
    const TileDecor* decor() const { return decor_; }
    // The four cells of a tile of `size`, unflipped (y 0 is the bottom): slot 0 top-left,
    // 1 top-right, 2 bottom-left, 3 bottom-right, with a 1-point black cross between them.
    static std::array<QRectF, 4> cellRects(QSizeF size);

    void relayout();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::vector<AbstractPlayer*> players_;
    std::array<VideoSurface*, 4> feeds_{};
    TileDecor* decor_;
    std::vector<Camera> cams_;
    bool current_ = false;
};
