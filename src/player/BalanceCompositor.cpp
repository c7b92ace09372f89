/*
 * Composes one export frame from a request: checks its inputs, recolours the source picture, then
 * paints it through the transform onto a black frame. Every failed check leaves through the same
 * error value, before anything is drawn.
 */
#include "player/BalanceCompositor.h"

#include <QColorSpace>
#include <QPainter>

namespace {
BalanceCompositor::Result failed() { return {QImage(), BalanceCompositor::Error{QStringLiteral("zt"), 5}}; }
}  // namespace

BalanceCompositor::Result BalanceCompositor::render(const Request& request) {
    const BalanceInstruction* instruction = request.instruction;
    if (!instruction) return failed();
    const auto source = request.sources.constFind(instruction->track);
    if (source == request.sources.constEnd() || source->isNull()) return failed();
    if (request.renderSize.isEmpty()) return failed();
    QImage out(request.renderSize, QImage::Format_RGB32);
    if (out.isNull()) return failed();

    // The curve works on source pixels, before the picture is moved and resampled.
    QImage picture = *source;
    if (instruction->curve) ColorCurve::apply(Balance::filter(*instruction->curve), picture);

    // A new QImage has undefined pixels, and the transformed picture may not cover the whole
    // frame.
    out.fill(Qt::black);
    {
        // The scope ends the painter before `out` is tagged and returned, as an image shouldn't be
        // changed or copied while it is painted on.
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(instruction->transform);
        painter.drawImage(QPointF(0, 0), picture);
    }
    if (source->colorSpace().isValid()) out.setColorSpace(source->colorSpace());
    return {out, std::nullopt};
}
