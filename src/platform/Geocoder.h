#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Reverse geocoding: a position to a street and a town. Linux has no system geocoder and
// positions never leave the machine, so the geocoder in use by default answers nothing; tests
// put in their own.
class Geocoder {
public:
    struct Placemark {
        QString thoroughfare;  // the street
        QString locality;      // the town
    };
    using Done = std::function<void(const std::vector<Placemark>&)>;
    using Factory = std::function<std::unique_ptr<Geocoder>()>;

    // The clock lookups are timed by: `after` runs a function on the main thread some seconds
    // from now (each lookup's time-out), `sleep` blocks its caller (the pause a caller makes
    // between its lookups, so a geocoder is asked at a bounded rate).
    struct Clock {
        std::function<void(double seconds, std::function<void()> fn)> after;
        std::function<void(double seconds)> sleep;
    };

    virtual ~Geocoder() = default;
    // Starts one lookup; `done` runs at most once, on the main thread.
    virtual void reverse(double lat, double lon, Done done) = 0;
    // Ends the lookup; harmless after it answered.
    virtual void cancel() = 0;

    // Makes the geocoder of each lookup; an empty factory restores the default.
    static void setFactory(Factory factory);
    // A geocoder that can answer is in use (the default never does): callers that pause between
    // lookups skip them all without one.
    static bool answers();
    // Replaces the clock; an empty one (either function empty) restores the real clock.
    static void setClock(Clock clock);

    // The place line of a position: the first placemark's street and town, the non-empty ones
    // joined by ", "; "" when there is none or no answer came within `timeout` seconds (the
    // late answer is dropped; the lookup is cancelled at the time-out in any case). Names found
    // are kept for the run per position rounded to three decimals ("%.3f,%.3f"). Callable from
    // any thread; `done` runs once, on the main thread.
    static void place(double lat, double lon, std::function<void(const QString&)> done, double timeout = 6);
    // Blocks for `seconds` on the clock's sleep: the pause after a lookup. Never on the main thread.
    static void sleep(double seconds);
};
