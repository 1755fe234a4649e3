/*
 * Answers the commands sent to a simulated amplifier. handleMessage() checks a message, picks the
 * action by its type and returns a reply header with a data block; failures leave as exceptions.
 * Presets are kept as binary images in one store, and its live slot has a decoded twin,
 * mLivePreset, which parameter writes and CusCon bakes change before it is encoded back.
 * refreshStatus() follows such changes and rebuilds the status entry of the description blob.
 * setLivePreset() has to run before the commands that work on the live preset, and two timers
 * drive monitoring while a connection is kept up.
 */
#include "tebil/mock/hmxmockdevice.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/binaryreader.h"
#include "tebik/binpreset/cuscon/cuscongainvalue.h"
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
#include "tebil/devpresets/userpresets/pup.h"
#include "tebil/mock/amp2descriptionblob.h"
#include "tebil/mock/bsamockdevice.h"
#include "tebil/mock/mockdeviceerror.h"
#include "tebil/mock/mockmessage.h"
#include "tebil/mock/virtualdevicespec.h"

#include <QDebug>
#include <QTimer>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace Tebil {

using Tebik::CusConCtlType;
using Tebik::DeviceErrorCode;
using Index = Tebik::PresetInfoList::Index;

namespace {

constexpr int InputTag = 1;
constexpr int InputSize = 4;
constexpr int MasterGainTag = 3;
constexpr int MasterGainSize = 6;
constexpr int ModelTag = 4;
constexpr int CusConRecordSize = 34;
// Layout of a control value write: two flag bytes, 23 name bytes at 2 to 24, the control's
// position at 25, its type at 26 and the value from 27 on.
constexpr int LiveHeadSize = 27;
constexpr int LivePositionOffset = 25;
constexpr int LiveTypeOffset = 26;
constexpr int LiveValueDescriptionTypeId = 6501;
constexpr int DeviceDataWriteSize = 2 + Tebik::DeviceData::BlockSize;
constexpr int ConnectionPayloadSize = 8;
constexpr quint16 InitialExtraValue = 42;

// Gives the bits of byte 0 that a message type may set; handleMessage() refuses a message with any
// other bit. A type 5 message with 0x02 leaves 0x02 & ~0x01 = 0x02 and is refused, while a type
// without a case here must have byte 0 at zero.
quint8 allowedCrtBits(int type)
{
    switch (type) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
        return 0x01;
    case 3:
        return 0x07;
    default:
        return 0x00;
    }
}

// Ends the command with an error code. Callers count on it not returning: after a failed lookup
// they use the iterator without a further check.
[[noreturn]] void fail(quint16 code)
{
    throw Tebik::MockDeviceError(code);
}

// Builds the entries the device starts with, one behind the other. The input and master gain
// entries begin with their tag and their full size, so the input entry is 1, 4, 0, 0. The master
// gain value 800 is 0x0320 and is stored as 0x20, 0x03, with two zero status bytes after it.
QByteArray initialDescriptionBlob()
{
    QByteArray input(InputSize, '\0');
    input[0] = char(InputTag);
    input[1] = char(InputSize);
    QByteArray masterGain(MasterGainSize, '\0');
    masterGain[0] = char(MasterGainTag);
    masterGain[1] = char(MasterGainSize);
    qToLittleEndian<quint16>(800, masterGain.data() + 2);
    QByteArray model = Tebik::ModelIdentEntry::forUpload(QStringLiteral("Virtual Device"), 0xFFFF).toByteArray();
    // GCC 12 takes QByteArray::data() for the array's 24-byte header and
    // warns of the stores past it; a model entry holds
    // Tebik::ModelIdentEntry::Size bytes, so offsets 28 to 31 lie inside it.
    static_assert(Tebik::ModelIdentEntry::Size >= 32);
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_GCC("-Wstringop-overflow")
    qToLittleEndian<quint16>(quint16(qFromLittleEndian<quint16>(model.constData() + 28) | 1), model.data() + 28);
    // The word at 28 has bit 0 set just above, which marks this value as present;
    // handleDeviceDataWrite() tests the same bit in a written entry.
    qToLittleEndian<quint16>(InitialExtraValue, model.data() + 30);
    QT_WARNING_POP
    return input + masterGain + model + mockStatusEntry({15, 0, 0, 0, 15, 0, 0, 0});
}

// Gives an empty string both when the preset has no device item and when that item lacks the
// child.
QString childText(const Tebik::DPreset &preset, const QString &tag)
{
    const Tebik::TreeItem *device = preset.deviceItem();
    const Tebik::TreeItem *item = device ? device->findChild(tag) : nullptr;
    return item ? item->value().toString() : QString();
}

