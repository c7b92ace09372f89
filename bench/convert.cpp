// The cost of turning one decoded camera picture into what the wall shows: decoding it (the
// floor), converting it with swscale at the wall's sizes and flags, and reducing a converted
// picture to a smaller one, on a 1448 x 938 and a 2896 x 1876 picture of the generator.
#include "support/BoxScaler.h"
#include "media/ClipDecoder.h"
#include "media/FrameScaler.h"
#include "support/BenchData.h"

#include <benchmark/benchmark.h>

#include <QImage>

namespace {
struct Picture {
    QString path;
    av::Frame frame;
};

const Picture& picture(bool big) {
    static Picture pictures[2];
    Picture& p = pictures[big];
    if (p.frame) return p;
    ClipPlan plan;
    plan.width = big ? 2896 : 1448;
    plan.height = big ? 1876 : 938;
    plan.seconds = 2;
    plan.threads = 0;
    plan.bitrate = big ? 9'000'000 : 4'500'000;
    p.path = benchClip(big ? QStringLiteral("front-2s-2896x1876.mp4") : QStringLiteral("front-2s-1448x938.mp4"), plan);
    ClipDecoder decoder(p.path, 1);
    for (int i = 0; i < 20; ++i) decoder.read(p.frame);  // a P picture
    return p;
}

const int flagsOf[] = {SWS_FAST_BILINEAR, SWS_BILINEAR, SWS_AREA, SWS_POINT};
const char* flagNames[] = {"fast_bilinear", "bilinear", "area", "point"};

// One picture of the file decoded, from its key picture on (the cost per picture of playing).
void Decode(benchmark::State& state) {
    const Picture& p = picture(state.range(0));
    ClipDecoder decoder(p.path, 1);
    av::Frame frame;
    int64_t pictures = 0;
    for (auto _ : state) {
        if (decoder.read(frame) != ClipDecoder::Result::frame) {
            decoder.seekExact(0);
            continue;
        }
        ++pictures;
    }
    state.SetItemsProcessed(pictures);
}

// yuv420p to BGRA at (width, height) with the flag numbered range(3).
void Convert(benchmark::State& state) {
    const Picture& p = picture(state.range(0));
    const QSize size(int(state.range(1)), int(state.range(2)));
    const int flags = flagsOf[state.range(3)];
    av::Sws sws(sws_getContext(p.frame->width, p.frame->height, AVPixelFormat(p.frame->format), size.width(),
                               size.height(), AV_PIX_FMT_BGRA, flags, nullptr, nullptr, nullptr));
    QImage out = FrameScaler::paddedImage(size);
    uint8_t* planes[4] = {out.bits()};
    const int strides[4] = {int(out.bytesPerLine())};
    for (auto _ : state) sws_scale(sws.get(), p.frame->data, p.frame->linesize, 0, p.frame->height, planes, strides);
    state.SetLabel(flagNames[state.range(3)]);
}

// yuv420p to BGRA at (width, height) by the one-pass box reduction.
void ConvertBox(benchmark::State& state) {
    const Picture& p = picture(state.range(0));
    const QSize size(int(state.range(1)), int(state.range(2)));
    BoxScaler scaler;
    const QRect whole(0, 0, p.frame->width, p.frame->height);
    for (auto _ : state) benchmark::DoNotOptimize(scaler.scale(p.frame.get(), whole, size));
}

// A converted BGRA picture of (range(1), range(2)) reduced to (range(3), range(4)) by swscale
// with flag range(5).
void Reduce(benchmark::State& state) {
    const QSize from(int(state.range(1)), int(state.range(2))), to(int(state.range(3)), int(state.range(4)));
    const Picture& p = picture(state.range(0));
    FrameScaler scaler;
    const QImage source = scaler.scale(p.frame.get(), from);
    const int flags = flagsOf[state.range(5)];
    av::Sws sws(sws_getContext(from.width(), from.height(), AV_PIX_FMT_BGRA, to.width(), to.height(), AV_PIX_FMT_BGRA,
                               flags, nullptr, nullptr, nullptr));
    QImage out = FrameScaler::paddedImage(to);
    const uint8_t* in[4] = {source.constBits()};
    const int inStrides[4] = {int(source.bytesPerLine())};
    uint8_t* planes[4] = {out.bits()};
    const int strides[4] = {int(out.bytesPerLine())};
    for (auto _ : state) sws_scale(sws.get(), in, inStrides, 0, from.height(), planes, strides);
    state.SetLabel(flagNames[state.range(5)]);
}

// The same reduction with Qt's smooth scaling.
void ReduceQt(benchmark::State& state) {
    const QSize from(int(state.range(1)), int(state.range(2))), to(int(state.range(3)), int(state.range(4)));
    FrameScaler scaler;
    const QImage source = scaler.scale(picture(state.range(0)).frame.get(), from);
    for (auto _ : state) benchmark::DoNotOptimize(source.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
}  // namespace

BENCHMARK(Decode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Convert)
    ->ArgsProduct({{0}, {1448}, {938}, {0, 1, 2, 3}})
    ->ArgsProduct({{0}, {1004}, {650}, {0, 1, 2, 3}})
    ->ArgsProduct({{0}, {724}, {469}, {0, 1, 2, 3}})
    ->ArgsProduct({{0}, {676}, {449}, {0, 1, 2, 3}})
    ->ArgsProduct({{0}, {485}, {314}, {0, 1, 2, 3}})
    ->ArgsProduct({{0}, {159}, {103}, {0, 1, 2, 3}})
    ->ArgsProduct({{1}, {1004}, {650}, {0, 1, 2, 3}})
    ->ArgsProduct({{1}, {485}, {314}, {0, 1, 2, 3}})
    ->ArgsProduct({{1}, {159}, {103}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ConvertBox)
    ->Args({0, 485, 314})
    ->Args({0, 159, 103})
    ->Args({1, 1004, 650})
    ->Args({1, 485, 314})
    ->Args({1, 159, 103})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Reduce)
    ->ArgsProduct({{0}, {485}, {314}, {159}, {103}, {0, 1, 2}})
    ->ArgsProduct({{0}, {1004}, {650}, {159}, {103}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReduceQt)->Args({0, 485, 314, 159, 103})->Args({0, 1004, 650, 159, 103})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
