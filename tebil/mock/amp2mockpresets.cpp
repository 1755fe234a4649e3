/*
 * Keeps the store of binary preset images and the decoded live preset in step, and answers the
 * list, recall, upload, erase and parameter messages from them. Whole new live presets pass
 * through runLiveImage(), which decodes, stores and then refreshes the status entry, while
 * parameter writes edit the tree and encode it back into the live slot. The user list is a cache
 * that rebuildPresetList() derives from the store, so changes to user presets must be followed by
 * that call; crossover and power amp lists are built from the store on each request. The recalled
 * index lives in the list syncer, and mDirty tells whether the running preset has moved away from
 * it.
 */
#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/binaryreader.h"
#include "tebik/binpreset/brandmap.h"
#include "tebik/binpreset/infolists/devicepresetrecords.h"
#include "tebik/config/globalpresetcontext.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/preset/tree/descriptionentry.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebik/protocol/v2/deviceerrorcode.h"
#include "tebik/protocol/v2/livecmdgroup.h"
#include "tebik/protocol/v2/tv2livecommandmsg.h"
#include "tebil/mock/amp2descriptionblob.h"
#include "tebil/mock/amp2mockdevice_p.h"

#include <QDebug>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace Tebil {

using Tebik::DeviceErrorCode;
using Index = Tebik::PresetInfoList::Index;

namespace {

constexpr int XoverPresetTypeId = 4000;
constexpr int PowerAmpPresetTypeId = 4002;
// Both ends are inclusive: erasing the factory libraries removes banks 16 to 31 and leaves user
// presets in bank 0 alone.
constexpr int FirstFactoryBank = 16;
constexpr int LastFactoryBank = 31;
constexpr Index NoBaseIndex{0, false, 0};

const QString InputTag = QStringLiteral("input");

QString presetName(const Tebik::DPreset &preset)
{
    const Tebik::TreeItem *name = preset.deviceItem()->findChild(QStringLiteral("name"));
    // A preset without a name item is listed with an empty name.
    return name ? name->value().toString() : QString();
}

} // namespace

// Guards the methods that dereference mLivePreset, which stays null until setLivePreset() has run.
void Amp2MockDevice::requireLivePreset() const
{
    if (!mLivePreset)
        throw Tebik::Exception(QStringLiteral("The simulated device has no live preset"));
}

// Goes through the binary form instead of cloning, so the running preset holds exactly what its
// stored image can express. It neither announces a recall nor touches mDirty.
void Amp2MockDevice::setLivePreset(const Tebik::DPreset &preset)
{
    runLiveImage(binaryConverter()->treeToBinary(preset));
}

void Amp2MockDevice::runLiveImage(const QByteArray &image)
{
    // Decoded before it is stored, so an image that cannot run leaves the running one in place.
    std::unique_ptr<Tebik::DPreset> decoded = binaryConverter()->binaryToTree(image);
    decoded->setContext(mPresetContext);
    mPresetStore.insert(LiveSlot, image);
    // Destroys the previous preset, so pointers obtained from livePreset() or its items are
    // invalid from here on.
    mLivePreset = std::move(decoded);
    // Has to come last, because the status is computed from the preset just installed.
    updateStatusEntry();
}

// Decodes the live slot again without storing anything or refreshing the status entry, which is
// left to the caller.
void Amp2MockDevice::reloadLivePreset()
{
    std::unique_ptr<Tebik::DPreset> decoded = binaryConverter()->binaryToTree(mPresetStore.value(LiveSlot));
    decoded->setContext(mPresetContext);
    mLivePreset = std::move(decoded);
}

// Needs a live preset; handleParameterWrite() checks for one before its first edit.
void Amp2MockDevice::storeLiveImage()
{
    mPresetStore.insert(LiveSlot, binaryConverter()->treeToBinary(*mLivePreset));
}

