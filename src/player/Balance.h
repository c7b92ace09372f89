#pragma once
#include "media/ColorCurve.h"
#include "platform/Queue.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <array>
#include <functional>
#include <mutex>
#include <optional>

// Per-clip colour balance: one picture of each camera file is measured once, and a quadratic
// curve per colour channel is derived from its near-grey pixels and its darkest tones. Curves are
// kept by file path for the run (never written to disk). The live tiles ask without blocking;
// export rendering asks and waits.
class Balance {
public:
    struct Curve {
        // Red, green and blue, each c0, c1, c2 of out = c0 + c1 x + c2 x² on [0, 1].
        ColorCurve::Coefficients c;
        static Curve identity() { return {{{{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}}}; }
        bool operator==(const Curve&) const = default;
    };
    // The picture of a file to measure; none when no picture can be had.
    using FrameSource = std::function<std::optional<QImage>(const QString& path)>;

    // The user default "balance" holds exactly "on".
    static bool on();
    // The application's store, made on first use.
    static Balance& shared();

    // `source` defaults to `grabFrame`; tests put in pictures of their own.
    explicit Balance(FrameSource source = {});
    Balance(const Balance&) = delete;
    Balance& operator=(const Balance&) = delete;

    // Main thread, never blocks: the kept curve, else none, and the file's measurement is put on
    // the "balance" queue unless one is already pending for it. A file with no picture to
    // measure stays pending, so it is tried once per run.
    std::optional<Curve> ready(const QString& path);
    // Any thread, blocks: the kept curve, else the file is measured now and its curve kept; none
    // when no picture can be had.
    std::optional<Curve> read(const QString& path);

    // The curve of one picture (its RGB channels): the identity when 2 % of the pixels or fewer
    // are near-grey.
    static Curve measure(const QImage& picture);
    // One channel's coefficients for its gain and the black point (0 to 1): the black point
    // maps to 0, 1 stays 1, and the mid-tones move with the gain.
    static std::array<double, 3> channel(double gain, double black);
    // The curve as the lookup tables the tiles and the compositor apply.
    static ColorCurve::Tables filter(const Curve& curve);
    // The picture measured by default: the one near 5 s, else the first, within 362 x 362.
    static std::optional<QImage> grabFrame(const QString& path);

private:
    FrameSource source_;
    std::mutex lock_;               // guards known_ and busy_
    QHash<QString, Curve> known_;   // every measured file
    QSet<QString> busy_;            // scheduled by ready() and not yet stored
    Queue::Serial queue_{QStringLiteral("balance"), Queue::Quality::utility};  // last: drained first
};
