/*
 * Reads back written media files for tests: ffprobe's JSON fills a ToolProbe, and a byte search
 * finds a GIF's loop block.
 */
#include "support/ToolProbe.h"

#include "support/Files.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

ToolProbe ToolProbe::of(const QString& path) {
    QProcess tool;
    tool.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_streams", "-show_frames", "-of", "json", path});
    // Running past 60 s fails the calling test without ending it.
    EXPECT_TRUE(tool.waitForFinished(60000));
    ToolProbe probe;
    if (tool.exitCode() != 0) return probe;
    const QJsonObject all = QJsonDocument::fromJson(tool.readAllStandardOutput()).object();
    const QJsonArray streams = all.value("streams").toArray();
    if (streams.isEmpty()) return probe;
    const QJsonObject stream = streams.first().toObject();
    probe.ok = true;
    probe.codec = stream.value("codec_name").toString();
    probe.size = QSize(stream.value("width").toInt(), stream.value("height").toInt());
    // ffprobe writes durations as strings; a missing one becomes an empty string, which converts
    // to 0.
    probe.duration = stream.value("duration").toString().toDouble();
    for (const QJsonValue& frame : all.value("frames").toArray()) {
        const QJsonObject f = frame.toObject();
        // Older ffprobe versions name this field pkt_duration_time.
        const QString duration = f.contains("duration_time") ? f.value("duration_time").toString()
                                                             : f.value("pkt_duration_time").toString();
        probe.frameDurations.push_back(duration.toDouble());
    }
    return probe;
}

bool loopsForEver(const QString& gifPath) {
    // The length is given because the pattern holds zero bytes: 11 characters of name and 4 bytes
    // of data.
    return readFile(gifPath).contains(QByteArray("NETSCAPE2.0\x03\x01\x00\x00", 15));
}
