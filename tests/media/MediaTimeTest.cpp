/*
 * Checks times held as a count over a timescale: conversion from seconds, exact arithmetic and
 * ordering across unlike timescales, and how infinite, indefinite and invalid values behave.
 */
#include "media/MediaTime.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(MediaTime, SecondsConversionIsExact) {
    const MediaTime t = cm(1.5);
    // 1.5 s × 600000 ticks a second = 900000.
    EXPECT_EQ(t.value(), 900000);
    EXPECT_EQ(t.timescale(), 600000);
    EXPECT_TRUE(t.isNumeric());
    EXPECT_FALSE(cm(NAN).isValid());
    EXPECT_EQ(cm(INFINITY), MediaTime::positiveInfinity());
    EXPECT_FALSE(MediaTime::indefinite().isNumeric());
}

TEST(MediaTime, MixedTimescaleArithmeticStaysExact) {
    // 60 s at 1/90000 less the 5/100 s skip is exactly 59.95 s.
    const MediaTime d = MediaTime(60 * 90000, 90000) - MediaTime(5, 100);
    EXPECT_EQ(d, MediaTime(5995, 100));
    EXPECT_DOUBLE_EQ(d.seconds(), 59.95);
    MediaTime sum = MediaTime::zero();
    for (int i = 0; i < 3; ++i) sum += d;
    EXPECT_EQ(sum, MediaTime(17985, 100));
    // Cross-multiplied, 1 × 1000 is just under 334 × 3 = 1002 and just over 333 × 3 = 999; rounded
    // to thousandths, 1/3 would equal 333/1000.
    EXPECT_LT(MediaTime(1, 3), MediaTime(334, 1000));
    EXPECT_GT(MediaTime(1, 3), MediaTime(333, 1000));
    EXPECT_EQ(min(MediaTime(2, 1), MediaTime(3, 2)), MediaTime(3, 2));
}

TEST(MediaTime, InfinitiesAndInvalid) {
    EXPECT_EQ(MediaTime::positiveInfinity() + cm(1), MediaTime::positiveInfinity());
    // Equal infinities do not cancel to zero.
    EXPECT_EQ((MediaTime::positiveInfinity() - MediaTime::positiveInfinity()).kind(),
              MediaTime::Kind::indefinite);
    // A default-constructed time is invalid, and the sum stays so.
    EXPECT_FALSE((MediaTime() + cm(1)).isValid());
    EXPECT_LT(MediaTime::negativeInfinity(), cm(-1e9));
    EXPECT_LT(cm(1e9), MediaTime::positiveInfinity());
    EXPECT_TRUE(std::isnan(MediaTime().seconds()));
}
