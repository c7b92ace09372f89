// Place names: nothing by default, the place line from a placemark, one name per position
// rounded to three decimals, and the time-out that drops a late answer.
#include "platform/Geocoder.h"
#include "platform/Queue.h"
#include "support/EventLoop.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {
// Answers every lookup with `marks` after `delay` seconds; counts lookups and cancels.
struct Fake {
    std::vector<Geocoder::Placemark> marks;
    double delay = 0;
    int lookups = 0;
    int cancels = 0;

    class Lookup : public Geocoder {
    public:
        explicit Lookup(Fake& fake) : fake_(fake) {}
        void reverse(double, double, Done done) override {
            ++fake_.lookups;
            Queue::after(fake_.delay, &context_, [marks = fake_.marks, done] { done(marks); });
        }
        void cancel() override { ++fake_.cancels; }

    private:
        Fake& fake_;
        QObject context_;
    };

    Fake() {
        Geocoder::setFactory([this] { return std::make_unique<Lookup>(*this); });
    }
    ~Fake() { Geocoder::setFactory({}); }
};

std::optional<QString> placeOf(double lat, double lon, double timeout = 6) {
    std::optional<QString> answer;
    Geocoder::place(lat, lon, [&](const QString& name) { answer = name; }, timeout);
    EXPECT_TRUE(spinUntil([&] { return answer.has_value(); }, 10));
    return answer;
}
}  // namespace

TEST(Geocoder, AnswersNothingByDefault) { EXPECT_EQ(placeOf(52.52, 13.405), ""); }

TEST(Geocoder, JoinsStreetAndTownAndSharesANameWithinAHundredMetres) {
    Fake fake;
    for (const auto& [mark, line] : std::vector<std::pair<Geocoder::Placemark, QString>>{
             {{"University Ave", "Palo Alto"}, "University Ave, Palo Alto"},
             {{"", "Palo Alto"}, "Palo Alto"},
             {{"University Ave", ""}, "University Ave"}}) {
        fake.marks = {mark, {"Second St", "Elsewhere"}};
        EXPECT_EQ(placeOf(10 + fake.lookups, 20), line);  // a new position each time
    }
    fake.marks = {{"Market St", "San Francisco"}};
    EXPECT_EQ(placeOf(37.77491, -122.41942), "Market St, San Francisco");
    const int asked = fake.lookups;
    EXPECT_EQ(placeOf(37.77512, -122.41949), "Market St, San Francisco");  // both are 37.775,-122.419
    EXPECT_EQ(fake.lookups, asked);
}

TEST(Geocoder, AnEmptyOrLateAnswerIsNotKept) {
    Fake fake;
    fake.marks = {};
    EXPECT_EQ(placeOf(1.5, 2.5), "");
    EXPECT_EQ(placeOf(1.5, 2.5), "");
    EXPECT_EQ(fake.lookups, 2);  // asked again

    fake.marks = {{"Late Rd", "Slowtown"}};
    fake.delay = 0.4;
    EXPECT_EQ(placeOf(3.5, 4.5, 0.1), "");
    EXPECT_GE(fake.cancels, 1);
    spinFor(0.5);  // the late answer arrives and is dropped
    fake.delay = 0;
    EXPECT_EQ(placeOf(3.5, 4.5), "Late Rd, Slowtown");
    EXPECT_EQ(fake.lookups, 4);
}
