// What turning a decoded camera picture into what the wall shows costs, at the sizes the window
// asks for at 1920 x 1080 (quad cells 676 x 438, strip tiles 193 x 125 and 195 x 126, the
// four-camera tile's cells 115 x 62 and 114 x 62 filled, the big picture 1354 x 877), each picture
// read cold as the window reads it: a ring of decoded pictures larger than the processor's last
// cache, converted in turn. Conversions from the decoded planes (swscale through `FrameScaler`,
// with its colour-space set-up, as the feeds converted; `YuvScaler`, as they convert now), smaller
// pictures made from one just converted (`reduceImage`), and Qt drawing a converted picture into
// a window's store.
#include "media/ClipDecoder.h"
#include "media/FrameScaler.h"
#include "media/ImageReduce.h"
#include "media/YuvScaler.h"
#include "support/BenchData.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <vector>

namespace {
// Enough decoded pictures that going round them reads each from memory, not from a cache.
constexpr size_t kRingBytes = 160u << 20;

struct Ring {
    std::vector<av::Frame> frames;
    size_t next = 0;
    const AVFrame* take(bool cold) {
        const AVFrame* f = frames[next].get();
        if (cold) next = (next + 1) % frames.size();
        return f;
    }
};

Ring& ring(bool big) {
    static Ring rings[2];
    Ring& r = rings[big];
    if (!r.frames.empty()) return r;
    ClipPlan plan;
    plan.width = big ? 2896 : 1448;
    plan.height = big ? 1876 : 938;
    plan.seconds = big ? 1 : 2;
    plan.threads = 0;
    plan.bitrate = big ? 9'000'000 : 4'500'000;
    plan.preset = QStringLiteral("veryfast");
    const QString path = benchClip(big ? QStringLiteral("front-car-1s-2896x1876.mp4")
                                       : QStringLiteral("front-car-2s-1448x938.mp4"),
                                   plan);
    ClipDecoder decoder(path, 1);
    const size_t pictureBytes = size_t(plan.width) * size_t(plan.height) * 3 / 2;
    while (r.frames.size() * pictureBytes < kRingBytes) {
        av::Frame frame;
        if (decoder.read(frame) != ClipDecoder::Result::frame) {
            decoder.seekExact(0);
            continue;
        }
        r.frames.push_back(std::move(frame));
    }
    return r;
}

// The part of the picture a surface filling (w, h) shows, centred.
QRect fillSource(QSize picture, QSize shown) {
    const double s = std::max(double(shown.width()) / picture.width(), double(shown.height()) / picture.height());
    const int w = std::min(picture.width(), int(shown.width() / s)), h = std::min(picture.height(), int(shown.height() / s));
    return QRect((picture.width() - w) / 2, (picture.height() - h) / 2, w, h);
}

// Args: big picture, width, height, fill (crop), cold.
QSize sizeOf(const benchmark::State& state) { return {int(state.range(1)), int(state.range(2))}; }
QRect sourceOf(const benchmark::State& state, const AVFrame* f) {
    const QRect whole(0, 0, f->width, f->height);
    return state.range(3) ? fillSource(whole.size(), sizeOf(state)) : whole;
}
void label(benchmark::State& state) { state.SetLabel(state.range(4) ? "cold" : "hot"); }

// One camera's pictures converted from their planes by `scaler`.
template <class Scaler>
void fromPlanes(benchmark::State& state, Scaler& scaler) {
    Ring& r = ring(state.range(0));
    const QSize size = sizeOf(state);
    for (auto _ : state) {
        const AVFrame* f = r.take(state.range(4));
        benchmark::DoNotOptimize(scaler.scale(f, sourceOf(state, f), size));
    }
    label(state);
}

// swscale from the planes, as the feeds convert.
void Planes_swscale(benchmark::State& state) {
    FrameScaler scaler(SWS_FAST_BILINEAR);
    fromPlanes(state, scaler);
}

// libyuv's bilinear scale of the planes, then swscale's conversion unscaled, as the feeds convert.
void Planes_libyuv(benchmark::State& state) {
    YuvScaler scaler;
    fromPlanes(state, scaler);
}

// A picture just converted at (from) reduced to (width, height) by libyuv's bilinear filter, as
// the feeds make a smaller surface's picture from a larger one's.
void Derived(benchmark::State& state) {
    Ring& r = ring(state.range(0));
    YuvScaler scaler;
    const QSize size = sizeOf(state), from(int(state.range(5)), int(state.range(6)));
    const QRect part = state.range(3) ? fillSource(from, size) : QRect(QPoint(), from);
    for (auto _ : state) {
        state.PauseTiming();
        const AVFrame* f = r.take(true);
        const QImage source = scaler.scale(f, QRect(0, 0, f->width, f->height), from);
        state.ResumeTiming();
        benchmark::DoNotOptimize(reduceImage(source, part, size));
    }
}

// Qt drawing a converted (width, height) picture into a 1920 x 1080 store of format range(3):
// range(4) 0 at a whole pixel, 1 at a fractional rectangle, 2 over a black fill of its
// rectangle, 3 scaled to (range(5), range(6)) smoothly, 4 scaled without smoothing.
void Draw(benchmark::State& state) {
    const QSize size = sizeOf(state);
    std::vector<QImage> pictures;  // a ring of them, as they come from the conversion threads
    FrameScaler scaler(SWS_FAST_BILINEAR);
    Ring& r = ring(false);
    for (size_t bytes = 0; bytes < kRingBytes / 2; bytes += size_t(size.width() * size.height() * 4))
        pictures.push_back(scaler.scale(r.take(true), size));
    QImage store(1920, 1080, QImage::Format(state.range(3)));
    store.fill(Qt::black);
    QPainter p(&store);
    const int how = int(state.range(4));
    if (how == 3) p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF scaled(qreal(state.range(5)), qreal(state.range(6)));
    size_t next = 0;
    for (auto _ : state) {
        const QImage& picture = pictures[next];
        next = (next + 1) % pictures.size();
        switch (how) {
        case 0: p.drawImage(QPoint(10, 10), picture); break;
        case 1: p.drawImage(QRectF(QPointF(10.4, 10.3), QSizeF(size) + QSizeF(0.4, 0.3)), picture); break;
        case 2:
            p.fillRect(QRect(QPoint(10, 10), size), Qt::black);
            p.drawImage(QPoint(10, 10), picture);
            break;
        default: p.drawImage(QRectF(QPointF(10, 10), scaled), picture); break;
        }
    }
    static const char* hows[] = {"whole pixel", "fractional", "black fill first", "scaled smooth", "scaled"};
    state.SetLabel(std::string(hows[how]) + (state.range(3) == QImage::Format_RGB32 ? ", RGB32" : ", ARGB32PM"));
}

// Decoding one picture on one thread (the floor per picture).
void Decode(benchmark::State& state) {
    ring(state.range(0));
    const QString path = benchDataDir() + (state.range(0) ? "/front-car-1s-2896x1876.mp4" : "/front-car-2s-1448x938.mp4");
    ClipDecoder decoder(path, 1);
    av::Frame frame;
    for (auto _ : state)
        if (decoder.read(frame) != ClipDecoder::Result::frame) decoder.seekExact(0);
}
}  // namespace

