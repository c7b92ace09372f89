#pragma once
#include "core/Camera.h"
#include "core/EventTimeline.h"
#include "core/TurnFinder.h"
#include "layers/Layer.h"

#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

// The burned-in overlay of landscape exports: the self-driving path ribbon over the front
// camera's picture, the turn chevrons of the turns made under FSD, and the annotation items,
// each a layer whose changes are discrete keyframe tracks at 30 keys a second of the output.
// Stateless.
class Burn {
public:
    static constexpr double keysPerSecond = 30;

    // One output piece, laid end to end with the others from output time 0.
    struct Piece {
        QString file;
        double ss = 0;   // start in the file, seconds (the loader's start skip included)
        double dur = 0;
    };

    // A piece found in its recording and placed in the output frame.
    struct Placed {
        double start = 0;   // on the output timeline: the sum of every earlier piece's length
        double dur = 0;
        double event = 0;   // where it begins on the recording's timeline
        Camera camera = Camera::front;
        double H = 0;       // the picture's height in the 1448-wide editor space, rounded
        double k = 0;       // output pixels per editor unit
        double ox = 0, oy = 0;  // left and bottom margins of the fitted picture in the output
        QString file;
        double ss = 0;
    };

    // The pieces of an export placed: each in the slot and camera whose file it plays and fitted
    // (centred) into the output frame. A piece whose file is in no slot or has no picture is left
    // out, and still advances the output time of the pieces after it. A plain value; any thread.
    class Placement {
    public:
        // A file's picture size; Asset::load's natural size by default.
        using Natural = std::function<QSize(const QString& file)>;
        Placement(QSizeF frame, const std::vector<Piece>& pieces, const std::vector<Slot>& slots,
                  const Natural& natural = {});

        QSizeF frame() const { return frame_; }
        double total() const { return total_; }
        const std::vector<Placed>& placed() const { return placed_; }
        // The piece showing `camera` at output time `t`: the last one starting by t (to within
        // 0.1 ms), when it is of that camera and t lies before its end; else none.
        const Placed* on(Camera camera, double t) const;
        // The output's keys: i / 30 s for every i below ceil(total x 30).
        std::vector<double> keys() const;
        // One value per key as a discrete track over the output.
        template <class T>
        Track<T> track(std::vector<T> values) const;

    private:
        QSizeF frame_;
        double total_ = 0;
        std::vector<Placed> placed_;
    };

    // What the overlay draws from: filled by the annotation workspace for the recording the
    // export's files come from.
    struct Source {
        std::vector<Slot> slots;             // the recording's clips, in timeline order
        std::vector<Turn> turns;             // turn-signal manoeuvres under FSD (recording time)
        std::vector<TurnFinder::P> drive;    // the driving track the path is integrated from
        // The annotation document's items over the placed pieces, one layer each in document
        // order, keyed like the rest at Placement::keys(); empty: no items.
        std::function<std::vector<std::shared_ptr<const Layer>>(const Placement& placement)> items;
    };

    // The overlay over a picture of `size` for `pieces` in playing order, or none when there is
    // nothing to show: no length, no piece placed, or no layer made. The path needs the vehicle
    // setting and "fsdpath" (FSDPath::on) and the clip's camera pitch (PitchStore, prepared
    // beforehand), the chevrons "chevrons" not "off". Blocks while it reads the files; any thread.
    static std::shared_ptr<const Layer> layer(QSizeF size, const std::vector<Piece>& pieces, const Source& from);

private:
    static void addRibbon(Layer& root, const Placement& placement, const std::vector<TurnFinder::P>& drive);
    static void addChevrons(Layer& root, const Placement& placement, const std::vector<Turn>& turns);
};

template <class T>
Track<T> Burn::Placement::track(std::vector<T> values) const {
    std::vector<double> times;
    times.reserve(values.size());
    for (double key : keys()) times.push_back(std::min(key / total_, 1.0));
    return Track<T>::keyed(times, std::move(values), total_);
}
