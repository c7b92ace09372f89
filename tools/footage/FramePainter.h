#pragma once
#include "DriveScript.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// Paints one camera picture in 8-bit 4:2:0 planes: a top-down soft grid of the ground that scrolls
// with the car's position and turns with its heading (each camera looks its own way), in the
// camera's own colour; the frame-number barcode along the top edge; and the camera key and frame
// number as text below it.
class FramePainter {
public:
    struct Planes {
        uint8_t* y;
        uint8_t* u;
        uint8_t* v;
        int strideY;
        int strideU;
        int strideV;
    };

    FramePainter(const QString& camera, int width, int height);
    void paint(const Planes& planes, int64_t frame, const DriveScript::Pose& pose) const;
    // A light square, a quarter of the picture's height a side, centred vertically, its left edge
    // `progress` (0 to 1) of the way from the left border to the right.
    void paintBlock(const Planes& planes, double progress) const;
    // Stretches the limited-range picture to full range (luma 16..235 to 0..255, chroma likewise).
    void stretchToFullRange(const Planes& planes) const;

private:
    void paintGround(const Planes& p, const DriveScript::Pose& pose) const;
    void paintLabel(const Planes& p, int64_t frame) const;

    int width_, height_;
    QByteArray name_;
    double mount_;  // degrees the camera looks away from the car's heading
    uint8_t shadeA_, shadeB_, u_, v_;  // ground luma from dark to light, chroma
};
