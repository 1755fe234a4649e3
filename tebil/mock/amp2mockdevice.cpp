/*
 * Decodes each protocol-2 command into a Message, rejects CRT bits its type may not carry, and
 * dispatches on the type, where the request flag picks between reading a block and running a write
 * handler. Errors leave through answerStatus(), which throws, so a handler that meets one never
 * reaches the reply. Two timers carry the live connection: a connection message sets the
 * monitoring period and restarts the single-shot live-mode timer, whose timeout stops monitoring.
 * Monitoring levels are drawn afresh on each tick and silenced according to the live preset's
 * tree.
 */
#include "tebil/mock/amp2mockdevice.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/config/devicefamily.h"
#include "tebik/config/globalpresetcontext.h"
#include "tebik/config/deviceconfigrepo.h"
#include "tebik/device/presets/presetlistsynceramp2.h"
#include "tebik/preset/tree/descriptionentry.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/device/modelidententry.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/protocol/v2/deviceerrorcode.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebik/protocol/v2/v2devicecommandfactory.h"
#include "tebil/mock/amp2descriptionblob.h"
#include "tebil/mock/amp2mockdevice_p.h"
#include "tebil/mock/amp2monitoring.h"
#include "tebil/mock/mockdeviceerror.h"

#include <QDebug>
#include <QTimer>
#include <QtEndian>

#include <cstring>
#include <optional>

