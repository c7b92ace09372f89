/*
 * Turns the bytes of a binary glTF file into a tree of SceneNode objects. load() fetches the
 * bytes, parse() splits them into a JSON and a binary chunk, and a Reader walks the scene's nodes
 * depth first, fetching meshes, accessors and materials as nodes name them. Indices and ranges
 * from the file are checked before use, and running totals cap the work of one parse. Incomplete
 * optional data is skipped or given a default, while a broken reference or an exceeded limit
 * throws Refused, which parse() turns into a null result for the whole file.
 */
#include "screens/GLB.h"

#include "platform/CheckedFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {
constexpr int maxDepth = 64;
// Counts nodes built, not nodes listed: one named by two parents is built and counted twice.
constexpr qint64 maxNodes = 65536;
// The vertex and index limits are totals over one parse, so a mesh used by several nodes adds to
// them each time.
constexpr qint64 maxVertices = 2'000'000;
constexpr qint64 maxIndices = 6'000'000;
// Primitives visited over every mesh built (a mesh named by many nodes counts each time).
constexpr qint64 maxPrimitives = 65536;
constexpr qint64 maxCount = 0xFFFFFFFFll;  // counts beyond 32 bits are outside the subset

// Thrown inside one parse when the file is outside the subset; never leaves parse().
struct Refused {};

// JSON numbers arrive as doubles, so 3.0 gives 3 and 3.5 gives none. The bound is 2^53, up to
// which a double holds every whole number exactly, and it is checked before the cast because
// converting an out-of-range double is undefined.
std::optional<qint64> integer(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9007199254740992.0) return std::nullopt;
    return qint64(d);
}

// The first `n` entries of an array of numbers; none when it is not one or is shorter.
std::optional<std::vector<double>> numbers(const QJsonValue& v, int n) {
    if (!v.isArray()) return std::nullopt;
    const QJsonArray a = v.toArray();
    if (a.size() < n) return std::nullopt;
    std::vector<double> out;
    // Entries past the first `n` must be numbers too: [1, 2, 3, "x"] gives none even for n = 3.
    for (const QJsonValue& e : a) {
        if (!e.isDouble()) return std::nullopt;
        out.push_back(e.toDouble());
    }
    out.resize(size_t(n));
    return out;
}

// Every entry an integer; none otherwise.
std::optional<std::vector<qint64>> integers(const QJsonValue& v) {
    if (!v.isArray()) return std::nullopt;
    std::vector<qint64> out;
    for (const QJsonValue& e : v.toArray()) {
        const std::optional<qint64> i = integer(e);
        if (!i) return std::nullopt;
        out.push_back(*i);
    }
    return out;
}

// Gives the array under `key` only if each entry is an object, so later toObject() calls on its
// entries cannot quietly turn another type into an empty object. An empty array passes.
std::optional<QJsonArray> objects(const QJsonObject& doc, const char* key) {
    const QJsonValue v = doc.value(QLatin1String(key));
    if (!v.isArray()) return std::nullopt;
    const QJsonArray a = v.toArray();
    for (const QJsonValue& e : a)
        if (!e.isObject()) return std::nullopt;
    return a;
}

// Converts a linear colour channel to sRGB, clamping it to 0..1 first: 0.5 becomes about 0.735.
// The straight piece near black meets the power curve at 0.0031308.
double srgb(double c) {
    c = std::clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 0.4166666666666667) - 0.055;
}

int components(const QString& type) {
    if (type == QLatin1String("VEC2")) return 2;
    if (type == QLatin1String("VEC3")) return 3;
    if (type == QLatin1String("VEC4")) return 4;
    return 1;
}

// Bytes of one component; 0 for a code outside the subset.
int componentBytes(qint64 ctype) {
    switch (ctype) {
    case 5120: case 5121: return 1;
    case 5123: return 2;
    case 5125: case 5126: return 4;
    default: return 0;
    }
}

// The standard's accessor view: `count` elements of `comps` components, `stride` bytes apart
// from byte `start` of the binary chunk.
struct View {
    qint64 count = 0;
    int comps = 1;
    qint64 ctype = 0;
    qint64 stride = 0;
    qint64 start = 0;
};

// Holds the state of a single parse. The totals and the path are not reset, so each parse makes a
// Reader of its own and calls run() once.
class Reader {
public:
    Reader(QJsonObject doc, QByteArray bin) : doc_(std::move(doc)), bin_(std::move(bin)) {}

