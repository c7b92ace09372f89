/*
 * Builds small glTF binary files in memory for the tests. `GlbBuilder` turns number lists into
 * buffer views and accessors, adding the data to `bin` and the descriptions to `doc`; callers add
 * meshes, nodes and scenes to `doc` themselves. `bytes` then serialises the document and wraps it
 * with the buffer in a container. The index returned by `floats` or `indices` is what a primitive
 * refers to, so data must be added before the mesh that uses it. `writeBoxCar` follows that path
 * to write a complete model.
 */
#include "GlbFixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QtEndian>
#include <array>
#include <cstring>

namespace {
QByteArray le32(quint32 v) {
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}

// One box from (x0, y0, z0) to (x1, y1, z1): 24 vertices with face normals, 12 triangles.
void box(std::vector<float>& pos, std::vector<float>& nor, std::vector<std::uint32_t>& idx,
         float x0, float y0, float z0, float x1, float y1, float z1) {
    const float c[2][3] = {{x0, y0, z0}, {x1, y1, z1}};
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            // Taking the other two axes in cyclic order makes u cross v point along +axis. The
            // corners k = 0 to 3 run (0,0), (1,0), (1,1), (0,1) in u and v, which is
            // counter-clockwise seen from the + side; the - side therefore needs the reversed
            // index order below.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            // Three floats make a vertex, so this is the index of the face's first corner. It must
            // be read before the corners are added, and it lets several boxes share the same
            // lists.
            const std::uint32_t base = std::uint32_t(pos.size() / 3);
            for (int k = 0; k < 4; ++k) {
                float p[3];
                p[axis] = c[side][axis];
                p[u] = c[(k == 1 || k == 2) ? 1 : 0][u];
                p[v] = c[k >= 2 ? 1 : 0][v];
                pos.insert(pos.end(), {p[0], p[1], p[2]});
                float n[3] = {0, 0, 0};
                n[axis] = side ? 1.f : -1.f;
                nor.insert(nor.end(), {n[0], n[1], n[2]});
            }
            // Counter-clockwise seen from outside.
            if (side) idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            else idx.insert(idx.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        }
}
}  // namespace

// Adds `data` to the buffer and returns the index of its view. Padding first keeps each view's
// offset a multiple of 4, as 4 byte components need. The view list is kept outside `doc` and
// replaces `doc["bufferViews"]` on each call.
int GlbBuilder::view(const QByteArray& data, int stride) {
    while (bin.size() % 4) bin.append('\0');
    // Takes the offset from the current buffer size, so it has to come before the append.
    QJsonObject v{{"buffer", 0}, {"byteOffset", int(bin.size())}, {"byteLength", int(data.size())}};
    if (stride) v["byteStride"] = stride;
    bin.append(data);
    views_.append(v);
    doc["bufferViews"] = views_;
    return int(views_.size()) - 1;
}

int GlbBuilder::floats(const std::vector<float>& values, const char* type) {
    QByteArray data(int(values.size() * 4), 0);
    for (size_t i = 0; i < values.size(); ++i) qToLittleEndian(values[i], data.data() + 4 * i);
    // Nine floats as VEC3 make a count of 3. A type not listed here counts as one component per
    // element.
    const int comps = !std::strcmp(type, "VEC3") ? 3 : !std::strcmp(type, "VEC2") ? 2 : !std::strcmp(type, "VEC4") ? 4 : 1;
    accessors_.append(QJsonObject{{"bufferView", view(data, 0)}, {"componentType", 5126},
                                  {"count", int(values.size()) / comps}, {"type", type}});
    doc["accessors"] = accessors_;
    return int(accessors_.size()) - 1;
}

int GlbBuilder::indices(const std::vector<std::uint32_t>& values, int componentType, int stride) {
    // Any component type other than 5125 and 5123 is written as single bytes, and values are cut
    // to the chosen size, so they must fit it.
    const int size = componentType == 5125 ? 4 : componentType == 5123 ? 2 : 1;
    const int step = stride ? stride : size;
    QByteArray data(int(values.size()) * step, '\x7f');  // filler between strided indices
    for (size_t i = 0; i < values.size(); ++i) {
        // Element i starts at i * step: with 1 byte indices and a stride of 3 they land at 0, 3
        // and 6.
        char* p = data.data() + i * size_t(step);
        if (size == 4) qToLittleEndian(quint32(values[i]), p);
        else if (size == 2) qToLittleEndian(quint16(values[i]), p);
        else *p = char(values[i]);
    }
    accessors_.append(QJsonObject{{"bufferView", view(data, stride)}, {"componentType", componentType},
                                  {"count", int(values.size())}, {"type", "SCALAR"}});
    doc["accessors"] = accessors_;
    return int(accessors_.size()) - 1;
}

