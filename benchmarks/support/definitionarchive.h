#pragma once
// Speaker-definition archives that benchmarks load: the descriptor
// enciphered as the speaker library reads it, the cabinet drawing its
// components name, and any further entries.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

namespace BenchmarkSupport {

//! Writes the archive with the drawing "geo/c.geom"; false when the zip could not be written whole.
bool writeDefinitionArchive(const QString &path, const QJsonObject &descriptor,
                            const QList<QPair<QString, QByteArray>> &more = {});

//! A one-channel SPK file of 9 points at 48 kHz, flat at 1: the response of an ideal piston's measurement.
QByteArray flatSpk();

} // namespace BenchmarkSupport
