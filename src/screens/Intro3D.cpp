/*
 * Builds the welcome's scene graph once in make() and then animates it through update(). The
 * ground texture, rocks and dust all draw from one seeded generator, so the order of the build
 * steps decides how the scene looks. Each cone keeps its own nodes and materials in `cones`, which
 * update() scales and fades by index. The camera and cones depend only on the time passed in,
 * while the dust moves on with each call.
 */
#include "screens/Intro3D.h"

#include "kit/Theme.h"
#include "screens/GLB.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double pi = 3.14159265358979323846;

std::shared_ptr<SceneMaterial> constantMaterial(std::uint32_t colour) {
    auto m = std::make_shared<SceneMaterial>();
    m->lighting = SceneMaterial::Lighting::constant;
    m->diffuse = Theme::rgb(colour);
    return m;
}

std::shared_ptr<SceneNode> nodeWith(std::shared_ptr<SceneGeometry> geometry) {
    auto node = std::make_shared<SceneNode>();
    node->geometry = std::move(geometry);
    return node;
}

// A UV sphere of `radius` about the origin, 24 segments around and 12 from pole to pole.
std::shared_ptr<SceneGeometry> ball(double radius) {
    // Each ring has 25 vertices, the last repeating the first's position, so the seam needs no
    // wrapped index.
    constexpr int around = 24, rings = 12;
    auto g = std::make_shared<SceneGeometry>();
    for (int r = 0; r <= rings; ++r) {
        // Ring 0 is the south pole, ring 6 the equator and ring 12 the north pole.
        const double lat = pi * r / rings - pi / 2;
        for (int i = 0; i <= around; ++i) {
            const double lon = 2 * pi * i / around;
            const QVector3D n(float(std::cos(lat) * std::sin(lon)), float(std::sin(lat)), float(std::cos(lat) * std::cos(lon)));
            g->vertices.push_back(n * float(radius));
            g->normals.push_back(n);
        }
    }
    SceneGeometry::Element e;
    for (int r = 0; r < rings; ++r)
        for (int i = 0; i < around; ++i) {
            // A row is 25 vertices long: r = 1, i = 2 gives v = 27 and up = 52, hence triangles
            // 27, 28, 52 and 28, 53, 52, counterclockwise from outside. At the poles one triangle
            // of each pair has no area.
            const std::uint32_t v = std::uint32_t(r * (around + 1) + i), up = v + around + 1;
            e.indices.insert(e.indices.end(), {v, v + 1, up, v + 1, up + 1, up});
        }
    g->elements.push_back(std::move(e));
    return g;
}
}  // namespace

const std::array<Intro3D::Cam, 6>& Intro3D::cams() {
    // The order here is the order of `cones`, of the unfolding and of the opacities update()
    // returns. Right-hand entries mirror the left-hand ones by the sign of x.
    static const std::array<Cam, 6> table = {{
        {QStringLiteral("Front"), 0xD6584B, {0, 1.5f, 0.8f}, {0, -0.1f, 1}},
        {QStringLiteral("Back"), 0xC99A3B, {0, 1.28f, -2.8f}, {0, -0.05f, -1}},
        {QStringLiteral("Left pillar"), 0x9B7BC9, {0.86f, 1.6f, 0.25f}, {1, -0.05f, 0.45f}},
        {QStringLiteral("Left side"), 0x4F9D8F, {1.02f, 1.02f, 1.45f}, {0.55f, -0.08f, -0.85f}},
        {QStringLiteral("Right pillar"), 0xC46F9A, {-0.86f, 1.6f, 0.25f}, {-1, -0.05f, 0.45f}},
        {QStringLiteral("Right side"), 0x5F8FD1, {-1.02f, 1.02f, 1.45f}, {-0.55f, -0.08f, -0.85f}},
    }};
    return table;
}

double Intro3D::clamp(double x) { return std::max(std::min(x, 1.0), 0.0); }

// Two parabolas that meet at 0.5 with equal slope: 0.25 gives 0.125 and 0.75 gives 0.875. The
// input must already lie in 0 to 1, so callers clamp first.
double Intro3D::easeInOut(double x) { return x < 0.5 ? 2 * x * x : 1 - (2 - 2 * x) * (2 - 2 * x) / 2; }

// `v` must not be zero, since it is divided by its length.
QVector3D Intro3D::unit(const QVector3D& v) { return v / v.length(); }

