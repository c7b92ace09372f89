/*
 * Turns stretches of camera files into placements for drawing: the constructor matches each to a
 * slot and camera, fits its picture into the frame and stores it in output order, and on()
 * searches that list from the back.
 */
#include "core/PlacedPieces.h"

#include "core/EventLoader.h"
#include "media/Asset.h"

#include <algorithm>
#include <cmath>

PlacedPieces::PlacedPieces(QSizeF frame, const std::vector<Piece>& pieces, const std::vector<Slot>& slots,
                           const Natural& natural)
    : frame_(frame) {
    const Natural size = natural ? natural : [](const QString& file) { return Asset::load(file).naturalSize; };
    double start = 0;
    for (const Piece& piece : pieces) {
        const double at = start;
        start += piece.dur;
        const Slot* holder = nullptr;
        Camera camera = Camera::front;
        for (const Slot& slot : slots) {
            const auto match = std::find_if(slot.urls.begin(), slot.urls.end(), [&](const auto& u) { return u.second == piece.file; });
            if (match == slot.urls.end()) continue;
            holder = &slot;
            camera = match->first;
            break;
        }
        if (!holder) continue;
        const QSize n = size(piece.file);
        if (n.width() <= 0 || n.height() <= 0) continue;
        const double s = std::min(frame.width() / n.width(), frame.height() / n.height());
        Placed p;
        p.start = at;
        p.dur = piece.dur;
        // ss counts the start skip, so it comes off again: a slot at 60 s, ss 5 and a skip of 2
        // give 63.
        p.event = holder->startSec() + piece.ss - EventLoader::skip().seconds();
        p.camera = camera;
        p.H = std::round(n.height() * 1448.0 / n.width());
        // A 1448x938 picture in a 1920x1080 frame gets s and k of about 1.151, ox about 126 and oy
        // 0.
        p.k = s * n.width() / 1448;
        p.ox = (frame.width() - s * n.width()) / 2;
        p.oy = (frame.height() - s * n.height()) / 2;
        p.file = piece.file;
        p.ss = piece.ss;
        placed_.push_back(p);
    }
    total_ = start;
}

const PlacedPieces::Placed* PlacedPieces::on(Camera camera, double t) const {
    for (auto p = placed_.rbegin(); p != placed_.rend(); ++p) {
        if (p->start > t + 0.0001) continue;
        // The latest piece started by t decides alone: on another camera or past its end, earlier
        // pieces are not tried.
        return p->camera == camera && t < p->start + p->dur ? &*p : nullptr;
    }
    return nullptr;
}
