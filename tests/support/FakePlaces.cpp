#include "support/FakePlaces.h"

#include "platform/Queue.h"

#include <algorithm>

class FakeGeocoder::Lookup : public Geocoder {
public:
    explicit Lookup(FakeGeocoder& fake) : fake_(fake) {}
    void reverse(double lat, double lon, Done done) override {
        const auto marks = fake_.answer ? fake_.answer(lat, lon) : fake_.marks;
        auto reply = [marks, done = std::move(done)] { done(marks); };
        std::lock_guard guard(fake_.lock_);
        ++fake_.lookups_;
        fake_.asked_.emplace_back(lat, lon);
        if (fake_.held) fake_.pending_.push_back(std::move(reply));
        else Queue::after(0, &fake_.context_, std::move(reply));
    }
    void cancel() override {
        std::lock_guard guard(fake_.lock_);
        ++fake_.cancels_;
    }

private:
    FakeGeocoder& fake_;
};

FakeGeocoder::FakeGeocoder() {
    Geocoder::setFactory([this] { return std::make_unique<Lookup>(*this); });
}

FakeGeocoder::~FakeGeocoder() { Geocoder::setFactory({}); }

void FakeGeocoder::release() {
    std::vector<std::function<void()>> answers;
    {
        std::lock_guard guard(lock_);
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
        const auto later = std::stable_partition(due_.begin(), due_.end(), [this](const Due& d) { return d.at <= now_; });
        now.assign(std::make_move_iterator(due_.begin()), std::make_move_iterator(later));
        due_.erase(due_.begin(), later);
    }
    std::stable_sort(now.begin(), now.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
    for (Due& d : now) d.fn();
}

std::vector<double> FakeClock::sleeps() const {
    std::lock_guard guard(lock_);
    return sleeps_;
}
