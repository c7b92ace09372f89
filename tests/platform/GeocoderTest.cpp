// Place names: nothing by default, the place line from a placemark, one name per position
// rounded to three decimals, and the time-out that drops a late answer, on a fake clock.
#include "platform/Geocoder.h"
#include "support/EventLoop.h"
#include "support/FakePlaces.h"

#include <gtest/gtest.h>

namespace {
// Starts a lookup; the answer, once it has come.
std::shared_ptr<std::optional<QString>> ask(double lat, double lon) {
    auto answer = std::make_shared<std::optional<QString>>();
    Geocoder::place(lat, lon, [answer](const QString& name) { *answer = name; });
    return answer;
}

std::optional<QString> placeOf(double lat, double lon) {
    const auto answer = ask(lat, lon);
    EXPECT_TRUE(spinUntil([&] { return answer->has_value(); }, 10));
    return *answer;
}
}  // namespace

TEST(Geocoder, AnswersNothingByDefault) { EXPECT_EQ(placeOf(52.52, 13.405), ""); }

TEST(Geocoder, JoinsStreetAndTownAndSharesANameWithinAHundredMetres) {
    FakeGeocoder fake;
    for (const auto& [mark, line] : std::vector<std::pair<Geocoder::Placemark, QString>>{
             {{"University Ave", "Palo Alto"}, "University Ave, Palo Alto"},
             {{"", "Palo Alto"}, "Palo Alto"},
             {{"University Ave", ""}, "University Ave"},
             {{"", ""}, ""}}) {
        fake.marks = {mark, {"Second St", "Elsewhere"}};
        EXPECT_EQ(placeOf(10 + fake.lookups(), 20), line);  // a new position each time
    }
    fake.marks = {{"Market St", "San Francisco"}};
    EXPECT_EQ(placeOf(37.77491, -122.41942), "Market St, San Francisco");
    const int asked = fake.lookups();
    EXPECT_EQ(placeOf(37.77512, -122.41949), "Market St, San Francisco");  // both are 37.775,-122.419
    fake.marks = {{"Other St", "Elsewhere"}};
    EXPECT_EQ(placeOf(1.23456, -7.8), "Other St, Elsewhere");
    EXPECT_EQ(placeOf(1.2351, -7.8004), "Other St, Elsewhere");  // 1.235,-7.800
    EXPECT_EQ(fake.lookups(), asked + 1);
}

TEST(Geocoder, AnEmptyAnswerIsNotKept) {
    FakeGeocoder fake;
    EXPECT_EQ(placeOf(1.5, 2.5), "");
    fake.marks = {{"Found Rd", "Later"}};
    EXPECT_EQ(placeOf(1.5, 2.5), "Found Rd, Later");  // asked again
    EXPECT_EQ(fake.lookups(), 2);
}

TEST(Geocoder, GivesUpAfterSixSecondsAndDropsTheLateAnswer) {
    FakeGeocoder fake;
    FakeClock clock;
    fake.marks = {{"Late Rd", "Slowtown"}};
    fake.held = true;
    const auto answer = ask(3.5, 4.5);
    spinUntil([&] { return fake.lookups() == 1; });
    clock.advance(5.9);
    spinPosted();
    EXPECT_FALSE(answer->has_value());
    clock.advance(0.2);
    EXPECT_EQ(*answer, "");
    EXPECT_EQ(fake.cancels(), 1);

    fake.release();  // the answer of 7 s comes and is dropped: neither given nor kept
    spinPosted();
    EXPECT_EQ(*answer, "");
    const auto again = ask(3.5, 4.5);
    spinUntil([&] { return fake.lookups() == 2; });
    fake.release();
    EXPECT_TRUE(spinUntil([&] { return again->has_value(); }));
    EXPECT_EQ(*again, "Late Rd, Slowtown");
    clock.advance(6);  // the answered lookup's time-out still cancels it, and changes nothing
    EXPECT_EQ(fake.cancels(), 2);
    EXPECT_EQ(*again, "Late Rd, Slowtown");
}
