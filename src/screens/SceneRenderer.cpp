/*
 * Turns a tree of scene nodes into OpenGL draw calls, one frame per call to render(). Each frame
 * flattens the tree into items, one per geometry element, and gathers the lights; it then draws
 * the shadow map if the casting node has changed, sets the per-frame uniforms, sorts the items and
 * draws them. GPU copies of geometry and images are made on first use and cached; a `used` flag,
 * cleared at the start of a frame and set on each lookup, decides what is deleted at its end.
 * initialize() must succeed first, since until then render() returns at once and the destructor
 * frees nothing.
 */
#include "screens/SceneRenderer.h"

#include "screens/SceneShaders.h"


#include <QOpenGLShaderProgram>
#include <algorithm>
#include <array>
#include <cmath>

#ifndef GL_PROGRAM_POINT_SIZE
// Fallbacks for GL headers that lack these desktop enums; render() enables both.
#define GL_PROGRAM_POINT_SIZE 0x8642
#endif
#ifndef GL_TEXTURE_CUBE_MAP_SEAMLESS
#define GL_TEXTURE_CUBE_MAP_SEAMLESS 0x884F
#endif

namespace {
// Directional lights beyond this many are ignored, in tree order; ambient lights are summed and do
// not count.
constexpr int maxLights = 4;
// Texels along a cube face. Mipmaps halve it as 32, 16, 8, 4, 2, 1, so the last level is log2(32)
// = 5, the value sent as uEnvironmentLevels.
constexpr int cubeSide = 32;
// How sharply the exponential shadow map tells an occluder from its receiver, over the
// light's depth range; exp(80) still fits a 32-bit float.
constexpr float shadowExponent = 80;

// The sRGB transfer curve and its inverse on 0 to 1: an encoded 0.5 decodes to about 0.214.
// Lighting sums are right only on decoded values.
double decode(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double encode(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

// Drops alpha; callers that need it pass it on separately, undecoded, because alpha is not
// sRGB-encoded.
QVector3D linear(const QColor& c) {
    return QVector3D(float(decode(c.redF())), float(decode(c.greenF())), float(decode(c.blueF())));
}

// Stops are powers of two: an offset of 1 doubles the light, -1 halves it. Without hdr the offset
// is ignored and the factor is 1.
double exposureOf(const SceneCamera& camera) { return camera.hdr ? std::pow(2.0, camera.exposureOffset) : 1.0; }

// A node without a camera gets the default one. It is static so that the returned reference
// outlives the call.
const SceneCamera& cameraOf(const SceneNode& pov) {
    static const SceneCamera none;
    return pov.camera ? *pov.camera : none;
}
}  // namespace

// One element of one geometry, ready to draw. The raw pointers are borrowed from the scene and
// must not outlive the render() call that collected them. `element` indexes both the geometry's
// elements and the index buffers in GpuGeometry, which keep the same order.
struct SceneRenderer::Item {
    const SceneGeometry* geometry;
    size_t element;
    const SceneMaterial* material;
    QMatrix4x4 world;
    int order;
    bool castsShadow;
};

// `directions` and `colours` run in parallel, and `shadow` is an index into both, or -1 when no
// light casts. `shadow`, `shadowNode` and `shadowWorld` are set together.
struct SceneRenderer::Lights {
    std::vector<QVector3D> directions, colours;  // towards the light; linear x intensity
    int shadow = -1;
    const SceneNode* shadowNode = nullptr;
    QMatrix4x4 shadowWorld;
    QVector3D ambient;
};

struct SceneRenderer::GpuGeometry {
    double radius = 0;  // of the vertices about the origin
    unsigned vao = 0;
    // Indexed by attribute location: position, normal, texture coordinate, colour. 0 marks a
    // source the geometry lacks, which draw() checks before it supplies a constant.
    unsigned buffers[4] = {};
    std::vector<std::pair<unsigned, int>> elements;  // index buffer, count
    bool used = false;
};

// Defined here rather than in the header, where the nested structs and QOpenGLShaderProgram are
// still incomplete types that the members could not destroy.
SceneRenderer::SceneRenderer() = default;

SceneRenderer::~SceneRenderer() {
    // Without a successful initialize() no buffer, texture or framebuffer was made, and the GL
    // functions may not even be resolved, so no GL call may be made here.
    if (!ready_) return;
    for (auto& [serial, gpu] : geometries_) release(gpu);
    for (auto* map : {&textures_, &cubes_})
        for (auto& [key, texture] : *map) glDeleteTextures(1, &texture.id);
    for (unsigned fbo : {shadowFbo_, filterFbo_})
        if (fbo) glDeleteFramebuffers(1, &fbo);
    for (unsigned t : {shadowTexture_, filtered_[0], filtered_[1]})
        if (t) glDeleteTextures(1, &t);
    if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

bool SceneRenderer::initialize() {
    // Resolves the GL entry points; every gl call in this class depends on it having run.
    initializeOpenGLFunctions();
    // Compiles and links one program, or returns null on any failure. The version line goes first
    // because GLSL demands it ahead of all other code; `withOutput` puts the shared output code in
    // front of the fragment source.
    auto build = [](const char* vertex, const char* fragment, bool withOutput) {
        const QByteArray version = "#version 330 core\n";
        auto program = std::make_unique<QOpenGLShaderProgram>();
        if (!program->addShaderFromSourceCode(QOpenGLShader::Vertex, version + vertex) ||
            !program->addShaderFromSourceCode(QOpenGLShader::Fragment,
                                              version + (withOutput ? SceneShaders::output : "") + fragment) ||
            !program->link())
            return std::unique_ptr<QOpenGLShaderProgram>();
        return program;
    };
    constant_ = build(SceneShaders::constantVertex, SceneShaders::constantFragment, true);
    lit_ = build(SceneShaders::litVertex, SceneShaders::litFragment, true);
    depth_ = build(SceneShaders::depthVertex, SceneShaders::depthFragment, false);
    exponent_ = build(SceneShaders::fullVertex, SceneShaders::exponentFragment, false);
    blur_ = build(SceneShaders::fullVertex, SceneShaders::blurFragment, false);
    ready_ = constant_ && lit_ && depth_ && exponent_ && blur_;
    // The core profile refuses to draw without a vertex array bound, even when no attribute is
    // read, as in the shadow filter passes.
    if (ready_) glGenVertexArrays(1, &emptyVao_);
    return ready_;
}

// The view is the inverse of the camera's world transform. A node outside the scene's tree is
// placed by its own transform alone, and an aspect of 0 or less counts as 1.
QMatrix4x4 SceneRenderer::viewProjection(const Scene& scene, const SceneNode& pov, double aspect) {
    const SceneCamera& camera = cameraOf(pov);
    QMatrix4x4 projection;
    projection.perspective(float(camera.fieldOfView), float(aspect > 0 ? aspect : 1), float(camera.zNear), float(camera.zFar));
    const QMatrix4x4 world = worldTransform(*scene.root, pov).value_or(pov.transform());
    return projection * world.inverted();
}

// Scales by exposure, applies a filmic curve that flattens towards white, then encodes to sRGB. A
// linear 1 at exposure 1 gives 2.54 / 3.16, about 0.80, which encodes to about 0.91.
QVector3D SceneRenderer::display(const QVector3D& c, double exposure) {
    auto curve = [exposure](double v) {
        const double x = v * exposure;
        return encode(std::clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0));
    };
    return QVector3D(float(curve(c.x())), float(curve(c.y())), float(curve(c.z())));
}

// Walks the tree depth first, a parent before its children, and appends to `items` and `lights`.
// That order is also the tie-break later, since the sort is stable.
void SceneRenderer::collect(const SceneNode& node, const QMatrix4x4& parent, std::vector<Item>& items, Lights& lights) const {
    const QMatrix4x4 world = parent * node.transform();
    if (node.light) {
        const SceneLight& l = *node.light;
        // An intensity of 1000 keeps the colour as it is; 500 halves it.
        const QVector3D colour = linear(l.colour) * float(l.intensity / 1000);
        if (l.type == SceneLight::Type::ambient) {
            lights.ambient += colour;
        } else if (int(lights.directions.size()) < maxLights) {
            // The first casting light that gets a slot wins; later ones still light the scene but
            // cast no shadow. The index is taken before the push below, so it names the slot this
            // light is about to fill.
            if (l.castsShadow && lights.shadow < 0) {
                lights.shadow = int(lights.directions.size());
                lights.shadowNode = &node;
                lights.shadowWorld = world;
            }
            // A node looks along its -z axis, so +z points back towards the light. mapVector
            // leaves out the translation, and normalizing removes the node's scale.
            lights.directions.push_back(world.mapVector(QVector3D(0, 0, 1)).normalized());
            lights.colours.push_back(colour);
        }
    }
    // The check for empty materials also guards the modulo below. With 2 materials, element 5 uses
    // material 1.
    if (const SceneGeometry* g = node.geometry.get(); g && !g->materials.empty())
        for (size_t e = 0; e < g->elements.size(); ++e)
            items.push_back({g, e, g->materials[e % g->materials.size()].get(), world, node.renderingOrder, node.castsShadow});
    for (const auto& child : node.children)
        if (child) collect(*child, world, items, lights);
}

// Returns the GPU copy, making it on first sight, and marks it used for this frame. The key is the
// serial, so vertices changed in place are not copied again; new contents need a new geometry
// object. It leaves no vertex array bound after a copy, so callers bind theirs afterwards.
SceneRenderer::GpuGeometry& SceneRenderer::upload(const SceneGeometry& g) {
    auto found = geometries_.find(g.serial());
    if (found != geometries_.end()) {
        found->second.used = true;
        return found->second;
    }
    GpuGeometry& gpu = geometries_[g.serial()];
    gpu.used = true;
    // The distance of the farthest vertex from the local origin, used by render() to order opaque
    // surfaces by size.
    for (const QVector3D& v : g.vertices) gpu.radius = std::max(gpu.radius, double(v.length()));
    glGenVertexArrays(1, &gpu.vao);
    glBindVertexArray(gpu.vao);
    const size_t n = g.vertices.size();
    auto source = [&](int location, const void* data, size_t count, int components) {
        // A source must have one entry per vertex. With any other length it is left out, because
        // drawing would read past the end of its buffer.
        if (count != n || n == 0) {
            glDisableVertexAttribArray(GLuint(location));
            return;
        }
        glGenBuffers(1, &gpu.buffers[location]);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.buffers[location]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * components * sizeof(float)), data, GL_STATIC_DRAW);
        glEnableVertexAttribArray(GLuint(location));
        glVertexAttribPointer(GLuint(location), components, GL_FLOAT, GL_FALSE, 0, nullptr);
    };
    source(0, g.vertices.data(), g.vertices.size(), 3);
    source(1, g.normals.data(), g.normals.size(), 3);
    source(2, g.uvs.data(), g.uvs.size(), 2);
    source(3, g.colours.data(), g.colours.size(), 4);
    for (const SceneGeometry::Element& e : g.elements) {
        unsigned ebo = 0;
        glGenBuffers(1, &ebo);
        // The index buffer binding belongs to the bound vertex array, which keeps just the last
        // one. With a buffer per element, each draw therefore binds its own again.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(e.indices.size() * sizeof(std::uint32_t)), e.indices.data(), GL_STATIC_DRAW);
        gpu.elements.emplace_back(ebo, int(e.indices.size()));
    }
    // Unbound so that later index buffer bindings cannot alter this vertex array.
    glBindVertexArray(0);
    return gpu;
}

