// The glTF binary reader: the subset it reads, how it degrades, and the broken and hostile
// files it refuses without reading outside the file.
#include "GlbFixture.h"

#include "screens/GLB.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtEndian>

namespace {
// A triangle of three positions (and optionally normals and indices) in one mesh on one node.
GlbBuilder triangleFile(bool normals = true) {
    // Positions become accessor 0 and normals accessor 1, each with the buffer view of the same
    // index. The tests below edit them by these numbers, so the order of the two `floats` calls
    // matters.
    GlbBuilder g;
    const int p = g.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    QJsonObject attributes{{"POSITION", p}};
    if (normals) attributes["NORMAL"] = g.floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3");
    g.doc["meshes"] = QJsonArray{QJsonObject{{"primitives", QJsonArray{QJsonObject{{"attributes", attributes}}}}}};
    g.doc["nodes"] = QJsonArray{QJsonObject{{"name", "tri"}, {"mesh", 0}}};
    g.doc["scenes"] = QJsonArray{QJsonObject{{"nodes", QJsonArray{0}}}};
    return g;
}

// Geometry of the first scene node. `GLB::parse` returns a nameless root whose children are the
// nodes the scene lists, so the triangle sits at `children[0]`. A refused file gives null here as
// well, which lets callers assert on a single pointer.
std::shared_ptr<SceneGeometry> geometryOf(const std::shared_ptr<SceneNode>& root) {
    if (!root || root->children.empty()) return nullptr;
    return root->children[0]->geometry;
}

// Returns a copy of `doc` with `doc[array][index][key]` set to `value`. Qt's JSON containers are
// values, so the changed object has to be put back into the array and the array back into the
// document; changing `o` alone would be lost. `index` must already exist in the array.
QJsonObject edit(const QJsonObject& doc, const char* array, int index, const char* key, const QJsonValue& value) {
    QJsonObject d = doc;
    QJsonArray a = d[array].toArray();
    QJsonObject o = a[index].toObject();
    o[key] = value;
    a[index] = o;
    d[array] = a;
    return d;
}
}  // namespace

