#pragma once
// Speaker-definition archives that benchmarks load: the descriptor
// enciphered as the speaker library reads it, the cabinet drawing its
// components name, and any further entries.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

namespace BenchmarkSupport {

//! Writes the archive with the drawing "geo/c.geom"; false when the zip could not be written whole.
bool writeDefinitionArchive(const QString &path, const QJsonObject &descriptor,
                            const QList<QPair<QString, QByteArray>> &more = {});

//! The box of a one-box line array: where it hangs from the one above and how it may be angled.
struct LineArrayBox
{
    double pivotZ = -0.4;
    QJsonArray gravityCentre;
    QJsonArray referencePoint;
    QJsonArray filterSettings;
    //! The angles of a box below a box, and below the fly frame.
    QJsonArray boxAngles;
    QJsonArray frameAngles;
    //! With a piston element ("spk/p.spk", 5 cm): a radiating box; without: a box for rigging only.
    bool piston = true;
};

/*!
 * The descriptor "bm" of one line array "~.line" (up to 24 boxes "~.box"
 * under a fly frame "~.fly"), drawn with "geo/c.geom".
 */
QJsonObject lineArrayDescriptor(const LineArrayBox &box);

//! A one-channel SPK file of 9 points at 48 kHz, flat at 1: the response of an ideal piston's measurement.
QByteArray flatSpk();

} // namespace BenchmarkSupport
