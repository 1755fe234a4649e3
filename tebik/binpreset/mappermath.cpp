#include "tebik/binpreset/mappermath.h"

#include "tebik/preset/util/secretsetting.h"

#include <QDebug>

#include <cmath>

namespace Tebik {

const QString firScramblerSeedKey = QStringLiteral("security/firScramblerSeed");

quint16 powerFromPeakVoltage(double volts, double ohms)
{
    const double watts = volts * volts / (2.0 * ohms);
    if (std::isnan(watts) || watts <= 0.0)
        return 0;
    if (watts >= 65535.0)
        return 65535;
    return static_cast<quint16>(std::round(watts));
}

double peakVoltageFromPower(quint16 watts, double ohms)
{
    return std::sqrt(2.0 * watts * ohms);
}

quint32 firScramblerSeed()
{
    const QByteArray defaultText = "0x" + QByteArray::number(defaultFirScramblerSeed, 16);
    const QByteArray text = secretSetting(firScramblerSeedKey, defaultText).trimmed();
    bool ok = false;
    const qulonglong seed = text.toULongLong(&ok, 0);
    if (!ok || seed > 0xFFFFFFFFull) {
        qWarning() << "Ignoring invalid FIR scrambler seed setting" << firScramblerSeedKey;
        return defaultFirScramblerSeed;
    }
    return static_cast<quint32>(seed);
}

void scrambleWords(QVector<quint32> &words)
{
    scrambleWords(words, firScramblerSeed());
}

void scrambleWords(QVector<quint32> &words, quint32 seed)
{
    quint32 x = seed;
    for (quint32 &word : words) {
        word ^= x;
        x = 1664525u * x + 1013904223u;
    }
}

} // namespace Tebik