// Puts many features into one file: scene choice, matrix against translation, merging of
// primitives, material conversion, and node properties of the wrong length. The expected values
// further down depend on the order of primitives and nodes set up here.
TEST(GLB, ReadsNodesTransformsAndMergedPrimitives) {
    GlbBuilder g;
    const int p0 = g.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3");
    const int n0 = g.floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3");
    const int p1 = g.floats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, "VEC3");
    // Two triangles over the four corners of `p1`, counted from 0 within this primitive. Merging
    // has to shift them past the vertices that come before.
    const int i1 = g.indices({0, 1, 2, 0, 2, 3}, 5123);
    // The first material sets everything the reader is checked for. The second has an emission
    // strength but a black emissive factor, to show that the strength alone does not switch
    // emission on.
    g.doc["materials"] = QJsonArray{
        QJsonObject{{"pbrMetallicRoughness", QJsonObject{{"baseColorFactor", QJsonArray{0.5, 0.5, 0.5, 0.5}},
                                                         {"metallicFactor", 0.25}, {"roughnessFactor", 0.75}}},
                    {"emissiveFactor", QJsonArray{0.002, 0, 0}},
                    {"extensions", QJsonObject{{"KHR_materials_emissive_strength", QJsonObject{{"emissiveStrength", 5}}}}},
                    {"doubleSided", true}},
        QJsonObject{{"emissiveFactor", QJsonArray{0, 0, 0}},
                    {"extensions", QJsonObject{{"KHR_materials_emissive_strength", QJsonObject{{"emissiveStrength", 5}}}}}}};
    // The first mesh mixes a primitive with normals and no indices, one with indices and no
    // normals, and one that must be dropped for lack of POSITION. The second mesh has one
    // primitive with material 1 and two with none.
    g.doc["meshes"] = QJsonArray{
        QJsonObject{{"primitives", QJsonArray{QJsonObject{{"attributes", QJsonObject{{"POSITION", p0}, {"NORMAL", n0}}}, {"material", 0}},
                                              QJsonObject{{"attributes", QJsonObject{{"POSITION", p1}}}, {"indices", i1}, {"material", 0}},
                                              QJsonObject{{"attributes", QJsonObject{{"NORMAL", n0}}}}}}},
        QJsonObject{{"primitives", QJsonArray{QJsonObject{{"attributes", QJsonObject{{"POSITION", p0}}}, {"material", 1}},
                                              QJsonObject{{"attributes", QJsonObject{{"POSITION", p0}}}},
                                              QJsonObject{{"attributes", QJsonObject{{"POSITION", p0}}}}}}}};
    QJsonArray matrix;
    // Ones at 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix, so this starts as the identity.
    for (int k = 0; k < 16; ++k) matrix.append(k == 0 || k == 5 || k == 10 || k == 15 ? 1 : 0);
    matrix[12] = 4;  // the translation, column-major
    // The parent has both a full matrix and a conflicting translation. The second node has a
    // matrix of 12 numbers, so its translation, rotation and scale must be used instead. The third
    // has a translation one number short.
    g.doc["nodes"] = QJsonArray{
        QJsonObject{{"name", "parent"}, {"mesh", 0}, {"children", QJsonArray{1, 2}}, {"matrix", matrix}, {"translation", QJsonArray{9, 9, 9}}},
        QJsonObject{{"name", "moved"}, {"mesh", 1}, {"translation", QJsonArray{1, 2, 3}}, {"rotation", QJsonArray{0, 0.7071068, 0, 0.7071068}},
                    {"scale", QJsonArray{2, 2, 2}}, {"matrix", QJsonArray{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}}},
        QJsonObject{{"mesh", 1}, {"translation", QJsonArray{1, 2}}}};
    // Scene 0 would give a single root, node 2. With `scene` set to 1 the root must get two
    // children, both made from node 0.
    g.doc["scenes"] = QJsonArray{QJsonObject{{"nodes", QJsonArray{2}}}, QJsonObject{{"nodes", QJsonArray{0, 0}}}};
    g.doc["scene"] = 1;

    const std::shared_ptr<SceneNode> root = GLB::parse(g.bytes());
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->name.isEmpty());
    EXPECT_FALSE(root->geometry);
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_NE(root->children[0], root->children[1]);  // a node listed twice is built twice
    const SceneNode& parent = *root->children[0];
    EXPECT_EQ(parent.name, "parent");
    ASSERT_TRUE(parent.matrix);
    EXPECT_EQ(parent.transform().map(QVector3D()), QVector3D(4, 0, 0));  // the matrix wins over translation

    // Two primitives merged (the third has no POSITION): 3 + 4 vertices, the missing normals up.
    const SceneGeometry& merged = *parent.geometry;
    ASSERT_EQ(merged.vertices.size(), 7u);
    ASSERT_EQ(merged.normals.size(), 7u);
    EXPECT_EQ(merged.normals[2], QVector3D(0, 0, 1));
    EXPECT_EQ(merged.normals[3], QVector3D(0, 1, 0));
    ASSERT_EQ(merged.elements.size(), 2u);
    EXPECT_EQ(merged.elements[0].indices, std::vector<std::uint32_t>({0, 1, 2}));
    // The first primitive supplies vertices 0 to 2, so the second one's indices 0, 1, 2, 0, 2, 3
    // each move up by 3.
    EXPECT_EQ(merged.elements[1].indices, std::vector<std::uint32_t>({3, 4, 5, 3, 5, 6}));
    ASSERT_EQ(merged.materials.size(), 2u);
    EXPECT_EQ(merged.materials[0], merged.materials[1]);  // one material index, one object

    const SceneMaterial& m = *merged.materials[0];
    // The file's colour factors are linear and the scene's are sRGB: 1.055 * 0.5^(1/2.4) - 0.055 =
    // 0.7354. Alpha is not converted and stays 0.5.
    EXPECT_NEAR(m.diffuse.redF(), 0.7354, 0.002);
    EXPECT_NEAR(m.diffuse.alphaF(), 0.5, 0.002);
    EXPECT_DOUBLE_EQ(m.metalness, 0.25);
    EXPECT_DOUBLE_EQ(m.roughness, 0.75);
    ASSERT_TRUE(m.emission);
    // Small values use the straight part of the sRGB curve: 0.002 * 12.92 = 0.02584. The power
    // formula would give another result, so this checks the branch. The strength is kept apart in
    // `emissionIntensity`, not multiplied into the colour.
    EXPECT_NEAR(m.emission->redF(), 0.02584, 0.002);
    EXPECT_DOUBLE_EQ(m.emissionIntensity, 5);
    EXPECT_TRUE(m.doubleSided);

    const SceneNode& moved = *parent.children[0];
    EXPECT_EQ(moved.name, "moved");
    EXPECT_FALSE(moved.matrix);  // 12 numbers are not a matrix
    EXPECT_EQ(moved.position, QVector3D(1, 2, 3));
    EXPECT_EQ(moved.scale, QVector3D(2, 2, 2));
    // glTF stores a quaternion as x, y, z, w, while `QQuaternion` takes w first. Read in the right
    // order this is a quarter turn about Y, which carries +X to -Z.
    EXPECT_NEAR((moved.orientation.rotatedVector(QVector3D(1, 0, 0)) - QVector3D(0, 0, -1)).length(), 0, 1e-5);
    // The all-zero emissive factor leaves the emission alone whatever the strength says; two
    // primitives without a material get two materials, and without normals all point up.
    const SceneGeometry& plain = *moved.geometry;
    EXPECT_FALSE(plain.materials[0]->emission);
    EXPECT_DOUBLE_EQ(plain.materials[0]->emissionIntensity, 1);
    EXPECT_NE(plain.materials[1], plain.materials[2]);
    // A primitive without a material gets metalness 0, although glTF's default for a material that
    // leaves out `metallicFactor` is 1.
    EXPECT_DOUBLE_EQ(plain.materials[1]->metalness, 0);
    // The two primitives before it supply three vertices each, so the third one's implicit indices
    // start at 6.
    EXPECT_EQ(plain.elements[2].indices, std::vector<std::uint32_t>({6, 7, 8}));
    EXPECT_EQ(parent.children[1]->position, QVector3D());  // a translation of two numbers is ignored
}

