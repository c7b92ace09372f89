#pragma once
#include "media/Asset.h"
#include "media/MediaTime.h"

#include <QSize>
#include <QString>
#include <vector>

// One camera's timeline: pieces of camera files and empty stretches laid end to end from time 0.
// A plain value, built on one thread and then only read.
class Composition {
public:
    struct Segment {
        QString path;               // empty for an empty stretch (shown black)
        MediaTime sourceStart;      // where the piece begins in the file
        MediaTime duration;
        MediaTime timelineStart;

        bool isEmpty() const { return path.isEmpty(); }
        MediaTime timelineEnd() const { return timelineStart + duration; }
    };

    // Appends `duration` of the asset's video from `sourceStart`. False, with nothing appended,
    // when the asset was not measured, the duration is not positive or the range leaves its track.
    bool appendRange(const Asset& asset, MediaTime sourceStart, MediaTime duration);
    // Appends an empty stretch of `duration`; a non-positive duration appends nothing.
    void appendEmpty(MediaTime duration);

    const std::vector<Segment>& segments() const { return segments_; }
    MediaTime duration() const { return end_; }
    // The segment that covers `t` (start included, end excluded); -1 before 0 and at or past the end.
    int segmentAt(MediaTime t) const;

    // How the picture is shown: the coded size and the clockwise rotation of the first piece
    // that was set, and the upright size that results.
    void setPicture(QSize naturalSize, int rotation);
    int rotation() const { return rotation_; }
    QSize presentationSize() const;

private:
    std::vector<Segment> segments_;
    MediaTime end_ = MediaTime::zero();
    QSize naturalSize_;
    int rotation_ = 0;
};
