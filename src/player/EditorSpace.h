#pragma once
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <algorithm>

// The annotation workspace's editor space: 1448 units wide and `height` high, the main camera's
// picture scaled to that width (938 until the workspace has measured it). The live chevrons and
// path lie in the front camera's 1448 x 938 picture space centred in it, so they line up with
// annotations; the live path draws only while the height is exactly 938.
struct EditorSpace {
    static constexpr double width = 1448;
    static constexpr double pictureHeight = 938;

    // Picture space to a view of `size`: the editor space `height` high fitted and centred in the
    // view, the picture space centred in the editor space.
    static QTransform pictureToView(QSizeF size, double height) {
        const double s = std::min(size.height() / height, size.width() / width);
        QTransform t;
        t.translate((size.width() - width * s) / 2, (size.height() - height * s) / 2);
        t.scale(s, s);
        t.translate(0, (height - pictureHeight) / 2);
        return t;
    }
    // The editor space `height` high in picture space: what a drawing is clipped to.
    static QRectF area(double height) { return QRectF(0, -(height - pictureHeight) / 2, width, height); }
};