// Adds to the present value instead of replacing it, so a second call with the same offset shifts
// the child twice. An item without such a child is left alone.
void addToChild(Tebik::TreeItem &item, const char *tag, double offset)
{
    if (Tebik::TreeItem *child = item.findChild(QLatin1String(tag)))
        child->setValue(child->value().toDouble() + offset);
}

// Can only switch a mute on: false leaves an item muted that was muted before.
void orChild(Tebik::TreeItem &item, bool on)
{
    if (Tebik::TreeItem *mute = item.findChild(QStringLiteral("mute")))
        mute->setValue(mute->value().toBool() || on);
}

} // namespace

HmxMockDevice::HmxMockDevice(const VirtualDeviceSpec &spec, const Tebik::DeviceConfigRepo *repository,
                             quint32 uniqueId, QObject *parent)
    : MockDevice(repository, spec.deviceData, parent)
    , mRepository(repository)
    , mUniqueId(uniqueId)
    , mDeviceData(spec.deviceData)
    , mDescriptionBlobs{initialDescriptionBlob()}
    , mLiveModeTimer(new QTimer(this))
    , mMonitoringTimer(new QTimer(this))
{
    // Component 0 has to exist from the start, since storeAt(), reorder() and deletePreset() all
    // work on componentList(0).
    mPresetList.appendComponent({}, -1);
    // Fires once when connection messages stop coming; each message starts it anew.
    mLiveModeTimer->setSingleShot(true);
    connect(mLiveModeTimer, &QTimer::timeout, this, &HmxMockDevice::onLiveModeTimeout);
    connect(mMonitoringTimer, &QTimer::timeout, this, &HmxMockDevice::sendMonitoringData);
    setPresetListSyncer(new Tebik::PresetListSyncerUserBase(this));
}

HmxMockDevice::~HmxMockDevice() = default;

Tebik::DeviceData HmxMockDevice::deviceData() const
{
    return mDeviceData;
}

QByteArrayList HmxMockDevice::descriptionEntries() const
{
    return mDescriptionBlobs;
}

quint32 HmxMockDevice::uniqueId() const
{
    return mUniqueId;
}

bool HmxMockDevice::isMonitoring() const
{
    return mMonitoringTimer->isActive();
}

// Throws a general exception and not a MockDeviceError, so no device error code is chosen here.
void HmxMockDevice::requireLivePreset() const
{
    if (!mLivePreset)
        throw Tebik::Exception(QStringLiteral("The simulated device has no live preset"));
}

