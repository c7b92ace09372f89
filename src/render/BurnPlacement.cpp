/*
 * Turns the export's pieces into placements: when each starts in the output, when it happened in
 * the recording, and how its picture sits in the frame. The constructor fills placed_ and total_
 * in one pass; on() and keys() only read them.
 */
#include "render/Burn.h"

#include "core/EventLoader.h"
#include "media/Asset.h"

#include <QHash>

#include <algorithm>
#include <cmath>

Burn::Placement::Placement(QSizeF frame, const std::vector<Piece>& pieces, const std::vector<Slot>& slots,
                           const Natural& natural)
    : frame_(frame) {
    QHash<QString, QSize> sizes;  // each file opened once
    const auto sizeOf = [&](const QString& file) {
        auto known = sizes.constFind(file);
        if (known == sizes.constEnd())
            known = sizes.insert(file, natural ? natural(file) : Asset::load(file).naturalSize);
        return *known;
    };
    double start = 0;
    for (const Piece& piece : pieces) {
        const double at = start;
        // Moved on before either `continue`: with pieces of 2, 3 and 4 s and the second unplaced,
        // the third still starts at 5.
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
        const QSize natural = sizeOf(piece.file);
        if (natural.width() <= 0 || natural.height() <= 0) continue;
        const double w = natural.width(), h = natural.height();
        // Fits the whole picture inside the frame. A 1280x960 clip in 1920x1080 gives s = 1.125, H
        // = 1086, k = 1440 / 1448, ox = 240 and oy = 0.
        const double s = std::min(frame.width() / w, frame.height() / h);
        Placed p;
        p.start = at;
        p.dur = piece.dur;
        p.event = holder->startSec() + piece.ss - EventLoader::skip().seconds();
        p.camera = camera;
        p.H = std::round(h * 1448 / w);
        p.k = s * w / 1448;
        p.ox = (frame.width() - s * w) / 2;
        p.oy = (frame.height() - s * h) / 2;
        p.file = piece.file;
        p.ss = piece.ss;
        placed_.push_back(p);
    }
    total_ = start;
}

const Burn::Placed* Burn::Placement::on(Camera camera, double t) const {
    // The latest piece begun by t decides alone; if it has ended or shows another camera, earlier
    // ones are not tried. The 0.0001 s lets a key rounded just below a start count as begun.
    for (auto p = placed_.rbegin(); p != placed_.rend(); ++p) {
        if (p->start > t + 0.0001) continue;
        return p->camera == camera && t < p->start + p->dur ? &*p : nullptr;
    }
    return nullptr;
}

std::vector<double> Burn::Placement::keys() const {
    std::vector<double> out;
    if (!(total_ > 0)) return out;
    const int n = int(std::ceil(total_ * keysPerSecond));
    out.reserve(size_t(n));
    for (int i = 0; i < n; ++i) out.push_back(i / keysPerSecond);
    return out;
}
