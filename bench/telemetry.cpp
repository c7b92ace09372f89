// Reading the driving data of a 60 s 1448x938 front clip against reading the same file once end
// to end (the I/O floor), both from the page cache.
#include "core/Telemetry.h"
#include "support/BenchData.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {
// A front clip at the car's own rate (about 4.5 Mbit/s), or at constant quality, which the
// generator's smooth picture turns into a file a third that size.
QString clip(bool carRate) {
    ClipPlan plan;
    plan.width = 1448;
    plan.height = 938;
    plan.seconds = 60;
    plan.threads = 0;
    plan.bitrate = carRate ? 4'500'000 : 0;
    return benchClip(carRate ? QStringLiteral("front-60s-1448x938-car-rate.mp4")
                             : QStringLiteral("front-60s-1448x938-crf.mp4"), plan);
}

void ReadDrivingData(benchmark::State& state) {
    const QString path = clip(state.range(0));
    for (auto _ : state) {
        auto data = Telemetry::read(path);
        if (!data || data->samples.size() != 2160) state.SkipWithError("unexpected driving data");
        benchmark::DoNotOptimize(data);
    }
}

void ReadWholeFile(benchmark::State& state) {
    const QByteArray path = QFile::encodeName(clip(state.range(0)));
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        const int fd = open(path.constData(), O_RDONLY);
        int64_t total = 0;
        for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;) total += n;
        close(fd);
        benchmark::DoNotOptimize(total);
    }
}
}  // namespace

BENCHMARK(ReadDrivingData)->ArgName("carRate")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadWholeFile)->ArgName("carRate")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
