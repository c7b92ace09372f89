#include "annotate/BurnItems.h"

#include "annotate/VellRender.h"
#include "media/FrameGrabber.h"
#include "render/Burn.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <future>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <utility>

namespace {
using Placed = PlacedPieces::Placed;

// `item` alone, settled, just inside its span, into a picture `scale` pixels per editor unit.
QImage drawn(const VellItem& item, double height, double scale, const QImage& frame) {
    QImage image(int(std::lround(VellRender::width * scale)), int(std::lround(height * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.scale(scale, scale);
    VellRender::Moment moment;
    moment.items = {item};
    moment.time = item.from + 0.01;
    moment.settled = true;
    moment.frame = frame;
    moment.px = scale;
    moment.height = height;
    VellRender::draw(p, moment);
    return image;
}

// Where an item shows at one key: the piece of its camera then, and the recording's time.
struct Shown {
    const Placed* piece = nullptr;
    double te = 0;
};

std::vector<std::optional<Shown>> shownAt(const PlacedPieces& placed, const std::vector<double>& keys, const VellItem& item) {
    std::vector<std::optional<Shown>> out;
    out.reserve(keys.size());
    for (double t : keys) {
        const Placed* p = placed.on(item.camera(), t);
        const double te = p ? t - p->start + p->event : 0;
        if (p && item.from <= te && te <= item.to) out.push_back(Shown{p, te});
        else out.emplace_back();
    }
    return out;
}

double opacity(const VellItem& item, double te) {
    return std::clamp(std::min((te - item.from) * 4, (item.to - te) / 0.2), 0.0, 1.0);
}

int frameIndex(double te) { return int(std::floor(te * BurnItems::framesPerSecond + 1e-9)); }

// The latest drawings by (inset, frame index), most recent first, each made once; a drawing still
// being made is shared with every thread that asks for it meanwhile. Any thread.
class RecentDrawings {
public:
    using Id = std::pair<size_t, int>;
    explicit RecentDrawings(size_t kept) : kept_(std::max<size_t>(kept, 1)) {}

    QImage get(const Id& id, const std::function<QImage()>& make) {
        std::promise<QImage> making;
        std::shared_future<QImage> image;
        bool mine = false;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            recent_.remove(id);
            recent_.push_front(id);
            const auto found = made_.find(id);
            if (found != made_.end()) {
                image = found->second;
            } else {
                image = making.get_future().share();
                made_.emplace(id, image);
                mine = true;
                while (recent_.size() > kept_) {
                    made_.erase(recent_.back());
                    recent_.pop_back();
                }
            }
        }
        if (mine) making.set_value(make());
        return image.get();
    }

private:
    const size_t kept_;
    std::mutex lock_;  // guards recent_ and made_
    std::list<Id> recent_;
    std::map<Id, std::shared_future<QImage>> made_;
};

// A grab that keeps the file it last read open: an inset's twelfths come mostly in order, so each
// picture is decoded on to from the one before instead of sought. Any thread, one at a time.
BurnItems::Grab grabberOfItsOwn() {
    struct Held {
        std::mutex lock;
        std::unique_ptr<FrameGrabber> grabber;
    };
    auto held = std::make_shared<Held>();
    return [held](const QString& file, double seconds) {
        const std::lock_guard<std::mutex> hold(held->lock);
        if (!held->grabber || held->grabber->path() != file)
            held->grabber = std::make_unique<FrameGrabber>(file, QSize(16384, 16384), 0.05);
        return held->grabber->at(seconds);
    };
}

// One zoom inset of an export, shared by its layer's contents functions.
struct Inset {
    size_t index = 0;        // among the document's items
    VellItem item;
    double height = 0;       // the editor height of its geometry's piece
    QRect box;               // what it paints, in editor units
    Track<double> frames;    // the frame index shown at each key; -1 where it does not show
    std::map<int, std::pair<QString, double>> grabAt;  // frame index: file and time of its first key
    BurnItems::Grab grab;
    std::shared_ptr<RecentDrawings> recent;

    QImage picture(double t) const {
        const int f = int(frames.at(t, -1.0));
        if (f < 0) return {};
        return recent->get({index, f}, [&] {
            const auto& [file, seconds] = grabAt.at(f);
            // A failed grab draws the inset without its picture.
            return drawn(item, height, 1, grab(file, seconds).value_or(QImage())).copy(box);
        });
    }
};
}  // namespace

std::vector<std::shared_ptr<const Layer>> BurnItems::layers(const PlacedPieces& placed, const VellDoc& doc, Grab grab,
                                                            size_t cached) {
    const double total = placed.total();
    const std::vector<double> keys = Burn::keys(total);
    const double height = placed.frame().height();
    const auto recent = std::make_shared<RecentDrawings>(cached);
    // As the workspace draws them: the spotlights' darkening beneath every other item.
    std::vector<size_t> order(doc.items.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_partition(order.begin(), order.end(), [&](size_t i) { return doc.items[i].kind == VellKind::spot; });
    std::vector<std::shared_ptr<const Layer>> out;
    for (const size_t index : order) {
        const VellItem& item = doc.items[index];
        if (item.hidden || item.kind == VellKind::chev) continue;
        const std::vector<std::optional<Shown>> shown = shownAt(placed, keys, item);
        const auto first = std::find_if(shown.begin(), shown.end(), [](const auto& s) { return s.has_value(); });
        if (first == shown.end()) continue;
        const Placed q = *(*first)->piece;  // its geometry throughout

        auto layer = std::make_shared<Layer>();
        layer->opacity = 0;
        std::vector<double> opacities;
        opacities.reserve(shown.size());
        for (const auto& s : shown) opacities.push_back(s ? opacity(item, s->te) : 0);
        layer->tracks.opacity = Burn::track(total, std::move(opacities));

        if (item.kind != VellKind::zoom) {
            const QImage image = drawn(item, q.H, q.k, QImage());
            const QRect box = Burn::painted(image);
            if (box.isEmpty()) continue;
            layer->setFrame(QRectF(q.ox + box.x(), height - q.oy - box.y() - box.height(), box.width(), box.height()));
            layer->contents = image.copy(box);
            out.push_back(std::move(layer));
            continue;
        }

        auto inset = std::make_shared<Inset>();
        inset->index = index;
        inset->item = item;
        inset->height = q.H;
        // The inset is opaque and its picture stays inside it, so every frame paints this box.
        inset->box = Burn::painted(drawn(item, q.H, 1, QImage()));
        if (inset->box.isEmpty()) continue;
        std::vector<double> frames;
        frames.reserve(shown.size());
        for (const auto& s : shown) {
            if (!s) {
                frames.push_back(-1);
                continue;
            }
            const int f = frameIndex(s->te);
            frames.push_back(f);
            inset->grabAt.try_emplace(f, s->piece->file, s->te - s->piece->event + s->piece->ss);
        }
        inset->frames = Burn::track(total, std::move(frames));
        inset->grab = grab ? grab : grabberOfItsOwn();
        inset->recent = recent;
        const QRectF box(inset->box);
        const double k = q.k;
        layer->setFrame(QRectF(q.ox + box.x() * k, height - q.oy - (box.y() + box.height()) * k, box.width() * k,
                               box.height() * k));
        layer->madeContents = {[inset](double t) { return inset->picture(t); },
                               [inset](double t) { return inset->frames.at(t, -1.0); }};
        out.push_back(std::move(layer));
    }
    return out;
}
