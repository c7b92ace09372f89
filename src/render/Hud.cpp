/*
 * Entry point of the readout: samples the pieces into tracks, then passes them to one of two
 * layouts. Its helpers make a place lookup wait for its answer and find the front camera's file.
 */
#include "render/Hud.h"

#include "platform/Geocoder.h"
#include "platform/Queue.h"
#include "render/ReadoutTracks.h"

#include <QRegularExpression>

#include <future>

std::shared_ptr<const Layer> Hud::layer(QSizeF size, const std::vector<Piece>& pieces, double total, const QString& car,
                                        bool loc, const QString& place, bool ease, bool wide) {
    const std::optional<ReadoutTracks> tracks = ReadoutTracks::sample(pieces, total, loc, place, ease);
    if (!tracks) return nullptr;
    return wide ? strip(*tracks, size.width(), car, loc) : card(*tracks, size.width(), car, loc);
}

QString Hud::place(double lat, double lon) {
    // The answer comes on the main thread, which waiting here would block.
    if (Queue::isMainThread()) return {};
    // Shared with the callback, so the promise lives until set_value() has returned, even if get()
    // wakes first and this function is left.
    auto answer = std::make_shared<std::promise<QString>>();
    std::future<QString> name = answer->get_future();
    Geocoder::place(lat, lon, [answer](const QString& text) { answer->set_value(text); });
    return name.get();
}

QString Hud::frontPath(const QString& path) {
    // Anchored at the end, so only the camera suffix changes: "a-left_pillar.mp4" becomes
    // "a-front.mp4".
    static const QRegularExpression other(
        QStringLiteral("-(back|left_repeater|right_repeater|left_pillar|right_pillar)\\.mp4$"));
    QString front = path;
    const QRegularExpressionMatch match = other.match(path);
    if (match.hasMatch()) front.replace(match.capturedStart(), match.capturedLength(), QStringLiteral("-front.mp4"));
    return front;
}