// Reads the same three indices as 1, 2 and 4 byte integers, first packed (stride 0, for which the
// fixture writes no `byteStride`) and then spread out. The strided cases put filler bytes between
// the values, so a reader that ignored the stride would pick up filler instead of 2, 1, 0.
TEST(GLB, IndexComponentTypesAndStrides) {
    struct Case { int ctype; int stride; };
    for (const Case& c : {Case{5121, 0}, Case{5123, 0}, Case{5125, 0}, Case{5121, 3}, Case{5123, 6}, Case{5125, 8}}) {
        GlbBuilder g = triangleFile();
        const int i = g.indices({2, 1, 0}, c.ctype, c.stride);
        // Comes after `indices`, which writes the new accessor into `g.doc`. The replacement
        // primitive leaves out NORMAL, though the normals stay in the buffer.
        g.doc = edit(g.doc, "meshes", 0, "primitives",
                     QJsonArray{QJsonObject{{"attributes", QJsonObject{{"POSITION", 0}}}, {"indices", i}}});
        const auto geometry = geometryOf(GLB::parse(g.bytes()));
        ASSERT_TRUE(geometry) << c.ctype << " stride " << c.stride;
        EXPECT_EQ(geometry->elements[0].indices, std::vector<std::uint32_t>({2, 1, 0})) << c.ctype << " stride " << c.stride;
        // The mesh has a single primitive and it has no normals, so the list stays empty. In the
        // merged mesh above, upward normals are filled in because another primitive has real ones.
        EXPECT_TRUE(geometry->normals.empty());
    }
}

