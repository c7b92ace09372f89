#pragma once
#include <QByteArray>
#include <QString>

// Writes `bytes` as the whole file, making its folder; a failure fails the test.
void writeFile(const QString& path, const QByteArray& bytes);
// The whole file; empty when it cannot be read.
QByteArray readFile(const QString& path);