// The shortest rotation taking unit vector `a` to unit vector `b`. The sum 1 + cos and the cross
// product are the half-angle quaternion up to a factor, so normalising finishes it: z to x gives
// (1; 0, 1, 0) / sqrt 2, a quarter turn about y. Exactly opposite vectors leave a zero quaternion,
// undivided; the Back camera's slight downward tilt keeps it off that case.
QQuaternion Intro3D::quat(const QVector3D& a, const QVector3D& b) {
    const QVector3D axis = QVector3D::crossProduct(a, b);
    QQuaternion q(QVector3D::dotProduct(a, b) + 1, axis);
    const double lengthSquared = q.lengthSquared();
    if (lengthSquared > 0) q /= float(std::sqrt(lengthSquared));
    return q;
}

double Intro3D::random() {
    // The product stays below 2 to the 46th, well within 64 bits. The modulus is prime, so a seed
    // that starts between 1 and the modulus never becomes 0. From 11 the first seed is 184877, a
    // draw of about 0.000086.
    seed = (seed * 16807) % 2147483647;
    return double(seed) / 2147483647.0;
}

std::unique_ptr<Intro3D> Intro3D::make(const QString& glb) {
    std::shared_ptr<SceneNode> car = GLB::load(glb);
    if (!car) return nullptr;
    // The constructor is private, out of reach of std::make_unique.
    std::unique_ptr<Intro3D> s(new Intro3D);
    s->scene.background = Theme::rgb(0xC4875C);
    s->scene.fog = {Theme::rgb(0xC4875C), 22, 74};
    s->addLights();

    SceneCamera camera;
    camera.fieldOfView = 32;
    camera.zNear = 0.1;
    camera.zFar = 150;
    camera.hdr = true;
    camera.exposureOffset = -0.4;
    s->camNode->camera = camera;
    s->scene.root->addChild(s->camNode);
    // As a child of the camera node, the dome keeps the eye at its centre wherever the camera
    // goes. The vector is the key light's direction at unit length.
    s->camNode->addChild(sky(QVector3D(-0.5497526669373017f, 0.29986509105671f, 0.779649236747446f)));

    // Ground, rocks and dust take their random draws in this order; swapping them or adding a draw
    // changes everything drawn later.
    s->addGround();
    s->addRocks();
    s->scene.root->addChild(ridge());
    s->addDust();
    s->scene.root->addChild(car);
    for (const Cam& cam : cams()) s->addCone(cam);
    return s;
}

void Intro3D::addLights() {
    SceneLight key;
    key.colour = Theme::rgb(0xFFE2C4);
    key.intensity = 2600;
    key.castsShadow = true;
    key.shadowMapSize = 2048;
    key.shadowRadius = 3;  // the soft edge eight samples would give, from one filtered lookup
    key.orthographicScale = 8;
    key.zNear = 1;
    key.zFar = 60;
    key.shadowColour = QColor::fromRgbF(0, 0, 0, 0.55f);
    auto keyNode = std::make_shared<SceneNode>();
    keyNode->light = key;
    // The divisor is the vector's own length, so the light stands 24 from the origin, inside its
    // range of 1 to 60.
    keyNode->position = QVector3D(-0.55f, 0.3f, 0.78f) / 1.000449898795537f * 24;
    keyNode->look(QVector3D());
    scene.root->addChild(keyNode);

    SceneLight ambient;
    ambient.type = SceneLight::Type::ambient;
    ambient.colour = Theme::rgb(0xA37250);
    ambient.intensity = 700;
    auto ambientNode = std::make_shared<SceneNode>();
    ambientNode->light = ambient;
    scene.root->addChild(ambientNode);

    SceneLight fill;
    fill.colour = Theme::rgb(0x9FB8FF);
    fill.intensity = 700;
    auto fillNode = std::make_shared<SceneNode>();
    fillNode->light = fill;
    fillNode->position = QVector3D(7, 4, -8);
    fillNode->look(QVector3D());
    scene.root->addChild(fillNode);

    scene.environment = std::make_shared<const QImage>(envImage());
    scene.environmentIntensity = 0.5;
}

void Intro3D::addGround() {
    const std::optional<QImage> texture = groundTexture();
    auto material = std::make_shared<SceneMaterial>();
    // If the image could not be made, the ground goes untextured and the scene is still built.
    if (texture) material->texture = std::make_shared<const QImage>(*texture);
    material->textureScale = QVector2D(9, 9);
    material->roughness = 1;
    material->metalness = 0;
    auto ground = disc(110, 72);
    ground->materials = {material};
    scene.root->addChild(nodeWith(ground));
}

