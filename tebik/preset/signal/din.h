#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

namespace Tebik {

/*!
 * Standard fractional-octave frequency bands (base-ten system, reference
 * 1000 Hz, octave ratio 10^0.3). The namespace's meta-object is the
 * translation context of the band type names.
 */
namespace Din {
Q_NAMESPACE

enum BandType : int {
    Broadband = 0,
    ThreeOctaves = 1,
    Octave = 2,
    ThirdOctave = 3,
    SixthOctave = 4,
    TwelfthOctave = 5,
    TwentyFourthOctave = 6,
};

//! Band labels of a type, lowest band first; empty for a type outside 0..6.
QStringList bandNames(int bandType);

//! Translated name of a band type; throws std::out_of_range outside 0..6.
QString bandTypeName(int bandType);

//! Nominal centre frequency in Hz; 2000 for Broadband, -1 outside 0..6.
double centerFrequency(int bandType, int bandIndex);

//! Number of bands of a type; 0 outside 0..6.
int bandCount(int bandType);

//! Bands per octave of the types 1..6 (1/3, 1, 3, 6, 12, 24); 1 for Broadband and every other value.
double bandsPerOctave(int bandType);

//! Points of the 241-point analysis grid from the lower to the upper edge of
//! band \a bandIndex, both included (the whole grid for Broadband). The index
//! must be below the band count of the type.
QList<double> bandGridFrequencies(int bandType, int bandIndex);

//! Label of band \a j (relative to the 1000 Hz band) with \a b bands per
//! octave, always in Hz with two or three significant digits.
QString fractionalBandLabel(int j, int b);

//! Minimum contents length for band type combo boxes.
int bandComboMinimumLength();

} // namespace Din
} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::Din::BandType)
