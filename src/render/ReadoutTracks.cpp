#include "render/ReadoutTracks.h"

#include "core/Telemetry.h"
#include "media/Asset.h"
#include "platform/Geocoder.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <map>

namespace {
constexpr double kStep = 0.1;           // seconds of a piece between keyframes
constexpr double kLookupEvery = 20;     // seconds of export time between place lookups
constexpr double kLookupPause = 1.1;    // seconds the build waits after each lookup
constexpr double kFloor = 0.001;        // bars that scale with a value never collapse to nothing

// The driving data of one front-camera file.
struct FrontData {
    std::int64_t frames = 0;
    double duration = 0;  // seconds, above 0
    std::vector<Telemetry::Sample> samples;  // in frame order, not empty
};

// Each front file read once per call; a file that could not be read is remembered as such.
class FrontFiles {
public:
    const FrontData* of(const QString& clip) {
        const QString front = Hud::frontPath(clip);
        auto known = known_.find(front);
        if (known == known_.end()) known = known_.emplace(front, read(front)).first;
        return known->second ? &*known->second : nullptr;
    }

private:
    static std::optional<FrontData> read(const QString& front) {
        if (!QFileInfo(front).isFile()) return std::nullopt;
        std::optional<Telemetry::Result> data = Telemetry::read(front);
        if (!data || data->samples.empty()) return std::nullopt;
        const Asset asset = Asset::load(front);
        const double seconds = asset.ok() ? asset.duration.seconds() : 0;
        if (!(seconds > 0)) return std::nullopt;
        return FrontData{data->frames, seconds, std::move(data->samples)};
    }
    std::map<QString, std::optional<FrontData>> known_;
};

// The record of the picture at `seconds` into the file: the last at or before that picture's
// frame, the first when all lie after it.
const Telemetry::Sample& sampleAt(const FrontData& data, double seconds) {
    const double target = std::round(seconds / data.duration * double(data.frames));
    const auto after = std::upper_bound(data.samples.begin(), data.samples.end(), target,
                                        [](double frame, const Telemetry::Sample& s) { return frame < double(s.frame); });
    return after == data.samples.begin() ? data.samples.front() : *std::prev(after);
}

QString speedText(float speed) {
    const double mph = std::round(double(speed) * 2.23694);
    // Beyond what a 64-bit number holds is no speed either.
    if (!std::isfinite(mph) || std::fabs(mph) >= 9.2e18) return {};
    return QString::number(qint64(mph));
}

QString gearText(std::int64_t gear) {
    static const QString letters[] = {QStringLiteral("P"), QStringLiteral("D"), QStringLiteral("R"), QStringLiteral("N")};
    return gear >= 0 && gear <= 3 ? letters[gear] : QString();
}

QString assistText(std::int64_t ap) {
    static const QString names[] = {QStringLiteral("FSD"), QStringLiteral("Autosteer"), QStringLiteral("TACC")};
    return ap >= 1 && ap <= 3 ? names[ap - 1] : QString();
}

bool hasPosition(const Telemetry::Sample& s) { return s.lat != 0 || s.lon != 0; }
}  // namespace

void ReadoutTracks::easeIn(std::vector<double>& shown) {
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] != 1 || (i > 0 && shown[i - 1] != 0)) continue;
        // Only the samples of the ramp that show are set; one without data keeps its 0.
        for (size_t k = 0; k <= 5 && i + k < shown.size(); ++k)
            if (shown[i + k] == 1) shown[i + k] = double(k) / 5;
    }
}

std::optional<ReadoutTracks> ReadoutTracks::sample(const std::vector<Hud::Piece>& pieces, double total, bool loc,
                                                   const QString& place, bool ease) {
    if (pieces.empty()) return std::nullopt;
    const bool trendShown = Telemetry::showTrend();
    ReadoutTracks r;
    r.total = total;
    FrontFiles fronts;
    QString running = place;
    double lastLookup = -100;
    // Without a geocoder that answers, every lookup would give "" after its pause.
    const bool lookUp = loc && Geocoder::answers();
    bool seen = false;

    for (const Hud::Piece& piece : pieces) {
        const FrontData* data = fronts.of(piece.file);
        seen = seen || data;
        // Repeated addition, as the steps were always taken: a piece of 1.0 s gets 11 keyframes.
        for (double k = 0; k < piece.dur; k += kStep) {
            const double at = piece.start + k;
            r.times.push_back(at);
            if (!data) {
                r.shown.push_back(0);
                r.speedTexts.emplace_back();
                r.gearTexts.emplace_back();
                r.assistTexts.emplace_back();
                r.assistOn.push_back(0);
                r.places.emplace_back();
                r.headings.emplace_back();
                r.leftOn.push_back(0);
                r.rightOn.push_back(0);
                r.wheelAngles.push_back(0);
                r.brakeLevels.push_back(kFloor);
                r.pedalLevels.push_back(kFloor);
                r.trendOn.push_back(0);
                r.trendOff.push_back(1);
                r.decelLevels.push_back(kFloor);
                r.accelLevels.push_back(kFloor);
                continue;
            }
            const Telemetry::Sample& d = sampleAt(*data, k + piece.ss);
            r.shown.push_back(1);
            r.speedTexts.push_back(speedText(d.speed));
            r.gearTexts.push_back(gearText(d.gear));
            r.assistTexts.push_back(assistText(d.ap));
            r.assistOn.push_back(d.ap > 0 ? 1 : 0);
            if (lookUp && hasPosition(d) && at - lastLookup >= kLookupEvery) {
                const QString found = Hud::place(d.lat, d.lon);
                lastLookup = at;
                if (!found.isEmpty()) running = found;
                Geocoder::sleep(kLookupPause);
            }
            r.places.push_back(running);
            r.headings.push_back(hasPosition(d) && std::isfinite(d.heading) ? Telemetry::point(d.heading) : QString());
            r.leftOn.push_back(d.left ? 1 : 0);
            r.rightOn.push_back(d.right ? 1 : 0);
            // A steering angle that is not a number leaves the wheel upright.
            r.wheelAngles.push_back(std::isfinite(d.steer) ? double(d.steer) * -M_PI / 180 : 0);
            r.brakeLevels.push_back(d.brake ? 1 : kFloor);
            const double pedal = double(d.pedal) / 100;
            r.pedalLevels.push_back(std::isnan(pedal) ? kFloor : std::clamp(pedal, kFloor, 1.0));
            const bool trend = trendShown && d.trend.has_value();
            const float change = trend ? *d.trend : 0;
            r.trendOn.push_back(trend ? 1 : 0);
            r.trendOff.push_back(trend ? 0 : 1);
            r.decelLevels.push_back(std::max(double(Telemetry::level(-change)), kFloor));
            r.accelLevels.push_back(std::max(double(Telemetry::level(change)), kFloor));
        }
    }
    if (!seen || !(total > 0) || r.times.empty()) return std::nullopt;
    if (ease) easeIn(r.shown);
    for (double t : r.times) r.keyTimes.push_back(std::min(t / total, 1.0));
    return r;
}