    std::shared_ptr<SceneNode> run() {
        // These five arrays are dereferenced unchecked: parse() must have confirmed them before
        // the Reader is made. Materials alone may be absent.
        nodes_ = *objects(doc_, "nodes");
        accessors_ = *objects(doc_, "accessors");
        views_ = *objects(doc_, "bufferViews");
        meshes_ = *objects(doc_, "meshes");
        const QJsonArray scenes = *objects(doc_, "scenes");
        materials_ = objects(doc_, "materials").value_or(QJsonArray());

        // Without a usable "scene" number the first scene is taken; an empty scene list is then
        // refused by at().
        const qint64 scene = integer(doc_.value(QLatin1String("scene"))).value_or(0);
        const QJsonObject s = at(scenes, scene).toObject();
        // An added node above the scene's own roots, so that a scene with several of them still
        // returns one tree. A scene that names no nodes gives a root without children.
        auto root = std::make_shared<SceneNode>();
        for (qint64 n : integers(s.value(QLatin1String("nodes"))).value_or(std::vector<qint64>{}))
            root->addChild(build(n));
        return root;
    }

private:
    // Turns an index from the file into an entry, refusing the whole file when it is negative or
    // past the end.
    static QJsonValue at(const QJsonArray& a, qint64 index) {
        if (index < 0 || index >= a.size()) throw Refused{};
        return a.at(qsizetype(index));
    }

    // Builds one node with its geometry and, by recursion, its children. Only a node already on
    // the current path is a cycle: 0 to 1 to 0 is refused, but 1 reached both from 0 and from 2 is
    // built twice, as separate nodes.
    std::shared_ptr<SceneNode> build(qint64 index) {
        const QJsonObject n = at(nodes_, index).toObject();
        if (std::find(path_.begin(), path_.end(), index) != path_.end()) throw Refused{};  // a cycle
        // The depth limit bounds the recursion. The node total stops shared children from
        // multiplying: if each node lists the next one twice, 16 levels make 65535 nodes and fit,
        // while a 17th goes over.
        if (int(path_.size()) >= maxDepth || ++built_ > maxNodes) throw Refused{};
        path_.push_back(index);

        auto node = std::make_shared<SceneNode>();
        if (n.value(QLatin1String("name")).isString()) node->name = n.value(QLatin1String("name")).toString();
        const QJsonValue matrix = n.value(QLatin1String("matrix"));
        // A matrix of 16 numbers replaces the separate translation, rotation and scale; one of
        // another shape is ignored and those are read instead.
        if (matrix.isArray() && matrix.toArray().size() == 16 && numbers(matrix, 16)) {
            const std::vector<double> v = *numbers(matrix, 16);
            QMatrix4x4 m;
            // For example, k = 12 lands in row 0, column 3, the x translation.
            for (int k = 0; k < 16; ++k) m(k % 4, k / 4) = float(v[size_t(k)]);  // column-major
            node->matrix = m;
        } else {
            if (const auto t = numbers(n.value(QLatin1String("translation")), 3)) node->position = vec3(*t);
            if (const auto r = numbers(n.value(QLatin1String("rotation")), 4)) {
                // The file stores x, y, z, w, but QQuaternion takes the scalar w first.
                const QQuaternion q{float((*r)[3]), float((*r)[0]), float((*r)[1]), float((*r)[2])};
                // A zero quaternion cannot be normalised, so the node keeps its default
                // orientation.
                if (q.length() > 0) node->orientation = q.normalized();
            }
            if (const auto s = numbers(n.value(QLatin1String("scale")), 3)) node->scale = vec3(*s);
        }
        if (const std::optional<qint64> mesh = integer(n.value(QLatin1String("mesh")))) node->geometry = geometry(*mesh);
        for (qint64 child : integers(n.value(QLatin1String("children"))).value_or(std::vector<qint64>{}))
            node->addChild(build(child));

        // Takes the node off the path again, so a sibling branch may use it. A throw skips this,
        // which does no harm as the Reader is then discarded.
        path_.pop_back();
        return node;
    }

    static QVector3D vec3(const std::vector<double>& v) { return QVector3D(float(v[0]), float(v[1]), float(v[2])); }

