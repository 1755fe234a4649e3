#pragma once

#include <QHashFunctions>
#include <QMetaType>
#include <QString>

namespace Tebil {

/*!
 * The name of one response curve of the Designer's signal flow: what kind of
 * curve, on which side of the processing (0 input, 1 output) and the index of
 * the input or output element it belongs to (-1 for a curve on no channel).
 * Calculators are keyed by it and announce their results with it.
 */
struct FullCurveId
{
    enum Kind : int {
        Measurement = 0,
        PreFir = 1,
        Iir = 2,
        Fir = 3,
        Net = 4,
        NetFilter = 5,
        NetFilterPlusAmp = 6,
        Sum = 7,
        ExtraCurve = 8,
        MasterEq = 9,
        RoomEq = 10,
        Crossover = 11,
        Target = 12,
    };
    enum Side : int { Input = 0, Output = 1 };

    int kind = Measurement;
    int side = Input;
    int index = 0;

    //! "FullCurveId(kind, side, index)"; kinds and sides without a text print as numbers.
    QString toString() const;
    bool isTotal() const;
    //! Curves shown as a gain in dB rather than as a sound pressure level.
    bool isTransferFunction() const;

    bool operator==(const FullCurveId &o) const { return kind == o.kind && side == o.side && index == o.index; }
    bool operator!=(const FullCurveId &o) const { return !(*this == o); }
};

inline decltype(::qHash(0)) qHash(const FullCurveId &id, decltype(::qHash(0)) seed = 0)
{
    return ::qHash(id.kind, seed) ^ ::qHash(id.side * 131 + id.index * 65599, seed);
}

//! The legend name of a curve; empty for kinds that have none.
QString curveDisplayName(const FullCurveId &id);
//! The export base name of the curves of one kind and side; empty outside Iir to Sum.
QString curveFileKey(const FullCurveId &id);

} // namespace Tebil

Q_DECLARE_METATYPE(Tebil::FullCurveId)