// Checks the walk over the chunks. Where a case uses 12 filler bytes for the header, it also
// depends on the reader ignoring the magic, version and total length.
TEST(GLB, ContainerEdgeCases) {
    const QByteArray good = triangleFile().bytes();
    ASSERT_TRUE(GLB::parse(good));
    const QByteArray json = QJsonDocument(triangleFile().doc).toJson(QJsonDocument::Compact);
    const QByteArray bin = triangleFile().bin;
    QByteArray wrongHeader = good;
    // The explicit length of 12 keeps the zero bytes inside the literal; without it the array
    // would end at the first one and the replacement would shift the chunks.
    wrongHeader.replace(0, 12, QByteArray("nope\x07\0\0\0\x01\0\0\0", 12));
    QByteArray longJson = good;  // the JSON chunk claims more than the file holds: cut, still read
    QByteArray onlyJson = QByteArray(12, 'x') + glbChunk("JSON", json);
    // Offset 12 is the length field of the first chunk, directly after the file header.
    qToLittleEndian(quint32(json.size() + 1000), onlyJson.data() + 12);

    struct Case { const char* name; QByteArray bytes; bool loads; };
    // The first cut ends after the 12 byte file header and the 8 byte chunk header, leaving no
    // JSON; the second leaves only its first character. A BIN chunk is accepted whatever its
    // fourth byte, and unknown types are stepped over. A second JSON chunk is read too, so a bad
    // one fails a file whose first was good.
    const Case cases[] = {
        {"20 bytes", good.left(20), false},
        {"21 bytes", good.left(21), false},
        {"header ignored", wrongHeader, true},
        {"JSON cut at the file end", onlyJson, false},  // positions need the BIN chunk
        {"BIN typed with another fourth byte",
         QByteArray(12, 'x') + glbChunk("JSON", json) + glbChunk("BINX", bin), true},
        {"unknown chunk skipped", QByteArray(12, 'x') + glbChunk("JSON", json) + glbChunk("XTRA", "1234") + glbChunk(QByteArray("BIN\0", 4), bin), true},
        {"second JSON not an object", good + glbChunk("JSON", "[1,2]"), false},
        {"second JSON not JSON", good + glbChunk("JSON", "{"), false},
        {"no JSON", QByteArray(12, 'x') + glbChunk(QByteArray("BIN\0", 4), bin), false},
        {"missing scenes", QByteArray(12, 'x') + glbChunk("JSON", R"({"nodes":[],"accessors":[],"bufferViews":[],"meshes":[]})"), false},
        {"nodes not objects", QByteArray(12, 'x') + glbChunk("JSON", R"({"nodes":[1],"accessors":[],"bufferViews":[],"meshes":[],"scenes":[{}]})"), false},
        {"scene without nodes", QByteArray(12, 'x') + glbChunk("JSON", R"({"nodes":[],"accessors":[],"bufferViews":[],"meshes":[],"scenes":[{}]})"), true},
    };
    for (const Case& c : cases) EXPECT_EQ(bool(GLB::parse(c.bytes)), c.loads) << c.name;

    // A JSON chunk whose length runs past the end is read up to the end.
    QByteArray cut = QByteArray(12, 'x') + glbChunk("JSON", R"({"nodes":[],"accessors":[],"bufferViews":[],"meshes":[],"scenes":[{}]})");
    // Claims 5000 bytes for a much shorter body. This document refers to no buffer data, so unlike
    // the case in the table it can load without a BIN chunk, and only the cut is tested.
    qToLittleEndian(quint32(5000), cut.data() + 12);
    EXPECT_TRUE(GLB::parse(cut));
}