    // Resolves an accessor and its buffer view into one View. Missing basic fields give none,
    // which the callers treat as an empty list, while bad indices, codes or offsets refuse the
    // file. Whether the elements fit is left to checkRange(), which callers must run before
    // reading bytes.
    std::optional<View> read(qint64 accessor) {
        const QJsonObject a = at(accessors_, accessor).toObject();
        const std::optional<qint64> viewIndex = integer(a.value(QLatin1String("bufferView")));
        const std::optional<qint64> count = integer(a.value(QLatin1String("count")));
        const std::optional<qint64> ctype = integer(a.value(QLatin1String("componentType")));
        if (!viewIndex || !count || !ctype || !a.value(QLatin1String("type")).isString()) return std::nullopt;
        const QJsonObject bv = at(views_, *viewIndex).toObject();
        View view;
        view.count = *count;
        view.comps = components(a.value(QLatin1String("type")).toString());
        view.ctype = *ctype;
        const int size = componentBytes(view.ctype);
        if (size == 0 || view.count < 0 || view.count > maxCount) throw Refused{};
        // Without a stride the elements are packed tightly: three 4-byte components give 12.
        view.stride = integer(bv.value(QLatin1String("byteStride"))).value_or(qint64(view.comps) * size);
        view.start = integer(bv.value(QLatin1String("byteOffset"))).value_or(0);
        const qint64 offset = integer(a.value(QLatin1String("byteOffset"))).value_or(0);
        // Both offsets are held to the chunk's size before they are added, so the sum cannot
        // overflow.
        if (view.stride < 0 || view.start < 0 || offset < 0 || view.start > bin_.size() || offset > bin_.size())
            throw Refused{};
        view.start += offset;
        return view;
    }

    // Refuses a view whose `count` elements of `bytes` each do not lie inside the binary chunk,
    // or overlap (a stride shorter than an element would let a tiny buffer claim any count).
    void checkRange(const View& v, qint64 bytes) const {
        // With no elements nothing is read, so the offset does not matter.
        if (v.count == 0) return;
        if (v.count > 1 && v.stride < bytes) throw Refused{};
        const qint64 room = qint64(bin_.size()) - v.start - bytes;  // what the remaining strides may use
        if (room < 0) throw Refused{};
        // Dividing avoids an overflow in count * stride, and the stride is above zero here because
        // of the check before. With 40 bytes, start 0 and elements of 12 at stride 12, room is 28
        // and 28 / 12 = 2, so three elements pass and four are refused.
        if (v.count > 1 && (v.count - 1) > room / v.stride) throw Refused{};
    }

    std::vector<float> floats(qint64 accessor) {
        const std::optional<View> v = read(accessor);
        if (!v) return {};
        if (v->ctype != 5126) throw Refused{};
        checkRange(*v, 4ll * v->comps);
        std::vector<float> out;
        // Reserving only after the range check keeps a false count from asking for more memory
        // than the chunk could justify.
        out.reserve(size_t(v->count * v->comps));
        const char* base = bin_.constData();
        for (qint64 e = 0; e < v->count; ++e)
            for (int j = 0; j < v->comps; ++j)
                out.push_back(qFromLittleEndian<float>(base + v->start + v->stride * e + 4 * j));
        return out;
    }

    // Widens the stored indices to 32 bits, taking the first component of each element. Whether
    // they point at existing vertices is checked in primitive().
    std::vector<std::uint32_t> indexList(qint64 accessor) {
        const std::optional<View> v = read(accessor);
        if (!v) return {};
        const int bytes = v->ctype == 5123 ? 2 : v->ctype == 5125 ? 4 : 1;
        checkRange(*v, bytes);
        std::vector<std::uint32_t> out;
        out.reserve(size_t(v->count));
        const char* base = bin_.constData();
        for (qint64 m = 0; m < v->count; ++m) {
            const char* p = base + v->start + v->stride * m;
            // The single byte goes through an unsigned type first; where char is signed, 200 would
            // otherwise become a huge index.
            out.push_back(bytes == 2 ? qFromLittleEndian<quint16>(p)
                          : bytes == 4 ? qFromLittleEndian<quint32>(p)
                                       : std::uint32_t(std::uint8_t(*p)));
        }
        return out;
    }

    // Groups a flat list into vectors, refusing a length that leaves a remainder: 6 floats give
    // two vectors, 7 are refused.
    static std::vector<QVector3D> triples(const std::vector<float>& f) {
        if (f.size() % 3 != 0) throw Refused{};
        std::vector<QVector3D> out;
        out.reserve(f.size() / 3);
        for (size_t i = 0; i + 2 < f.size(); i += 3) out.emplace_back(f[i], f[i + 1], f[i + 2]);
        return out;
    }

    // The indices count from this primitive's own first vertex until geometry() shifts them.
    // Normals are either empty or as many as the vertices.
    struct Primitive {
        std::vector<QVector3D> vertices, normals;
        std::vector<std::uint32_t> indices;
        std::shared_ptr<SceneMaterial> material;
    };

