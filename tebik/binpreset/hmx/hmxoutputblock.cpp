/*
 * Copies an output's FIR coefficients between the image and a vector of host-order words. Both
 * directions take the place from firOffset() and the size limit from tapCount(), so these record
 * fields must be filled before either is called.
 */
#include "tebik/binpreset/hmx/hmxoutputblock.h"

#include "tebik/binpreset/binaryexceptions.h"

#include <QtEndian>

namespace HmxBin {

namespace {

const QString kWordArray = QStringLiteral("quint32");

} // namespace

QVector<quint32> OutputBlock::firWords() const
{
    const int count = tapCount();
    QVector<quint32> words;
    // With no taps the offset is not looked at, so an output without coefficients may hold an
    // offset that points nowhere.
    if (count == 0)
        return words;
    const uchar *bytes = nullptr;
    try {
        bytes = bytesAt(firOffset(), 4 * qint64(count));
    } catch (const Tebik::TreeImportFailure &) {
        throw Tebik::TreeImportFailure(QStringLiteral("arrayPointer<%1> out of bounds").arg(kWordArray));
    }
    words.reserve(count);
    for (int i = 0; i < count; ++i)
        words.append(qFromLittleEndian<quint32>(bytes + 4 * i));
    return words;
}

void OutputBlock::setFirWords(const QVector<quint32> &words) const
{
    if (words.isEmpty())
        return;
    // Fewer words than tapCount() are accepted; the rest of the area then keeps its content.
    if (words.size() > tapCount())
        throw Tebik::TreeExportFailure(QStringLiteral("%1 FIR coefficients for an area of %2")
                                           .arg(words.size())
                                           .arg(tapCount()));
    uchar *bytes = nullptr;
    try {
        bytes = bytesAt(firOffset(), 4 * qint64(words.size()));
    } catch (const Tebik::TreeImportFailure &) {
        throw Tebik::TreeExportFailure(QStringLiteral("arrayPointer<%1> out of bounds").arg(kWordArray));
    }
    for (int i = 0; i < words.size(); ++i)
        qToLittleEndian<quint32>(words.at(i), bytes + 4 * i);
}

} // namespace HmxBin
