#pragma once
#include "media/Av.h"

#include "ClipWriter.h"

#include <QImage>
#include <QString>
#include <QTemporaryDir>

// Generated camera clips for the export's media tests, written once per test program.
namespace MediaClips {
// A 320 x 208 front clip of `seconds` at `fps`, each picture carrying its frame number.
QString clip(const QString& name, int fps = 36, double seconds = 3, QSize size = {320, 208});
// A copy of clip() whose pictures before its second key picture (1 s) cannot be decoded: their
// slices are turned into filler units.
QString brokenStart(const QString& name);
// A copy of clip() whose first picture is shown 0.1 s into the file (remuxed by the ffmpeg tool
// with its timestamps moved on), as an odd camera file may start.
QString lateStart(const QString& name);
// An MP4 file that opens but holds no video: one text track.
QString withoutVideo(const QString& name);
// A YUV 4:2:0 picture of `rgb`, BT.709, limited range.
av::Frame yuvOf(const QImage& rgb);
// A picture back in RGB.
QImage rgbOf(const AVFrame* frame);
}  // namespace MediaClips
