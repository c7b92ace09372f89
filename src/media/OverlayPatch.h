#pragma once
#include <QImage>
#include <QPoint>

// A piece of overlay laid "over" an output picture: a premultiplied ARGB picture whose top-left
// pixel lands at `at` (device pixels, y downward).
struct OverlayPatch {
    QPoint at;
    QImage image;
};
