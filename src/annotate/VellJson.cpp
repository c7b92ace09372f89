/*
 * Turns annotation documents and single watermarks into compact JSON bytes and back. Writer and
 * Reader each carry one flag across a whole object, so the functions that go field by field run
 * straight through and ask once at the end whether the result may be used. Items and the mark are
 * built or read as objects of their own, and one that fails empties the result for the document
 * around it. Bytes that are not a JSON object become a null value, which Reader refuses at
 * construction.
 */
#include "annotate/VellJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {
// Builds one object, noting any number JSON cannot hold.
class Writer {
public:
    // The flag only goes from true to false, so a later finite value cannot hide an earlier NaN.
    // The bad value may still be inserted because object() then withholds everything.
    void number(const char* key, double value) {
        finite_ = finite_ && std::isfinite(value);
        object_.insert(QLatin1String(key), value);
    }
    // Where std::int64_t is long and qint64 is long long, the bare value would be ambiguous among
    // QJsonValue's constructors; the cast picks the integer one, which keeps all 64 bits.
    void integer(const char* key, std::int64_t value) { object_.insert(QLatin1String(key), qint64(value)); }
    void put(const char* key, const QJsonValue& value) { object_.insert(QLatin1String(key), value); }
    // Nothing when a number was not finite.
    std::optional<QJsonObject> object() const { return finite_ ? std::optional(object_) : std::nullopt; }

private:
    QJsonObject object_;
    bool finite_ = true;
};

// Reads one object's fields; the first missing or mistyped one spoils it.
class Reader {
public:
    // toObject() gives an empty object for any other type, so later lookups stay harmless while
    // ok_ already records the failure.
    explicit Reader(const QJsonValue& value) : object_(value.toObject()), ok_(value.isObject()) {}
    bool ok() const { return ok_; }

    double number(const char* key) {
        const QJsonValue v = need(key);
        if (!v.isDouble()) return fail(0.0);
        return v.toDouble();
    }
    std::int64_t integer(const char* key) { return integerOf(need(key)); }
    // Absent and null both mean no value and leave the flag alone, but a present value of the
    // wrong type, such as "3" in quotes, still spoils the object.
    std::optional<std::int64_t> optionalInteger(const char* key) {
        const QJsonValue v = object_.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return std::nullopt;
        return integerOf(v);
    }
    QString string(const char* key) {
        const QJsonValue v = need(key);
        if (!v.isString()) return fail(QString());
        return v.toString();
    }
    bool boolean(const char* key) {
        const QJsonValue v = need(key);
        if (!v.isBool()) return fail(false);
        return v.toBool();
    }
    QJsonValue value(const char* key) { return need(key); }
    // Padded standard Base64; absent or null is no data.
    std::optional<QByteArray> optionalData(const char* key) {
        const QJsonValue v = object_.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return std::nullopt;
        const QByteArray text = v.toString().toLatin1();
        const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        // toString() turns a non-string into empty text, which decodes without error, so the type
        // is tested as well. The length test is needed because the decoder accepts text with its
        // padding left off: QUI is refused here, while QUI= gives two bytes.
        if (!v.isString() || text.size() % 4 != 0 || !decoded) return fail(std::optional<QByteArray>());
        return decoded.decoded;
    }
    // Hands its argument back so that a getter can record the failure and return a filler in one
    // statement.
    template <class T>
    T fail(T value) {
        ok_ = false;
        return value;
    }

private:
    // Only an absent key fails here. A null counts as present and is left to the caller's type
    // test.
    QJsonValue need(const char* key) {
        const QJsonValue v = object_.value(QLatin1String(key));
        if (v.isUndefined()) ok_ = false;
        return v;
    }
    std::int64_t integerOf(const QJsonValue& v) {
        // An integral number within range; 2.0 is 2, 2.5 is no integer.
        const double d = v.toDouble();
        // Just under 2^63, about 9.223e18, so a value that passes also fits the integer type.
        constexpr double limit = 9.2e18;
        if (!v.isDouble() || d != std::trunc(d) || std::abs(d) > limit) return fail<std::int64_t>(0);
        // The double serves only for the tests. toInteger() returns the stored integer itself, so
        // 9007199254740993 survives although a double would round it to 9007199254740992.
        return v.toInteger();
    }

    QJsonObject object_;
    bool ok_;
};

