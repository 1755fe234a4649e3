#include "tebik/binpreset/xw/xwfirtaps.h"

#include "tebik/binpreset/binaryexceptions.h"

#include <QtEndian>

#include <cstring>

namespace XwBin {

Tebik::FloatVector readFirTaps(const uchar *area, int tapCount)
{
    Tebik::FloatVector taps;
    taps.reserve(tapCount);
    for (int i = 0; i < tapCount; ++i) {
        const quint32 word = qFromLittleEndian<quint32>(area + 4 * i);
        float tap;
        std::memcpy(&tap, &word, sizeof tap);
        taps.append(tap);
    }
    return taps;
}

void writeFirTaps(uchar *area, const Tebik::FloatVector &taps)
{
    for (int i = 0; i < taps.size(); ++i) {
        quint32 word;
        const float tap = taps.at(i);
        std::memcpy(&word, &tap, sizeof word);
        qToLittleEndian(word, area + 4 * i);
    }
}

void checkFirTapCount(const Tebik::FloatVector &taps, int areaTaps, const QString &channelKind)
{
    if (taps.size() > areaTaps)
        throw Tebik::TreeExportFailure(QStringLiteral("FIR of %1 has %2 taps, the image holds %3")
                                           .arg(channelKind)
                                           .arg(taps.size())
                                           .arg(areaTaps));
}

} // namespace XwBin