    // Gives none for a primitive without usable attributes or a position, which the mesh then
    // leaves out; inconsistent data refuses the file instead.
    std::optional<Primitive> primitive(const QJsonObject& p) {
        const QJsonValue attrs = p.value(QLatin1String("attributes"));
        if (!attrs.isObject()) return std::nullopt;
        const QJsonObject attributes = attrs.toObject();
        // One attribute that is not an integer drops the primitive, even if that attribute is not
        // read below.
        for (auto it = attributes.begin(); it != attributes.end(); ++it)
            if (!integer(it.value())) return std::nullopt;
        if (!attributes.contains(QLatin1String("POSITION"))) return std::nullopt;

        Primitive out;
        const std::vector<float> positions = floats(*integer(attributes.value(QLatin1String("POSITION"))));
        out.vertices = triples(positions);
        if (attributes.contains(QLatin1String("NORMAL"))) {
            out.normals = triples(floats(*integer(attributes.value(QLatin1String("NORMAL")))));
            if (out.normals.size() != out.vertices.size()) throw Refused{};
        }
        if (const std::optional<qint64> indices = integer(p.value(QLatin1String("indices")))) {
            out.indices = indexList(*indices);
        } else if (positions.size() > 2) {
            // Without an index list the vertices are used in order: six of them give 0 to 5, two
            // triangles.
            for (std::uint32_t i = 0; i < positions.size() / 3; ++i) out.indices.push_back(i);
        }
        out.indices.resize(out.indices.size() / 3 * 3);  // whole triangles only
        // Runs after the trim, so with seven indices the dropped seventh is not judged.
        for (std::uint32_t i : out.indices)
            if (i >= out.vertices.size()) throw Refused{};
        vertices_ += qint64(out.vertices.size());
        indices_ += qint64(out.indices.size());
        if (vertices_ > maxVertices || indices_ > maxIndices) throw Refused{};

        const std::optional<qint64> m = integer(p.value(QLatin1String("material")));
        // Unlike other indices, a missing or out-of-range material does not refuse the file; the
        // primitive gets a default material of its own.
        if (m && *m >= 0 && *m < materials_.size()) {
            // Primitives naming the same material share one object, across meshes too, so changing
            // it later changes all of them.
            auto& cached = materialCache_[*m];
            if (!cached) cached = material(materials_.at(qsizetype(*m)).toObject());
            out.material = cached;
        } else {
            out.material = std::make_shared<SceneMaterial>();
        }
        return out;
    }

    static std::shared_ptr<SceneMaterial> material(const QJsonObject& m) {
        auto mat = std::make_shared<SceneMaterial>();
        const QJsonObject pbr = m.value(QLatin1String("pbrMetallicRoughness")).toObject();
        // A missing or malformed colour means opaque white. The three colour channels are
        // converted from linear, but alpha is only clamped.
        const std::vector<double> b = numbers(pbr.value(QLatin1String("baseColorFactor")), 4).value_or(std::vector<double>{1, 1, 1, 1});
        mat->diffuse = QColor::fromRgbF(float(srgb(b[0])), float(srgb(b[1])), float(srgb(b[2])), float(std::clamp(b[3], 0.0, 1.0)));
        const QJsonValue metal = pbr.value(QLatin1String("metallicFactor"));
        const QJsonValue rough = pbr.value(QLatin1String("roughnessFactor"));
        // An absent metallic or roughness factor counts as 1, the glTF default.
        mat->metalness = metal.isDouble() ? metal.toDouble() : 1;
        mat->roughness = rough.isDouble() ? rough.toDouble() : 1;
        // A black or absent emissive colour leaves the material's own defaults in place, and the
        // strength is then not read.
        if (const auto e = numbers(m.value(QLatin1String("emissiveFactor")), 3); e && std::any_of(e->begin(), e->end(), [](double c) { return c > 0; })) {
            mat->emission = QColor::fromRgbF(float(srgb((*e)[0])), float(srgb((*e)[1])), float(srgb((*e)[2])));
            // toObject() on a missing value gives an empty object, so the chain needs no checks
            // and ends in a value that is not a number.
            const QJsonValue strength = m.value(QLatin1String("extensions")).toObject()
                                            .value(QLatin1String("KHR_materials_emissive_strength")).toObject()
                                            .value(QLatin1String("emissiveStrength"));
            if (strength.isDouble()) mat->emissionIntensity = strength.toDouble();
        }
        mat->doubleSided = m.value(QLatin1String("doubleSided")).toBool(false);
        return mat;
    }

