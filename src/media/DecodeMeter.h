#pragma once
#include "media/Decoding.h"

// What a player's decoder measured of its own speed, and how much it must skip to keep up with
// a rate. A picture's decode is timed on the wall clock with the threads the decoder has, so a
// machine short of CPU shows in it. Owned by one player; its lock guards it.
class DecodeMeter {
public:
    // One picture decoded in `took` wall seconds that stands for `span` seconds of the timeline,
    // while playing at `rate`; `coarse` when pictures after it were skipped.
    void add(double took, double span, float rate, bool coarse);
    // The share of real time decoding takes at the rate it plays (a moving average; above 1 it
    // falls behind).
    double busy() const { return busy_; }
    // What it decodes changed (threads, pictures skipped): the share measured before is over.
    void restart() { busy_ = 0; }

    // The fewest pictures to skip at `rate`, by the share of real time every picture took to
    // decode (every picture until measured). `disposable`: the share of pictures nothing refers to.
    Decoding estimate(float rate, double disposable) const;
    // `current`, or fewer pictures when decoding them falls behind at the rate played and no
    // more threads are to be had.
    Decoding keepingUp(Decoding current, bool moreThreads, double disposable) const;

private:
    static constexpr double keepsUp = 0.8;  // the most of real time a rate may take to be chosen
    static constexpr double behind = 0.9;   // falling behind, with the rest of the work to do

    double busy_ = 0;
    double every_ = 0;    // share of real time at rate 1 with every picture decoded; 0: not measured
};
