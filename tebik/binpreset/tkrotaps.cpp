#include "tebik/binpreset/tkrotaps.h"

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

} // namespace TkroBin