// Deletes the GL objects but not the map entry; the caller erases that, or is the destructor.
void SceneRenderer::release(GpuGeometry& gpu) {
    for (auto& [ebo, count] : gpu.elements) glDeleteBuffers(1, &ebo);
    for (unsigned& b : gpu.buffers)
        if (b) glDeleteBuffers(1, &b);
    if (gpu.vao) glDeleteVertexArrays(1, &gpu.vao);
}

// Cached by the image's cache key, which changes when its pixels are modified, so an edited image
// gets a new texture and the old one goes at the end of the frame. Binds to the active unit, which
// must be unit 0 while a frame is drawn.
unsigned SceneRenderer::textureOf(const QImage& image) {
    GpuTexture& t = textures_[image.cacheKey()];
    t.used = true;
    if (t.id) return t.id;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The sRGB format makes the sampler return linear values, matching the decoded `diffuse`
    // colour. Four bytes per pixel leave no row padding at an alignment of 4.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, rgba.width(), rgba.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.constBits());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t.id;
}

// Resamples the equirectangular image into six small faces on the CPU, once per image. As the
// caller has made unit 1 active, the new cube is bound there and unit 0 is left alone.
unsigned SceneRenderer::cubeOf(const QImage& image) {
    GpuTexture& t = cubes_[image.cacheKey()];
    t.used = true;
    if (t.id) return t.id;
    const QImage source = image.convertToFormat(QImage::Format_RGBA8888);
    // Bilinear, wrapping around in longitude.
    auto sample = [&source](double u, double v) {
        // Texel centres lie at half-integers, hence the -0.5. At u = 0, x is -0.5, so x0 is -1 and
        // fx 0.5: an even mix of the last and first columns. v is clamped instead, because the
        // image does not wrap over the poles.
        const double x = u * source.width() - 0.5, y = std::clamp(v * source.height() - 0.5, 0.0, source.height() - 1.0);
        const int x0 = int(std::floor(x)), y0 = int(y), y1 = std::min(y0 + 1, source.height() - 1);
        const double fx = x - x0, fy = y - y0;
        std::array<double, 4> out{};
        for (int c = 0; c < 4; ++c) {
            auto at = [&](int px, int py) {
                // C++ keeps the sign in %, so the width is added and the remainder taken again:
                // with a width of 8, -1 becomes 7.
                px = ((px % source.width()) + source.width()) % source.width();
                return double(source.constScanLine(py)[4 * px + c]);
            };
            out[size_t(c)] = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                             (at(x0, y1) * (1 - fx) + at(x0 + 1, y1) * fx) * fy;
        }
        return out;
    };
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_CUBE_MAP, t.id);
    std::vector<unsigned char> face(size_t(cubeSide * cubeSide * 4));
    for (int f = 0; f < 6; ++f) {
        for (int j = 0; j < cubeSide; ++j)
            for (int i = 0; i < cubeSide; ++i) {
                // Texel centres mapped to -1 to 1 across the face; the first of 32 lands at
                // -0.96875.
                const float s = 2 * (i + 0.5f) / cubeSide - 1, tt = 2 * (j + 0.5f) / cubeSide - 1;
                // One direction per face in GL's order +x, -x, +y, -y, +z, -z, with the axis flips
                // the cube map convention prescribes.
                const QVector3D faces[6] = {{1, -tt, -s}, {-1, -tt, s}, {s, 1, tt}, {s, -1, -tt}, {s, -tt, 1}, {-s, -tt, -1}};
                const QVector3D d = faces[f].normalized();
                // Longitude and latitude as image coordinates: -z falls on the middle column (u =
                // 0.5), +x on u = 0.75, and straight up on the top row (v = 0). The clamp keeps
                // rounding from pushing acos out of its domain.
                const double u = std::atan2(d.x(), -d.z()) / (2 * M_PI) + 0.5, v = std::acos(std::clamp(d.y(), -1.f, 1.f)) / M_PI;
                const std::array<double, 4> c = sample(u, v);
                for (int k = 0; k < 4; ++k) face[size_t((j * cubeSide + i) * 4 + k)] = (unsigned char)std::lround(c[size_t(k)]);
            }
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(f), 0, GL_SRGB8_ALPHA8, cubeSide, cubeSide, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, face.data());
    }
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTexParameteri(GL_TEXTURE_CUBE_MAP, wrap, GL_CLAMP_TO_EDGE);
    return t.id;
}