// Three shortcomings that must still give a scene: missing indices, a missing count and missing
// attributes. The root must not be null in any of them, which sets them apart from the refused
// files below.
TEST(GLB, DegradesWhereTheSubsetSaysSo) {
    // No indices: one index per vertex. A POSITION accessor without a count: empty geometry.
    const auto implicit = geometryOf(GLB::parse(triangleFile().bytes()));
    ASSERT_TRUE(implicit);
    EXPECT_EQ(implicit->elements[0].indices, std::vector<std::uint32_t>({0, 1, 2}));
    EXPECT_EQ(implicit->normals.size(), 3u);

    // Built without normals, so no second accessor with a count of 3 can disagree with the
    // positions.
    GlbBuilder noCount = triangleFile(false);
    QJsonObject d = noCount.doc;
    QJsonArray accessors = d["accessors"].toArray();
    QJsonObject a = accessors[0].toObject();
    // A missing count reads as 0. The element is still there, but with no vertices and no indices.
    a.remove("count");
    accessors[0] = a;
    d["accessors"] = accessors;
    noCount.doc = d;
    const auto empty = geometryOf(GLB::parse(noCount.bytes()));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->vertices.empty());
    EXPECT_TRUE(empty->elements[0].indices.empty());

    // A primitive without attributes is skipped; a mesh of only those leaves its node bare.
    GlbBuilder bare = triangleFile();
    bare.doc = edit(bare.doc, "meshes", 0, "primitives", QJsonArray{QJsonObject{{"indices", 0}}});
    const auto root = GLB::parse(bare.bytes());
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->children[0]->geometry);
}