void Amp2MockDevice::rebuildPresetList()
{
    QList<Index> indices;
    for (auto it = mPresetStore.cbegin(); it != mPresetStore.cend(); ++it) {
        // User presets have the up flag set; entries with it clear belong to the crossover and
        // power amp lists.
        if (it.key().up && it.key() != LiveSlot)
            indices.append(it.key());
    }
    // Sorts by position alone, so presets that share a position in different banks keep the order
    // of the map.
    std::stable_sort(indices.begin(), indices.end(),
                     [](const Index &a, const Index &b) { return a.position < b.position; });

    QByteArray records;
    for (const Index &index : indices) {
        const QByteArray &image = mPresetStore[index];
        // The name exists only inside the image, so each one is decoded. Should that throw,
        // mPresetList keeps its old content, since it is assigned at the very end.
        const std::unique_ptr<Tebik::DPreset> preset = binaryConverter()->binaryToTree(image);
        Tebik::PresetInfoList::Record record{};
        record.flags = 1;
        record.bank = index.bank;
        record.position = index.position;
        record.auxWord = quint32(image.size());
        Tebik::writeFixedText(record.name, Tebik::PresetInfoList::nameWidth, presetName(*preset));
        records.append(reinterpret_cast<const char *>(&record), int(sizeof record));
    }
    Tebik::PresetInfoList list;
    list.appendComponentRecords(records, indices.size(), -1);
    list.setActive(-1);
    mPresetList = list;
}

void Amp2MockDevice::updateStatusEntry()
{
    requireLivePreset();
    // Custom-control values are offsets, so they are applied to a clone; on the live preset they
    // would add up with every refresh.
    const std::unique_ptr<Tebik::DPreset> clone = mLivePreset->clone();
    quint32 eqOverflow = 0;
    for (const CusConEntry &entry : mCusCons)
        eqOverflow |= applyCusConValues(entry.definition, entry.values, *clone);

    // One bit per input in each word: 0 present, 1 gain out of range, 2 delay out of range, 3 EQ
    // overflow. Two inputs give 3 in word 0, and an invalid gain on the second gives 2 in word 1.
    std::array<quint64, MockStatusWordCount> words{};
    const QList<Tebik::TreeItem *> inputs = clone->deviceItem()->children(InputTag);
    for (int i = 0; i < inputs.size() && i < 64; ++i) {
        const quint64 bit = quint64(1) << i;
        const auto invalid = [&](const char *tag) {
            const Tebik::TreeItem *child = inputs.at(i)->findChild(QLatin1String(tag));
            // An input that lacks the item counts as valid.
            return child && !child->hasValidValue();
        };
        words[0] |= bit;
        if (invalid("gain"))
            words[1] |= bit;
        if (invalid("delay192"))
            words[2] |= bit;
        // The overflow mask has 32 bits, and shifting it by 32 or more would be undefined.
        if (i < 32 && (eqOverflow >> i) & 1u)
            words[3] |= bit;
    }
    Tebik::replaceTag5Entry(mDescriptionBlobs, mockStatusEntry(words));
    Q_EMIT deviceDataChanged(this);
}

QByteArray Amp2MockDevice::presetListBlock(const Message &message) const
{
    const bool cusCons = message.crtBit(1);
    const bool crossovers = message.crtBit(5);
    // Custom controls and crossovers exclude each other. Bit 6 is looked at only when neither is
    // asked for, and with none of the three the user list is sent.
    if (cusCons && crossovers)
        answerStatus(DeviceErrorCode::BadRequest);
    if (cusCons)
        return cusConList();
    if (crossovers)
        return buildCrossoverList(message.crt);
    if (message.crtBit(6))
        return buildPowerAmpList();
    return userPresetList(message.crt);
}

QByteArray Amp2MockDevice::userPresetList(quint32 crt) const
{
    const bool fullRecords = crt & (1u << 8);
    const bool withVersion = crt & (1u << 9);
    QByteArray block(4, '\0');
    // Byte 0 tells the reader what follows: 0x10 for full records, 0x40 for the version entry,
    // 0x50 for both.
    block[0] = char((fullRecords ? 0x10 : 0) | (withVersion ? 0x40 : 0));
    // No active entry is -1, which goes out as 255.
    block[2] = char(quint8(mPresetList.active()));
    if (withVersion)
        block += QByteArray("\x04", 1) + char(mLibraryVersion) + QByteArray(2, '\0');
    block += fullRecords ? mPresetList.toRecords() : mPresetList.toCompactRecords();
    return block;
}