    // Builds a mesh anew for each node that names it; only materials are shared. It returns null
    // when no primitive is usable, leaving the node without geometry.
    std::shared_ptr<SceneGeometry> geometry(qint64 mesh) {
        const QJsonObject m = at(meshes_, mesh).toObject();
        std::vector<Primitive> parts;
        for (const QJsonValue& p : m.value(QLatin1String("primitives")).toArray()) {
            // Counted before the entry is looked at, so skipped primitives use up the limit too.
            if (++primitives_ > maxPrimitives) throw Refused{};
            if (p.isObject())
                if (std::optional<Primitive> part = primitive(p.toObject())) parts.push_back(std::move(*part));
        }
        if (parts.empty()) return nullptr;

        auto g = std::make_shared<SceneGeometry>();
        // A lone primitive is moved over as it is, so its normals may stay empty, unlike in the
        // merged case.
        if (parts.size() == 1) {
            g->vertices = std::move(parts[0].vertices);
            g->normals = std::move(parts[0].normals);
            g->elements.push_back({std::move(parts[0].indices)});
            g->materials.push_back(parts[0].material);
            return g;
        }
        // Merged: one vertex and one normal list (normals up where a primitive has none), one
        // element per primitive, its indices shifted past the vertices before it.
        for (Primitive& part : parts) {
            // Must be taken before the insert: after a first part of 4 vertices, the second part's
            // indices 0, 1, 2 become 4, 5, 6. The vertex limit keeps the sum well within 32 bits.
            const std::uint32_t base = std::uint32_t(g->vertices.size());
            g->vertices.insert(g->vertices.end(), part.vertices.begin(), part.vertices.end());
            if (part.normals.empty()) part.normals.assign(part.vertices.size(), QVector3D(0, 1, 0));
            g->normals.insert(g->normals.end(), part.normals.begin(), part.normals.end());
            for (std::uint32_t& i : part.indices) i += base;
            g->elements.push_back({std::move(part.indices)});
            g->materials.push_back(part.material);
        }
        return g;
    }

    QJsonObject doc_;
    QByteArray bin_;
    QJsonArray nodes_, accessors_, views_, meshes_, materials_;
    std::map<qint64, std::shared_ptr<SceneMaterial>> materialCache_;
    std::vector<qint64> path_;  // node indices from the scene root to the node being built
    // Running totals for the limits at the top; they only grow during a parse.
    qint64 built_ = 0, vertices_ = 0, indices_ = 0, primitives_ = 0;
};
}  // namespace

// A path starting with a colon is a Qt resource and is read through QFile; other paths go through
// CheckedFile. The same size limit holds for both, and a failed read gives null.
std::shared_ptr<SceneNode> GLB::load(const QString& path) {
    if (path.startsWith(QLatin1Char(':'))) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > maxFileBytes) return nullptr;
        return parse(file.readAll());
    }
    const std::optional<QByteArray> bytes = CheckedFile::readBytes(path, maxFileBytes);
    return bytes ? parse(*bytes) : nullptr;
}

std::shared_ptr<SceneNode> GLB::parse(const QByteArray& bytes) {
    // The least that can hold anything: the 12-byte file header, an 8-byte chunk header and one
    // byte of content.
    if (bytes.size() < 21) return nullptr;
    std::optional<QJsonObject> doc;
    QByteArray bin;
    const qint64 size = bytes.size();
    for (qint64 e = 12; e + 8 <= size;) {
        const qint64 length = qFromLittleEndian<quint32>(bytes.constData() + e);
        const QByteArray type = bytes.mid(qsizetype(e + 4), 4);
        // A chunk that claims more than is left is cut at the end of the data.
        const qint64 bodyLength = std::min(length, size - e - 8);
        const QByteArray body = bytes.mid(qsizetype(e + 8), qsizetype(bodyLength));
        const bool ascii = std::all_of(type.begin(), type.end(), [](char c) { return (unsigned char)c < 128; });
        if (ascii && type == "JSON") {
            QJsonParseError error;
            const QJsonDocument d = QJsonDocument::fromJson(body, &error);
            // A later JSON chunk replaces an earlier one, and one that fails to parse clears it,
            // so the file is then refused below.
            doc = error.error == QJsonParseError::NoError && d.isObject() ? std::optional(d.object()) : std::nullopt;
        } else if (ascii && type.startsWith("BIN")) {
            bin = body;
        }
        // Advances by the claimed length, not the cut one, so an overlong chunk ends the loop. A
        // first chunk of 100 bytes puts the next header at 12 + 8 + 100 = 120. The sum is 64-bit
        // and does not wrap.
        e += 8 + length;
    }
    if (!doc) return nullptr;
    // Establishes what Reader::run() relies on when it dereferences these arrays.
    for (const char* key : {"nodes", "accessors", "bufferViews", "meshes", "scenes"})
        if (!objects(*doc, key)) return nullptr;
    try {
        return Reader(std::move(*doc), std::move(bin)).run();
    } catch (const Refused&) {
        return nullptr;
    }
}
