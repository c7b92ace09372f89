#include "render/Hud.h"

#include <QRegularExpression>

// The readout is drawn by the readout layer, still to come: until then there is none, and the
// renderer adds nothing for it.
std::shared_ptr<const Layer> Hud::layer(QSizeF, const std::vector<Piece>&, double, const QString&, bool,
                                        const QString&, bool, bool) {
    return nullptr;
}

QString Hud::frontPath(const QString& path) {
    static const QRegularExpression other(
        QStringLiteral("-(back|left_repeater|right_repeater|left_pillar|right_pillar)\\.mp4$"));
    QString front = path;
    const QRegularExpressionMatch match = other.match(path);
    if (match.hasMatch()) front.replace(match.capturedStart(), match.capturedLength(), QStringLiteral("-front.mp4"));
    return front;
}