std::optional<QJsonObject> write(const VellItem& item) {
    Writer w;
    // An empty cam leaves its key out, which optionalInteger reads back as empty.
    if (item.cam) w.integer("cam", *item.cam);
    w.integer("id", item.id);
    w.put("kind", VellKinds::raw(item.kind));
    w.put("name", item.name);
    w.put("text", item.text);
    w.integer("color", item.color);
    w.integer("dir", item.dir);
    w.number("x", item.x);
    w.number("y", item.y);
    w.number("x2", item.x2);
    w.number("y2", item.y2);
    w.number("bx", item.bx);
    w.number("by", item.by);
    w.number("from", item.from);
    w.number("to", item.to);
    w.number("size", item.size);
    w.put("hidden", item.hidden);
    return w.object();
}

std::optional<QJsonObject> write(const VellMark& mark) {
    Writer w;
    w.put("mode", mark.mode);
    w.put("text", mark.text);
    w.put("corner", mark.corner);
    if (mark.logo) w.put("logo", QString::fromLatin1(mark.logo->toBase64()));
    w.number("size", mark.size);
    w.number("strength", mark.strength);
    return w.object();
}

// Reads every field even after one has failed; the fillers go into an item that is then thrown
// away, so no field needs a check of its own.
std::optional<VellItem> readItem(const QJsonValue& value) {
    Reader r(value);
    VellItem item;
    item.cam = r.optionalInteger("cam");
    item.id = r.integer("id");
    const QString kind = r.string("kind");
    item.name = r.string("name");
    item.text = r.string("text");
    item.color = r.integer("color");
    item.dir = r.integer("dir");
    item.x = r.number("x");
    item.y = r.number("y");
    item.x2 = r.number("x2");
    item.y2 = r.number("y2");
    item.bx = r.number("bx");
    item.by = r.number("by");
    item.from = r.number("from");
    item.to = r.number("to");
    item.size = r.number("size");
    item.hidden = r.boolean("hidden");
    // Reader's flag covers only presence and type, so a string that names no known kind has to be
    // refused separately, before item.kind is set.
    const std::optional<VellKind> known = VellKinds::from(kind);
    if (!r.ok() || !known) return std::nullopt;
    item.kind = *known;
    return item;
}

std::optional<VellMark> readMark(const QJsonValue& value) {
    Reader r(value);
    VellMark mark;
    mark.mode = r.string("mode");
    mark.text = r.string("text");
    mark.corner = r.string("corner");
    mark.logo = r.optionalData("logo");
    mark.size = r.number("size");
    mark.strength = r.number("strength");
    return r.ok() ? std::optional(mark) : std::nullopt;
}

QByteArray compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// A syntax error gives a null document, for which isObject() is false, so broken text and a
// top-level array end the same way.
QJsonValue parsed(const QByteArray& bytes) {
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue();
}
}  // namespace

namespace VellJson {

std::optional<QByteArray> encode(const VellDoc& doc) {
    QJsonArray items;
    for (const VellItem& item : doc.items) {
        const std::optional<QJsonObject> written = write(item);
        if (!written) return std::nullopt;
        items.append(*written);
    }
    const std::optional<QJsonObject> mark = write(doc.mark);
    if (!mark) return std::nullopt;
    Writer w;
    w.put("items", items);
    w.put("mark", *mark);
    w.put("shape", doc.shape);
    w.number("cropX", doc.cropX);
    const std::optional<QJsonObject> object = w.object();
    return object ? std::optional(compact(*object)) : std::nullopt;
}

std::optional<QByteArray> encode(const VellMark& mark) {
    const std::optional<QJsonObject> object = write(mark);
    return object ? std::optional(compact(*object)) : std::nullopt;
}

std::optional<VellDoc> decodeDoc(const QByteArray& bytes) {
    Reader r(parsed(bytes));
    VellDoc doc;
    const QJsonValue items = r.value("items");
    const std::optional<VellMark> mark = readMark(r.value("mark"));
    doc.shape = r.string("shape");
    doc.cropX = r.number("cropX");
    // The mark was read by its own Reader, so its failure does not show in r. The array test
    // matters too: toArray() on another type gives an empty array, and the document would pass as
    // one without items.
    if (!r.ok() || !items.isArray() || !mark) return std::nullopt;
    doc.mark = *mark;
    for (const QJsonValue& value : items.toArray()) {
        std::optional<VellItem> item = readItem(value);
        if (!item) return std::nullopt;
        doc.items.push_back(std::move(*item));
    }
    return doc;
}

std::optional<VellMark> decodeMark(const QByteArray& bytes) { return readMark(parsed(bytes)); }

}  // namespace VellJson
