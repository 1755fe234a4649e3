/*
 * Answers device messages from memory in place of real hardware. handleMessage checks a message,
 * picks a handler by type and returns its reply, while refusals leave as exceptions. Preset images
 * are kept in mPresetStore by index; the running one sits under LiveSlot, with its decoded tree in
 * mLivePreset. The preset list is derived from the store, the user's order and the device type, so
 * a change to one of these is followed by rebuildPresetList. A recall first notifies the syncer
 * and then loads the index the syncer reports as active. Connection messages drive monitoring
 * through two timers.
 */
#include "tebil/mock/bsamockdevice.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/inputprioritypilottone.h"
#include "tebik/config/deviceconfigrepo.h"
#include "tebik/config/devicefamily.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/preset/tree/descriptionentry.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/device/modelidententry.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/protocol/v2/deviceerrorcode.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebik/protocol/v2/v2devicecommandfactory.h"
#include "tebil/mock/mockdeviceerror.h"
#include "tebil/mock/mockmessage.h"
#include "tebil/mock/virtualdevicespec.h"

#include <QDebug>
#include <QHash>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Tebil {

using Tebik::DeviceErrorCode;
using Index = Tebik::PresetInfoList::Index;

namespace {

constexpr Index NoBaseIndex{0, false, 0};
constexpr int BsaDeviceType = 273;
constexpr int InputSelectionTag = 8;
constexpr int InputSelectionSize = 66;
constexpr int ModelTag = 4;
constexpr int PilotToneTag = 13;
constexpr int PilotToneSize = 18;
constexpr int FallbackRecordSize = int(sizeof(Tebik::tFallbackMappingRecord));
constexpr int MappingRecordSize = int(sizeof(Tebik::PresetMappingEntry));
// The shortest accepted device data write: two leading bytes, then one full block.
constexpr int DeviceDataWriteSize = 2 + Tebik::DeviceData::BlockSize;
constexpr int ConnectionPayloadSize = 8;
constexpr quint8 BsaDemoLibraryVersion = 1;
// The user preset table's reorder for a device whose user presets carry no user flag.
constexpr quint8 ReorderFlags = 0x01;

// The bits a message type may set in byte 0 of its word. Type 3 allows 0x69, the reorder bit plus
// the three mapping bits. Types not listed, 9 among them, may set none; a handler that starts to
// read a new bit of byte 0 needs it added here, or its messages are refused before they reach it.
quint8 allowedCrtBits(int type)
{
    switch (type) {
    case 1:
    case 2:
    case 7:
        return 0x01;
    // Bit 0 marks a user preset: the user preset manager reads, stores and deletes them.
    case 5:
    case 6:
        return 0x01;
    case 3:
        return ReorderFlags | 0x08 | 0x20 | 0x40;
    case 4:
        return 0x01 | 0x04;
    default:
        return 0x00;
    }
}

// Which encoder model a beam-steering type answers to; the mapping's model number must match it.
quint8 encoderModel(const Tebik::DeviceSpecMini &typeId)
{
    static const QList<QPair<Tebik::DeviceSpecMini, quint8>> table{
        {Tebik::DeviceSpecMini(29, Tebik::DeviceTypeId(BsaDeviceType), {1}), 1},
        {Tebik::DeviceSpecMini(29, Tebik::DeviceTypeId(BsaDeviceType), {2}), 2},
        {Tebik::DeviceSpecMini(29, Tebik::DeviceTypeId(BsaDeviceType), {3}), 3},
    };
    for (const auto &entry : table) {
        if (entry.first == typeId)
            return entry.second;
    }
    // A type outside the table gets 255, so presetForEncoders finds a slot for it only if the
    // slot's dsi is 255 too.
    return 255;
}

// Without a description the input records stay empty and the pilot tones keep their defaults, but
// the blob still holds its three entries in the same order.
QByteArray initialDescriptionBlob(const Tebik::PresetDescription *description)
{
    Tebik::InputPriorityRecords inputs;
    Tebik::PilotToneRecords pilotTones = Tebik::newPilotToneList();
    if (description) {
        Tebik::appendInputFallbackEntry(inputs, 3, 0.0, 0.0, *description, 0);
        for (int i = 0; i < 3; ++i)
            Tebik::setPilotTone(pilotTones, *description, i, false, 19000.0, -10.0);
    }
    return Tebik::encodeInputPriorityEntry(inputs)
        + Tebik::ModelIdentEntry::forUpload(QStringLiteral("Virtual Device"), 0xFFFF).toByteArray()
        + Tebik::deviceDataTlv13(pilotTones);
}

QString presetName(const Tebik::DPreset &preset)
{
    const Tebik::TreeItem *name = preset.deviceItem() ? preset.deviceItem()->findChild(QStringLiteral("name"))
                                                      : nullptr;
    return name ? name->value().toString() : QString();
}

QString modelList(const QList<quint16> &models)
{
    QStringList texts;
    for (quint16 model : models)
        texts.append(QString::number(model));
    return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace

// One linear factor per output, in tree order. A muted output adds 0 instead of being left out, so
// factor i still belongs to output i. A gain of -20 gives exp(-2.3026), about 0.1; a missing gain
// counts as 0 and gives 1. Without a device item the list is empty.
QList<float> outputGainFactors(const Tebik::DPreset &preset)
{
    QList<float> factors;
    const Tebik::TreeItem *device = preset.deviceItem();
    if (!device)
        return factors;
    for (const Tebik::TreeItem *output : device->children(QStringLiteral("output"))) {
        const Tebik::TreeItem *mute = output->findChild(QStringLiteral("mute"));
        const Tebik::TreeItem *gain = output->findChild(QStringLiteral("gain"));
        if (mute && mute->value().toBool())
            factors.append(0.0f);
        else
            factors.append(std::exp(float(gain ? gain->value().toDouble() : 0.0) * 0.115129255f));
    }
    return factors;
}

// mLivePreset is still null when this returns. Parameter writes, resets and installDemoLibrary
// throw until setLivePreset or a recall has decoded a preset.
BsaMockDevice::BsaMockDevice(const VirtualDeviceSpec &spec, const Tebik::DeviceConfigRepo *repository,
                             quint32 uniqueId, QObject *parent)
    : MockDevice(repository, spec.deviceData, parent)
    , mRepository(repository)
    , mUniqueId(uniqueId)
    , mDeviceData(spec.deviceData)
    , mDescriptionBlobs{initialDescriptionBlob(
          presetDescriptionForDeviceType(repository, int(spec.deviceData.deviceTypeId())))}
    , mLiveModeTimer(new QTimer(this))
    , mMonitoringTimer(new QTimer(this))
{
    rebuildPresetList();
    // Runs out once per connection; handleConnection starts it again with each valid message.
    mLiveModeTimer->setSingleShot(true);
    connect(mLiveModeTimer, &QTimer::timeout, this, &BsaMockDevice::onLiveModeTimeout);
    connect(mMonitoringTimer, &QTimer::timeout, this, &BsaMockDevice::sendMonitoringData);
    setPresetListSyncer(new Tebik::PresetListSyncerUserBase(this));
}

BsaMockDevice::~BsaMockDevice() = default;

Tebik::DeviceData BsaMockDevice::deviceData() const
{
    return mDeviceData;
}

QByteArrayList BsaMockDevice::descriptionEntries() const
{
    return mDescriptionBlobs;
}

quint32 BsaMockDevice::uniqueId() const
{
    return mUniqueId;
}

bool BsaMockDevice::isMonitoring() const
{
    return mMonitoringTimer->isActive();
}

// A case fills block, replaces the answer header, or just changes state and lets the plain
// confirmation go out. A throw skips the reply at the end.
Tebik::MockDevice::Reply BsaMockDevice::handleMessage(const Tebik::DeviceCommand &command)
{
    const MockMessage message(command);
    qDebug().noquote() << "BsaMockDevice received cmd:" << message.header.toString();
    // Tested first, because the flag check and the handlers below read bytes of the word.
    if (!message.hasWord) {
        qWarning() << "Received packet contains no msg";
        throw Tebik::MockDeviceError(DeviceErrorCode::BadRequest);
    }
    // One bit outside the mask refuses the whole message: type 5 allows 0x01, so 0x03 fails. Only
    // byte 0 is tested, so flags in the other bytes reach the handlers unchecked.
    if (message.crtByte(0) & ~allowedCrtBits(message.type)) {
        qWarning() << "Received packet contains unsupported CRT flags";
        throw Tebik::MockDeviceError(DeviceErrorCode::BadRequest);
    }

    Tebik::BasicHeader answer = replyHeader(command);
    QByteArray block;
    switch (message.type) {
    case 1: {
        if (!mLivePreset)
            throw Tebik::Exception(QStringLiteral("The simulated device has no live preset"));
        // The callback encodes the edited tree back into LiveSlot, so the stored image and the
        // running tree agree and a later read of that slot returns the edit.
        applyParameterRecords(*mLivePreset, message.payload, [this] {
            mPresetStore.insert(LiveSlot, binaryConverter()->treeToBinary(*mLivePreset));
        });
        // Reported by activePresetReply as "edited" until the next recall message clears it.
        mDirty = true;
        break;
    }
    case 2:
        if (message.request) {
            // The reply has the same shape as a write: two leading bytes, then the block. A device
            // without a block sends zeros of the block's size, so the description entries still
            // start at the same offset.
            block = QByteArray(2, '\0');
            const Tebik::DeviceData::Block *first = mDeviceData.constBlock();
            block += first ? QByteArray(reinterpret_cast<const char *>(first->data()), int(first->size()))
                           : QByteArray(Tebik::DeviceData::BlockSize, '\0');
            if (!mDescriptionBlobs.isEmpty())
                block += mDescriptionBlobs.first();
        } else {
            handleDeviceDataWrite(message.payload);
        }
        break;
    // A write is a reorder only if byte 0 is exactly 0x01. Any other value, 0x09 for example, goes
    // to handleMappingWrite, which refuses it unless 0x08 is set.
    case 3:
        if (message.request)
            block = presetListReply(message.crtBit(8), message.crtBit(9), message.crtBit(10));
        else if (message.crtByte(0) == ReorderFlags)
            reorder(message.payload.mid(message.crtOffset + 4));
        else
            handleMappingWrite(message.crtByte(0), message.blockData());
        break;
    case 4:
        if (message.request)
            answer = activePresetReply(message);
        else
            recall(message);
        break;
    case 5: {
        const Index index = wordIndex(message, false);
        mPresetStore.remove(index);
        // A preset stored there later is a new one and takes no old place.
        mListOrder.removeAll(index);
        rebuildPresetList();
        break;
    }
    case 6: {
        const Index index = wordIndex(message, true);
        if (message.request) {
            // A slot with nothing stored yields an empty array, so the request is answered with an
            // empty block and not with an error.
            block = mPresetStore.value(index);
        } else {
            // Once the user has ordered the list, a new preset joins its end.
            if (!mListOrder.isEmpty() && index != LiveSlot && !mPresetStore.contains(index))
                mListOrder.append(index);
            // Must follow the test above: once the image is inserted, contains() is true and a new
            // preset would never join the order.
            mPresetStore.insert(index, message.blockData());
            rebuildPresetList();
        }
        break;
    }
    case 7:
        if (message.request)
            throw Tebik::MockDeviceError(DeviceErrorCode::BadRequest);
        // With bit 0 set the message is confirmed but no preset is touched.
        if (!message.crtBit(0))
            resetPresets();
        break;
    case 9:
        handleConnection(message.payload);
        break;
    case Tebik::V2DeviceCommandFactory::MsgIdentify:
        // A real device flashes its LEDs and confirms; the window shows that in their place.
        qDebug().noquote() << "Identify" << name();
        Q_EMIT identifying();
        break;
    default:
        qWarning() << "Unsupported cmd:" << message.type;
        throw Tebik::MockDeviceError(DeviceErrorCode::BadRequest);
    }
    return reply(answer, block);
}

// Reads the position from byte 2 and the user flag from bit 0. Type 6 also takes the bank from
// byte 3; type 5 passes false and gets bank 0.
Index BsaMockDevice::wordIndex(const MockMessage &message, bool withBank) const
{
    // The word was checked on entry; this guards the handlers that might be reached without it.
    if (!message.hasWord) {
        qCritical() << "Got broken (too small) msg of type" << message.type;
        return LiveSlot;
    }
    return Index(message.crtByte(2), message.crtBit(0), withBank ? message.crtByte(3) : 0);
}

// Falls back to LiveSlot while there is no syncer or it has no active index, so callers need no
// null check.
Index BsaMockDevice::activeIndex() const
{
    const Tebik::PresetListSyncer *syncer = presetListSyncer();
    return syncer && syncer->activeIndex() ? *syncer->activeIndex() : LiveSlot;
}

// The second byte combines 0x08 with 0x02 for a user preset and 0x01 for unsaved edits. An edited
// user preset at position 5, bank 0, gives the bytes 00 0B 05 00 00 00.
Tebik::BasicHeader BsaMockDevice::activePresetReply(const MockMessage &message) const
{
    const Index active = activeIndex();
    Tebik::BasicHeader header = replyHeader(message.command);
    header.truncatePayload();
    header.setType(4);
    const char bytes[] = {0, char(0x08 | (active.up ? 0x02 : 0) | (mDirty ? 0x01 : 0)), char(active.position),
                          0, char(active.bank), 0};
    header.appendPayload(bytes, int(sizeof bytes));
    return header;
}

// Bit 2 leaves the choice to the encoder positions; otherwise byte 2 names the position. The user
// flag is bit 9 here, not bit 0 as in wordIndex, so the two readings can't be swapped.
void BsaMockDevice::recall(const MockMessage &message)
{
    Index index;
    if (message.crtBit(2))
        index = presetForEncoders();
    else
        index = Index(message.crtByte(2), message.crtBit(9), 0);
    simulateRecallNotification(index, NoBaseIndex, false);
    loadActivePresetIntoLive();
    // Cleared last, so a load that throws leaves the edited mark as it was.
    mDirty = false;
}

// Bit 0 of the first byte tells the two kinds of write apart: set means description entries, clear
// means a device data block. Both start at offset 2. The size is checked before the stored data is
// replaced, so a short block changes nothing.
void BsaMockDevice::handleDeviceDataWrite(const QByteArray &payload)
{
    if (payload.isEmpty())
        throw Tebik::MockDeviceError(DeviceErrorCode::BadRequest);
    if (quint8(payload.at(0)) & 1) {
        applyDescriptionEntries({payload.mid(2)});
    } else {
        // Fields beyond the sent bytes would be read from nowhere.
        if (payload.size() < DeviceDataWriteSize)
            throw Tebik::MockDeviceError(DeviceErrorCode::BadRequest);
        qDebug() << "Mock -> device data";
        Tebik::DeviceData::Block record;
        std::memcpy(record.data(), payload.constData() + 2, record.size());
        mDeviceData = Tebik::DeviceData(QList<Tebik::DeviceData::Block>{record});
    }
    // The device type is worked out from the data and the entries just written, and the list's
    // "fits this device" flags depend on it.
    rebuildPresetList();
    Q_EMIT deviceDataChanged(this);
}

// Only the first blob is read. Entries are looked up by tag, and a tag that is absent or
// incomplete leaves the stored entry as it is, so a write may carry just one of them.
void BsaMockDevice::applyDescriptionEntries(const QByteArrayList &blobs)
{
    if (blobs.isEmpty())
        return;
    const QByteArray &blob = blobs.first();
    if (const std::optional<QByteArray> sent = firstCompleteEntry(blob, ModelTag)) {
        QByteArray entry = zeroPadded(*sent, Tebik::ModelIdentEntry::Size);
        const Tebik::ModelIdentEntry model = Tebik::ModelIdentEntry::fromBytes(entry);
        qDebug() << "Mock -> modelName:" << model.modelName() << "modelId:" << model.modelId();
        Tebik::replaceTag4Entry(mDescriptionBlobs, entry);
    }
    if (const std::optional<QByteArray> sent = firstCompleteEntry(blob, InputSelectionTag)) {
        // Brought to full size before use, because the log line below reads byte 6 and the stored
        // entry should have its fixed length.
        const QByteArray entry = zeroPadded(*sent, InputSelectionSize);
        qDebug() << "Mock input select prio 0 inputtype ->" << quint8(entry.at(6));
        Tebik::replaceTag8Entry(mDescriptionBlobs, entry);
    }
    if (const std::optional<QByteArray> sent = firstCompleteEntry(blob, PilotToneTag)) {
        const QByteArray entry = zeroPadded(*sent, PilotToneSize);
        qDebug() << "Mock pilotone analog active ->" << (quint8(entry.at(5)) & 1) << ", AES active ->"
                 << (quint8(entry.at(9)) & 1);
        Tebik::replaceTag13Entry(mDescriptionBlobs, entry);
    }
    // A vendor extension write: the column takes its vendor id (and type, serial and features) as every device does.
    mDeviceData = withHardwareEntry(mDeviceData, blob);
}

// 0x08 is required, 0x20 selects the fallback mapping instead of the encoder mapping, and 0x40
// announces a 4-byte header before the records. data is taken by value so that the header can be
// cut off here.
void BsaMockDevice::handleMappingWrite(quint8 flags, QByteArray data)
{
    if (!(flags & 0x08)) {
        qWarning() << "Preset reordering not implemented.";
        throw Tebik::MockDeviceError(DeviceErrorCode::Internal);
    }
    const bool withHeader = flags & 0x40;
    if (flags & 0x20) {
        if (withHeader)
            data.remove(0, 4);
        // A write replaces the whole mapping, so one without records leaves it empty.
        mFallbackMapping.clear();
        // The condition asks for a full record, so leftover bytes at the end are ignored and not
        // read past.
        for (int at = 0; at + FallbackRecordSize <= data.size(); at += FallbackRecordSize) {
            Tebik::tFallbackMappingRecord record;
            std::memcpy(&record, data.constData() + at, sizeof record);
            mFallbackMapping.append(Tebik::FallbackMappingEntry::fromRecord(record));
        }
        qDebug() << "Received fallback mapping with" << mFallbackMapping.size() << "entries:";
        for (const Tebik::FallbackMappingEntry &entry : mFallbackMapping)
            qDebug().noquote() << "  Primary:" << entry.primary.toString() << "DeviceSpec:"
                               << modelList(entry.deviceSpec) << "-> Fallback:" << entry.fallback.toString();
        return;
    }
    // Reset first, so a write without a header, or with one that is too short, doesn't keep the
    // value of an earlier write.
    mMappingHeaderByte = 255;
    if (withHeader) {
        // Byte 1 has to be read before the header is removed.
        if (data.size() >= 4)
            mMappingHeaderByte = quint8(data.at(1));
        data.remove(0, 4);
    }
    QList<Tebik::PresetMappingEntry> records;
    for (int at = 0; at + MappingRecordSize <= data.size(); at += MappingRecordSize) {
        Tebik::PresetMappingEntry record;
        record.position = quint8(data.at(at));
        record.bank = quint8(data.at(at + 1));
        // Decoded field by field because the word is little-endian on the wire, whatever the host
        // uses.
        record.assignmentWord = qFromLittleEndian<quint32>(data.constData() + at + 2);
        records.append(record);
    }
    mEncoderSlots = Tebik::assignPresetMappingSlots(records);
    // The encoders haven't moved, but under the new slots their position may select another
    // preset.
    applyEncoderPositions();
}

// Takes the user presets' new order as one position per byte. The list is checked in full before
// mListOrder changes, so a refused message keeps the old order. Presets that aren't named follow
// the named ones: with 0, 1 and 2 stored, the bytes 2, 0 give 2, 0, 1. An empty message drops the
// order and the list goes back to ascending positions.
void BsaMockDevice::reorder(const QByteArray &positions)
{
    QList<Index> order;
    for (char byte : positions) {
        const Index index(quint8(byte), false, 0);
        if (index == LiveSlot || !mPresetStore.contains(index) || order.contains(index)) {
            qWarning().noquote() << "Reorder names no stored preset or one twice:" << index.toString();
            throw Tebik::MockDeviceError(DeviceErrorCode::BadRequest);
        }
        order.append(index);
    }
    mListOrder = order;
    rebuildPresetList();
}

// Bytes 2 and 3 hold the timeout in milliseconds, byte 4 the monitoring period in hundredths of a
// second: 5 means a message every 50 ms, and 0 stops monitoring while the connection goes on.
void BsaMockDevice::handleConnection(const QByteArray &payload)
{
    if (payload.size() < ConnectionPayloadSize)
        throw Tebik::MockDeviceError(DeviceErrorCode::BadRequest);
    const quint16 timeout = qFromLittleEndian<quint16>(payload.constData() + 2);
    const int period = quint8(payload.at(4));
    // Logs only the message that opens a connection, so the test has to come before the timer is
    // started below.
    if (!mLiveModeTimer->isActive())
        qDebug() << "Connection, monitoring period:" << period << "cs," << "timeout:" << timeout << "ms";
    if (period == 0)
        mMonitoringTimer->stop();
    else
        mMonitoringTimer->start(period * 10);
    // Starting a running timer begins its interval anew, so monitoring lasts as long as messages
    // arrive within the timeout they set.
    mLiveModeTimer->start(timeout);
}

void BsaMockDevice::onLiveModeTimeout()
{
    qDebug() << "Mock: Live Mode connection timed out";
    mMonitoringTimer->stop();
}

// The first byte tells the reader what follows: 0x10 for an extended list, 0x50 with the mapping
// header added, and 0x78 with the fallback entries as well. Asking for the fallback without the
// mapping has no effect.
QByteArray BsaMockDevice::presetListReply(bool extended, bool withMapping, bool withFallback) const
{
    QByteArray word(4, '\0');
    word[0] = char(extended ? 0x10 : 0);
    // An active value of -1, as rebuildPresetList sets it, goes out as 0xFF.
    word[2] = char(quint8(mPresetList.active()));
    QByteArray reply;
    if (withMapping) {
        quint8 first = quint8(word.at(0)) | 0x40;
        if (withFallback)
            first |= 0x28;
        else
            first &= quint8(~0x28);
        word[0] = char(first);
        reply += word;
        // The third byte gives the number of fallback entries even when the entries themselves
        // weren't asked for.
        const char head[] = {4, char(mMappingHeaderByte), char(quint8(mFallbackMapping.size())), 0};
        reply.append(head, int(sizeof head));
        if (withFallback)
            reply += Tebik::encodeFallbackMappings(mFallbackMapping);
    } else {
        reply += word;
    }
    reply += extended ? mPresetList.toRecords() : mPresetList.toCompactRecords();
    return reply;
}

// Builds the list anew from the stored images. LiveSlot is left out, as it holds the running copy
// and not a library preset.
void BsaMockDevice::rebuildPresetList()
{
    QList<Index> indices;
    for (auto it = mPresetStore.cbegin(); it != mPresetStore.cend(); ++it) {
        if (it.key() != LiveSlot)
            indices.append(it.key());
    }
    // Presets missing from the user's order share the rank just past its end, which puts them
    // after the ordered ones and leaves position to decide among them.
    const auto rank = [this](const Index &index) {
        const int place = mListOrder.indexOf(index);
        return place < 0 ? mListOrder.size() : place;
    };
    // Presets without the user flag come first, then rank decides, then position. With the order
    // 3, 1 and presets 0, 1 and 3 stored, the result is 3, 1, 0.
    std::stable_sort(indices.begin(), indices.end(), [&rank](const Index &a, const Index &b) {
        if (a.up != b.up)
            return !a.up;
        const int rankA = rank(a);
        const int rankB = rank(b);
        return rankA != rankB ? rankA < rankB : a.position < b.position;
    });

    const Tebik::DeviceSpecMini ownType = Tebik::DeviceSpecMini::fromDeviceData(mDeviceData, mDescriptionBlobs);
    QByteArray records;
    for (const Index &index : indices) {
        const QByteArray &image = mPresetStore[index];
        const std::unique_ptr<Tebik::DPreset> preset = binaryConverter()->binaryToTree(image);
        const Tebik::TreeItem *specItem =
            preset->deviceItem() ? preset->deviceItem()->findChild(QStringLiteral("component-spec-mini")) : nullptr;
        const Tebik::DeviceSpecMini spec = Tebik::DeviceSpecMini::fromPreset(specItem);
        const bool hasSpec = spec.deviceTypeId != 0;
        const Tebik::TreeItem *component = specItem ? specItem->findChild(QStringLiteral("component-idx")) : nullptr;
        // A preset without a component index counts as component 0, so the type alone decides
        // whether it fits.
        const bool fits = spec == ownType && (!component || component->value().toInt() == 0);

        Tebik::PresetInfoList::Record record{};
        // 1 marks a user preset, 2 one made for this device type, 4 one made for another. A user
        // preset of another type gives 5; without a type in the preset neither 2 nor 4 is set.
        record.flags = quint8((index.up ? 1 : 0) | (hasSpec && fits ? 2 : 0) | (hasSpec && !fits ? 4 : 0));
        record.bank = index.bank;
        record.position = index.position;
        record.auxWord = quint32(image.size());
        // Cut to the field's width before the copy. The record starts zeroed, so a shorter name is
        // followed by zeros.
        const QByteArray name = presetName(*preset).toLatin1().left(Tebik::PresetInfoList::nameWidth);
        std::memcpy(record.name, name.constData(), size_t(name.size()));
        records.append(reinterpret_cast<const char *>(&record), int(sizeof record));
    }
    // Filled apart and assigned at the end, so an image that fails to decode leaves the previous
    // list in place.
    Tebik::PresetInfoList list;
    list.appendComponentRecords(records, indices.size(), -1);
    list.setActive(-1);
    mPresetList = list;
}

// The first slot that matches both encoder positions and the device's model wins. Without a match
// the result is LiveSlot, the preset already running.
Index BsaMockDevice::presetForEncoders() const
{
    const quint8 model = encoderModel(Tebik::DeviceSpecMini::fromDeviceData(mDeviceData, mDescriptionBlobs));
    for (const Tebik::PresetMappingSlot &slot : mEncoderSlots) {
        if (slot.encoderBank == mEncoderA && slot.encoderPosition == mEncoderB && slot.dsi == model)
            return slot.index;
    }
    return LiveSlot;
}

// The positions are kept even if the recall fails, so the next mapping write works with where the
// encoders really stand.
void BsaMockDevice::setEncoderPositions(quint8 a, quint8 b)
{
    mEncoderA = a;
    mEncoderB = b;
    try {
        applyEncoderPositions();
    } catch (const Tebik::Exception &e) {
        // Turned by hand, not by a message: there is nobody to answer, the live preset stays.
        qWarning() << "Encoder recall failed:" << e.what();
    }
}

// The encoders take effect only while the active preset is in a bank other than 0; a preset
// recalled by a type 4 word has bank 0 and isn't replaced by turning them.
void BsaMockDevice::applyEncoderPositions()
{
    if (activeIndex().bank == 0)
        return;
    simulateRecallNotification(presetForEncoders(), NoBaseIndex, false);
    loadActivePresetIntoLive();
}

// The preset goes through its binary form and back, so the running tree is a separate object
// holding what the image can carry.
void BsaMockDevice::setLivePreset(const Tebik::DPreset &preset)
{
    mPresetStore.insert(LiveSlot, binaryConverter()->treeToBinary(preset));
    rebuildLivePreset();
}

// Stores one copy of the live preset per name, at positions 0, 1, 2 and so on, differing only in
// the name. Presets at other positions stay.
void BsaMockDevice::installDemoLibrary(const QStringList &names)
{
    if (!mLivePreset)
        throw Tebik::Exception(QStringLiteral("The simulated device has no live preset"));
    // Renaming a clone leaves the running preset's own name alone.
    const std::unique_ptr<Tebik::DPreset> preset = mLivePreset->clone();
    QList<Tebik::PresetMappingEntry> mapping;
    for (int i = 0; i < names.size(); ++i) {
        preset->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}, names.at(i));
        mPresetStore.insert(Index(quint8(i), false, 0), binaryConverter()->treeToBinary(*preset));
        mapping.append({quint8(i), 0, 0});
    }
    // A written mapping is what marks a library complete; its encoder slots follow the library's order, so
    // the encoders' starting position selects the preset the column starts on.
    mMappingHeaderByte = BsaDemoLibraryVersion;
    mEncoderSlots = Tebik::assignPresetMappingSlots(mapping);
    rebuildPresetList();
    // Without names nothing was stored at position 0, so there is nothing to recall.
    if (names.isEmpty())
        return;
    // The first runs, as after a recall: the column starts on a preset of its library, as the other demo devices do.
    simulateRecallNotification(Index(0, false, 0), NoBaseIndex, false);
    loadActivePresetIntoLive();
}

