/*
 * Stands in for place lookups and their clock by swapping the geocoder's factory and clock hooks
 * while each fake lives. A lookup works out its answer when asked, then either queues the reply or
 * keeps it for release(). Lookups reach their fake through a shared cell that its destructor sets
 * to null, so a late cancel finds nothing to count. The clock lists timed functions and runs them
 * once advance() reaches their time.
 */
#include "support/FakePlaces.h"

#include "platform/Queue.h"

#include <algorithm>

class FakeGeocoder::Lookup : public Geocoder {
public:
    explicit Lookup(std::shared_ptr<FakeGeocoder*> fake) : fake_(std::move(fake)) {}
    void reverse(double lat, double lon, Done done) override {
        FakeGeocoder& fake = **fake_;  // made by the fake's factory, so the fake is there
        // The answer is copied here, so changing `marks` later does not alter a held reply.
        const auto marks = fake.answer ? fake.answer(lat, lon) : fake.marks;
        auto reply = [marks, done = std::move(done)] { done(marks); };
        std::lock_guard guard(fake.lock_);
        ++fake.lookups_;
        fake.asked_.emplace_back(lat, lon);
        if (fake.held) fake.pending_.push_back(std::move(reply));
        else Queue::after(0, &fake.context_, std::move(reply));
    }
    void cancel() override {
        FakeGeocoder* fake = *fake_;
        if (!fake) return;
        std::lock_guard guard(fake->lock_);
        ++fake->cancels_;
    }

private:
    std::shared_ptr<FakeGeocoder*> fake_;
};

FakeGeocoder::FakeGeocoder() {
    Geocoder::setFactory([this] { return std::make_unique<Lookup>(self_); });
}

FakeGeocoder::~FakeGeocoder() {
    Geocoder::setFactory({});
    *self_ = nullptr;
}

void FakeGeocoder::release() {
    std::vector<std::function<void()>> answers;
    {
        std::lock_guard guard(lock_);
        // Taking the list out under the lock and calling outside it lets an answer start another
        // lookup; if still held, that one waits for the next release().
        answers.swap(pending_);
    }
    for (auto& answer : answers) answer();
}

int FakeGeocoder::lookups() const {
    std::lock_guard guard(lock_);
    return lookups_;
}

int FakeGeocoder::cancels() const {
    std::lock_guard guard(lock_);
    return cancels_;
}

std::vector<std::pair<double, double>> FakeGeocoder::asked() const {
    std::lock_guard guard(lock_);
    return asked_;
}

FakeClock::FakeClock() {
    Geocoder::setClock({[this](double seconds, std::function<void()> fn) {
                            std::lock_guard guard(lock_);
                            due_.push_back({now_ + seconds, std::move(fn)});
                        },
                        [this](double seconds) {
                            std::lock_guard guard(lock_);
                            sleeps_.push_back(seconds);
                        }});
}

FakeClock::~FakeClock() { Geocoder::setClock({}); }

void FakeClock::advance(double seconds) {
    std::vector<Due> now;
    {
        std::lock_guard guard(lock_);
        now_ += seconds;
        // A function due exactly now runs too. With entries at 5, 2 and 8 and the clock at 0,
        // advance(5) takes 5 and 2 and leaves 8; the sort below then runs 2 before 5.
        const auto later = std::stable_partition(due_.begin(), due_.end(), [this](const Due& d) { return d.at <= now_; });
        now.assign(std::make_move_iterator(due_.begin()), std::make_move_iterator(later));
        due_.erase(due_.begin(), later);
    }
    std::stable_sort(now.begin(), now.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
    // Called without the lock, so these may schedule more; even a zero delay waits for the next
    // advance().
    for (Due& d : now) d.fn();
}

std::vector<double> FakeClock::sleeps() const {
    std::lock_guard guard(lock_);
    return sleeps_;
}
