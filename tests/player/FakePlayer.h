/*
 * Answers for a real player in tests: the const getters hand back public fields that the test
 * sets, and each player command is logged or counted so the test can check what was asked.
 * Commands change little of what is reported: pausing and both forms of setRate update the rate,
 * but neither a seek nor a timed start moves the time, so the test must set that itself.
 * Completions are handed to the main queue, which has to run before their effects show, except for
 * seeks the test holds and releases by hand.
 */
#pragma once
#include "media/AbstractPlayer.h"
#include "platform/Queue.h"

#include <functional>
#include <optional>
#include <vector>

// A player that records what it is told and reports the time the test gives it. Seeks and
// prerolls complete on the main queue, or are held until the test releases them.
class FakePlayer final : public AbstractPlayer {
public:
    // One timed start, in seconds. An empty time means the caller passed none, which is different
    // from a start at 0.
    struct Start {
        float rate;
        std::optional<double> time;
        double host;
    };

    Status playerStatus = Status::readyToPlay;
    Status item = Status::readyToPlay;
    QString error;
    double time = 0;          // what currentTime() reports
    std::shared_ptr<const VideoFrame> picture;  // what currentFrame() shows
    std::shared_ptr<const VideoFrame> next;     // what frameAhead() gives
    QSize size;
    int turn = 0;
    float currentRate = 0;
    // Read at the moment of each seek. Clearing it later lets new seeks complete but leaves those
    // already held waiting for releaseSeeks().
    bool holdSeeks = false;

    // Grows in step with seekTolerances, so the same index in both describes the same seek.
    std::vector<double> seeks;            // targets, in order
    std::vector<double> seekTolerances;   // before (= after) of each seek
    std::vector<Completion> heldSeeks;
    std::vector<Start> starts;            // setRate(rate, time, host)
    std::vector<float> rates;             // setRate(rate)
    int pauses = 0;
    int prerolls = 0;
    std::vector<Decoding> decodings;      // setDecoding, in order
    // A test may swap in its own rule, but must not leave this or cores empty: calling an empty
    // std::function throws.
    std::function<Decoding(float)> needs = [](float) { return Decoding::every; };  // decodingFor
    Decoding toKeepUp = Decoding::every;  // decodingToKeepUp
    std::function<double(float, Decoding)> cores = [](float, Decoding) { return 0.0; };  // decodeCores

    void releaseSeeks() {
        // The list is emptied before any completion runs. One that seeks again while holdSeeks is
        // set therefore adds to the fresh list, not to the one being looped over, and waits for
        // the next release.
        for (auto& c : std::exchange(heldSeeks, {})) c(true);
    }

    Status status() const override { return playerStatus; }
    Status itemStatus() const override { return item; }
    QString itemError() const override { return error; }
    void pause() override {
        ++pauses;
        currentRate = 0;
    }
    void seek(MediaTime t, MediaTime before, MediaTime after, Completion completion) override {
        seeks.push_back(t.seconds());
        seekTolerances.push_back(before.seconds());
        if (holdSeeks) heldSeeks.push_back(std::move(completion));
        else Queue::main([c = std::move(completion)] { c(true); });
    }
    void preroll(float, Completion completion) override {
        ++prerolls;
        Queue::main([c = std::move(completion)] { c(true); });
    }
    void setRate(float rate, std::optional<MediaTime> t, MediaTime host) override {
        currentRate = rate;
        starts.push_back({rate, t ? std::optional<double>(t->seconds()) : std::nullopt, host.seconds()});
    }
    void setRate(float rate) override {
        currentRate = rate;
        rates.push_back(rate);
    }
    float rate() const override { return currentRate; }
    void setDecoding(Decoding decoding) override { decodings.push_back(decoding); }
    Decoding decodingFor(float rate) const override { return needs(rate); }
    Decoding decodingToKeepUp() const override { return toKeepUp; }
    double decodeCores(float rate, Decoding decoding) const override { return cores(rate, decoding); }
    MediaTime currentTime() const override { return MediaTime::fromSeconds(time, 600000000); }
    std::shared_ptr<const VideoFrame> currentFrame() const override { return picture; }
    std::shared_ptr<const VideoFrame> frameAhead() const override { return next; }
    QSize presentationSize() const override { return size; }
    int rotation() const override { return turn; }
};
