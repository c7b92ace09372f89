#include "media/DecodeMeter.h"

namespace {
// References are worth skipping only where they are a good part of the pictures.
constexpr double worthSkipping = 0.1;

Decoding fewer(Decoding current, double disposable) {
    if (current == Decoding::every && disposable >= worthSkipping) return Decoding::references;
    return Decoding::keys;
}
}  // namespace

void DecodeMeter::add(double took, double span, float rate, bool coarse) {
    if (!(span > 0) || !(rate > 0)) return;
    const double share = took / span;
    busy_ = 0.9 * busy_ + 0.1 * share * double(rate);
    if (!coarse) every_ = every_ > 0 ? 0.9 * every_ + 0.1 * share : share;
}

Decoding DecodeMeter::estimate(float rate, double disposable) const {
    const double load = every_ * double(rate);
    if (load <= keepsUp) return Decoding::every;
    return disposable >= worthSkipping && load * (1 - disposable) <= keepsUp ? Decoding::references : Decoding::keys;
}

Decoding DecodeMeter::keepingUp(Decoding current, bool moreThreads, double disposable) const {
    return !moreThreads && busy_ > behind ? fewer(current, disposable) : current;
}
