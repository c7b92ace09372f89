#pragma once
#include "render/Hud.h"

#include <QString>

#include <optional>
#include <vector>

// The driving data of an export sampled every 0.1 s of each piece into parallel tracks, one entry
// per keyframe, from which the readout's card and strip are built. Keyframes without driving
// data take the values that show nothing.
struct ReadoutTracks {
    double total = 0;                  // the export's length, seconds
    std::vector<double> times;         // on the export's timeline, seconds
    std::vector<double> keyTimes;      // min(time / total, 1)
    std::vector<double> shown;         // visibility 0 ... 1, eased in where the data begins
    std::vector<QString> speedTexts;   // miles per hour, whole; empty when not a finite number
    std::vector<QString> gearTexts;    // "P", "D", "R", "N" or empty
    std::vector<QString> assistTexts;  // "FSD", "Autosteer", "TACC" or empty
    std::vector<double> assistOn;      // 1 for any assist state above 0
    std::vector<QString> places;       // the running place text
    std::vector<QString> headings;     // compass point where the car has a position
    std::vector<double> leftOn, rightOn;
    std::vector<double> wheelAngles;   // radians, counter-clockwise; a right turn of the wheel is negative
    std::vector<double> brakeLevels;   // 1 braking, else 0.001
    std::vector<double> pedalLevels;   // 0.001 ... 1
    std::vector<double> trendOn, trendOff;
    std::vector<double> decelLevels, accelLevels;  // at least 0.001

    size_t size() const { return times.size(); }

    // The tracks of `pieces` (in export order, `start` ascending) of an export lasting `total`:
    // each piece's front-camera driving data (each front file read once per call, a failure
    // remembered too), a keyframe every 0.1 s while it lasts (none for a piece of zero length),
    // place names looked up when `loc` (at most once per 20 s of export time, the first from
    // `place`, each lookup followed by a 1.1 s pause), and with `ease` a fade-in over six
    // keyframes wherever the data begins. None when no piece has driving data, `total` is not
    // above 0 or no keyframe was made. Blocks while it reads files and looks up places; never
    // on the main thread when `loc`.
    static std::optional<ReadoutTracks> sample(const std::vector<Hud::Piece>& pieces, double total, bool loc,
                                               const QString& place, bool ease);
    // Six keyframes of fade-in wherever the shown track turns from 0 (or the start) to 1.
    static void easeIn(std::vector<double>& shown);
};