// Replaces the texture's storage, leaving its contents undefined until something is drawn into it,
// and leaves it bound on the active unit.
void SceneRenderer::allocateSquare(unsigned texture, int internalFormat, int size, unsigned format, unsigned type) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, size, size, 0, format, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Draws the casters' depth as seen from the light, then has it filtered. `lights.shadowNode` must
// be set. The results live in filtered_[0] and lightMatrix_, which later frames reuse without
// coming here.
void SceneRenderer::drawShadowMap(const std::vector<Item>& items, const Lights& lights, unsigned target) {
    const SceneLight& light = *lights.shadowNode->light;
    const int size = std::clamp(light.shadowMapSize, 64, 4096);
    if (!shadowFbo_ || shadowSize_ != size) {
        if (!shadowTexture_) glGenTextures(1, &shadowTexture_);
        allocateSquare(shadowTexture_, GL_DEPTH_COMPONENT24, size, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT);
        if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
        // This framebuffer has depth only, so drawing and reading colour are switched off; GL 3.3
        // would otherwise treat it as incomplete.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        shadowSize_ = size;
    }
    QMatrix4x4 projection;
    const float s = float(light.orthographicScale);
    projection.ortho(-s, s, -s, s, float(light.zNear), float(light.zFar));
    // World space to the light's clip space. A member because the frames that skip this method
    // still need the matrix the map was drawn with.
    lightMatrix_ = projection * lights.shadowWorld.inverted();

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, size, size);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    // Pushes the stored depth slightly away from the light, more on steep slopes, so that a lit
    // surface does not shadow itself through rounding.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    depth_->bind();
    for (const Item& item : items) {
        const SceneMaterial& m = *item.material;
        const SceneGeometry::Element& e = item.geometry->elements[item.element];
        // Constant surfaces, lines, points and anything with `transparency` below 1 cast nothing.
        if (!item.castsShadow || m.lighting != SceneMaterial::Lighting::physical || m.transparency < 1 ||
            e.primitive != SceneGeometry::Primitive::triangles)
            continue;
        GpuGeometry& gpu = upload(*item.geometry);
        depth_->setUniformValue("uMatrix", lightMatrix_ * item.world);
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.elements[item.element].first);
        glDrawElements(GL_TRIANGLES, gpu.elements[item.element].second, GL_UNSIGNED_INT, nullptr);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    // Must follow the depth pass, whose texture it reads, and it switches to its own framebuffer,
    // hence the rebinding of `target` afterwards.
    prefilterShadowMap(light);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    shadowFor_ = lights.shadowNode;
}