// Broken and hostile files: each is refused as a whole, or read within its bounds.
TEST(GLB, RefusesFilesOutsideTheSubset) {
    const GlbBuilder base = triangleFile();
    // Each case changes its own copy of `base`, so no change carries over to the next row. The
    // bytes are built at once, while the table is being filled.
    auto with = [&base](const std::function<void(GlbBuilder&)>& change) {
        GlbBuilder g = base;
        change(g);
        return g.bytes();
    };
    // These setters change only `g.doc`. The builder keeps its own accessor and view lists and
    // writes them over the document's on each `floats` or `indices` call, so an edit has to come
    // after the last such call or it is lost.
    auto setAccessor = [](GlbBuilder& g, int i, const char* key, const QJsonValue& v) { g.doc = edit(g.doc, "accessors", i, key, v); };
    auto setView = [](GlbBuilder& g, int i, const char* key, const QJsonValue& v) { g.doc = edit(g.doc, "bufferViews", i, key, v); };
    auto setNode = [](GlbBuilder& g, int i, const char* key, const QJsonValue& v) { g.doc = edit(g.doc, "nodes", i, key, v); };
    // A chain of `n` nodes, each the child of the one before.
    auto chain = [](GlbBuilder& g, int n) {
        // The scene in `base` starts at node 0, so a chain of `n` nodes is `n` levels deep. The
        // last node has no children, which leaves depth as the only thing wrong.
        QJsonArray nodes;
        for (int i = 0; i < n; ++i) nodes.append(i + 1 < n ? QJsonObject{{"children", QJsonArray{i + 1}}} : QJsonObject{});
        g.doc["nodes"] = nodes;
    };

    struct Case { const char* name; QByteArray bytes; };
    // `base` has one node, one mesh, two accessors and two views, so larger indexes point at
    // nothing. Its buffer is 72 bytes: 36 of positions, then 36 of normals. Seven positions would
    // need 84 bytes, and a view offset of 64 leaves 8 of the 36 needed. The count beyond 32 bits
    // is 2^33, which would turn into 0 if cut to 32 bits.
    const Case cases[] = {
        {"child cycle", with([&](GlbBuilder& g) { setNode(g, 0, "children", QJsonArray{0}); })},
        {"longer cycle", with([&](GlbBuilder& g) {
             // Goes 0 to 1 to 2 and back to 0, so checking only whether a node is its own child
             // would not find it.
             g.doc["nodes"] = QJsonArray{QJsonObject{{"children", QJsonArray{1}}}, QJsonObject{{"children", QJsonArray{2}}},
                                         QJsonObject{{"children", QJsonArray{0}}}};
         })},
        {"65 levels deep", with([&](GlbBuilder& g) { chain(g, 65); })},
        {"node fan-out past the node limit", with([&](GlbBuilder& g) {
             QJsonArray nodes;
             // Each node names the next one twice, and a node listed twice is built twice, so the
             // copies double at each level. Twenty such nodes lead to 2^20 = 1,048,576 copies of
             // the last. The tree is only 21 levels deep, so the depth limit does not stop it.
             for (int i = 0; i < 20; ++i) nodes.append(QJsonObject{{"children", QJsonArray{i + 1, i + 1}}});
             nodes.append(QJsonObject{{"mesh", 0}});
             g.doc["nodes"] = nodes;
         })},
        {"a mesh of 1,000 empty primitives under 1,000 nodes", with([&](GlbBuilder& g) {
             QJsonArray primitives, nodes, roots;
             // The file is small and its primitives give no geometry, yet building the mesh for
             // each node means 1,000 * 1,000 = 1,000,000 primitive visits. Limits on nodes, depth
             // or vertices alone would not catch that.
             for (int i = 0; i < 1000; ++i) {
                 primitives.append(QJsonObject{});
                 nodes.append(QJsonObject{{"mesh", 0}});
                 roots.append(i);
             }
             g.doc = edit(g.doc, "meshes", 0, "primitives", primitives);
             g.doc["nodes"] = nodes;
             g.doc["scenes"] = QJsonArray{QJsonObject{{"nodes", roots}}};
         })},
        {"child out of range", with([&](GlbBuilder& g) { setNode(g, 0, "children", QJsonArray{7}); })},
        {"negative child", with([&](GlbBuilder& g) { setNode(g, 0, "children", QJsonArray{-1}); })},
        {"mesh out of range", with([&](GlbBuilder& g) { setNode(g, 0, "mesh", 3); })},
        {"scene out of range", with([&](GlbBuilder& g) { g.doc["scene"] = 2; })},
        {"negative scene", with([&](GlbBuilder& g) { g.doc["scene"] = -1; })},
        {"scene root out of range", with([&](GlbBuilder& g) { g.doc["scenes"] = QJsonArray{QJsonObject{{"nodes", QJsonArray{5}}}}; })},
        {"accessor out of range", with([&](GlbBuilder& g) {
             g.doc = edit(g.doc, "meshes", 0, "primitives", QJsonArray{QJsonObject{{"attributes", QJsonObject{{"POSITION", 9}}}}});
         })},
        {"indices accessor out of range", with([&](GlbBuilder& g) {
             g.doc = edit(g.doc, "meshes", 0, "primitives", QJsonArray{QJsonObject{{"attributes", QJsonObject{{"POSITION", 0}}}, {"indices", 40}}});
         })},
        {"buffer view out of range", with([&](GlbBuilder& g) { setAccessor(g, 0, "bufferView", 12); })},
        {"count past the buffer", with([&](GlbBuilder& g) { setAccessor(g, 0, "count", 7); })},
        {"huge count", with([&](GlbBuilder& g) { setAccessor(g, 0, "count", 2000000000); })},
        {"count beyond 32 bits", with([&](GlbBuilder& g) { setAccessor(g, 0, "count", 8589934592.0); })},
        {"huge count at stride 0", with([&](GlbBuilder& g) {
             // With a stride of 0 taken literally, all elements would lie on the same 12 bytes and
             // any count would pass a check of the last element's end. The count itself must still
             // be refused before memory is set aside for it.
             setAccessor(g, 0, "count", 100000000);
             setView(g, 0, "byteStride", 0);
         })},
        {"stride past the buffer", with([&](GlbBuilder& g) { setView(g, 0, "byteStride", 1 << 30); })},
        {"offset past the buffer", with([&](GlbBuilder& g) { setView(g, 0, "byteOffset", 64); })},
        {"negative offset", with([&](GlbBuilder& g) { setAccessor(g, 0, "byteOffset", -4); })},
        {"huge offset", with([&](GlbBuilder& g) { setAccessor(g, 0, "byteOffset", 4503599627370496.0); })},
        {"positions not floats", with([&](GlbBuilder& g) { setAccessor(g, 0, "componentType", 5123); })},
        {"unknown component type", with([&](GlbBuilder& g) { setAccessor(g, 0, "componentType", 5130); })},
        {"positions not triples", with([&](GlbBuilder& g) {
             // Four pairs take 32 of the view's 36 bytes, so the accessor fits and size is no
             // reason to refuse it.
             setAccessor(g, 0, "type", "VEC2");
             setAccessor(g, 0, "count", 4);
         })},
        {"normals of another count", with([&](GlbBuilder& g) { setAccessor(g, 1, "count", 2); })},
        {"index past the vertices", with([&](GlbBuilder& g) {
             // The triangle's vertices are 0 to 2, so 3 is the first index that is out of range.
             const int i = g.indices({0, 1, 3}, 5123);
             g.doc = edit(g.doc, "meshes", 0, "primitives", QJsonArray{QJsonObject{{"attributes", QJsonObject{{"POSITION", 0}}}, {"indices", i}}});
         })},
        {"no BIN chunk", glbContainer(QJsonDocument(base.doc).toJson(QJsonDocument::Compact), {})},
    };
    for (const Case& c : cases) EXPECT_FALSE(GLB::parse(c.bytes)) << c.name;

    GlbBuilder deep = base;
    // The counterpart of the 65 level case: together they pin the limit at exactly 64.
    chain(deep, 64);
    EXPECT_TRUE(GLB::parse(deep.bytes())) << "64 levels are allowed";
}