void Intro3D::addRocks() {
    float hue, saturation, brightness;
    Theme::rgb(0x7A4A34).getHsvF(&hue, &saturation, &brightness);
    for (int attempt = 0; attempt < 46; ++attempt) {
        const double angle = random() * 2 * pi, distance = random() * 34 + 5;
        const double x = std::cos(angle) * distance, z = std::sin(angle) * distance;
        // A rejected attempt is not retried, so 46 is an upper limit. Distances start at 5 and the
        // box's corners lie about 5.11 out, so only places near a corner are dropped, such as
        // (2.5, 4.33).
        if (std::fabs(x) < 2.6 && std::fabs(z) < 4.4) continue;  // the box around the car
        const double radius = random() * 0.55 + 0.12;
        const double hueShift = (random() - 0.5) * 0.02, brightnessShift = (random() - 0.5) * 0.1;
        const QVector3D scale(float(random() * 0.6 + 1), float(random() * 0.35 + 0.5), float(random() * 0.6 + 1));
        const double turn = random() * 6;

        auto material = std::make_shared<SceneMaterial>();
        const double h = hue + hueShift;
        // Taking off the floor wraps the hue into 0 to 1, as -0.01 becomes 0.99.
        material->diffuse = QColor::fromHsvF(float(h - std::floor(h)), saturation,
                                             float(std::clamp(brightness + brightnessShift, 0.0, 1.0)));
        material->roughness = 1;
        material->metalness = 0;
        auto geometry = icosa(radius);
        geometry->materials = {material};
        auto rock = nodeWith(geometry);
        rock->scale = scale;
        rock->orientation = QQuaternion::fromAxisAndAngle(0, 1, 0, float(turn * 180 / pi));
        // The centre sits just above the ground, so every rock is partly buried: even the smallest
        // reaches 0.12 * 0.5 = 0.06 down.
        rock->position = QVector3D(float(x), 0.05f, float(z));
        scene.root->addChild(rock);
    }
}

void Intro3D::addDust() {
    for (int i = 0; i < 260; ++i) {
        dust.push_back(float((random() - 0.5) * 40));
        dust.push_back(float(random() * 5 + 0.2));
        dust.push_back(float((random() - 0.5) * 40));
    }
    scene.root->addChild(dustNode);
    rebuildDust();
}

void Intro3D::addCone(const Cam& cam) {
    // The cone is modelled with its apex at the origin and its axis along +z, so the node's
    // position is the mount, its rotation aims the cone and its scale unfolds it from the mount.
    const double R = LEN * std::tan(HALF);
    auto rim = [R](double a) { return QVector3D(float(R * std::cos(a)), float(R * std::sin(a)), float(LEN)); };

    auto coneMaterial = constantMaterial(cam.c);
    coneMaterial->blend = SceneMaterial::Blend::add;
    coneMaterial->doubleSided = true;
    coneMaterial->writesDepth = false;
    // Invisible until update() raises it. The material belongs to this cone alone, because the
    // cones fade in at different times.
    coneMaterial->transparency = 0;
    auto cone = std::make_shared<SceneGeometry>();
    cone->vertices.push_back(QVector3D());
    cone->vertices.push_back(QVector3D(float(R), 0, float(LEN)));
    for (int i = 1; i <= 40; ++i) cone->vertices.push_back(rim(i / 40.0 * 2 * pi));
    SceneGeometry::Element fan;
    // Vertex 0 is the apex and 1 to 41 the rim, where 41 repeats 1 to close the circle. The far
    // end stays open.
    for (std::uint32_t v = 1; v <= 40; ++v) fan.indices.insert(fan.indices.end(), {0, v, v + 1});
    cone->elements.push_back(std::move(fan));
    cone->materials = {coneMaterial};

    auto mesh = nodeWith(cone);
    mesh->castsShadow = false;
    mesh->position = cam.p;
    mesh->orientation = quat(QVector3D(0, 0, 1), unit(cam.d));
    mesh->scale = QVector3D(0.01f, 0.01f, 0.01f);

    auto outlineMaterial = constantMaterial(cam.c);
    outlineMaterial->writesDepth = false;
    outlineMaterial->transparency = 0;
    auto outline = std::make_shared<SceneGeometry>();
    SceneGeometry::Element edges;
    edges.primitive = SceneGeometry::Primitive::lines;
    // Each step adds two separate segments, a spoke from the apex and a chord along the rim: 4
    // vertices, 40 in all, matching the indices below.
    for (int j = 0; j < 10; ++j) {
        const double a0 = j / 10.0 * 2 * pi, a1 = (j + 1) / 10.0 * 2 * pi;
        outline->vertices.insert(outline->vertices.end(), {QVector3D(), rim(a0), rim(a0), rim(a1)});
    }
    for (std::uint32_t i = 0; i < 40; ++i) edges.indices.push_back(i);
    outline->elements.push_back(std::move(edges));
    outline->materials = {outlineMaterial};
    auto lines = nodeWith(outline);
    lines->castsShadow = false;
    // As a child the outline follows the cone's place, turn and growth. The dot hangs on the root
    // instead, so it keeps its size and only fades.
    mesh->addChild(lines);

    auto dotMaterial = constantMaterial(0xFFFFFF);
    dotMaterial->transparency = 0;
    auto sphere = ball(0.05);
    sphere->materials = {dotMaterial};
    auto dot = nodeWith(sphere);
    dot->castsShadow = false;
    dot->position = cam.p;

    scene.root->addChild(mesh);
    scene.root->addChild(dot);
    // The label's point is 55% of the way along the full-length axis, and stays there while the
    // cone is still growing.
    cones.push_back({mesh, lines, dot, cam.p + 1.595f * unit(cam.d)});
}

