/*
 * Describes fractional-octave bands for seven band types: labels, centre frequencies and edges.
 * Centres and the labels of the three finest types are computed from powers of ten around 1000 Hz,
 * the coarser types use fixed nominal labels, and edges are slices of one shared grid. Band n
 * means the same band in bandNames, centerFrequency and bandGridFrequencies, so their index
 * offsets and the counts in bandCount must change together.
 */
#include "tebik/preset/signal/din.h"

#include <QCoreApplication>

#include <array>
#include <cmath>

namespace Tebik {
namespace Din {

namespace {

const QStringList threeOctaveLabels{QStringLiteral("125 Hz"), QStringLiteral("1 kHz"), QStringLiteral("8 kHz")};

const QStringList octaveLabels{QStringLiteral("31.5 Hz"), QStringLiteral("63 Hz"),  QStringLiteral("125 Hz"),
                               QStringLiteral("250 Hz"),  QStringLiteral("500 Hz"), QStringLiteral("1 kHz"),
                               QStringLiteral("2 kHz"),   QStringLiteral("4 kHz"),  QStringLiteral("8 kHz"),
                               QStringLiteral("16 kHz")};

const QStringList thirdOctaveLabels{
    QStringLiteral("25 Hz"),    QStringLiteral("31.5 Hz"),  QStringLiteral("40 Hz"),   QStringLiteral("50 Hz"),
    QStringLiteral("63 Hz"),    QStringLiteral("80 Hz"),    QStringLiteral("100 Hz"),  QStringLiteral("125 Hz"),
    QStringLiteral("160 Hz"),   QStringLiteral("200 Hz"),   QStringLiteral("250 Hz"),  QStringLiteral("315 Hz"),
    QStringLiteral("400 Hz"),   QStringLiteral("500 Hz"),   QStringLiteral("630 Hz"),  QStringLiteral("800 Hz"),
    QStringLiteral("1 kHz"),    QStringLiteral("1.25 kHz"), QStringLiteral("1.6 kHz"), QStringLiteral("2 kHz"),
    QStringLiteral("2.5 kHz"),  QStringLiteral("3.15 kHz"), QStringLiteral("4 kHz"),   QStringLiteral("5 kHz"),
    QStringLiteral("6.3 kHz"),  QStringLiteral("8 kHz"),    QStringLiteral("10 kHz"),  QStringLiteral("12.5 kHz"),
    QStringLiteral("16 kHz"),   QStringLiteral("20 kHz")};

const char *const broadbandLabel = "20 Hz - 20 kHz";

// Indexed by BandType, so the order must follow the enum. The macro only marks the texts for
// translation; bandTypeName looks them up at run time.
constexpr std::array<const char *, 7> bandTypeNames{
    QT_TRANSLATE_NOOP("Tebik::Din", "broadband"),   QT_TRANSLATE_NOOP("Tebik::Din", "3 octaves"),
    QT_TRANSLATE_NOOP("Tebik::Din", "octave"),      QT_TRANSLATE_NOOP("Tebik::Din", "third"),
    QT_TRANSLATE_NOOP("Tebik::Din", "1/6 octave"),  QT_TRANSLATE_NOOP("Tebik::Din", "1/12 octave"),
    QT_TRANSLATE_NOOP("Tebik::Din", "1/24 octave"),
};

// Ten octaves of 24 steps each give 240 intervals, plus one closing edge.
constexpr int gridPointCount = 241;

// Twenty-fourth-octave band edges from 22.39 Hz to 22.39 kHz; every band
// edge of every type is one of these points.
const QList<double> &analysisGrid()
{
    static const QList<double> grid = [] {
        QList<double> points;
        points.reserve(gridPointCount);
        // Half a 1/24-octave step (0.3 / 48) downwards, which turns the band centres computed
        // below into lower edges; point 132 then lies at 1000 Hz.
        const double shift = std::pow(10.0, -0.00625);
        for (int i = 0; i < gridPointCount; ++i)
            points.append(shift * (1000.0 * std::pow(10.0, (2 * i - 263) * 0.3 / 48)));
        return points;
    }();
    return grid;
}

QStringList fineLabels(int firstJ, int count, int b)
{
    QStringList labels;
    labels.reserve(count);
    for (int n = 0; n < count; ++n)
        labels.append(fractionalBandLabel(firstJ + n, b));
    return labels;
}

} // namespace

QStringList bandNames(int bandType)
{
    switch (bandType) {
    case Broadband:
        return {QString::fromLatin1(broadbandLabel)};
    case ThreeOctaves:
        return threeOctaveLabels;
    case Octave:
        return octaveLabels;
    case ThirdOctave:
        return thirdOctaveLabels;
    // The start numbers keep labels and centerFrequency in step: here n = 32 has label index 0,
    // and both use the exponent 0.3 / 12, about 1059 Hz, labelled "1060 Hz".
    case SixthOctave:
        return fineLabels(-32, 59, 6);
    case TwelfthOctave:
        return fineLabels(-65, 119, 12);
    case TwentyFourthOctave:
        return fineLabels(-131, 239, 24);
    default:
        return {};
    }
}

QString bandTypeName(int bandType)
{
    // at() gives the std::out_of_range of a bad type, including negative ones.
    const char *name = bandTypeNames.at(static_cast<std::size_t>(bandType));
    // The class name must equal the context "Tebik::Din" given with the texts above, or their
    // translations are not found.
    return QCoreApplication::translate(staticMetaObject.className(), name);
}

double centerFrequency(int bandType, int n)
{
    switch (bandType) {
    case Broadband:
        return 2000.0;
    case ThreeOctaves:
        return 1000.0 * std::pow(10.0, 0.3 * (3 * n - 3));
    case Octave:
        return 1000.0 * std::pow(10.0, 0.3 * (n - 5));
    case ThirdOctave:
        return 1000.0 * std::pow(10.0, 0.3 * (n - 16) / 3);
    // With an even number of bands per octave no band is centred on 1000 Hz: here n = 31 and n =
    // 32 lie half a step to either side of it.
    case SixthOctave:
        return 1000.0 * std::pow(10.0, 0.3 * (2 * n - 63) / 12);
    case TwelfthOctave:
        return 1000.0 * std::pow(10.0, 0.3 * (2 * n - 129) / 24);
    case TwentyFourthOctave:
        return 1000.0 * std::pow(10.0, 0.3 * (2 * n - 261) / 48);
    default:
        return -1.0;
    }
}

int bandCount(int bandType)
{
    switch (bandType) {
    case Broadband:
        return 1;
    case ThreeOctaves:
        return threeOctaveLabels.size();
    case Octave:
        return octaveLabels.size();
    case ThirdOctave:
        // This literal must match the length of thirdOctaveLabels, the next three the counts
        // passed to fineLabels.
        return 30;
    case SixthOctave:
        return 59;
    case TwelfthOctave:
        return 119;
    case TwentyFourthOctave:
        return 239;
    default:
        return 0;
    }
}

double bandsPerOctave(int bandType)
{
    // Broadband and unknown types count as one band per octave, so band
    // widths derived from the result stay finite.
    switch (bandType) {
    case ThreeOctaves:
        return 1.0 / 3.0;
    case ThirdOctave:
        return 3.0;
    case SixthOctave:
        return 6.0;
    case TwelfthOctave:
        return 12.0;
    case TwentyFourthOctave:
        return 24.0;
    default:
        return 1.0;
    }
}

QList<double> bandGridFrequencies(int bandType, int a)
{
    int first = 0;
    int points = 0;
    switch (bandType) {
    case Broadband:
        first = 0;
        points = gridPointCount;
        break;
    case ThreeOctaves:
        // The offset skips the lowest octave of the grid: band 0 covers points 24 to 96, about 45
        // to 355 Hz, and band 2 ends at the last point, 240.
        first = 72 * a + 24;
        points = 73;
        break;
    case Octave:
        first = 24 * a;
        points = 25;
        break;
    case ThirdOctave:
        first = 8 * a;
        points = 9;
        break;
    case SixthOctave:
        first = 4 * a + 4;
        points = 5;
        break;
    case TwelfthOctave:
        first = 2 * a + 2;
        points = 3;
        break;
    case TwentyFourthOctave:
        first = a + 1;
        points = 2;
        break;
    default:
        return {};
    }
    // mid() clips a band index beyond the grid instead of reading past it.
    if (first < 0 || first >= gridPointCount)
        return {};
    return analysisGrid().mid(first, points);
}

QString fractionalBandLabel(int j, int b)
{
    // Odd b centres band 0 on 1000 Hz; even b puts its lower edge there, hence the added half
    // step.
    const double fc = (b % 2 != 0) ? 1000.0 * std::pow(10.0, 0.3 * j / b)
                                   : 1000.0 * std::pow(10.0, 0.3 * (2 * j + 1) / (2 * b));
    const double d = std::floor(std::log10(fc));
    const int leading = static_cast<int>(fc / std::pow(10.0, d));
    // A leading digit of 1 to 4 keeps three significant digits, 5 to 9 keeps two: 26.607 becomes
    // 26.6 with step 0.1, 530.9 becomes 530 with step 10.
    const double e = std::pow(10.0, leading <= 4 ? d - 2 : d - 1);
    const double value = e * std::round(fc / e);
    // Six digits drop the rounding residue of the product and keep five-digit frequencies out of
    // exponent notation.
    return QString::number(value, 'g', 6) + QStringLiteral(" Hz");
}

int bandComboMinimumLength()
{
    // The broadband label has 14 characters, so the result is 12.
    return static_cast<int>(qstrlen(broadbandLabel)) - 2;
}

} // namespace Din
} // namespace Tebik