// Three full-screen passes: depth to its exponential, then a horizontal and a vertical blur. The
// two textures take turns, as a pass may not read the texture it writes.
void SceneRenderer::prefilterShadowMap(const SceneLight& light) {
    const int size = shadowSize_;
    if (!filterFbo_) {
        glGenFramebuffers(1, &filterFbo_);
        glGenTextures(2, filtered_);
    }
    for (unsigned t : filtered_) allocateSquare(t, GL_R32F, size, GL_RED, GL_FLOAT);
    glBindFramebuffer(GL_FRAMEBUFFER, filterFbo_);
    const GLenum colour = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &colour);
    glViewport(0, 0, size, size);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVao_);
    glActiveTexture(GL_TEXTURE0);
    auto pass = [&](QOpenGLShaderProgram& program, unsigned from, unsigned to) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, to, 0);
        glBindTexture(GL_TEXTURE_2D, from);
        program.bind();
        // Three vertices with no attributes: the vertex shader has to derive the positions itself.
        glDrawArrays(GL_TRIANGLES, 0, 3);
    };
    // Bound before the uniforms are set, since setUniformValue acts on the current program.
    exponent_->bind();
    exponent_->setUniformValue("uDepth", 0);
    exponent_->setUniformValue("uShadowExponent", shadowExponent);
    pass(*exponent_, shadowTexture_, filtered_[0]);
    // Whole texels, 16 at most: a shadow radius of 2.6 becomes 3, and 0.4 becomes 0.
    const int radius = std::clamp(int(std::lround(light.shadowRadius)), 0, 16);
    blur_->bind();
    blur_->setUniformValue("uSource", 0);
    blur_->setUniformValue("uRadius", radius);
    // A step of one texel along one axis, such as 1/1024 for a map of 1024. The second blur ends
    // in filtered_[0], the texture render() binds.
    blur_->setUniformValue("uStep", QVector2D(1.0f / size, 0));
    pass(*blur_, filtered_[0], filtered_[1]);
    blur_->setUniformValue("uStep", QVector2D(0, 1.0f / size));
    pass(*blur_, filtered_[1], filtered_[0]);
    glDepthMask(GL_TRUE);
}

