/*
 * Lays segments end to end by starting each at `end_` and then moving `end_` on, which keeps them
 * sorted and free of gaps for the search by time.
 */
#include "media/Composition.h"

#include <algorithm>

bool Composition::appendRange(const Asset& asset, MediaTime sourceStart, MediaTime duration) {
    if (!asset.ok() || !sourceStart.isNumeric() || !(duration > MediaTime::zero())) return false;
    if (sourceStart < asset.start || sourceStart + duration > asset.start + asset.duration) return false;
    segments_.push_back({asset.path, sourceStart, duration, end_});
    end_ += duration;
    return true;
}

void Composition::appendEmpty(MediaTime duration) {
    if (!(duration > MediaTime::zero())) return;
    segments_.push_back({QString(), MediaTime::zero(), duration, end_});
    end_ += duration;
}

int Composition::segmentAt(MediaTime t) const {
    if (!t.isNumeric() || t < MediaTime::zero() || !(t < end_)) return -1;
    // Finds the first segment starting after `t` and steps back one: with starts 0, 10 and 20, a
    // `t` of 10 finds index 2 and answers 1.
    const auto after = std::upper_bound(segments_.begin(), segments_.end(), t,
                                        [](MediaTime x, const Segment& s) { return x < s.timelineStart; });
    return int(after - segments_.begin()) - 1;
}

void Composition::setPicture(QSize naturalSize, int rotation) {
    naturalSize_ = naturalSize;
    rotation_ = rotation;
}

QSize Composition::presentationSize() const {
    // A quarter turn either way, 90 or 270, leaves a remainder and swaps width and height.
    return rotation_ % 180 ? naturalSize_.transposed() : naturalSize_;
}