BENCHMARK(Decode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// {big, width, height, fill, cold}
#define WINDOW_SIZES(big)                                                                           \
    ArgsProduct({{big}, {1448}, {938}, {0}, {0, 1}})->Args({big, 1354, 877, 0, 1})->Args({big, 676, 438, 0, 0}) \
        ->Args({big, 676, 438, 0, 1})->Args({big, 193, 125, 0, 1})->Args({big, 195, 126, 0, 1})          \
        ->Args({big, 115, 62, 1, 1})->Args({big, 114, 62, 1, 1})
BENCHMARK(Planes_swscale)->WINDOW_SIZES(0)->Args({1, 676, 438, 0, 1})->Args({1, 1354, 877, 0, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(Planes_libyuv)->WINDOW_SIZES(0)->Args({1, 676, 438, 0, 1})->Unit(benchmark::kMillisecond);
// {big, width, height, fill, -, from width, from height}
BENCHMARK(Derived)
    ->Args({0, 193, 125, 0, 1, 676, 438})
    ->Args({0, 195, 126, 0, 1, 676, 438})
    ->Args({0, 115, 62, 1, 1, 676, 438})
    ->Args({0, 115, 62, 1, 1, 193, 125})
    ->Args({0, 193, 125, 0, 1, 1448, 938})
    ->Args({0, 1354, 877, 0, 1, 1448, 938})
    ->Unit(benchmark::kMillisecond);
// {-, width, height, store format, how, scaled width, scaled height}
BENCHMARK(Draw)
    ->ArgsProduct({{0}, {676}, {438}, {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}, {0, 1, 2}, {0}, {0}})
    ->ArgsProduct({{0}, {1448}, {938}, {QImage::Format_RGB32}, {3, 4}, {1354}, {877}})
    ->Args({0, 1354, 877, QImage::Format_RGB32, 0, 0, 0})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
