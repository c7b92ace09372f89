#pragma once
#include <compare>
#include <cstdint>

// An exact rational media time (value / timescale), with the invalid and infinite states the
// timing code tells apart. Arithmetic is exact while the common timescale fits in 32 bits.
class MediaTime {
public:
    enum class Kind : uint8_t { invalid, numeric, positiveInfinity, negativeInfinity, indefinite };

    constexpr MediaTime() = default;  // invalid
    constexpr MediaTime(int64_t value, int32_t timescale)
        : value_(value), timescale_(timescale), kind_(timescale > 0 ? Kind::numeric : Kind::invalid) {}
    // The nearest time to `seconds` at `preferredTimescale`; NaN is invalid, infinities stay infinite.
    static MediaTime fromSeconds(double seconds, int32_t preferredTimescale);
    static constexpr MediaTime zero() { return MediaTime(0, 1); }
    static constexpr MediaTime positiveInfinity() { return special(Kind::positiveInfinity); }
    static constexpr MediaTime negativeInfinity() { return special(Kind::negativeInfinity); }
    static constexpr MediaTime indefinite() { return special(Kind::indefinite); }

    int64_t value() const { return value_; }
    int32_t timescale() const { return timescale_; }
    Kind kind() const { return kind_; }
    bool isValid() const { return kind_ != Kind::invalid; }
    // Valid and neither indefinite nor infinite.
    bool isNumeric() const { return kind_ == Kind::numeric; }
    double seconds() const;

    // Rescaled to `timescale`, rounding to nearest; non-numeric times are returned unchanged.
    MediaTime convertScale(int32_t timescale) const;

    friend MediaTime operator+(MediaTime a, MediaTime b);
    friend MediaTime operator-(MediaTime a, MediaTime b);
    MediaTime& operator+=(MediaTime b) { return *this = *this + b; }
    // Orders numeric times by value; -inf < numbers < +inf; invalid and indefinite sort last.
    friend std::strong_ordering operator<=>(const MediaTime& a, const MediaTime& b);
    friend bool operator==(const MediaTime& a, const MediaTime& b) { return (a <=> b) == 0; }

private:
    static constexpr MediaTime special(Kind kind) {
        MediaTime t;
        t.kind_ = kind;
        return t;
    }

    int64_t value_ = 0;
    int32_t timescale_ = 0;
    Kind kind_ = Kind::invalid;
};

inline MediaTime min(MediaTime a, MediaTime b) { return b < a ? b : a; }

// Seconds to a media time at timescale 600000: the one conversion for seeks and edits.
inline MediaTime cm(double seconds) { return MediaTime::fromSeconds(seconds, 600000); }

// A picture's start at 36 a second is no whole number of 1/600000 s and may round to one unit
// before it: a time that close to a picture's start counts as in that picture.
inline constexpr double pictureStartSlack = 1.0 / 600000;