namespace Tebil {

using Tebik::BasicHeader;
using Tebik::DeviceErrorCode;

namespace {

constexpr int ModelEntryTag = 4;
constexpr int PasswordEntryTag = 10;
constexpr int PasswordEntrySize = 14;
// Two flag bytes followed by one whole device data record.
constexpr int DeviceDataWriteSize = 2 + Tebik::DeviceData::BlockSize;
constexpr int ConnectionPayloadSize = 8;
//! The input type of a channel that takes no input.
constexpr int InputTypeOff = 16;

// The CRT bits (low byte) each message type may carry; other types carry none.
quint8 allowedCrtBits(int type)
{
    switch (type) {
    case 1:
    case 2:
    case 5:
    case 6:
    case 16:
        return 0x01;
    case 3:
        // Together 0x6A: bits 1, 5 and 6 choose the list in presetListBlock(), while a write needs
        // bit 3 and uses bit 6 to announce a library version.
        return 0x02 | 0x08 | 0x20 | 0x40;
    case 4:
        return 0x01 | 0x08;
    case 7:
        return 0x07;
    case 14:
        return 0x03;
    // Types that reach this, such as 9, 13 and 15, are refused as soon as any low bit is set,
    // before their handler runs.
    default:
        return 0x00;
    }
}

//! The first entry of the tag that lies wholly inside the blob.
std::optional<QByteArray> firstCompleteEntry(const QByteArray &blob, int tag)
{
    // Entries lie back to back as tag, length, data, and the length counts its own two leading
    // bytes: with a length of 3 at offset 0, the next entry starts at offset 3.
    int offset = 0;
    while (offset + 2 <= blob.size()) {
        const int entryTag = quint8(blob.at(offset));
        const int length = quint8(blob.at(offset + 1));
        // A zero length would keep the loop on the same offset for good, and an entry reaching
        // past the end cannot be copied whole, so both end the search.
        if (length == 0 || offset + length > blob.size())
            break;
        if (entryTag == tag)
            return blob.mid(offset, length);
        offset += length;
    }
    return std::nullopt;
}

//! At most size bytes of the entry in a zeroed record of that size.
QByteArray zeroPadded(const QByteArray &entry, int size)
{
    QByteArray record(size, '\0');
    // Longer entries are cut and shorter ones keep zeros behind them, so callers can read fixed
    // offsets without checking the sent length.
    std::memcpy(record.data(), entry.constData(), size_t(qMin(size, int(entry.size()))));
    return record;
}

QString binaryText(quint8 value)
{
    return QStringLiteral("0b%1").arg(value, 0, 2);
}

} // namespace

void answerStatus(quint16 code)
{
    // Never returns, so callers need no return or break after it; the status code travels in the
    // exception.
    throw Tebik::MockDeviceError(code);
}

Amp2MockDevice::Amp2MockDevice(const Tebik::DeviceData &data, const Tebik::DeviceConfigRepo *repository,
                               const Tebik::DeviceSpecMini &typeId, quint32 uniqueId, QObject *parent)
    : MockDevice(repository, data, parent)
    , mRepository(repository)
    , mUniqueId(uniqueId)
    , mPresetContext(std::make_shared<GlobalPresetContext>(repository->hardwareConfig()))
    , mDeviceData(data)
    , mDescriptionBlobs{amp2InitialDescriptionBlob(typeId.firstModelId())}
    , mLiveModeTimer(new QTimer(this))
    , mMonitoringTimer(new QTimer(this))
{
    mPresetContext->setDeviceTypeId(typeId);
    // activeIndex() asks this syncer which preset was recalled and falls back to the live slot
    // while it names none.
    setPresetListSyncer(new Tebik::PresetListSyncerAmp2(this, isDeviceType177(data.deviceTypeId())));
    // The store is still empty, so this decodes nothing and just gives a valid empty list with no
    // active entry.
    rebuildPresetList();
    mLiveModeTimer->setSingleShot(true);
    connect(mLiveModeTimer, &QTimer::timeout, this, &Amp2MockDevice::onLiveModeTimeout);
    connect(mMonitoringTimer, &QTimer::timeout, this, &Amp2MockDevice::emitMonitoringData);
}

// Defined here, where DPreset is a complete type; the header only forward-declares it, and the
// unique_ptr member needs the full type to delete it.
Amp2MockDevice::~Amp2MockDevice() = default;

Tebik::DeviceData Amp2MockDevice::deviceData() const
{
    return mDeviceData;
}

QByteArrayList Amp2MockDevice::descriptionEntries() const
{
    return mDescriptionBlobs;
}

quint32 Amp2MockDevice::uniqueId() const
{
    return mUniqueId;
}

bool Amp2MockDevice::isLiveModeActive() const
{
    return mLiveModeTimer->isActive();
}

bool Amp2MockDevice::isMonitoring() const
{
    return mMonitoringTimer->isActive();
}

// A stopped QTimer keeps its interval, so this still gives the last period when isMonitoring() is
// false.
int Amp2MockDevice::monitoringInterval() const
{
    return mMonitoringTimer->interval();
}

Tebik::MockDevice::Reply Amp2MockDevice::handleMessage(const Tebik::DeviceCommand &command)
{
    // A command without a header is read as an empty one. The Message refers to the command rather
    // than copying it, so it must not outlive this call.
    Message message{command, BasicHeader(command.header ? command.header->bytes() : QByteArray()), {}, 0, 0, 0, false};
    const std::optional<quint32> crt = message.header.optionalResultWord();
    if (!crt) {
        qWarning().noquote() << "Received packet" << message.header.toString() << "contains no msg";
        answerStatus(DeviceErrorCode::BadRequest);
    }
    message.payload = message.header.payload();
    // With BLS set, a four-byte block size comes before the CRT word.
    message.crtOffset = message.header.testFlag(BasicHeader::BLS) ? 4 : 0;
    message.crt = *crt;
    message.type = message.header.type();
    message.request = message.header.testFlag(BasicHeader::REQ);

    const quint8 low = message.crtByte(0);
    // For type 5, which allows 0x01, a low byte of 0x03 leaves 0x02 and is refused. Bits 8 and up
    // are not checked here.
    if (low & ~allowedCrtBits(message.type)) {
        qWarning().noquote() << "Received packet" << message.header.toString() << "contains unsupported CRT flags"
                             << binaryText(low);
        answerStatus(DeviceErrorCode::BadRequest);
    }

    BasicHeader answer = replyHeader(command);
    QByteArray block;
    switch (message.type) {
    case 1:
        // A failed parameter write still gets a normal reply, marked with ERR, unlike the errors
        // that are thrown.
        if (!handleParameterWrite(message))
            answer.setFlag(BasicHeader::ERR);
        break;
    case 2:
        if (message.request)
            block = deviceDataBlock();
        else
            handleDeviceData(message);
        break;
    case 3:
        if (message.request)
            block = presetListBlock(message);
        else
            handlePresetListWrite(message);
        break;
    case 4:
        // This answer sits in the header's own payload, so the whole header is replaced and the
        // block stays empty.
        if (message.request)
            answer = activePresetReply(message);
        else
            handleRecall(message);
        break;
    case 5:
        handleDelete(message);
        break;
    case 6:
        // For a write, a CRT of 0x02050101 means bank 2, position 5, up set, and bit 8 asking for
        // a recall.
        if (message.request)
            block = presetImage(message);
        else
            storePresetImage(
                Tebik::PresetInfoList::Index(message.crtByte(2), message.crtBit(0), message.crtByte(3)),
                message.blockData(), message.crtBit(8));
        break;
    case 7:
        if (message.request)
            answerStatus(DeviceErrorCode::BadRequest);
        handleErase(message);
        break;
    case 9:
        handleConnection(message);
        break;
    case 13:
        // The reply header is passed by reference, so this read can change it as well as return a
        // block.
        if (message.request)
            block = cusConDefinitionRead(message, answer);
        else
            handleCusConTransfer(message);
        break;
    case 14:
        handleCusConLiveCommand(message);
        break;
    case 15:
        removeCusCon(message);
        break;
    case 16:
        if (message.request)
            block = cusConValuesBlock(message);
        else
            handleCusConValues(message);
        break;
    case Tebik::V2DeviceCommandFactory::MsgIdentify:
        // A real device flashes its LEDs and confirms; the window shows that in their place.
        qDebug().noquote() << "Identify" << name();
        Q_EMIT identifying();
        break;
    default:
        qWarning() << "Unsupported cmd:" << message.type;
        answerStatus(DeviceErrorCode::BadRequest);
    }
    return reply(answer, block);
}

QByteArray Amp2MockDevice::deviceDataBlock() const
{
    // The record starts behind two zero bytes, at the same offset handleDeviceData() reads it
    // from.
    QByteArray block(2, '\0');
    const Tebik::DeviceData::Block *first = mDeviceData.constBlock();
    // Without a record, zeros of the same size take its place, so the description always starts at
    // offset 2 + BlockSize.
    if (first)
        block.append(reinterpret_cast<const char *>(first->data()), int(first->size()));
    else
        block.append(QByteArray(Tebik::DeviceData::BlockSize, '\0'));
    if (!mDescriptionBlobs.isEmpty())
        block += mDescriptionBlobs.first();
    return block;
}

void Amp2MockDevice::handleDeviceData(const Message &message)
{
    const QByteArray body = message.body();
    // The first two bytes of the CRT word serve as flags: bit 0 set means tagged entries follow,
    // clear means a full record that replaces the stored one.
    const quint16 flags = qFromLittleEndian<quint16>(body.constData());
    if (flags & 1) {
        handleDeviceDataWrite(body.mid(2));
    } else {
        // Fields beyond the sent bytes would be read from nowhere.
        if (body.size() < DeviceDataWriteSize)
            answerStatus(DeviceErrorCode::BadRequest);
        qDebug() << "Mock -> device data";
        Tebik::DeviceData::Block record;
        std::memcpy(record.data(), body.constData() + 2, record.size());
        mDeviceData = Tebik::DeviceData(QList<Tebik::DeviceData::Block>{record});
    }
    Q_EMIT deviceDataChanged(this);
}

void Amp2MockDevice::handleDeviceDataWrite(const QByteArray &blob)
{
    if (const std::optional<QByteArray> sent = firstCompleteEntry(blob, ModelEntryTag)) {
        QByteArray entry = zeroPadded(*sent, Tebik::ModelIdentEntry::Size);
        // The stored entry keeps its structure even when a shorter one was sent.
        entry[0] = char(ModelEntryTag);
        // The padded copy still holds the length byte of the sent entry, which may be smaller than
        // the size now stored.
        entry[1] = char(Tebik::ModelIdentEntry::Size);
        const Tebik::ModelIdentEntry model = Tebik::ModelIdentEntry::fromBytes(entry);
        qDebug() << "Mock -> modelName:" << model.modelName() << "modelId:" << model.modelId();
        Tebik::replaceTag4Entry(mDescriptionBlobs, entry);
    }
    if (const std::optional<QByteArray> sent = firstCompleteEntry(blob, PasswordEntryTag)) {
        const QByteArray entry = zeroPadded(*sent, PasswordEntrySize);
        const quint8 flags = quint8(entry.at(2));
        // Bits 0 and 1 say which setting to change, bits 2 and 3 give its new value. Flags 0x05
        // store the hash and set option 1, 0x01 drops both, and 0x0A only sets option 2.
        if (flags & 0x01) {
            const bool withPassword = flags & 0x04;
            mPasswordHash = withPassword ? entry.mid(6, 8) : QByteArray();
            mDeviceData.setOptionFlag(1, withPassword);
        }
        if (flags & 0x02)
            mDeviceData.setOptionFlag(2, flags & 0x08);
        // The hash itself stays out of the log.
        qDebug().noquote() << "Mock -> setPw. flags:" << binaryText(flags)
                           << "pwHash:" << (mPasswordHash.isEmpty() ? "none" : "set");
    }
}

void Amp2MockDevice::handleConnection(const Message &message)
{
    const QByteArray body = message.body();
    if (body.size() < ConnectionPayloadSize)
        answerStatus(DeviceErrorCode::BadRequest);
    // Milliseconds, little-endian: bytes E8 03 give 1000.
    const quint16 timeout = qFromLittleEndian<quint16>(body.constData() + 2);
    const int period = quint8(body.at(4));
    // The period counts in steps of 10 ms, so 5 means a tick every 50 ms; zero turns monitoring
    // off while live mode goes on.
    if (period != 0)
        mMonitoringTimer->start(period * 10);
    else
        mMonitoringTimer->stop();
    // Starting a running timer restarts it, so live mode lasts as long as connection messages keep
    // arriving within the timeout.
    mLiveModeTimer->start(timeout);
}

void Amp2MockDevice::onLiveModeTimeout()
{
    qDebug() << "Mock: Live Mode connection timed out";
    // The monitoring timer repeats and would tick on after live mode has ended.
    mMonitoringTimer->stop();
}

void Amp2MockDevice::emitMonitoringData()
{
    // The timer keeps running while offline, so data resumes by itself once the device is online
    // again.
    if (!isOnline())
        return;
    QList<int> inputTypes;
    MonitoringLevels levels = drawMonitoringLevels();
    if (mLivePreset) {
        if (Tebik::TreeItem *device = mLivePreset->deviceItem()) {
            for (const Tebik::TreeItem *input : device->children(QStringLiteral("input"))) {
                const Tebik::TreeItem *type = input->findChild(QStringLiteral("inputtype"));
                // One value is added per input, even without a type, because the outputs'
                // input-ref is used as an index into this list.
                inputTypes.append(type ? type->value().toInt() : InputTypeOff);
            }
            // A muted output, or one whose channel has no input, plays nothing: a channel that starts muted
            // must not show moving levels on its outputs.
            const QList<Tebik::TreeItem *> outputs = device->children(QStringLiteral("output"));
            // Bounded by the level count too, so a preset with more outputs cannot write past the
            // array.
            for (int o = 0; o < qMin(int(outputs.size()), MonitoringOutputLevels); ++o) {
                const Tebik::TreeItem *mute = outputs.at(o)->findChild(QStringLiteral("mute"));
                const Tebik::TreeItem *ref = outputs.at(o)->findChild(QStringLiteral("input-ref"));
                const int channel = ref ? ref->value().toInt() : -1;
                // A missing or out-of-range input-ref makes value() return InputTypeOff, so such
                // an output is silent as well. Output levels follow the input levels in the array.
                if ((mute && mute->value().toBool()) || inputTypes.value(channel, InputTypeOff) == InputTypeOff)
                    levels[size_t(MonitoringInputLevels + o)] = 0.0f;
            }
        }
    }
    const QByteArray payload = amp2MonitoringPayload(levels, inputTypes);
    Q_EMIT receivedMonitoringData(this, Tebik::MonitoringData(payload), 0);
}

} // namespace Tebil
