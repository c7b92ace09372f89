#pragma once
#include "screens/SceneGraph.h"

#include <QByteArray>
#include <QString>
#include <memory>

// Reads the subset of a glTF 2.0 binary file (".glb") that the welcome's car model uses:
// triangle meshes with positions, optional normals and indices, metallic-roughness factors
// without textures, an emissive colour with its strength, double-sided materials, and node
// names, transforms and hierarchies. Everything else in the file is ignored.
//
// A file outside that subset is refused as a whole rather than read in part: an index outside
// its array, accessor data past the end of the binary chunk, vertex data that is not 32-bit
// floats, indices past their vertices, children that form a cycle or nest deeper than 64, and
// more than 65,536 nodes, 65,536 primitives, 2 million vertices or 6 million indices built in
// all (a small file that names one mesh many times cannot grow without bound). Stateless; any
// thread.
class GLB {
public:
    static constexpr qint64 maxFileBytes = 64 * 1024 * 1024;

    // The default scene of the file at `path` (a file, or a ":/" resource) as a new unnamed
    // root node whose children are the scene's root nodes; none when it cannot be read.
    static std::shared_ptr<SceneNode> load(const QString& path);
    // The same from the file's bytes.
    static std::shared_ptr<SceneNode> parse(const QByteArray& bytes);
};