QByteArray Amp2MockDevice::buildCrossoverList(quint32 crt) const
{
    // With an empty map the flag byte stays 0 and no map is sent, even if bit 11 asks for it.
    const bool withBrands = (crt & (1u << 11)) && !mBrandMap.isEmpty();
    QByteArray block(4, '\0');
    if (withBrands) {
        block[0] = char(0x60);
        Tebik::BrandMapList brands;
        for (auto it = mBrandMap.cbegin(); it != mBrandMap.cend(); ++it)
            brands.append({it.key(), it.value()});
        block += Tebik::encodeBrandMap(brands);
    }
    for (auto it = mPresetStore.cbegin(); it != mPresetStore.cend(); ++it) {
        // The live slot has its up flag clear too, so it passes here and its preset type decides
        // whether it is listed.
        if (it.key().up)
            continue;
        const std::unique_ptr<Tebik::DPreset> preset = binaryConverter()->binaryToTree(it.value());
        if (preset->configTypeId() == XoverPresetTypeId)
            block += xoverPresetRecord(*preset, it.key());
        else
            qDebug() << "Ignoring preset type" << "PTI" << preset->configTypeId() << it.key();
    }
    return block;
}

// Walks the store as buildCrossoverList() does, but picks the power amp type and never sends
// brands.
QByteArray Amp2MockDevice::buildPowerAmpList() const
{
    QByteArray block(4, '\0');
    for (auto it = mPresetStore.cbegin(); it != mPresetStore.cend(); ++it) {
        if (it.key().up)
            continue;
        const std::unique_ptr<Tebik::DPreset> preset = binaryConverter()->binaryToTree(it.value());
        if (preset->configTypeId() == PowerAmpPresetTypeId)
            block += powerAmpPresetRecord(*preset, it.key());
        else
            qDebug() << "Ignoring preset type" << "PTI" << preset->configTypeId() << it.key();
    }
    return block;
}

void Amp2MockDevice::handlePresetListWrite(const Message &message)
{
    if (!message.crtBit(3)) {
        qWarning() << "Preset reordering not implemented.";
        answerStatus(DeviceErrorCode::Internal);
    }
    // Works on a copy, since splitOff() takes each value off the front.
    QByteArray data = message.blockData();
    if (message.crtBit(6)) {
        const quint32 word = Tebik::splitOff<quint32>(data);
        // The version is the second byte: a word of 0x0700 gives 7. A value of 255 leaves the
        // current version unchanged.
        const quint8 version = quint8(word >> 8);
        if (version != 255)
            mLibraryVersion = version;
    }
    // An upload replaces the map instead of merging into it, so a count of zero leaves it empty.
    mBrandMap.clear();
    const quint16 head = Tebik::splitOff<quint16>(data);
    if ((head & 0xFF) != 1)
        answerStatus(DeviceErrorCode::BadRequest);
    // The low byte must be 1 and the high byte is the count, so 0x0301 announces three records. If
    // a key repeats, the last record wins.
    const int count = head >> 8;
    for (int i = 0; i < count; ++i) {
        const Tebik::tBrandMapRecord record = Tebik::splitOff<Tebik::tBrandMapRecord>(data);
        const QString key = Tebik::fixedText(record.key, sizeof record.key, true);
        mBrandMap.insert(key, Tebik::fixedText(record.value, sizeof record.value, true));
    }
}

Index Amp2MockDevice::activeIndex() const
{
    const Tebik::PresetListSyncer *syncer = presetListSyncer();
    return syncer && syncer->activeIndex() ? *syncer->activeIndex() : LiveSlot;
}

Tebik::BasicHeader Amp2MockDevice::activePresetReply(const Message &message) const
{
    const Index active = activeIndex();
    Tebik::BasicHeader header = replyHeader(message.command);
    header.truncatePayload();
    header.setType(4);
    // Laid out as handleRecall() reads it: 0x08 in byte 1 is CRT bit 11, announcing a bank, and
    // 0x02 is bit 9, the up flag. An edited user preset at position 5 in bank 0 gives 0x0B, then
    // 5.
    const char bytes[] = {0, char(0x08 | (active.up ? 0x02 : 0) | (mDirty ? 0x01 : 0)), char(active.position),
                          0, char(active.bank), 0};
    header.appendPayload(bytes, int(sizeof bytes));
    return header;
}

