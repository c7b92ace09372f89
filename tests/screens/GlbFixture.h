#pragma once
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <cstdint>
#include <vector>

// Builds glTF binary files for tests: accessors over one binary chunk, a document around them
// and the container's chunks. Broken files are made by editing the document or the bytes.
class GlbBuilder {
public:
    // Appends the values to the binary chunk behind a new buffer view; answers the accessor.
    int floats(const std::vector<float>& values, const char* type);
    // Indices of component type 5121, 5123 or 5125; `stride` 0 leaves the view's stride out.
    int indices(const std::vector<std::uint32_t>& values, int componentType, int stride = 0);

    // "nodes", "meshes", "scenes", "materials" and the rest; "accessors" and "bufferViews"
    // are filled by the calls above.
    QJsonObject doc;
    QByteArray bin;

    QByteArray bytes() const;

private:
    int view(const QByteArray& data, int stride);
    QJsonArray accessors_, views_;
};

// The container: a 12-byte header, a JSON chunk and, when `bin` is not empty, a BIN chunk.
QByteArray glbContainer(const QByteArray& json, const QByteArray& bin);
// One chunk: length, type, body (not padded).
QByteArray glbChunk(const QByteArray& type, const QByteArray& body);

// A small car-shaped model (a body and a cabin of boxes, four wheels, an emissive light bar)
// in metres, y up, front +z; written to `path`.
bool writeBoxCar(const QString& path);