void SceneRenderer::render(const Scene& scene, const SceneNode& pov, QSize pixels, double shown, unsigned target) {
    if (!ready_ || pixels.isEmpty()) return;
    // Everything starts as unused; whatever is not looked up during this frame is deleted at the
    // end.
    for (auto& [serial, gpu] : geometries_) gpu.used = false;
    for (auto* map : {&textures_, &cubes_})
        for (auto& [key, texture] : *map) texture.used = false;

    std::vector<Item> items;
    Lights lights;
    collect(*scene.root, QMatrix4x4(), items, lights);
    // Keyed by the node's address, so other changes to the light or casters do not redraw the map.
    // It comes before the framebuffer, viewport and clear below because it changes the GL state
    // they set.
    if (lights.shadowNode && shadowFor_ != lights.shadowNode) drawShadowMap(items, lights, target);

    const SceneCamera& camera = cameraOf(pov);
    const double exposure = exposureOf(camera);
    const QMatrix4x4 world = worldTransform(*scene.root, pov).value_or(pov.transform());
    const QVector3D eye = world.map(QVector3D());

    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, pixels.width(), pixels.height());
    // The background passes through no shader, so it gets the output curve here and is then dimmed
    // by `shown`.
    const QVector3D clear = display(linear(scene.background), exposure) * float(shown);
    glClearColor(clear.x(), clear.y(), clear.z(), 1);
    // glClear respects the depth mask, so with writing off the old depth would stay.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_PROGRAM_POINT_SIZE);

    for (QOpenGLShaderProgram* program : {constant_.get(), lit_.get()})
        setFrameUniforms(*program, scene, pov, pixels, shown, lights);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    if (scene.environment) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_CUBE_MAP, cubeOf(*scene.environment));
    }
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, filtered_[0]);
    // Back to unit 0, where textureOf() and draw() bind surface textures. Leaving unit 2 active
    // would replace the shadow map.
    glActiveTexture(GL_TEXTURE0);

    // By rendering order; within one order the opaque surfaces first, small before large (the
    // car and the rocks hide ground that then needs no shading), then the blended ones from far
    // to near. Backdrops go between the opaque and the blended surfaces.
    auto blended = [](const Item& i) {
        return i.material->transparency < 1 || i.material->diffuse.alphaF() < 1 || i.material->blend == SceneMaterial::Blend::add;
    };
    auto backdrop = [](const Item& i) { return i.order < 0 && !i.material->readsDepth && !i.material->writesDepth; };
    auto pass = [&](const Item& i) { return backdrop(i) ? 1 : blended(i) ? 2 : 0; };
    // Measured from the eye to the node's origin, not to its nearest vertex; squared distances
    // sort the same.
    auto depthOf = [&eye](const Item& i) { return (i.world.map(QVector3D()) - eye).lengthSquared(); };
    // The vertex radius times the largest axis scale: radius 2 scaled by (1, 3, 1) counts as 6. It
    // calls upload(), so opaque geometry may reach the GPU during the sort.
    auto sizeOf = [this](const Item& i) {
        const double scale = std::max({i.world.column(0).toVector3D().length(), i.world.column(1).toVector3D().length(),
                                       i.world.column(2).toVector3D().length()});
        return upload(*i.geometry).radius * scale;
    };
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        // The pass is compared before the rendering order, so an opaque surface of order 3 still
        // draws ahead of a blended one of order 0. Backdrops of equal order keep their tree order.
        if (pass(a) != pass(b)) return pass(a) < pass(b);
        if (a.order != b.order) return a.order < b.order;
        if (pass(a) == 0) return sizeOf(a) < sizeOf(b);
        return pass(a) == 2 && depthOf(a) > depthOf(b);
    });
    for (const Item& item : items) {
        if (item.material->transparency <= 0) continue;
        if (blended(item)) {
            glEnable(GL_BLEND);
            // The alpha factors ZERO and ONE keep the framebuffer's alpha, so blended surfaces do
            // not make the target itself translucent.
            if (item.material->blend == SceneMaterial::Blend::add) glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
            else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        } else {
            glDisable(GL_BLEND);
        }
        draw(item, backdrop(item));
    }

    // Hands the context back with plain state, so later drawing does not inherit the last item's
    // settings.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glUseProgram(0);

    for (auto it = geometries_.begin(); it != geometries_.end();) {
        // erase() returns the next entry, so the iterator advances by hand only when the entry
        // stays.
        if (it->second.used) { ++it; continue; }
        release(it->second);
        it = geometries_.erase(it);
    }
    for (auto* map : {&textures_, &cubes_})
        for (auto it = map->begin(); it != map->end();) {
            if (it->second.used) { ++it; continue; }
            glDeleteTextures(1, &it->second.id);
            it = map->erase(it);
        }
}

