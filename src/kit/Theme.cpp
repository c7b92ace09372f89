#include "kit/Theme.h"

#include "platform/Defaults.h"

#include <QDir>
#include <QMap>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>

namespace {
const QString kHeadFamily = QStringLiteral("Chakra Petch");
const QString kBodyFamily = QStringLiteral("IBM Plex Sans");

QFont sized(QFont font, qreal size) {
    font.setPixelSize(std::max(1, int(std::lround(size))));
    return font;
}

QFont systemFont(qreal size, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setWeight(weight);
    return sized(font, size);
}

// Fonts already made, by family, face and pixel size: finding a face asks fontconfig, which
// costs more than a view's whole drawing. Forgotten whenever the application's fonts change.
class FontCache {
public:
    static FontCache& shared() {
        static FontCache cache;
        return cache;
    }
    QFont get(const QString& key, const std::function<QFont()>& make) {
        std::lock_guard guard(lock_);
        follow();
        if (const auto at = fonts_.constFind(key); at != fonts_.constEnd()) return *at;
        return *fonts_.insert(key, make());
    }

private:
    // Holds lock_. Once there is an application, its font database's changes clear the cache.
    void follow() {
        if (following_ || !qGuiApp) return;
        following_ = true;
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, qGuiApp, [this] {
            std::lock_guard guard(lock_);
            fonts_.clear();
        }, Qt::DirectConnection);
    }

    std::mutex lock_;
    QHash<QString, QFont> fonts_;  // lock_
    bool following_ = false;       // lock_
};
}  // namespace

QColor Theme::rgb(std::uint32_t hex, qreal alpha) {
    QColor c((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF);
    c.setAlphaF(float(std::clamp<qreal>(alpha, 0, 1)));
    return c;
}

QColor Theme::cam(Camera camera) {
    static constexpr std::uint32_t colours[] = {0xD6584B, 0xC99A3B, 0x9B7BC9,
                                                0x4F9D8F, 0xC46F9A, 0x5F8FD1};
    return rgb(colours[int(camera)]);
}

QStringList Theme::registerFonts(const QString& folder) {
    // The font resource lives in a static library; nothing else references it.
    Q_INIT_RESOURCE(zentrel_fonts);
    // A folder registered before (and still registered) is not added twice.
    struct Registration {
        QStringList names;
        QList<int> ids;
    };
    static QMap<QString, Registration> done;
    const auto stillThere = [](const Registration& r) {
        return std::all_of(r.ids.begin(), r.ids.end(),
                           [](int id) { return !QFontDatabase::applicationFontFamilies(id).isEmpty(); });
    };
    if (done.contains(folder) && stillThere(done[folder])) return done[folder].names;
    Registration& registration = done[folder];
    registration = {};
    const QDir dir(folder);
    if (!dir.exists()) return {};
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        if (QFileInfo(name).suffix() != QLatin1String("ttf")) continue;
        // The weights 500 and 600 of an older packaging would shadow the family's own faces.
        if (name.startsWith(QLatin1String("IBMPlexSans-5")) || name.startsWith(QLatin1String("IBMPlexSans-6")))
            continue;
        const int id = QFontDatabase::addApplicationFont(dir.filePath(name));
        if (id < 0) continue;
        registration.names << name;
        registration.ids << id;
    }
    return registration.names;
}

QFont Theme::head(qreal size, const QString& weight) {
    const int pixels = std::max(1, int(std::lround(size)));
    return FontCache::shared().get(QStringLiteral("head %1 %2").arg(weight).arg(pixels), [&] {
        if (!QFontDatabase::styles(kHeadFamily).contains(weight)) return systemFont(pixels, QFont::DemiBold);
        return sized(QFontDatabase::font(kHeadFamily, weight, 12), pixels);
    });
}

QFont Theme::bodyW(qreal size, qreal weight) {
    // The registered faces are static, one per hundred; a weight between two takes the
    // nearer one, the heavier on a tie.
    const int nearest = std::clamp(int(std::floor(weight / 100 + 0.5)) * 100, 100, 900);
    const int pixels = std::max(1, int(std::lround(size)));
    const QFont::Weight fallback = weight >= 600 ? QFont::DemiBold : weight >= 500 ? QFont::Medium : QFont::Normal;
    return FontCache::shared().get(QStringLiteral("body %1 %2 %3").arg(nearest).arg(int(fallback)).arg(pixels), [&] {
        if (!QFontDatabase::hasFamily(kBodyFamily)) return systemFont(pixels, fallback);
        QFont font(kBodyFamily);
        font.setWeight(QFont::Weight(nearest));
        return sized(font, pixels);
    });
}

bool Theme::edgesOn() { return Defaults::standard().string("edges") == QStringLiteral("on"); }

QString Theme::glassStyle() { return Defaults::standard().string("glass", QStringLiteral("off")); }

bool Theme::hasAppleGlass() { return false; }

bool Theme::glassOn() {
    const QString style = glassStyle();
    if (style == QLatin1String("frost") || style == QLatin1String("glass")) return true;
    if (style == QLatin1String("on")) return hasAppleGlass();
    return false;
}

qreal Theme::glassAmount() { return Defaults::standard().number("glassAmount").value_or(0.5); }

bool Snap::on() { return Defaults::standard().boolean("snap").value_or(true); }

void Snap::setOn(bool on) { Defaults::standard().set("snap", on); }

QPainterPath cutPath(const QRectF& r, qreal c, bool flipped) {
    // With y downward the rectangle's "top" is minY, so mirroring swaps the roles of the y
    // extremes and the same two corners stay cut on screen.
    const qreal top = flipped ? r.top() : r.bottom();
    const qreal bottom = flipped ? r.bottom() : r.top();
    const qreal in = flipped ? c : -c;  // from an edge towards the inside, vertically
    QPainterPath path;
    path.moveTo(r.left() + c, top);
    path.lineTo(r.right(), top);
    path.lineTo(r.right(), bottom - in);
    path.lineTo(r.right() - c, bottom);
    path.lineTo(r.left(), bottom);
    path.lineTo(r.left(), top + in);
    path.closeSubpath();
    return path;
}

QPainterPath cutBezier(const QRectF& rect, qreal cut) { return cutPath(rect, cut, true); }