// Call it after simulateRecallNotification: the slot to load is the one the syncer reports as
// active at this moment.
void BsaMockDevice::loadActivePresetIntoLive()
{
    const QByteArray image = mPresetStore.value(activeIndex());
    // Decoded before it is stored, so a slot without a runnable image keeps the running one.
    std::unique_ptr<Tebik::DPreset> decoded = binaryConverter()->binaryToTree(image);
    mPresetStore.insert(LiveSlot, image);
    mLivePreset = std::move(decoded);
}

void BsaMockDevice::rebuildLivePreset()
{
    mLivePreset = binaryConverter()->binaryToTree(mPresetStore.value(LiveSlot));
}

// Leaves a single preset, a fresh one with the description, type and context of the running one.
// Its image is encoded before the store is cleared, so a failure there loses nothing, and LiveSlot
// is filled again before rebuildLivePreset reads it.
void BsaMockDevice::resetPresets()
{
    if (!mLivePreset)
        throw Tebik::Exception(QStringLiteral("The simulated device has no live preset"));
    Tebik::DPreset fresh(mLivePreset->description());
    fresh.setConfigTypeId(mLivePreset->configTypeId());
    fresh.setContext(mLivePreset->context());
    const QByteArray image = binaryConverter()->treeToBinary(fresh);
    mPresetStore.clear();
    mListOrder.clear();
    mPresetStore.insert(LiveSlot, image);
    rebuildLivePreset();
    rebuildPresetList();
}

