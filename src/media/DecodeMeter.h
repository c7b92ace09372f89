#pragma once
#include "media/Decoding.h"

// What a player's decoder measured of its own speed, and how much it must skip to keep up with
// a rate. A picture's decode is timed on the wall clock with the threads the decoder has, so a
// machine short of CPU shows in it. Owned by one player; its lock guards it.
class DecodeMeter {
public:
    // One picture decoded in `took` wall seconds that stands for `span` seconds of the timeline,
    // while playing at `rate`; `coarse` when pictures after it were skipped; `late` when it came
    // too late to be shown.
    void add(double took, double span, float rate, bool coarse, bool late);
    // The share of real time decoding takes at the rate it plays (a moving average; above 1 it
    // falls behind).
    double busy() const { return busy_; }
    // What it decodes changed (threads, pictures skipped): the share measured before is over.
    void restart() { busy_ = late_ = 0; }

    // The fewest pictures to skip at `rate`, by the share of real time every picture took to
    // decode with `threads` threads, had the decoder the `maxThreads` it may get (every picture
    // until measured). `disposable`: the share of pictures nothing refers to.
    Decoding estimate(float rate, int threads, int maxThreads, double disposable) const;
    // The cores (one thread's worth each) decoding `decoding` at `rate` would take, by every
    // picture's share of real time with `threads` threads; 0 until measured, and for key pictures.
    double cores(float rate, int threads, Decoding decoding, double disposable) const;
    // The threads a decoder with `threads` (of `maxThreads`) needs to decode every picture at
    // `rate` in under `growAt` of real time: more when it spends longer now (measured at the rate
    // it plays) or would at `rate` (by every picture's share); at most `maxThreads`.
    int threadsFor(float rate, int threads, int maxThreads) const;
    // `current`, or fewer pictures when decoding them falls behind at the rate played (takes
    // half again as long as real time, or comes too late for a good part of the pictures) and no
    // more threads are to be had.
    Decoding keepingUp(Decoding current, bool moreThreads, double disposable) const;

private:
    static constexpr double keepsUp = 0.8;  // the most of real time a rate may take to be chosen
    static constexpr double behind = 1.5;   // of real time, averaged: behind for sure, not a hiccup
    static constexpr double lateShare = 0.25;  // of the pictures, averaged, decoded too late
    static constexpr double growAt = 0.7;   // more threads past this share of real time

    double busy_ = 0;
    double late_ = 0;
    double every_ = 0;    // share of real time at rate 1 with every picture decoded; 0: not measured
};
