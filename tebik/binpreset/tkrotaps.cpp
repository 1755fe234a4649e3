#include "tebik/binpreset/tkrotaps.h"

#include "tebik/binpreset/binarycrc.h"
#include "tebik/binpreset/mappermath.h"

#include <QVariant>
#include <QtEndian>

#include <cstring>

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

QVector<quint32> scrambledWords(const Tebik::FloatVector &taps)
{
    QVector<quint32> words(taps.size());
    for (int i = 0; i < taps.size(); ++i) {
        const float tap = taps.at(i);
        std::memcpy(&words[i], &tap, sizeof(quint32));
    }
    Tebik::scrambleWords(words);
    return words;
}

Tebik::FloatVector unscrambledTaps(QVector<quint32> words)
{
    Tebik::scrambleWords(words);
    Tebik::FloatVector taps;
    taps.reserve(words.size());
    for (quint32 word : qAsConst(words)) {
        float tap = 0.0f;
        std::memcpy(&tap, &word, sizeof(float));
        taps.append(tap);
    }
    return taps;
}

quint16 tapCrc(const QVector<quint32> &words)
{
    QByteArray bytes(words.size() * 4, '\0');
    writeWords(reinterpret_cast<uchar *>(bytes.data()), words);
    return Tebik::crc16CcittFalse(bytes);
}

quint32 matchingCrcLength(const uchar *data, qint64 size, quint16 storedCrc, quint32 length)
{
    if (length <= 46 || qint64(length) > size)
        return 0;
    static const uchar zeros[2] = {0, 0};
    quint16 crc = Tebik::crc16CcittFalse(data, 44);
    crc = Tebik::crc16CcittFalseUpdate(crc, zeros, 2);
    crc = Tebik::crc16CcittFalseUpdate(crc, data + 46, qint64(length) - 46);
    return crc == storedCrc ? length : 0;
}

int checkedListCount(int stored, int held, const char *what)
{
    if (stored > held)
        throw Tebik::TreeImportFailure(
            QStringLiteral("%1 %2 exceed the %3 the image holds").arg(stored).arg(QLatin1String(what)).arg(held));
    return stored;
}

Tebik::FloatVector floatList(const QVariant &value)
{
    if (value.userType() == QMetaType::QVariantList || value.userType() == QMetaType::QStringList) {
        Tebik::FloatVector list;
        const QVariantList items = value.toList();
        list.reserve(items.size());
        for (const QVariant &v : items)
            list.append(v.toFloat());
        return list;
    }
    return value.value<Tebik::FloatVector>();
}

} // namespace TkroBin
