#pragma once
#include "core/BurnIn.h"
#include "core/EventTimeline.h"
#include "core/PlacedPieces.h"
#include "core/TurnFinder.h"
#include "layers/Layer.h"

#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

// The burned-in overlay of landscape exports: the self-driving path ribbon over the front
// camera's picture, the turn chevrons of the turns made under FSD, and the annotation items,
// each a layer whose changes are discrete keyframe tracks at 30 keys a second of the output.
// Stateless.
class Burn {
public:
    static constexpr double keysPerSecond = 30;

    // One output piece, laid end to end with the others from output time 0.
    using Piece = PlacedPieces::Piece;

    // The output's keys: i / 30 s for every i below ceil(total x 30).
    static std::vector<double> keys(double total);
    // One value per key as a discrete track over an output lasting `total`.
    template <class T>
    static Track<T> track(double total, std::vector<T> values);
    // The box of a picture's pixels whose alpha is above 2, which its layer is trimmed to; empty
    // when there are none.
    static QRect painted(const QImage& picture);

    // What the overlay draws from, for the recording the export's files come from.
    struct Source {
        std::vector<Slot> slots;             // the recording's clips, in timeline order
        std::vector<Turn> turns;             // turn-signal manoeuvres under FSD (recording time)
        std::vector<TurnFinder::P> drive;    // the driving track the path is integrated from
        // The annotation document's items over the placed pieces, one layer each in document
        // order, keyed like the rest at keys(); called on the render's thread. Empty: no items.
        std::function<std::vector<std::shared_ptr<const Layer>>(const PlacedPieces& placed)> items;
    };
    // The slots holding any of `files`, each with the slot before and after it.
    static std::set<int> searched(const std::vector<Slot>& slots, const QStringList& files);
    // The source of an export of `files` from `burnIn`'s recording: its clips and items, and the
    // turns and driving track found afresh in the searched slots (none when no slot holds one of
    // the files). Blocks while it reads the clips; any thread.
    static Source source(const BurnIn& burnIn, const QStringList& files);

    // The overlay over a picture of `size` for `pieces` in playing order (placed by PlacedPieces:
    // a piece that cannot be placed still moves the later ones on), or none when there is
    // nothing to show: no length, no piece placed, or no layer made. The path needs the vehicle
    // setting and "fsdpath" (FSDPath::on) and the clip's camera pitch (PitchStore, prepared
    // beforehand), the chevrons "chevrons" not "off". Blocks while it reads the files; any thread.
    static std::shared_ptr<const Layer> layer(QSizeF size, const std::vector<Piece>& pieces, const Source& from);

private:
    static void addRibbon(Layer& root, const PlacedPieces& placed, const std::vector<TurnFinder::P>& drive);
    static void addChevrons(Layer& root, const PlacedPieces& placed, const std::vector<Turn>& turns);
};

template <class T>
Track<T> Burn::track(double total, std::vector<T> values) {
    std::vector<double> times;
    times.reserve(values.size());
    for (double key : keys(total)) times.push_back(std::min(key / total, 1.0));
    return Track<T>::keyed(times, std::move(values), total);
}