// Called by the monitoring timer. While the device is offline or has no live preset nothing is
// sent, but the timer runs on, so messages resume by themselves. The payload is 6 head bytes, 16
// zero bytes, the input level and one level per output: 42 bytes for four outputs.
void BsaMockDevice::sendMonitoringData()
{
    static const float table[] = {0.3f, 0.15f, 0.2f, 0.25f, 0.3f, 0.6f, 0.9f, 1.5f, 0.8f, 0.4f, 0.35f};
    // Static, so all devices of this class step through the table together, and two monitored
    // devices each skip the steps the other took.
    static int counter = 0;
    if (!isOnline() || !mLivePreset)
        return;
    const QList<float> factors = outputGainFactors(*mLivePreset);
    // The output count has to fit the single byte it takes in the head.
    const int outputs = qMin(factors.size(), 255);
    // One step of the programme per message, which every output carries through its own gain: a step drawn for
    // each output put every step of the table into each message of a column with more outputs than steps, and
    // its loudest output stood at the table's peak.
    counter = (counter + 1) % int(sizeof table / sizeof table[0]);
    const float level = table[counter];
    QByteArray payload;
    const char head[] = {1, 1, char(outputs), 1, 2, 16};
    payload.append(head, int(sizeof head));
    payload.append(QByteArray(16, '\0'));
    const auto appendFloat = [&payload](float value) {
        quint32 raw;
        std::memcpy(&raw, &value, sizeof raw);
        char bytes[4];
        qToLittleEndian<quint32>(raw, bytes);
        payload.append(bytes, 4);
    };
    appendFloat(level);
    // With a level of 0.15 an output at gain -20 shows about 0.015 and a muted one 0.
    for (int i = 0; i < outputs; ++i)
        appendFloat(level * factors.at(i));
    Q_EMIT receivedMonitoringData(this, Tebik::MonitoringData(payload), 0);
}

} // namespace Tebil