void Amp2MockDevice::handleRecall(const Message &message)
{
    Index index(message.crtByte(2), message.crtBit(9), 0);
    if (message.crtBit(11)) {
        const QByteArray bank = message.payload.mid(message.crtOffset + 4, 2);
        // A recall that announces a bank but does not carry it falls back to the live slot instead
        // of being refused.
        if (bank.size() < 2) {
            qCritical() << "Got broken (too small) msg of type" << message.type;
            index = LiveSlot;
        } else {
            index.bank = quint8(bank.at(0));
        }
    }
    const bool keepDirty = message.crtBit(3);
    simulateRecallNotification(index, NoBaseIndex, keepDirty && mDirty);

    // Read back after the notification, so the syncer's index decides what runs, not the one in
    // the message.
    const Index active = activeIndex();
    if (active != LiveSlot) {
        // An index without a runnable image answers INTERNAL and keeps the live preset.
        runLiveImage(mPresetStore.value(active));
    } else {
        // Edits are stored in the live slot at once, so this keeps them rather than undoing them.
        reloadLivePreset();
        updateStatusEntry();
    }
    if (!keepDirty)
        mDirty = false;
}

void Amp2MockDevice::handleDelete(const Message &message)
{
    // The bank comes with the position, as in a store: a factory preset and an uploaded one may share it.
    mPresetStore.remove(Index(message.crtByte(2), message.crtBit(0), message.crtByte(3)));
    rebuildPresetList();
}

QByteArray Amp2MockDevice::presetImage(const Message &message) const
{
    const quint8 position = message.crtByte(2);
    // Position 255 means the live slot whatever up flag and bank come with it, as in
    // storePresetImage().
    const Index index = position == LiveSlot.position ? LiveSlot
                                                      : Index(position, message.crtBit(0), message.crtByte(3));
    // An index that holds nothing gives an empty image, not an error status.
    return mPresetStore.value(index);
}

void Amp2MockDevice::installDemoUserPresets(const QStringList &names, const DemoPresetShaper &shape)
{
    requireLivePreset();
    for (int i = 0; i < names.size(); ++i) {
        const std::unique_ptr<Tebik::DPreset> preset = mLivePreset->clone();
        preset->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}, names.at(i));
        // Runs after the name is set, so the shaper sees the name and may change it.
        if (shape)
            shape(*preset, i);
        mPresetStore.insert(Index(quint8(i), true, 0), binaryConverter()->treeToBinary(*preset));
    }
    rebuildPresetList();
    // Without names there is nothing at position 0 to recall, and the live preset stays as it is.
    if (names.isEmpty())
        return;
    // The first runs, as after a recall.
    const Index first(0, true, 0);
    simulateRecallNotification(first, NoBaseIndex, false);
    runLiveImage(mPresetStore.value(first));
}

void Amp2MockDevice::installCrossoverPresets(const QList<QPair<const Tebik::DPreset *, Index>> &presets,
                                             std::optional<quint8> libraryVersion)
{
    // No list rebuild follows: presets with the up flag clear do not appear in mPresetList, and
    // the crossover list is read from the store when requested.
    for (const auto &[preset, index] : presets)
        mPresetStore.insert(index, binaryConverter()->treeToBinary(*preset));
    if (libraryVersion)
        mLibraryVersion = *libraryVersion;
}

void Amp2MockDevice::storePresetImage(Index index, const QByteArray &image, bool recall)
{
    if (index.position == LiveSlot.position)
        index = LiveSlot;
    if (index == LiveSlot) {
        // Comes first, so an image that cannot be decoded throws before the list, the dirty mark
        // or the recalled index change.
        runLiveImage(image);
        rebuildPresetList();
        // A new live image without a recall changes the running preset under its reference, as an edit
        // does: the reference reads modified until the next recall.
        if (recall) {
            mDirty = false;
            simulateRecallNotification(LiveSlot, NoBaseIndex, false);
        } else {
            mDirty = true;
        }
        return;
    }
    mPresetStore.insert(index, image);
    rebuildPresetList();
}

