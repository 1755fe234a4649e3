#include "tebik/binpreset/mapperhelpers.h"

#include "tebik/binpreset/binarycrc.h"
#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/mappermath.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"

#include <QtEndian>

#include <cstring>

namespace Tebik {

int binaryOf(const TreeItem *item)
{
    return item->description()->binaryValue(item->value());
}

int childBinary(const TreeItem *item, const QString &tag)
{
    return binaryOf(item->child(tag));
}

void setChildBinaryIfAllowed(TreeItem *item, const QString &tag, int binary)
{
    if (item->description()->allowsChild(tag))
        item->setChildBinaryValue(tag, binary);
}

int maxChildren(const PresetDescription *description, const QString &parent, const QString &child)
{
    return description ? description->maxChildren(parent, child) : 0;
}

int maxChildren(const PresetDescription *description, const char *parent, const char *child)
{
    return maxChildren(description, QString(QLatin1String(parent)), QString(QLatin1String(child)));
}

int peakLimiterSlots(const PresetDescription *description)
{
    return maxChildren(description, "output", "peaklimiter") + maxChildren(description, "output", "band-peaklimiter");
}

int rmsLimiterSlots(const PresetDescription *description)
{
    return maxChildren(description, "output", "rmslimiter") + maxChildren(description, "output", "band-rmslimiter");
}

int nextSlot(int &counter, int count, const char *what)
{
    if (counter >= count)
        throw TreeExportFailure(
            QStringLiteral("More %1 than the %2 the image holds").arg(QLatin1String(what)).arg(count));
    return counter++;
}

int checkedListCount(int stored, int held, const char *what)
{
    if (stored > held)
        throw TreeImportFailure(
            QStringLiteral("%1 %2 exceed the %3 the image holds").arg(stored).arg(QLatin1String(what)).arg(held));
    return stored;
}

FloatVector tapsOfValue(const QVariant &value)
{
    if (value.userType() == QMetaType::QVariantList || value.userType() == QMetaType::QStringList) {
        FloatVector list;
        const QVariantList items = value.toList();
        list.reserve(items.size());
        for (const QVariant &v : items)
            list.append(v.toFloat());
        return list;
    }
    return value.value<FloatVector>();
}

FloatVector firTapsOf(const TreeItem *item)
{
    const TreeItem *fir = item ? item->findChild(QStringLiteral("fir")) : nullptr;
    return fir ? tapsOfValue(fir->value()) : FloatVector();
}

QVector<quint32> tapWords(const FloatVector &taps)
{
    QVector<quint32> words(taps.size());
    for (int i = 0; i < taps.size(); ++i) {
        const float tap = taps.at(i);
        std::memcpy(&words[i], &tap, sizeof(quint32));
    }
    return words;
}

FloatVector tapsOfWords(const QVector<quint32> &words)
{
    FloatVector taps;
    taps.reserve(words.size());
    for (quint32 word : words) {
        float tap = 0.0f;
        std::memcpy(&tap, &word, sizeof(float));
        taps.append(tap);
    }
    return taps;
}

QVector<quint32> scrambledWords(const FloatVector &taps)
{
    QVector<quint32> words = tapWords(taps);
    scrambleWords(words);
    return words;
}

FloatVector unscrambledTaps(QVector<quint32> words)
{
    scrambleWords(words);
    return tapsOfWords(words);
}

quint16 tapCrc(const QVector<quint32> &words)
{
    QByteArray bytes(words.size() * 4, '\0');
    for (int i = 0; i < words.size(); ++i)
        qToLittleEndian<quint32>(words.at(i), bytes.data() + 4 * i);
    return crc16CcittFalse(bytes);
}

quint16 peakPowerThreshold(const TreeItem *band, double ohms)
{
    if (const TreeItem *power = band->findChild(QStringLiteral("powerthreshold")))
        return quint16(binaryOf(power));
    return powerFromPeakVoltage(band->childValue(QStringLiteral("threshold-vpk")).toDouble(), ohms);
}

quint16 imageCrc(const uchar *data, qint64 length)
{
    static const uchar zeros[2] = {0, 0};
    quint16 crc = crc16CcittFalse(data, 44);
    crc = crc16CcittFalseUpdate(crc, zeros, 2);
    return crc16CcittFalseUpdate(crc, data + 46, length - 46);
}

quint32 matchingCrcLength(const uchar *data, qint64 size, quint16 storedCrc, quint32 length)
{
    if (length <= 46 || qint64(length) > size)
        return 0;
    return imageCrc(data, qint64(length)) == storedCrc ? length : 0;
}

} // namespace Tebik
