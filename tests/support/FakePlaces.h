#pragma once
#include "platform/Geocoder.h"

#include <QObject>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// A geocoder for tests, put in for its lifetime: every lookup is answered on the main thread
// with what `answer` gives for the position (by default `marks`), at once or, while `held`,
// when released. Counts lookups and cancels. Main thread, except `asked`, read under its lock.
// A lookup's time-out on the real clock may cancel it after the fake has gone: that cancel is
// counted nowhere.
class FakeGeocoder {
public:
    FakeGeocoder();
    ~FakeGeocoder();

    std::vector<Geocoder::Placemark> marks;
    std::function<std::vector<Geocoder::Placemark>(double lat, double lon)> answer;
    bool held = false;
    // Answers the lookups held so far.
    void release();

    int lookups() const;
    int cancels() const;
    std::vector<std::pair<double, double>> asked() const;

private:
    class Lookup;
    mutable std::mutex lock_;  // guards everything below
    int lookups_ = 0;
    int cancels_ = 0;
    std::vector<std::pair<double, double>> asked_;
    std::vector<std::function<void()>> pending_;
    QObject context_;
    std::shared_ptr<FakeGeocoder*> self_ = std::make_shared<FakeGeocoder*>(this);  // null once gone
};

// A clock for place lookups, put in for its lifetime: time-outs wait until the test moves the
// clock on, and sleeps return at once, each one written down.
class FakeClock {
public:
    FakeClock();
    ~FakeClock();

    // Moves the clock on, running (on this thread, the main one) the functions then due.
    void advance(double seconds);
    std::vector<double> sleeps() const;

private:
    struct Due {
        double at;
        std::function<void()> fn;
    };
    mutable std::mutex lock_;  // guards everything below
    double now_ = 0;
    std::vector<Due> due_;
    std::vector<double> sleeps_;
};
