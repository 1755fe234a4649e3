#include "tebik/protocol/v2/basicheader.h"

#include <QStringList>
#include <QtEndian>

namespace Tebik {

namespace {

const char *const kFlagNames[] = {"RES", "EXP", "REQ", "ERR", "BLS", "BLO", "WAI", "NTF", "ANS"};

} // namespace

BasicHeader::BasicHeader()
    : mData(HeadSize, '\0')
{
    mData[1] = 1;
}

BasicHeader::BasicHeader(const QByteArray &data)
    : mData(data)
{
}

quint8 BasicHeader::byteAt(int i) const
{
    return i < mData.size() ? quint8(mData.at(i)) : 0;
}

quint16 BasicHeader::word16At(int i) const
{
    return quint16(byteAt(i) | (byteAt(i + 1) << 8));
}

quint32 BasicHeader::word32At(int i) const
{
    return quint32(word16At(i)) | (quint32(word16At(i + 2)) << 16);
}

void BasicHeader::ensureHead()
{
    if (mData.size() < HeadSize)
        mData.append(QByteArray(HeadSize - mData.size(), '\0'));
}

quint16 BasicHeader::flags() const
{
    return word16At(2);
}

void BasicHeader::setFlags(quint16 flags)
{
    ensureHead();
    qToLittleEndian<quint16>(flags, mData.data() + 2);
}

bool BasicHeader::testFlag(int bit) const
{
    if (bit < 0 || bit > 15)
        return false;
    return (flags() >> bit) & 1u;
}

bool BasicHeader::isFinal() const
{
    return !testFlag(EXP) && !testFlag(WAI);
}

bool BasicHeader::isError() const
{
    return testFlag(ERR);
}

bool BasicHeader::isRequest() const
{
    return testFlag(REQ);
}

bool BasicHeader::isBlockStart() const
{
    return testFlag(BLS);
}

DeviceErrorCode BasicHeader::errorCode() const
{
    if (!isError())
        return DeviceErrorCode(DeviceErrorCode::NoErrorCode);
    return DeviceErrorCode::fromPayload(payload());
}

quint32 BasicHeader::uniqueId() const
{
    return word32At(4);
}

quint16 BasicHeader::seqNumber() const
{
    return word16At(8);
}

quint8 BasicHeader::component() const
{
    return byteAt(10);
}

int BasicHeader::type() const
{
    return byteAt(0);
}

quint8 BasicHeader::actionNumber() const
{
    return byteAt(11);
}

QByteArray BasicHeader::payload() const
{
    return mData.size() > HeadSize ? mData.mid(HeadSize) : QByteArray();
}

QString BasicHeader::toString() const
{
    QStringList names;
    for (int bit = RES; bit <= ANS; ++bit) {
        if (testFlag(bit))
            names << QLatin1String(kFlagNames[bit]);
    }
    return QStringLiteral("BH(type=0x%1 (%2), seq=0x%3, uid=0x%4, cpnt=%5)")
        .arg(QString::number(type(), 16), names.join(QLatin1Char('|')),
             QString::number(seqNumber(), 16), QString::number(uniqueId(), 16),
             QString::number(component()));
}

void BasicHeader::setType(quint8 type)
{
    ensureHead();
    mData[0] = char(type);
}

void BasicHeader::setFlag(int bit, bool on)
{
    if (bit < 0 || bit > 15)
        return;
    const quint16 mask = quint16(1u << bit);
    setFlags(on ? quint16(flags() | mask) : quint16(flags() & ~mask));
}

void BasicHeader::clearFlags()
{
    setFlags(0);
}

void BasicHeader::setUniqueId(quint32 id)
{
    ensureHead();
    qToLittleEndian<quint32>(id, mData.data() + 4);
}

void BasicHeader::setSeqNumber(quint16 seq)
{
    ensureHead();
    qToLittleEndian<quint16>(seq, mData.data() + 8);
}

void BasicHeader::setComponent(quint8 component)
{
    ensureHead();
    mData[10] = char(component);
}

void BasicHeader::setActionNumber(quint8 n)
{
    setFlag(ANS, true);
    mData[11] = char(n);
}

void BasicHeader::appendPayload(const char *data, int length)
{
    ensureHead();
    if (data && length > 0)
        mData.append(data, length);
}

void BasicHeader::appendPayload(const QByteArray &data)
{
    ensureHead();
    mData.append(data);
}

void BasicHeader::initSimple(quint8 type)
{
    setType(type);
    appendPayload(QByteArray(4, '\0'));
}

void BasicHeader::truncatePayload()
{
    ensureHead();
    mData.truncate(HeadSize);
}

void BasicHeader::insertBlockSize(quint32 size)
{
    ensureHead();
    char le[4];
    qToLittleEndian<quint32>(size, le);
    mData.insert(HeadSize, le, 4);
}

void BasicHeader::setError(const char *value4)
{
    setFlag(ERR, true);
    appendPayload(value4, 4);
}

void BasicHeader::makeBlockData(quint16 blockNo, quint16 nBlocks, const QByteArray &data)
{
    truncatePayload();
    setFlag(RES, true);
    setFlag(BLO, true);
    setFlag(EXP, !(isRequest() && blockNo == nBlocks));
    char numbers[4];
    qToLittleEndian<quint16>(blockNo, numbers);
    qToLittleEndian<quint16>(nBlocks, numbers + 2);
    mData.append(numbers, 4);
    mData.append(data);
}

} // namespace Tebik
