// Pictures of the readout for a person to look at: the card at 540 and 1080 wide and the strip
// at 1448 and 800, in every gear and assist state, without and with the heading and the trend,
// and with a place name from a fake geocoder.
#include "ReadoutClips.h"
#include "render/Hud.h"
#include "render/ReadoutTracks.h"
#include "support/EventLoop.h"
#include "support/FakePlaces.h"
#include "support/OutputDir.h"

#include <gtest/gtest.h>

#include <QLinearGradient>
#include <QPainter>

#include <future>

namespace {
// Sixteen states of one second each: the four gears under each assist state, signalling,
// steering, braking or pressing the pedal, speeding up or slowing down.
std::vector<DriveState> states() {
    std::vector<DriveState> records;
    for (int ap = 0; ap < 4; ++ap) {
        for (int gear = 0; gear < 4; ++gear) {
            const int n = ap * 4 + gear;
            for (int i = 0; i < 10; ++i) {
                DriveState d = ReadoutClips::driving(gear == 0 ? 0 : 8 + 7 * n + (ap > 0 ? (n % 2 ? i : -i) : 0), 45 * n);
                d.gear = gear;
                d.ap = ap;
                d.left = n % 3 == 1;
                d.right = n % 3 == 2;
                d.steer = float(-120 + 16 * n);
                d.brake = ap == 0 && gear == 3;
                d.pedal = ap == 0 && gear != 3 ? float(25 * gear) : 0;
                records.push_back(d);
            }
        }
    }
    return records;
}

struct Variant {
    const char* name;
    bool heading, trend, loc;
};
constexpr Variant kVariants[] = {{"plain", false, false, false}, {"heading-trend", true, true, false},
                                 {"place", true, true, true}};

ReadoutTracks tracksOf(const Variant& v) {
    static const QString clip = ReadoutClips::front("states", states());
    ScopedDefault heading("heading", v.heading ? "on" : "off");
    ScopedDefault trend("trend", v.trend ? "on" : "off");
    FakeGeocoder fake;
    FakeClock clock;
    fake.marks = {{"Market St", "San Francisco"}};
    auto sampled = std::async(std::launch::async, [&] {
        return ReadoutTracks::sample({{clip, 16, 0, 0}}, 16, v.loc, {}, false);
    });
    spinUntil([&] { return sampled.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30);
    std::optional<ReadoutTracks> tracks = sampled.get();
    EXPECT_TRUE(tracks);
    return tracks ? *tracks : ReadoutTracks{};
}

// A picture with a road-like background.
QImage backdrop(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient road(0, 0, 0, size.height());
    road.setColorAt(0, QColor(80, 110, 140));
    road.setColorAt(1, QColor(120, 118, 110));
    p.fillRect(picture.rect(), road);
    return picture;
}

// The readout at the time state n shows (0.2 s into its second, while a card's arrows are lit).
QImage drawn(const Layer& readout, QSize size, int n) {
    QImage picture = backdrop(size);
    QPainter p(&picture);
    Layer::draw(p, readout, n + 0.2, size.height());
    return picture;
}
}  // namespace

TEST(ReadoutPictures, CardsAndStrips) {
    for (const Variant& v : kVariants) {
        ScopedDefault heading("heading", v.heading ? "on" : "off");
        const ReadoutTracks tracks = tracksOf(v);
        ASSERT_GE(tracks.size(), 160u);
        for (int width : {540, 1080}) {
            const QSize picture(width, width * 16 / 9);
            const auto card = Hud::card(tracks, width, "cybertruck", v.loc);
            const QRect box = card->frame().toAlignedRect().adjusted(-8, -8, 8, 8);
            const QRect onScreen(box.x(), picture.height() - box.bottom() - 1, box.width(), box.height());
            QImage sheet(QSize(box.width() * 4, box.height() * 4), QImage::Format_RGB32);
            QPainter p(&sheet);
            for (int n = 0; n < 16; ++n)
                p.drawImage(QPoint(n % 4 * box.width(), n / 4 * box.height()), drawn(*card, picture, n).copy(onScreen));
            p.end();
            sheet.save(testOutputDir() + QString("/readout-card-%1-%2.png").arg(width).arg(v.name));
        }
        for (int width : {1448, 800}) {
            const QSize picture(width, width * 938 / 1448);
            const auto strip = Hud::strip(tracks, width, "model3", v.loc);
            const int height = int(std::ceil(strip->frame().height())) + 10;
            QImage sheet(QSize(width, height * 16), QImage::Format_RGB32);
            QPainter p(&sheet);
            for (int n = 0; n < 16; ++n)
                p.drawImage(QPoint(0, n * height), drawn(*strip, picture, n).copy(0, picture.height() - height, width, height));
            p.end();
            sheet.save(testOutputDir() + QString("/readout-strip-%1-%2.png").arg(width).arg(v.name));
        }
    }
}
