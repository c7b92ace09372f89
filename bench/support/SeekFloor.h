#pragma once
#include <QStringList>

// The floor of an exact seek in one file: the wall seconds plain FFmpeg takes (one decoder
// thread) to seek to the key picture before `seconds` and decode up to the picture shown then.
// Negative when the file cannot be read.
double exactSeekFloor(const QString& file, double seconds);
// The same for every file at once, each on a thread of its own as the players decode: the
// slowest one's seconds (negative when one cannot be read).
double exactSeekFloor(const QStringList& files, double seconds);
