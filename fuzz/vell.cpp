// An annotation document as a file copied from anywhere: decoded, clipped to its bounds, merged
// with another copy's document, drawn with its watermark, and written again.
#include "FuzzFiles.h"
#include "annotate/VellBounds.h"
#include "annotate/VellJson.h"
#include "annotate/VellMerge.h"
#include "annotate/VellRender.h"

#include <QGuiApplication>
#include <QPainter>

namespace {
// What one document is drawn into: at a tenth of the editor space's size, every item is laid
// out and drawn as it would be.
void draw(const VellDoc& doc) {
    QImage picture(145, 94, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.scale(0.1, 0.1);
    VellRender::Moment moment;
    moment.items = doc.items;
    moment.time = doc.items.empty() ? 0 : doc.items.front().from;
    moment.crop = doc.crop(VellRender::H);
    moment.px = 0.1;
    VellRender::draw(p, moment);
    p.resetTransform();
    VellRender::watermark(p, doc.mark, QSizeF(picture.size()), VellRender::cg(doc.mark.logo).value_or(QImage()));
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Fonts for the labels and the watermark; kept to the end, as the fonts' caches outlive
    // any destruction order at exit.
    [[maybe_unused]] static QGuiApplication* const app = new QGuiApplication(*argc, *argv);
    // The font and image libraries keep what they load first for the whole run: loaded here,
    // it is not taken for a leak of the first input.
    VellDoc warm;
    VellItem label;
    label.kind = VellKind::label;
    label.text = QStringLiteral("Look");
    warm.items = {label};
    warm.mark.mode = QStringLiteral("img");
    warm.mark.logo = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");
    draw(warm);
    warm.mark.mode = QStringLiteral("text");
    draw(warm);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = bytesOf(data, size);
    if (std::optional<VellMark> mark = VellJson::decodeMark(bytes)) VellBounds::fit(*mark);
    std::optional<VellDoc> doc = VellJson::decodeDoc(bytes);
    if (!doc) return 0;
    VellBounds::fit(*doc);
    VellDoc mine;
    VellItem added;
    added.id = 1;
    mine.items = {added};
    const VellDoc merged = VellMerge::merge(VellDoc{}, mine, *doc).doc;

    draw(merged);
    VellJson::encode(merged);
    return 0;
}