// Looks for crashes, hangs and bad indices rather than for a particular result, since a damaged
// file may load or be refused.
TEST(GLB, SurvivesTruncationAndCorruption) {
    const QByteArray good = triangleFile().bytes();
    for (int n = 0; n < good.size(); ++n) GLB::parse(good.left(n));  // must neither crash nor hang
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    QRandomGenerator random(7);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = good;
        // Overwrites one to four bytes anywhere in the file, so the container headers, the JSON
        // and the buffer can all be hit.
        for (int flips = 1 + int(random.bounded(4)); flips > 0; --flips)
            bytes[int(random.bounded(bytes.size()))] = char(random.bounded(256));
        const auto root = GLB::parse(bytes);
        if (!root) continue;
        for (const auto& node : root->children) {
            if (!node->geometry) continue;
            // Whatever still loads must keep the promise that drawing code depends on: each index
            // is below the vertex count.
            for (const auto& e : node->geometry->elements)
                for (std::uint32_t i : e.indices) ASSERT_LT(i, node->geometry->vertices.size());
        }
    }
}

TEST(GLB, LoadsFilesAndRefusesWhatIsNotOne) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    const QString dir = QDir::tempPath() + QStringLiteral("/zt-glb-test-") + QString::number(QCoreApplication::applicationPid());
    QDir().mkpath(dir);
    ASSERT_TRUE(writeBoxCar(dir + "/car.glb"));
    const auto car = GLB::load(dir + "/car.glb");
    ASSERT_TRUE(car);
    // `writeBoxCar` lists one scene root, the car node, whose three children are the body, the
    // wheels and the light bar.
    ASSERT_EQ(car->children.size(), 1u);
    EXPECT_EQ(car->children[0]->children.size(), 3u);
    EXPECT_FALSE(GLB::load(dir + "/missing.glb"));
    EXPECT_FALSE(GLB::load(dir));  // a folder
    QDir(dir).removeRecursively();
}
