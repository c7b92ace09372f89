#pragma once
#include <QString>
#include <cstdint>

// A look at an MP4 file's sample tables before FFmpeg reads them. FFmpeg sizes its index from
// the counts the tables claim, so a few kilobytes claiming fifty million samples would cost
// gigabytes at every open; a picture size no camera records would cost as much per decoder.
namespace Mp4Guard {

// Samples one track may claim: hours of footage at any frame rate, far more than a car records.
constexpr std::int64_t maxSamples = 1'000'000;
// The largest picture opened: 8K on either side and no more than an 8K frame in all.
constexpr int maxSide = 8192;
constexpr std::int64_t maxPixels = std::int64_t(8192) * 4320;

// Empty when the tables of the regular file open as `fd` (`size` bytes) fit what the file can
// hold; otherwise why it is refused. Reads box headers, the movie box and fragment headers only.
// Structure it does not understand is left for FFmpeg to judge. Any thread.
QString check(int fd, std::int64_t size);

// Whether a picture of this size is opened at all (0 for a side not known yet fits).
bool pictureFits(int width, int height);

}  // namespace Mp4Guard