// Adds empty arrays for the top-level keys a test left out, because the reader refuses a file
// without them. It works on a copy, so `doc` stays as the test made it.
QByteArray GlbBuilder::bytes() const {
    QJsonObject d = doc;
    for (const char* key : {"nodes", "accessors", "bufferViews", "meshes", "scenes"})
        if (!d.contains(key)) d[key] = QJsonArray();
    return glbContainer(QJsonDocument(d).toJson(QJsonDocument::Compact), bin);
}

// Writes the body length, the type and the body as given. There is no padding here, so tests can
// build uneven or mistyped chunks.
QByteArray glbChunk(const QByteArray& type, const QByteArray& body) { return le32(quint32(body.size())) + type + body; }

QByteArray glbContainer(const QByteArray& json, const QByteArray& bin) {
    // glTF chunks must end on a 4 byte boundary. Spaces are harmless after JSON, and zeros fill
    // the binary part.
    QByteArray j = json, b = bin;
    while (j.size() % 4) j.append(' ');
    while (b.size() % 4) b.append('\0');
    QByteArray chunks = glbChunk("JSON", j);
    // The length 4 is needed to keep the zero byte in the type. An empty buffer gets no chunk at
    // all.
    if (!b.isEmpty()) chunks += glbChunk(QByteArray("BIN\0", 4), b);
    // The total length includes the 12 byte header itself.
    return "glTF" + le32(2) + le32(quint32(12 + chunks.size())) + chunks;
}

bool writeBoxCar(const QString& path) {
    GlbBuilder g;
    QJsonArray meshes, nodes, materials;
    // Merges the boxes into one primitive and returns the mesh's index for the nodes to use.
    auto mesh = [&](const std::vector<std::array<float, 6>>& boxes, int material) {
        std::vector<float> pos, nor;
        std::vector<std::uint32_t> idx;
        for (const auto& b : boxes) box(pos, nor, idx, b[0], b[1], b[2], b[3], b[4], b[5]);
        const int p = g.floats(pos, "VEC3"), n = g.floats(nor, "VEC3"), i = g.indices(idx, 5125);
        meshes.append(QJsonObject{{"primitives", QJsonArray{QJsonObject{
            {"attributes", QJsonObject{{"POSITION", p}, {"NORMAL", n}}}, {"indices", i}, {"material", material}}}}});
        return int(meshes.size()) - 1;
    };
    materials.append(QJsonObject{{"name", "body"},
                                 {"pbrMetallicRoughness", QJsonObject{{"baseColorFactor", QJsonArray{0.55, 0.57, 0.6, 1}},
                                                                      {"metallicFactor", 0.8}, {"roughnessFactor", 0.35}}}});
    materials.append(QJsonObject{{"name", "tyre"},
                                 {"pbrMetallicRoughness", QJsonObject{{"baseColorFactor", QJsonArray{0.02, 0.02, 0.02, 1}},
                                                                      {"metallicFactor", 0}, {"roughnessFactor", 0.9}}}});
    materials.append(QJsonObject{{"name", "light"}, {"emissiveFactor", QJsonArray{1, 0.95, 0.9}},
                                 {"extensions", QJsonObject{{"KHR_materials_emissive_strength", QJsonObject{{"emissiveStrength", 3}}}}}});
    // The car stands on y = 0 with its length along z: a body 2 wide and 5.7 long, with a narrower
    // cabin on top.
    const int body = mesh({{-1, 0.45f, -2.85f, 1, 1.1f, 2.85f}, {-0.9f, 1.1f, -1.2f, 0.9f, 1.9f, 0.9f}}, 0);
    const int wheels = mesh({{-1.02f, 0, 1.4f, -0.72f, 0.84f, 2.2f}, {0.72f, 0, 1.4f, 1.02f, 0.84f, 2.2f},
                             {-1.02f, 0, -2.1f, -0.72f, 0.84f, -1.3f}, {0.72f, 0, -2.1f, 1.02f, 0.84f, -1.3f}}, 1);
    // A thin strip that starts at z = 2.85, exactly where the body ends, so it sticks out in front
    // of it.
    const int bar = mesh({{-0.95f, 0.95f, 2.85f, 0.95f, 1.02f, 2.87f}}, 2);
    // The children are positions in `nodes`, so the three parts have to be appended next, in this
    // order.
    nodes.append(QJsonObject{{"name", "car"}, {"children", QJsonArray{1, 2, 3}}});
    nodes.append(QJsonObject{{"name", "body"}, {"mesh", body}});
    nodes.append(QJsonObject{{"name", "wheels"}, {"mesh", wheels}});
    nodes.append(QJsonObject{{"name", "lightbar"}, {"mesh", bar}});
    g.doc["meshes"] = meshes;
    g.doc["nodes"] = nodes;
    g.doc["materials"] = materials;
    g.doc["scenes"] = QJsonArray{QJsonObject{{"nodes", QJsonArray{0}}}};
    g.doc["scene"] = 0;
    QFile file(path);
    // A file that cannot be opened or a short write gives false.
    return file.open(QIODevice::WriteOnly) && file.write(g.bytes()) == g.bytes().size();
}