// Runs one command to its end. The two checks come before any state changes, and a case that fails
// throws past the reply() at the bottom, so a normal reply means that the case ran through.
Tebik::MockDevice::Reply HmxMockDevice::handleMessage(const Tebik::DeviceCommand &command)
{
    const MockMessage message(command);
    if (!message.hasWord) {
        qWarning() << "Received packet contains no msg";
        fail(DeviceErrorCode::BadRequest);
    }
    if (message.crtByte(0) & ~allowedCrtBits(message.type)) {
        qWarning() << "Received packet contains unsupported CRT flags";
        fail(DeviceErrorCode::BadRequest);
    }

    Tebik::BasicHeader answer = replyHeader(command);
    QByteArray block;
    switch (message.type) {
    case 1:
        if (handleParameterWrite(message.payload)) {
            // Set before notifyRecall(), which sends the dirty flag along.
            mDirty = true;
            notifyRecall();
        } else {
            answer.setFlag(Tebik::BasicHeader::ERR);
        }
        break;
    case 2:
        if (message.request) {
            // The reply has two leading bytes, one device data block and then the first
            // description blob. handleDeviceDataWrite() expects the block at the same offset 2.
            // Without a block, zeros of the same size keep the entries where a reader looks for
            // them.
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
    case 3:
        if (message.request) {
            block = message.crtBit(1) ? mockCusConList(mCusCons) : presetListReply();
        } else {
            // The mask lets the values 0 to 7 through, but a write is accepted only with 5, which
            // is bits 0 and 2 set. The positions start behind four leading bytes.
            if (message.crtByte(0) != 5)
                fail(DeviceErrorCode::BadRequest);
            reorder(message.payload.mid(4));
        }
        break;
    case 4:
        if (message.request) {
            answer = activePresetReply(message);
        } else {
            // Has to be set first, because recall() takes the preset to run from mActiveIndex. The
            // dirty flag is cleared only after recall() has returned, so a preset that cannot be
            // decoded does not clear it.
            mActiveIndex = Index(message.crtByte(2), message.crtBit(9), 0);
            recall();
            mDirty = false;
            notifyRecall();
        }
        break;
    case 5:
        deletePreset(wordIndex(message, true));
        break;
    case 6: {
        const quint8 position = message.crtByte(2);
        // For the live slot's position the up flag is forced to false whatever bit 0 says, so the
        // bit cannot turn the live slot into a second, separate store entry.
        const Index index(position, position != LiveSlot.position && message.crtBit(0), message.crtByte(3));
        // Reading an index that holds nothing answers with an empty block and no error.
        if (message.request)
            block = mPresetStore.value(index);
        else
            storeAt(index, message.blockData());
        break;
    }
    case 7:
        eraseAll();
        break;
    case 9:
        handleConnection(message.payload);
        break;
    case 13:
        if (message.request) {
            // Fills both parts of the reply: the call changes answer in place, and the bytes it
            // returns become the block.
            block = cusConDefinitionRead(message, answer);
        } else {
            const QByteArray name = mockCusConRecordName(message.payload, message.crtOffset);
            qDebug().noquote() << identityString() << "got controller" << name;
            // A name can be sent once only. It becomes free again when bakeCusCon() takes the
            // CusCon out or eraseAll() clears them all.
            if (mCusCons.contains(name)) {
                qWarning() << "Unrecognised attempt to overwrite CusCon" << name;
                fail(DeviceErrorCode::UnknownResource);
            }
            mCusCons.insert(name, mockCusConFromTransfer(message.payload, message.crtOffset, message.blockData(),
                                                         mUniqueId, *binaryConverter()));
            // The values of the new CusCon count in the status words at once, although the live
            // preset itself stays unchanged.
            refreshStatus();
        }
        break;
    case 14:
        setControlValue(message.payload);
        break;
    case 15:
        bakeCusCon(mockCusConRecordName(message.payload, message.crtOffset));
        break;
    case 16: {
        QByteArray name;
        // Read only if a whole record is there: with an offset of 4 the payload needs 38 bytes.
        // Otherwise the name stays empty and the lookup below decides.
        if (message.payload.size() >= message.crtOffset + CusConRecordSize)
            name = mockCusConRecordName(message.payload, message.crtOffset);
        const auto it = mCusCons.constFind(name);
        if (it == mCusCons.cend())
            fail(DeviceErrorCode::UnknownResource);
        block = binaryConverter()->cusConValuesToTlv(it->values);
        break;
    }
    case Tebik::V2DeviceCommandFactory::MsgIdentify:
        // A real device flashes its LEDs and confirms; the window shows that in their place.
        qDebug().noquote() << "Identify" << name();
        Q_EMIT identifying();
        break;
    default:
        qWarning() << "Unsupported cmd:" << message.type;
        fail(DeviceErrorCode::BadRequest);
    }
    return reply(answer, block);
}

// Turns the message word into an index whose last part is 0, unlike the image transfer in
// handleMessage(), which fills that part from byte 3. With upFromByte0 false, the up flag is false
// whatever the message says.
Index HmxMockDevice::wordIndex(const MockMessage &message, bool upFromByte0) const
{
    if (!message.hasWord) {
        qCritical() << "Got broken (too small) msg of type" << message.type;
        return LiveSlot;
    }
    return Index(message.crtByte(2), upFromByte0 && message.crtBit(0), 0);
}

// Replaces the payload of the reply header by four bytes. In the second, 0x04 is always set, 0x02
// stands for an up preset and 0x01 for a dirty one. A dirty up preset at position 3 on a base at 7
// gives 0, 0x07, 3, 7.
Tebik::BasicHeader HmxMockDevice::activePresetReply(const MockMessage &message) const
{
    Tebik::BasicHeader header = replyHeader(message.command);
    header.truncatePayload();
    header.setType(4);
    const char bytes[] = {0, char(0x04 | (mActiveIndex.up ? 0x02 : 0) | (mDirty ? 0x01 : 0)),
                          char(mActiveIndex.position), char(mBaseIndex.position)};
    header.appendPayload(bytes, int(sizeof bytes));
    return header;
}

QByteArray HmxMockDevice::presetListReply() const
{
    QByteArray reply(4, '\0');
    reply[2] = char(quint8(mPresetList.active()));
    return reply + mPresetList.toCompactRecords();
}

// The payload names up presets only, one byte each. The others are put in front in the order they
// have now, so they keep it: with two of them at 0 and 1, the bytes 2, 0 give the order 0, 1, up
// 2, up 0.
void HmxMockDevice::reorder(const QByteArray &positions)
{
    QList<Index> order;
    for (const Tebik::PresetInfoList::Entry &entry : mPresetList.componentList(0)) {
        if (!entry.index.up)
            order.append(entry.index);
    }
    // The cast keeps positions above 127 right where char is signed: the byte 0xC8 means 200.
    for (char position : positions)
        order.append(Index(quint8(position), true, 0));
    mPresetList.reorder(order);
}

// Throws instead of returning null, so callers use the result without a test. Several of them rely
// on this to stop before they change any state.
std::unique_ptr<Tebik::DPreset> HmxMockDevice::decode(const QByteArray &image) const
{
    std::unique_ptr<Tebik::DPreset> preset = binaryConverter()->binaryToTree(image);
    if (!preset)
        throw Tebik::Exception(QStringLiteral("The preset image cannot be decoded"));
    return preset;
}

// Puts an image into the store and keeps the preset list in step with it.
void HmxMockDevice::storeAt(Index index, const QByteArray &image)
{
    // The live slot has no entry in the preset list, so its image is stored as it comes, without
    // being decoded.
    if (index == LiveSlot) {
        mPresetStore.insert(index, image);
        return;
    }
    // Decoded first, so an image that cannot be listed is not kept either.
    const std::unique_ptr<Tebik::DPreset> preset = decode(image);
    const Tebik::TreeItem *device = preset->deviceItem();
    const Tebik::TreeItem *base = device ? device->findChild(QStringLiteral("base")) : nullptr;
    const Tebik::TreeItem *baseIdx = base ? base->findChild(QStringLiteral("preset-idx")) : nullptr;
    Tebik::PresetInfoList::Entry entry;
    entry.index = index;
    // A preset that names no base is listed with base position 0.
    entry.baseIdx = Index(quint8(baseIdx ? baseIdx->value().toInt() : 0), false, 0);
    entry.name = childText(*preset, QStringLiteral("name"));
    entry.state = 0;
    entry.auxWord = quint32(-1);
    mPresetStore.insert(index, image);

    QList<Tebik::PresetInfoList::Entry> &entries = mPresetList.componentList(0);
    // An index already listed has its entry replaced where it stands, so overwriting a preset does
    // not move it in the list. A new index goes to the end.
    for (Tebik::PresetInfoList::Entry &existing : entries) {
        if (existing.index == index) {
            existing = entry;
            return;
        }
    }
    entries.append(entry);
}

// Takes the lowest free position: with 0, 1 and 3 in use the image goes to 2. The last position
// tried is the one below the live slot's.
void HmxMockDevice::storeImage(const QByteArray &image, bool up)
{
    Index index(0, up, 0);
    while (mPresetStore.contains(index) && index.position < LiveSlot.position - 1)
        ++index.position;
    // The loop also stops at the last position when that one is taken, so this second look is
    // needed to tell a free place from a full store.
    if (mPresetStore.contains(index))
        throw Tebik::Exception(QStringLiteral("The simulated device has no free preset position"));
    storeAt(index, image);
}

void HmxMockDevice::storePreset(const Tebik::DPreset &preset, bool up)
{
    storeImage(binaryConverter()->treeToBinary(preset), up);
}

// Encodes the preset and decodes it again, so the running tree holds just what the image can carry
// and shares nothing with the caller's preset. The active index and the dirty flag stay as they
// are, and no recall is announced.
void HmxMockDevice::setLivePreset(const Tebik::DPreset &preset)
{
    mPresetStore.insert(LiveSlot, binaryConverter()->treeToBinary(preset));
    rebuildLivePreset();
    refreshStatus();
}

void HmxMockDevice::rebuildLivePreset()
{
    mLivePreset = decode(mPresetStore.value(LiveSlot));
}

// Runs the preset at mActiveIndex. An up preset is not complete by itself: it refers to a base
// preset, which is decoded and then changed by the up preset. Any other preset runs from its
// stored image.
void HmxMockDevice::recall()
{
    // Everything is decoded before the live slot changes: a recall that cannot
    // be run answers INTERNAL and leaves the running preset in place.
    QByteArray liveImage;
    std::unique_ptr<Tebik::DPreset> live;
    Index base = mActiveIndex;
    if (mActiveIndex.up) {
        const std::unique_ptr<Tebik::DPreset> user = decode(mPresetStore.value(mActiveIndex));
        base = Pup::basePresetRef(*user);
        live = decode(mPresetStore.value(base));
        qDebug().noquote() << "Updating base preset" << childText(*live, QStringLiteral("name")) << "with user preset"
                           << childText(*user, QStringLiteral("name"));
        Pup::applyToBasePreset(*user, *live);
        // The merged preset exists only as a tree, so an image is made of it for the live slot.
        liveImage = binaryConverter()->treeToBinary(*live);
    } else {
        liveImage = mPresetStore.value(mActiveIndex);
        // The tree is decoded here for the check alone: decode() throws on an unusable image
        // before the live slot is touched.
        live = decode(liveImage);
    }
    mBaseIndex = base;
    mPresetStore.insert(LiveSlot, liveImage);
    mLivePreset = decode(liveImage);
    refreshStatus();
}

void HmxMockDevice::notifyRecall()
{
    simulateRecallNotification(mActiveIndex, mBaseIndex, mDirty);
}

// Deleting an index that is not stored changes neither store nor list, but the notification is
// sent all the same.
void HmxMockDevice::deletePreset(Index index)
{
    if (index.up && index == mActiveIndex) {
        // The reference to the base is inside the image, so it has to be read before the image is
        // removed. The base becomes the active preset, and it counts as dirty because the live
        // slot still holds the settings of the deleted one.
        const std::unique_ptr<Tebik::DPreset> user = decode(mPresetStore.value(index));
        mActiveIndex = Pup::basePresetRef(*user);
        mDirty = true;
    }
    mPresetStore.remove(index);
    QList<Tebik::PresetInfoList::Entry> &entries = mPresetList.componentList(0);
    for (int i = 0; i < entries.size(); ++i) {
        if (entries.at(i).index == index) {
            entries.removeAt(i);
            break;
        }
    }
    simulateRecallNotification(mActiveIndex, mBaseIndex, mDirty);
}

// Leaves one empty preset in the live slot, with the description, configuration type and context
// of the running one. It is encoded before the store is cleared. The CusCons go before
// refreshStatus() runs, or their values would still count in the status words.
void HmxMockDevice::eraseAll()
{
    requireLivePreset();
    Tebik::DPreset fresh(mLivePreset->description());
    fresh.setConfigTypeId(mLivePreset->configTypeId());
    fresh.setContext(mLivePreset->context());
    const QByteArray image = binaryConverter()->treeToBinary(fresh);
    mPresetStore.clear();
    mCusCons.clear();
    mPresetStore.insert(LiveSlot, image);
    rebuildLivePreset();
    refreshStatus();
    // A new list has no component, so component 0 is added again as in the constructor.
    mPresetList = Tebik::PresetInfoList();
    mPresetList.appendComponent({}, -1);
}

bool HmxMockDevice::handleParameterWrite(const QByteArray &payload)
{
    requireLivePreset();
    // The callback encodes the changed tree back into the live slot. Without it a later read of
    // the live image would miss the written parameters.
    applyParameterRecords(*mLivePreset, payload, [this] {
        mPresetStore.insert(LiveSlot, binaryConverter()->treeToBinary(*mLivePreset));
        refreshStatus();
    });
    return true;
}

// Bit 0 of the first byte tells two forms apart. Clear, a whole device data block follows at
// offset 2 and entries may come behind it; set, the entries start at offset 2. An entry that the
// write lacks leaves the stored one as it is.
void HmxMockDevice::handleDeviceDataWrite(const QByteArray &payload)
{
    if (payload.isEmpty())
        fail(DeviceErrorCode::BadRequest);
    QByteArray blob;
    if (!(quint8(payload.at(0)) & 1)) {
        // Fields beyond the sent bytes would be read from nowhere.
        if (payload.size() < DeviceDataWriteSize)
            fail(DeviceErrorCode::BadRequest);
        qDebug() << "Mock -> device data";
        Tebik::DeviceData::Block record;
        std::memcpy(record.data(), payload.constData() + 2, record.size());
        mDeviceData = Tebik::DeviceData(QList<Tebik::DeviceData::Block>{record});
        // The entries after the block count as in a write of entries only: the
        // input choice and the master gain come this way.
        blob = payload.mid(DeviceDataWriteSize);
    } else {
        blob = payload.mid(2);
    }
    if (const std::optional<QByteArray> sent = firstCompleteEntry(blob, InputTag)) {
        // Filled up to its full size because fixed offsets are read from it: an entry of two bytes
        // would have no byte 2.
        const QByteArray entry = zeroPadded(*sent, InputSize);
        qDebug() << "Mock input ->" << quint8(entry.at(2));
        Tebik::replaceTag1Entry(mDescriptionBlobs, entry);
    }
    if (const std::optional<QByteArray> sent = firstCompleteEntry(blob, MasterGainTag)) {
        const QByteArray entry = zeroPadded(*sent, MasterGainSize);
        qDebug().noquote() << "Mock master gain ->" << qFromLittleEndian<quint16>(entry.constData() + 2)
                           << ", status:" << QString::number(qFromLittleEndian<quint16>(entry.constData() + 4), 16);
        Tebik::replaceTag3Entry(mDescriptionBlobs, entry);
    }
    if (const std::optional<QByteArray> sent = firstCompleteEntry(blob, ModelTag)) {
        const QByteArray written = zeroPadded(*sent, Tebik::ModelIdentEntry::Size);
        const bool withExtra = qFromLittleEndian<quint16>(written.constData() + 28) & 1;
        const Tebik::ModelIdentEntry model = Tebik::ModelIdentEntry::fromBytes(written);
        qDebug().noquote() << "Mock -> modelName:" << model.modelName() << "modelId:" << model.modelId()
                           << "vendorSerial:"
                           << (withExtra ? QString::number(qFromLittleEndian<quint16>(written.constData() + 30))
                                         : QStringLiteral("None"));
        // The device's own entry is the base, and only parts of the written one are copied into
        // it. The word at 28 stays the device's own, and the value at 30 changes only if the
        // written entry marks it as present: with that bit clear, the initial 42 remains. If no
        // entry is stored, zeros are the start, which is why tag and size are set here.
        QByteArray own = zeroPadded(firstCompleteEntry(mDescriptionBlobs.value(0), ModelTag).value_or(QByteArray()),
                                    Tebik::ModelIdentEntry::Size);
        own[0] = char(ModelTag);
        own[1] = char(Tebik::ModelIdentEntry::Size);
        own.replace(2, 26, written.mid(2, 26));
        own.replace(32, 18, written.mid(32, 18));
        if (withExtra)
            own.replace(30, 2, written.mid(30, 2));
        Tebik::replaceTag4Entry(mDescriptionBlobs, own);
    }
    // Works on the data that the write may have replaced above, so it has to come after the block
    // is taken over.
    mDeviceData = withHardwareEntry(mDeviceData, blob);
    Q_EMIT deviceDataChanged(this);
}

// Keeps a connection alive: each message restarts the timeout, and once none comes in time,
// onLiveModeTimeout() ends the monitoring. The timeout is in milliseconds, the period in
// hundredths of a second, so a period of 20 sends data every 200 ms. A period of 0 stops the
// monitoring but still starts the timeout.
void HmxMockDevice::handleConnection(const QByteArray &payload)
{
    if (payload.size() < ConnectionPayloadSize)
        fail(DeviceErrorCode::BadRequest);
    const quint16 timeout = qFromLittleEndian<quint16>(payload.constData() + 2);
    const int period = quint8(payload.at(4));
    // Logged for the first message of a connection only; the repeated ones find the timer running.
    if (!mLiveModeTimer->isActive())
        qDebug() << "Connection, monitoring period:" << period << "cs," << "timeout:" << timeout << "ms";
    if (period == 0)
        mMonitoringTimer->stop();
    else
        mMonitoringTimer->start(period * 10);
    mLiveModeTimer->start(timeout);
}

void HmxMockDevice::onLiveModeTimeout()
{
    qDebug() << "Mock: Live Mode connection timed out";
    mMonitoringTimer->stop();
}

QByteArray HmxMockDevice::cusConDefinitionRead(const MockMessage &message, Tebik::BasicHeader &reply) const
{
    const auto it = mCusCons.constFind(mockCusConRecordName(message.payload, message.crtOffset));
    if (it == mCusCons.cend())
        fail(DeviceErrorCode::UnknownResource);
    reply.setType(13);
    // The list record travels in the header's payload behind two zero bytes, while the definition
    // itself is returned as the block.
    reply.appendPayload(QByteArray(2, '\0') + it->definition.toListRecord());
    return it->definition.toDeviceBlock(mUniqueId, *binaryConverter());
}

// Changes one control value of a stored CusCon. Length, name, position and type are checked in
// turn before anything is written, so a refused message leaves the old value.
void HmxMockDevice::setControlValue(const QByteArray &payload)
{
    if (payload.size() < LiveHeadSize) {
        qWarning() << "Received illegal cuscon cmd:" << payload.toHex();
        fail(DeviceErrorCode::BadRequest);
    }
    // Senders put the name behind the two flag bytes.
    if (!payload.mid(2, 23).contains('\0'))
        throw Tebik::TreeImportFailure(QStringLiteral("Name misses 0 termination"));
    const QByteArray name = mockCusConLiveName(payload);
    const auto it = mCusCons.find(name);
    if (it == mCusCons.end()) {
        qWarning() << "Received cuscon cmd reffering to non-existing cusCon:" << name;
        fail(DeviceErrorCode::UnknownResource);
    }
    const int position = quint8(payload.at(LivePositionOffset));
    const auto type = CusConCtlType(quint8(payload.at(LiveTypeOffset)));
    // The position is checked against both lists, since controls and values are kept apart and
    // both are indexed with it. With four controls, 3 is the highest position.
    if (position >= int(it->definition.controls.size()) || position >= it->values.ctlValues.size()) {
        qWarning() << "ctlPosition" << position << "not existant in cusCon" << name;
        fail(DeviceErrorCode::UnknownResource);
    }
    // The sent type decides how the value bytes are read, so it has to match the definition;
    // otherwise a value of the wrong kind would be stored for this control.
    const CusConCtlType expected = it->definition.controls[size_t(position)].type;
    if (type != expected) {
        qWarning() << "ctlType mismatch in cusCon" << name << ": got" << int(type) << "expected" << int(expected);
        fail(DeviceErrorCode::UnknownResource);
    }
    QByteArray data = payload.mid(LiveHeadSize);
    const std::optional<QVariant> value = binaryConverter()->cusConValueFromBytes(data, type, LiveValueDescriptionTypeId);
    if (!value) {
        qWarning() << "FAIL: unknown ctlType";
        fail(DeviceErrorCode::UnknownResource);
    }
    Tebik::CusConValue &stored = it->values.ctlValues[position];
    qDebug() << "Setting ctl-type" << int(type) << "on" << name << "@" << position << "from value" << stored.value
             << "to" << *value;
    // Only the CusCon changes here. The live preset gets the value when bakeCusCon() runs; until
    // then refreshStatus() shows its effect on a copy.
    stored.value = *value;
    refreshStatus();
}

// Lays the control values over a preset. Gains and delays are added to what the items have, so a
// CusCon must reach the same tree only once. A bypassed one changes nothing.
void HmxMockDevice::applyCusCon(const MockCusCon &cusCon, Tebik::DPreset &preset)
{
    if (cusCon.values.isBypass)
        return;
    const auto &controls = cusCon.definition.controls;
    // Stops at the shorter of the two lists, so a control without a value is passed over.
    for (size_t c = 0; c < controls.size() && int(c) < cusCon.values.ctlValues.size(); ++c) {
        const Tebik::CusConCtlDefinition &control = controls[c];
        const QVariant &value = cusCon.values.ctlValues.at(int(c)).value;
        if (control.type == CusConCtlType::LevelMeter || !value.isValid())
            continue;
        for (const Tebik::CusConValueAddress &connection : control.connections) {
            // A control may be connected to an address that this preset does not have; without the
            // test, the item below would be taken from nowhere.
            if (!preset.contains(connection.address))
                continue;
            Tebik::TreeItem &item = *preset.item(connection.address);
            switch (control.type) {
            case CusConCtlType::Gain: {
                const auto gain = value.value<Tebik::CusConGainValue>();
                // Added to the item's own gain: a control at -6 on an item at -3 gives -9.
                addToChild(item, "gain", gain.gain);
                orChild(item, gain.isMute);
                break;
            }
            case CusConCtlType::Delay: {
                // Four steps of the control make one of the item's delay, and the integer division
                // drops the rest: 10 gives 2.
                const int delay = value.toInt() / 4;
                addToChild(item, "delay", delay);
                // An output has a second delay value, which is shifted by the same amount.
                if (item.xmlTag() == QLatin1String("output"))
                    addToChild(item, "post-fir-delay", delay);
                break;
            }
            case CusConCtlType::Mute:
                orChild(item, value.toBool());
                break;
            default:
                break;
            }
        }
    }
}

// Makes the effect of a CusCon a lasting part of the live preset. The live preset is checked
// before the CusCon is taken, so a failure there does not lose it.
void HmxMockDevice::bakeCusCon(const QByteArray &name)
{
    if (!mCusCons.contains(name))
        fail(DeviceErrorCode::UnknownResource);
    requireLivePreset();
    // Taken out of the map, not just read: if it stayed, refreshStatus() would add its offsets
    // again to a tree that already has them.
    const MockCusCon cusCon = mCusCons.take(name);
    applyCusCon(cusCon, *mLivePreset);
    // The added offsets can push a value out of its valid range, so the tree is normalised before
    // it is encoded.
    mLivePreset->deviceItem()->normalizeInvalidValues();
    mPresetStore.insert(LiveSlot, binaryConverter()->treeToBinary(*mLivePreset));
    refreshStatus();
}

// Works out which inputs and outputs would have invalid values with all CusCons applied. This is
// done on a clone, because applying them to the live tree would add their offsets again at each
// call.
void HmxMockDevice::refreshStatus()
{
    requireLivePreset();
    const std::unique_ptr<Tebik::DPreset> copy = mLivePreset->clone();
    for (const MockCusCon &cusCon : qAsConst(mCusCons))
        applyCusCon(cusCon, *copy);

    // One bit per channel in each word: word 0 has the inputs present, 1 and 2 those with an
    // invalid gain or delay, 4 the outputs marked special, 5 and 6 those with an invalid gain or
    // delay. Words not filled below stay 0. Four inputs give 15 in word 0, and an invalid gain at
    // output index 2 gives 0x04 in word 5.
    std::array<quint64, MockStatusWordCount> words{};
    // An item without the child counts as valid.
    const auto invalid = [](const Tebik::TreeItem *item, const char *tag) {
        const Tebik::TreeItem *child = item->findChild(QLatin1String(tag));
        return child && !child->hasValidValue();
    };
    if (const Tebik::TreeItem *device = copy->deviceItem()) {
        const QList<Tebik::TreeItem *> inputs = device->children(QStringLiteral("input"));
        // A word has 64 bits, so channels beyond the 64th are not reported. The shift below needs
        // a 64-bit one to reach the upper half.
        for (int i = 0; i < inputs.size() && i < 64; ++i) {
            const quint64 bit = quint64(1) << i;
            words[0] |= bit;
            if (invalid(inputs.at(i), "gain"))
                words[1] |= bit;
            if (invalid(inputs.at(i), "delay"))
                words[2] |= bit;
        }
        const QList<Tebik::TreeItem *> outputs = device->children(QStringLiteral("output"));
        for (int i = 0; i < outputs.size() && i < 64; ++i) {
            const quint64 bit = quint64(1) << i;
            const Tebik::TreeItem *special = outputs.at(i)->findChild(QStringLiteral("is-special"));
            if (special && special->value().toBool())
                words[4] |= bit;
            if (invalid(outputs.at(i), "gain"))
                words[5] |= bit;
            if (invalid(outputs.at(i), "delay"))
                words[6] |= bit;
        }
    }
    Tebik::replaceTag5Entry(mDescriptionBlobs, mockStatusEntry(words));
    Q_EMIT deviceDataChanged(this);
}

// Sends one set of made-up levels, of which the outputs follow the gains and mutes of the live
// preset. Nothing is sent while the device is offline or has no live preset.
void HmxMockDevice::sendMonitoringData()
{
    static const float table[] = {0.02f, 0.05f, 0.1f, 0.04f, 0.2f,  0.03f, 0.5f,  0.45f,  0.006f, 0.7f,  0.09f, 1.5f,
                                  0.6f,  0.1f,  0.8f, 0.07f, 0.05f, 0.15f, 0.015f, 0.02f, 0.003f, 0.002f, 0.014f};
    // Shared by all devices of this class. A message draws ten of the 23 table values, so each
    // starts ten places further on and the levels appear to move.
    static int counter = 0;
    constexpr int Inputs = 4;
    constexpr int Outputs = 6;
    if (!isOnline() || !mLivePreset)
        return;
    const auto draw = [] {
        counter = (counter + 1) % int(sizeof table / sizeof table[0]);
        return table[counter];
    };
    const QList<float> factors = outputGainFactors(*mLivePreset);
    QByteArray payload("\x01\x04\x06\x02\x01\x04\x04\x08", 8);
    payload += QByteArray(12, '\0');
    // Writes the bit pattern of the float in little-endian order, so the payload is the same on
    // any host.
    const auto appendFloat = [&payload](float value) {
        quint32 raw;
        std::memcpy(&raw, &value, sizeof raw);
        char bytes[4];
        qToLittleEndian<quint32>(raw, bytes);
        payload.append(bytes, 4);
    };
    for (int i = 0; i < Inputs; ++i)
        appendFloat(draw());
    float outputs[Outputs];
    for (int i = 0; i < Outputs; ++i) {
        // An output without a factor keeps its drawn level, and a muted one has factor 0 and so
        // sends 0.
        outputs[i] = draw() * (i < factors.size() ? factors.at(i) : 1.0f);
        appendFloat(outputs[i]);
    }
    // Twelve bytes for each output: two floats, one byte and three zeros. The whole payload has 20
    // + 40 + 72 = 132 bytes.
    for (float level : outputs) {
        // Above full level the reduction that brings the output back to 1 is sent, else 1: a level
        // of 1.5 gives about 0.67.
        appendFloat(level > 1.0f ? 1.0f / level : 1.0f);
        appendFloat(1.0f);
        // Silence gives 100, and a level of 1.5 gives 1.5 * 50 + 100 = 175.
        payload.append(char(quint8(int(std::trunc(level * 50 + 100)) & 0xFF)));
        payload.append(QByteArray(3, '\0'));
    }
    Q_EMIT receivedMonitoringData(this, Tebik::MonitoringData(payload), 0);
}

} // namespace Tebil
