/*
 * Works out where the nodes of a scene tree stand: each node's local matrix, its turn toward a
 * point, and its world matrix as the product of the matrices from the root down.
 */
#include "screens/SceneGraph.h"

#include <atomic>
#include <cmath>

namespace {
// Atomic, so geometries made on different threads still get different serials.
std::atomic<std::uint64_t> nextSerial{1};

bool findWorld(const SceneNode& node, const QMatrix4x4& parent, const SceneNode& target, QMatrix4x4& out) {
    const QMatrix4x4 world = parent * node.transform();
    // Nodes are matched by address, and `out` is written only on a match.
    if (&node == &target) {
        out = world;
        return true;
    }
    for (const auto& child : node.children)
        if (child && findWorld(*child, world, target, out)) return true;
    return false;
}
}  // namespace

SceneGeometry::SceneGeometry() : serial_(nextSerial++) {}

QMatrix4x4 SceneNode::transform() const {
    if (matrix) return *matrix;
    QMatrix4x4 m;
    // A point is scaled first, then rotated, then moved, the reverse of the calls.
    m.translate(position);
    m.rotate(orientation);
    m.scale(scale);
    return m;
}

void SceneNode::look(const QVector3D& target) {
    const QVector3D forward = target - position;
    // A target at the node's own position gives no direction, so the orientation stays.
    if (forward.lengthSquared() == 0) return;
    // The node's negative z axis ends up facing the target.
    const QVector3D back = -forward.normalized();
    QVector3D right = QVector3D::crossProduct(QVector3D(0, 1, 0), back);
    // Looking straight up or down makes the cross product vanish, so the x axis stands in.
    if (right.lengthSquared() < 1e-12) right = QVector3D(1, 0, 0);
    right.normalize();
    const QVector3D up = QVector3D::crossProduct(back, right);
    orientation = QQuaternion::fromAxes(right, up, back);
}

std::optional<QMatrix4x4> worldTransform(const SceneNode& root, const SceneNode& target) {
    QMatrix4x4 out;
    if (findWorld(root, QMatrix4x4(), target, out)) return out;
    return std::nullopt;
}