void Amp2MockDevice::handleErase(const Message &message)
{
    const quint8 flags = message.crtByte(0);
    // One action per message, tested in the order 0x01, 0x04, 0x02: flags of 0x05 erase only the
    // factory libraries. No flag at all erases everything.
    if (flags & 0x01) {
        qDebug() << "Erasing Factory Preset Libs...";
        // The same value as in a new device, and the one handlePresetListWrite() does not accept
        // as a version.
        mLibraryVersion = 255;
        for (auto it = mPresetStore.begin(); it != mPresetStore.end();) {
            if (it.key().bank >= FirstFactoryBank && it.key().bank <= LastFactoryBank)
                it = mPresetStore.erase(it);
            else
                ++it;
        }
        rebuildPresetList();
    } else if (flags & 0x04) {
        qDebug() << "Erasing CusCons...";
        mCusCons.clear();
        // The offsets are gone, so range and overflow bits they caused must be cleared.
        updateStatusEntry();
    } else if (flags & 0x02) {
        resetLivePreset();
    } else {
        // Checked before clearing, so that a device without a live preset throws with its store
        // intact.
        requireLivePreset();
        mPresetStore.clear();
        mCusCons.clear();
        // Puts an image back into the emptied live slot. It works because the description comes
        // from mLivePreset, not from the store, and the custom controls are already gone when the
        // status is computed.
        resetLivePreset();
        rebuildPresetList();
    }
}

void Amp2MockDevice::resetLivePreset()
{
    qDebug() << "Resetting live preset...";
    requireLivePreset();
    Tebik::DPreset fresh(mLivePreset->description());
    // The fresh preset gets only the description, so the type is carried over separately.
    fresh.setConfigTypeId(mLivePreset->configTypeId());
    runLiveImage(binaryConverter()->treeToBinary(fresh));
    simulateRecallNotification(LiveSlot, NoBaseIndex, false);
}

bool Amp2MockDevice::handleParameterWrite(const Message &message)
{
    requireLivePreset();
    QByteArray data = message.payload;
    bool ok = true;
    // Records are applied in order until one fails; those before it stay in effect. A rest shorter
    // than one record is ignored.
    while (ok && data.size() >= Tebik::tV2LiveCommandMsg::Size) {
        const Tebik::tV2LiveCommandMsg head = Tebik::tV2LiveCommandMsg::fromBytes(data.constData());
        data.remove(0, Tebik::tV2LiveCommandMsg::Size);
        const Tebik::TIAddr address = Tebik::modelAddressFromPayload(head);
        const QString tag = address.last().tag;
        const Tebik::TreeItemDescription *description = mLivePreset->itemDescription(tag);

        // An item with child specs is a container and has no value of its own, so its record
        // changes the tree's structure.
        if (description && !description->childSpecs().isEmpty()) {
            // A container record adds or removes an item.
            if (head.value == 1) {
                mLivePreset->item(address.parent())->addChild(tag);
            } else if (head.value == 0) {
                mLivePreset->removeItem(address);
            } else {
                qWarning().noquote() << "Unsupported value" << head.value << "for addr" << address.toString();
                ok = false;
            }
        } else if (!description || !mLivePreset->contains(address)) {
            qWarning().noquote() << "Ignoring cmd for addr" << address.toString();
            ok = false;
        } else if (head.hasString()) {
            // Checked before cutting the text off, so a wrong length cannot shift the start of the
            // next record. A negative length is reported as 0, not as a huge unsigned number.
            if (head.value < 0 || head.value > data.size())
                throw Tebik::SplitOffParseFailed(quint64(qMax(head.value, 0)), quint64(data.size()));
            const QByteArray text = data.left(head.value);
            // Removes the full announced length, terminator included: for "AB" and a zero byte
            // sent with length 3, the text is "AB" and the next record starts after the third
            // byte.
            data.remove(0, head.value);
            // Senders count the terminating zero; the text ends there.
            const int end = text.indexOf('\0');
            mLivePreset->item(address)->setValue(QString::fromLatin1(end < 0 ? text : text.left(end)));
        } else {
            mLivePreset->item(address)->setBinaryValue(head.value);
        }
        // Stored after each record rather than once at the end, so the image still matches the
        // live preset if a later record throws.
        if (ok)
            storeLiveImage();
    }
    updateStatusEntry();
    if (ok)
        mDirty = true;
    // False makes handleMessage() set the ERR flag in the reply.
    return ok;
}

} // namespace Tebil
