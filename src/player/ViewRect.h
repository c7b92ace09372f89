#pragma once
#include <QRect>
#include <QRectF>
#include <cmath>

// A rectangle given unflipped (origin at the bottom-left of a parent `height` high) as a
// widget's geometry: mirrored, and with each edge rounded to the nearest pixel so that
// neighbouring rectangles keep their gaps.
inline QRect viewRect(const QRectF& unflipped, qreal height) {
    const qreal minY = unflipped.y(), maxY = unflipped.y() + unflipped.height();
    const int left = int(std::lround(unflipped.x())), right = int(std::lround(unflipped.x() + unflipped.width()));
    const int top = int(std::lround(height - maxY)), bottom = int(std::lround(height - minY));
    return QRect(left, top, right - left, bottom - top);
}