// Sets what stays the same for all items of a frame. Both programs share the first part; the
// constant one then returns early and the rest goes to the lit one.
void SceneRenderer::setFrameUniforms(QOpenGLShaderProgram& program, const Scene& scene, const SceneNode& pov,
                                     QSize pixels, double shown, const Lights& lights) const {
    const SceneCamera& camera = cameraOf(pov);
    const QMatrix4x4 world = worldTransform(*scene.root, pov).value_or(pov.transform());
    program.bind();
    program.setUniformValue("uViewProjection", viewProjection(scene, pov, double(pixels.width()) / pixels.height()));
    program.setUniformValue("uEye", world.map(QVector3D()));
    program.setUniformValue("uExposure", float(exposureOf(camera)));
    program.setUniformValue("uShown", float(std::clamp(shown, 0.0, 1.0)));
    const bool fog = scene.fog.end > scene.fog.start;
    // Without fog both ends are sent equal, whatever `end` held.
    program.setUniformValue("uFog", QVector2D(float(scene.fog.start), float(fog ? scene.fog.end : scene.fog.start)));
    program.setUniformValue("uFogColour", linear(scene.fog.colour));
    program.setUniformValue("uTexture", 0);
    if (&program == constant_.get()) {
        // Pixels covered by one scene unit at distance 1. Dividing by 360 gives half the field of
        // view in radians: 60 degrees at a height of 1080 gives 1080 / (2 x 0.577), about 935.
        program.setUniformValue("uPixelsPerUnit", float(pixels.height() / (2 * std::tan(camera.fieldOfView * M_PI / 360))));
        return;
    }
    program.setUniformValue("uLightCount", int(lights.directions.size()));
    if (!lights.directions.empty()) {
        program.setUniformValueArray("uLightDirection", lights.directions.data(), int(lights.directions.size()));
        program.setUniformValueArray("uLightColour", lights.colours.data(), int(lights.colours.size()));
    }
    program.setUniformValue("uAmbient", lights.ambient);
    program.setUniformValue("uShadowLight", lights.shadowNode ? lights.shadow : -1);
    program.setUniformValue("uLightMatrix", lightMatrix_);
    if (lights.shadowNode) {
        const SceneLight& l = *lights.shadowNode->light;
        program.setUniformValue("uShadowStrength", float(l.shadowColour.alphaF()));
        program.setUniformValue("uShadowExponent", shadowExponent);
    }
    // These unit numbers must match the ones render() binds the cube map and the shadow map to.
    program.setUniformValue("uEnvironment", 1);
    program.setUniformValue("uShadowMap", 2);
    program.setUniformValue("uHasEnvironment", bool(scene.environment));
    program.setUniformValue("uEnvironmentLevels", float(std::log2(cubeSide)));
    program.setUniformValue("uEnvironmentIntensity", float(scene.environmentIntensity));
}

