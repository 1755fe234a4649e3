#include "tebik/binpreset/tkro/tkrotaps.h"

#include <QtEndian>

namespace TkroBin {

QVector<quint32> readWords(const uchar *bytes, int count)
{
    QVector<quint32> words;
    words.reserve(count);
    for (int i = 0; i < count; ++i)
        words.append(qFromLittleEndian<quint32>(bytes + 4 * i));
    return words;
}

void writeWords(uchar *bytes, const QVector<quint32> &words)
{
    for (int i = 0; i < words.size(); ++i)
        qToLittleEndian<quint32>(words.at(i), bytes + 4 * i);
}

void throwArrayOutOfBounds(const QString &type)
{
    throw Tebik::TreeImportFailure(QStringLiteral("arrayPointer<%1> out of bounds").arg(type));
}

quint16 tapCount(const Tebik::FloatVector &taps)
{
    // Totals are checked by the schemer; a single list of 65536 or more cannot be stored at all.
    if (taps.size() > 0xFFFF)
        throw Tebik::TreeExportFailure(QStringLiteral("%1 FIR coefficients do not fit the image (at most 65535)")
                                           .arg(taps.size()));
    return quint16(taps.size());
}

} // namespace TkroBin
