#include "media/DecodeMeter.h"

#include <algorithm>

namespace {
// References are worth skipping only where they are a good part of the pictures.
constexpr double worthSkipping = 0.1;

// A heuristic: each thread added to a decoder of pictures that follow one another brings half a
// thread's speed (frame threads wait for the rows they refer to).
double speed(int threads) {
    return 1 + 0.5 * (std::max(1, threads) - 1);
}

Decoding fewer(Decoding current, double disposable) {
    if (current == Decoding::every && disposable >= worthSkipping) return Decoding::references;
    return Decoding::keys;
}
}  // namespace

void DecodeMeter::add(double took, double span, float rate, bool coarse, bool late) {
    if (!(span > 0) || !(rate > 0)) return;
    const double share = took / span;
    busy_ = 0.9 * busy_ + 0.1 * share * double(rate);
    late_ = 0.9 * late_ + (late ? 0.1 : 0);
    if (!coarse) every_ = every_ > 0 ? 0.9 * every_ + 0.1 * share : share;
}

Decoding DecodeMeter::estimate(float rate, int threads, int maxThreads, double disposable) const {
    const double load = every_ * double(rate) * speed(threads) / speed(maxThreads);
    if (load <= keepsUp) return Decoding::every;
    return disposable >= worthSkipping && load * (1 - disposable) <= keepsUp ? Decoding::references : Decoding::keys;
}

double DecodeMeter::cores(float rate, int threads, Decoding decoding, double disposable) const {
    if (decoding == Decoding::keys) return 0;
    const double kept = decoding == Decoding::references ? 1 - disposable : 1;
    return every_ * double(rate) * speed(threads) * kept;
}

int DecodeMeter::threadsFor(float rate, int threads, int maxThreads) const {
    int wanted = busy_ > growAt ? threads * 2 : threads;
    const double load = every_ * double(rate) * speed(threads);
    while (wanted < maxThreads && load / speed(wanted) > growAt) wanted *= 2;
    return std::min(wanted, maxThreads);
}

Decoding DecodeMeter::keepingUp(Decoding current, bool moreThreads, double disposable) const {
    const bool fallsBehind = busy_ > behind || late_ > lateShare;
    return !moreThreads && fallsBehind ? fewer(current, disposable) : current;
}