// Sets all per-item state except blending, which render() has chosen. Nothing is restored
// afterwards, so each setting here is given for both outcomes.
void SceneRenderer::draw(const Item& item, bool backdrop) {
    const SceneMaterial& m = *item.material;
    const SceneGeometry::Element& e = item.geometry->elements[item.element];
    if (e.indices.empty() || item.geometry->vertices.empty()) return;
    GpuGeometry& gpu = upload(*item.geometry);

    if (backdrop) {
        glEnable(GL_DEPTH_TEST);
        // Less-or-equal, because a backdrop lies at the far plane: its depth equals the cleared
        // value, and a strict test would reject it.
        glDepthFunc(GL_LEQUAL);
    } else if (m.readsDepth) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(m.writesDepth && !backdrop ? GL_TRUE : GL_FALSE);
    // Lines and points have no back face, so culling matters for triangles alone.
    if (m.doubleSided || e.primitive != SceneGeometry::Primitive::triangles) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }

    // Lighting needs a normal per vertex; a physical material on geometry without them is drawn by
    // the constant program.
    const bool lit = m.lighting == SceneMaterial::Lighting::physical && item.geometry->normals.size() == item.geometry->vertices.size();
    QOpenGLShaderProgram& p = lit ? *lit_ : *constant_;
    p.bind();
    const QColor d = m.diffuse;
    p.setUniformValue("uModel", item.world);
    p.setUniformValue("uDiffuse", QVector4D(linear(d), float(d.alphaF())));
    p.setUniformValue("uOpacity", float(std::min(m.transparency, 1.0)));
    p.setUniformValue("uAdditive", m.blend == SceneMaterial::Blend::add);
    const bool textured = m.texture && !m.texture->isNull() && item.geometry->uvs.size() == item.geometry->vertices.size();
    p.setUniformValue("uTextured", textured);
    if (textured) {
        glBindTexture(GL_TEXTURE_2D, textureOf(*m.texture));
        p.setUniformValue("uTextureScale", m.textureScale);
    }
    const bool points = e.primitive == SceneGeometry::Primitive::points;
    if (lit) {
        // The inverse transpose keeps normals perpendicular to the surface under uneven scaling.
        p.setUniformValue("uNormalMatrix", item.world.normalMatrix());
        p.setUniformValue("uMetalness", float(m.metalness));
        p.setUniformValue("uRoughness", float(m.roughness));
        p.setUniformValue("uEmission", m.emission ? linear(*m.emission) * float(m.emissionIntensity) : QVector3D());
        p.setUniformValue("uDoubleSided", m.doubleSided);
    } else {
        p.setUniformValue("uVertexColours", item.geometry->colours.size() == item.geometry->vertices.size());
        p.setUniformValue("uBackdrop", backdrop);
        p.setUniformValue("uRoundPoints", points);
        p.setUniformValue("uPointSize", float(e.pointSize));
        p.setUniformValue("uPointRadius", points ? QVector2D(float(e.minPointRadius), float(e.maxPointRadius)) : QVector2D(0.5f, 0.5f));
    }

    glBindVertexArray(gpu.vao);
    // Sources a geometry lacks read as constants: white, at the origin of the texture.
    if (!gpu.buffers[2]) glVertexAttrib2f(2, 0, 0);
    if (!gpu.buffers[3]) glVertexAttrib4f(3, 1, 1, 1, 1);
    // After the vertex array is bound, because this binding is stored in it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.elements[item.element].first);
    const GLenum mode = points ? GL_POINTS : e.primitive == SceneGeometry::Primitive::lines ? GL_LINES : GL_TRIANGLES;
    glDrawElements(mode, gpu.elements[item.element].second, GL_UNSIGNED_INT, nullptr);
}