std::vector<double> Intro3D::update(double t) {
    const double a = easeInOut(clamp(t / duration));
    // Over the move the azimuth goes from 28 to 263 degrees, the elevation from 9 to 20 and the
    // distance from 16.5 to 12.5. Halfway, at 3.4 seconds, they are 145.5, 14.5 and 14.5.
    const double azimuth = (28 + 235 * a) * pi / 180, elevation = (9 + 11 * a) * pi / 180, distance = 16.5 - 4 * a;
    camNode->position = target + QVector3D(float(distance * std::cos(elevation) * std::sin(azimuth)),
                                           float(distance * std::sin(elevation)),
                                           float(distance * std::cos(elevation) * std::cos(azimuth)));
    const QVector3D d = target - camNode->position;
    // The camera looks along its own -z, hence the negated x and z. The quaternion below is pitch
    // about x followed by yaw about y, which leaves no roll.
    const double yaw = std::atan2(-d.x(), -d.z()), pitch = std::atan2(d.y(), std::hypot(d.x(), d.z()));
    camNode->orientation = QQuaternion(float(std::cos(yaw / 2) * std::cos(pitch / 2)),
                                       float(std::sin(pitch / 2) * std::cos(yaw / 2)),
                                       float(std::cos(pitch / 2) * std::sin(yaw / 2)),
                                       float(-std::sin(yaw / 2) * std::sin(pitch / 2)));

    for (size_t i = 0; i < dust.size(); i += 3) {
        // A fixed step per call, whatever `t` is; particles leaving at x = 20 come back at -20.
        dust[i] += 0.006f;
        if (dust[i] > 20) dust[i] = -20;
    }
    rebuildDust();

    // From 5.2 to 6.4 seconds the cones dim to half and their outlines to 0.4; at 5.8 the factors
    // are 0.75 and 0.7.
    const double I = (t - 5.2) / 1.2;
    const double fill = I < 0 ? 1 : I < 1 ? 1 - 0.5 * I : 0.5;
    const double outline = I < 0 ? 1 : I < 1 ? 1 - 0.6 * I : 0.4;
    // Labels fade out between 4.7 and 5.3 seconds. K is above 1 before that and negative after,
    // hence the test and the max below.
    const double K = 1 - (t - 4.7) / 0.6;
    std::vector<double> labels;
    for (size_t j = 0; j < cones.size(); ++j) {
        // Cone j starts at 1 + 0.5 * j seconds and takes 0.7, so the last of the six is open at
        // 4.2, before the labels fade.
        const double L = easeInOut(clamp((t - (1 + 0.5 * double(j))) / 0.7));
        const Cone& cone = cones[j];
        const float s = float(0.05 + 0.95 * L);
        cone.mesh->scale = QVector3D(s, s, s);
        cone.mesh->geometry->materials[0]->transparency = L * 0.045 * fill;
        cone.lines->geometry->materials[0]->transparency = L * 0.5 * outline;
        cone.dot->geometry->materials[0]->transparency = L;
        labels.push_back(t > 4.7 ? L * std::max(K, 0.0) : L);
    }
    return labels;
}
