#pragma once
#include <QRectF>
#include <algorithm>
#include <QSizeF>
#include <QTransform>
#include <functional>

// The annotation workspace's editor space: 1448 units wide and height() high, the main
// camera's picture scaled to that width. The live chevrons and path lie in the front camera's
// 1448 x 938 picture space centred in it, so they line up with annotations; the live path draws
// only while it is exactly 938. The workspace sets the hook; without it the height is 938.
struct EditorSpace {
    static constexpr double width = 1448;
    static constexpr double pictureHeight = 938;
    static inline std::function<double()> heightHook;
    static double height() { return heightHook ? heightHook() : pictureHeight; }

    // Picture space to a view of `size`: the editor space fitted and centred in the view, the
    // picture space centred in the editor space.
    static QTransform pictureToView(QSizeF size) {
        const double H = height(), s = std::min(size.height() / H, size.width() / width);
        QTransform t;
        t.translate((size.width() - width * s) / 2, (size.height() - H * s) / 2);
        t.scale(s, s);
        t.translate(0, (H - pictureHeight) / 2);
        return t;
    }
    // The editor space in picture space: what a drawing is clipped to.
    static QRectF area() {
        const double H = height();
        return QRectF(0, -(H - pictureHeight) / 2, width, H);
    }
};
