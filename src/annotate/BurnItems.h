#pragma once
#include "annotate/VellDoc.h"
#include "core/PlacedPieces.h"

#include <QImage>
#include <QRect>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

// The annotation items burned into an export: each visible item over the picture of its camera,
// fading in over 0.25 s and out over 0.2 s of its span, as the output's keys (30 a second) step.
// A still item is drawn once; a zoom inset magnifies the moving picture, so it is drawn again from
// a grabbed frame 12 times a second of recording time, kept in a small cache of the latest
// drawings rather than one per twelfth of a second. Made once per export; then paint() and
// state() may be called from any number of threads at once.
class BurnItems {
public:
    // The picture of `file` at `seconds` into it, at its full size; none when it cannot be had.
    using Grab = std::function<std::optional<QImage>(const QString& file, double seconds)>;
    static constexpr double keysPerSecond = 30;
    static constexpr double framesPerSecond = 12;

    // `grab` defaults to FrameGrabber with a tolerance of 0.05 s. `cached` is the most zoom
    // drawings kept at once.
    BurnItems(PlacedPieces placed, const VellDoc& doc, Grab grab = {}, size_t cached = 12);

    // Whether no item shows at any key: then there is nothing to burn in.
    bool empty() const { return items_.empty(); }
    // The items at output time `t` into a painter over the output picture (pixels, y down).
    void paint(QPainter& p, double t);
    // Numbers that change exactly when what paint(t) draws does.
    std::vector<double> state(double t) const;

private:
    struct Entry {
        const PlacedPieces::Placed* piece = nullptr;
        double te = 0;  // seconds on the recording's timeline
    };
    struct Item {
        VellItem item;
        PlacedPieces::Placed q;  // the piece of its first visible key: its geometry throughout
        QImage still;            // a still item, trimmed to what it paints
        QRect box;               // where `still` lies (output pixels from q's picture origin), or a
                                 // zoom drawing's box in editor units
    };
    int key(double t) const;
    std::optional<Entry> entry(const Item& item, int key) const;
    static double opacity(const VellItem& item, double te);
    // A zoom inset drawn for frame `f`, from the picture at the first key of that frame.
    QImage zoomed(size_t index, int key, const Entry& at);
    QImage drawZoom(const Item& item, const Entry& at) const;

    PlacedPieces placed_;
    int keys_ = 0;
    Grab grab_;
    std::vector<Item> items_;

    // The latest zoom drawings by (item, frame index), most recent first; a drawing still being
    // made is shared with every thread that asks for it meanwhile.
    using Made = std::pair<size_t, int>;
    std::mutex lock_;  // guards recent_ and made_
    const size_t cached_;
    std::list<Made> recent_;
    std::map<Made, std::shared_future<QImage>> made_;
};
