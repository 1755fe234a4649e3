/*
 * Manages the custom controls installed on the mock amplifier, held in mCusCons under the name
 * read from the message. A transfer installs one, after which its values change by live command or
 * as a complete set, and removal works them into the live preset. Gain, delay and EQ values wait
 * in the entry until then, whereas a live mute goes straight into the live preset. Handlers check
 * the message before they change anything, and the code after each failed check relies on
 * answerStatus() not returning.
 */
#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/binaryreader.h"
#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconmutevalue.h"
#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/protocol/v2/deviceerrorcode.h"
#include "tebil/mock/amp2mockdevice_p.h"
#include "tebil/mock/mockcuscon.h"

#include <QDebug>
#include <QtEndian>

namespace Tebil {

using Tebik::CusConCtlType;
using Tebik::DeviceErrorCode;

namespace {

//! Bytes of the custom-control record: the low half of the CRT word and the list record.
constexpr int RecordSize = 2 + Tebik::CusConDefinition::ListRecordSize;
// The name field ends where the trailer length begins: 9 + 23 = 32. Offsets count from the start
// of the record, including its two CRT bytes.
constexpr int RecordNameOffset = 9;
constexpr int NameWidth = 23;
constexpr int TrailerLengthOffset = 32;
constexpr int MinTrailerLength = 32;
// Head of a live command: flags in byte 0, the name in bytes 2 to 24, the position in 25 and the
// type in 26. The value data starts at 27.
constexpr int LiveHeadSize = 27;
constexpr int LiveNameOffset = 2;
constexpr int LivePositionOffset = 25;
constexpr int LiveTypeOffset = 26;
// The description through which live custom-control values are decoded.
constexpr int LiveValueDescriptionTypeId = 6501;

// Reads a field of NameWidth bytes without knowing where the buffer ends, so callers have to make
// sure the bytes are there. Record names and live names both pass through here, which lets them
// match as keys of the same map.
QByteArray nameFromField(const char *field)
{
    return Tebik::fixedText(field, NameWidth, true).toLatin1();
}

const char *typeName(CusConCtlType type)
{
    switch (type) {
    case CusConCtlType::Gain:
        return "Gain";
    case CusConCtlType::Delay:
        return "Delay";
    case CusConCtlType::Mute:
        return "Mute";
    case CusConCtlType::LevelMeter:
        return "LevelMeter";
    case CusConCtlType::EqParametric:
        return "EqParametric";
    default:
        return "NOTSET";
    }
}

QString valueText(const QVariant &value)
{
    QString text;
    // The temporary QDebug is gone at the end of this statement, so its output has reached the
    // string before the return.
    QDebug(&text).nospace() << value;
    return text;
}

// Adds to the value already present instead of replacing it. An item without such a child is left
// as it is.
void addToChild(Tebik::TreeItem &item, const char *tag, double offset)
{
    if (Tebik::TreeItem *child = item.findChild(QLatin1String(tag)))
        child->setValue(child->value().toDouble() + offset);
}

} // namespace

// Works the values of a controller into a preset, at each address its controls are connected to.
// The result is a bit mask of the channels whose EQ bands did not all fit; 0 means that none was
// marked.
quint32 Amp2MockDevice::applyCusConValues(const Tebik::CusConDefinition &definition,
                                          const Tebik::CusConValues &values, Tebik::DPreset &preset)
{
    if (values.isBypass)
        return 0;
    quint32 eqOverflow = 0;
    // Controls and values are paired by position, and the shorter of the two lists ends the loop.
    for (size_t c = 0; c < definition.controls.size() && int(c) < values.ctlValues.size(); ++c) {
        const Tebik::CusConCtlDefinition &control = definition.controls[c];
        const Tebik::CusConValue &value = values.ctlValues.at(int(c));
        // A control that is bypassed or has no value yet contributes nothing.
        if (value.isBypass || !value.value.isValid())
            continue;
        for (const Tebik::CusConValueAddress &connection : control.connections) {
            // An address the preset does not have is skipped, and the other connections are still
            // served.
            if (!preset.contains(connection.address))
                continue;
            Tebik::TreeItem &item = *preset.item(connection.address);
            switch (control.type) {
            case CusConCtlType::Gain: {
                const auto gain = value.value.value<Tebik::CusConGainValue>();
                // The gain is an offset: -6 on a preset gain of -3 gives -9. The mute is combined
                // by OR, so a controller can mute a channel here but not unmute one the preset has
                // muted.
                addToChild(item, "gain", gain.gain);
                if (Tebik::TreeItem *mute = item.findChild(QStringLiteral("mute")))
                    mute->setValue(mute->value().toBool() || gain.isMute);
                break;
            }
            case CusConCtlType::Delay:
                addToChild(item, "delay192", value.value.toInt());
                break;
            case CusConCtlType::EqParametric: {
                const int bands = value.value.value<Tebik::CusConEqValue>().nBands();
                for (int b = 0; b < bands; ++b) {
                    // Bands are added until the item takes no more. The first one without room
                    // marks the channel and ends the loop: index 3 sets bit 3, mask 0x8.
                    if (!item.canAddChild(QStringLiteral("eq"))) {
                        const int index = connection.address.last().index;
                        // The mask has 32 bits, and shifting by a negative count or by 32 and more
                        // is undefined.
                        if (index >= 0 && index < 32)
                            eqOverflow |= 1u << index;
                        break;
                    }
                    item.addChild(QStringLiteral("eq"));
                }
                break;
            }
            default:
                break;
            }
        }
    }
    return eqOverflow;
}

QByteArray mockCusConList(const MockCusConMap &cusCons)
{
    // The explicit length is needed because the literal contains zero bytes, at which a plain C
    // string would end.
    QByteArray block("\x02\x00\x00\x00", 4);
    for (const MockCusCon &entry : cusCons) {
        // The name buffer starts as zeros and has a fixed width, so list entries have the same
        // length whatever the name.
        QByteArray name(Tebik::CusConDefinition::DisplayNameWidth, '\0');
        Tebik::writeFixedText(name.data(), name.size(), entry.definition.nameAsQString());
        block += entry.definition.toListRecord() + name;
    }
    return block;
}

QByteArray mockCusConRecordName(const QByteArray &payload, int offset)
{
    // Without a whole record there is no name to read.
    if (payload.size() < offset + RecordSize)
        answerStatus(DeviceErrorCode::BadRequest);
    return nameFromField(payload.constData() + offset + RecordNameOffset);
}

// Does not check the length: the payload must hold at least the live head, which
// handleCusConLiveCommand() checks beforehand.
QByteArray mockCusConLiveName(const QByteArray &payload)
{
    return nameFromField(payload.constData() + LiveNameOffset);
}

// Builds an entry from the record in the payload and the definition in the block. The last bytes
// of the block form a trailer that begins with the display name; its length stands in the record.
MockCusCon mockCusConFromTransfer(const QByteArray &payload, int offset, const QByteArray &block, quint32 uniqueId,
                                  const Tebik::BinaryConverter &converter)
{
    const QByteArray record = payload.mid(offset, RecordSize);
    if (record.size() < RecordSize)
        answerStatus(DeviceErrorCode::BadRequest);
    const int trailer = qFromLittleEndian<quint16>(record.constData() + TrailerLengthOffset);
    // A trailer longer than the block would make the start position below negative.
    if (trailer < MinTrailerLength || trailer > block.size())
        answerStatus(DeviceErrorCode::BadRequest);
    try {
        QByteArray listRecord = record.mid(2);
        QByteArray displayName(Tebik::CusConDefinition::DisplayNameWidth, '\0');
        // With a block of 100 bytes and a trailer of 40, the name is read from byte 60.
        const QByteArray sent = block.mid(block.size() - trailer, displayName.size());
        const int end = sent.indexOf('\0');
        // Copies up to the first zero byte and replaces as many bytes as it inserts, so the field
        // keeps its width and the rest stays zero. Anything sent after the terminator is dropped.
        displayName.replace(0, end < 0 ? sent.size() : end, end < 0 ? sent : sent.left(end));
        listRecord += displayName;

        MockCusCon entry{Tebik::CusConDefinition(listRecord), {}};
        entry.definition.mergeDeviceBlock(uniqueId, block, converter);
        // The values start out empty, shaped by the merged definition, so this has to follow the
        // merge.
        entry.values = entry.definition.makeEmptyValues();
        return entry;
    } catch (const Tebik::Exception &e) {
        // A definition that cannot be parsed is answered as a bad request and does not escape as
        // an exception.
        qDebug() << "Error in processing cuscon:" << e.what();
        answerStatus(DeviceErrorCode::BadRequest);
    }
}

QByteArray Amp2MockDevice::cusConList() const
{
    return mockCusConList(mCusCons);
}

QByteArray Amp2MockDevice::cusConName(const Message &message) const
{
    return mockCusConRecordName(message.payload, message.crtOffset);
}

// The reference points into mCusCons, so it must not be used after the entry has been removed.
// removeCusCon() calls this just for its check.
Amp2MockDevice::CusConEntry &Amp2MockDevice::installedCusCon(const QByteArray &name)
{
    const auto it = mCusCons.find(name);
    if (it == mCusCons.end())
        answerStatus(DeviceErrorCode::UnknownResource);
    return *it;
}

QByteArray Amp2MockDevice::cusConDefinitionRead(const Message &message, Tebik::BasicHeader &reply)
{
    const CusConEntry &entry = installedCusCon(cusConName(message));
    const QByteArray block = entry.definition.toDeviceBlock(mUniqueId, *binaryConverter());
    // The reply payload becomes two zero bytes and the list record, the same layout that
    // mockCusConFromTransfer() reads. The definition block is returned separately.
    reply.truncatePayload();
    reply.setType(13);
    reply.appendPayload(QByteArray(2, '\0') + entry.definition.toListRecord());
    return block;
}

void Amp2MockDevice::handleCusConTransfer(const Message &message)
{
    const QByteArray name = cusConName(message);
    qDebug().noquote() << identityString() << "got controller" << name;
    // An installed controller is not overwritten; it has to be removed before its name can be used
    // again.
    if (mCusCons.contains(name)) {
        qWarning() << "Unrecognised attempt to overwrite CusCon" << name;
        answerStatus(DeviceErrorCode::UnknownResource);
    }
    // The entry is built in full before insert() runs, so a malformed transfer leaves the map
    // unchanged.
    mCusCons.insert(name, mockCusConFromTransfer(message.payload, message.crtOffset, message.blockData(), mUniqueId,
                                                 *binaryConverter()));
}

void Amp2MockDevice::handleCusConLiveCommand(const Message &message)
{
    const QByteArray &payload = message.payload;
    if (payload.size() < LiveHeadSize) {
        qWarning() << "Received illegal cuscon cmd:" << payload.toHex();
        answerStatus(DeviceErrorCode::BadRequest);
    }
    const QByteArray name = mockCusConLiveName(payload);
    if (!mCusCons.contains(name)) {
        qWarning() << "Received cuscon cmd reffering to non-existing cusCon:" << name;
        answerStatus(DeviceErrorCode::UnknownResource);
    }
    // operator[] would create an empty entry for an unknown name, which is why the check above
    // comes first.
    CusConEntry &entry = mCusCons[name];
    const quint8 flags = quint8(payload.at(0));
    QByteArray data = payload.mid(LiveHeadSize);

    // This flag bypasses the controller as a whole. The first data byte holds the new state, and
    // position and type are not looked at.
    if (flags & 0x02) {
        if (data.isEmpty()) {
            qWarning() << "Missing bypass flag in tV2CusConLiveCommandMsg";
            answerStatus(DeviceErrorCode::BadRequest);
        }
        const bool bypass = data.at(0) != 0;
        qDebug() << "Setting CusCon Bypass on" << name << entry.values.isBypass << bypass;
        entry.values.isBypass = bypass;
    } else {
        // char may be signed: without the cast, a byte of 200 could turn into a negative position
        // that passes the range check.
        const int position = quint8(payload.at(LivePositionOffset));
        const auto type = CusConCtlType(quint8(payload.at(LiveTypeOffset)));
        if (position >= int(entry.definition.controls.size()) || position >= entry.values.ctlValues.size()) {
            qWarning() << "ctlPosition" << position << "not existant in cusCon" << name;
            answerStatus(DeviceErrorCode::UnknownResource);
        }
        const Tebik::CusConCtlDefinition &control = entry.definition.controls[size_t(position)];
        // The type decides how the data bytes are decoded, so it must agree with the definition
        // before they are read.
        if (type != control.type) {
            qWarning() << "ctlType mismatch in cusCon" << name << ": got" << int(type) << "expected"
                       << int(control.type);
            answerStatus(DeviceErrorCode::UnknownResource);
        }
        const std::optional<QVariant> value =
            binaryConverter()->cusConValueFromBytes(data, type, LiveValueDescriptionTypeId);
        if (!value) {
            qWarning() << "FAIL: unknown ctlType";
            answerStatus(DeviceErrorCode::UnknownResource);
        }
        Tebik::CusConValue &stored = entry.values.ctlValues[position];
        // Bit 0 bypasses this one control and is stored along with its value; the mute case does
        // not use it.
        const bool bypass = flags & 0x01;
        switch (stored.type) {
        case CusConCtlType::Gain:
        case CusConCtlType::Delay:
        case CusConCtlType::EqParametric:
            qDebug().noquote() << "Setting" << typeName(type) << "on" << name << position << valueText(stored.value)
                               << (stored.isBypass ? "BYPASS" : "-") << "-->" << valueText(*value)
                               << (bypass ? "BYPASS" : "-");
            stored.value = *value;
            stored.isBypass = bypass;
            break;
        case CusConCtlType::Mute: {
            qDebug().noquote() << "Setting absolute" << typeName(type) << "on" << name << position
                               << valueText(stored.value) << "-->" << valueText(*value);
            const auto mute = value->value<Tebik::CusConMuteValue>();
            // A mute command has to name one of the two definite states; NoState is refused.
            if (mute != Tebik::CusConMuteValue::NotMuted && mute != Tebik::CusConMuteValue::Muted)
                answerStatus(DeviceErrorCode::BadRequest);
            requireLivePreset();
            for (const Tebik::CusConValueAddress &connection : control.connections) {
                // One connection may lead to several outputs, and each of them gets the same
                // state. The stored control value is not touched.
                const auto outputs = Amp2::channelOutputMap(*mLivePreset, connection.address);
                for (const Tebik::TIAddr &output : outputs)
                    mLivePreset->item(output)->setChildValue(QStringLiteral("mute"),
                                                             mute == Tebik::CusConMuteValue::Muted);
            }
            // Saved once, after the outputs of all connections have been set.
            storeLiveImage();
            break;
        }
        default:
            qWarning() << "FAIL: unsupported ctlCategory";
            answerStatus(DeviceErrorCode::UnknownResource);
        }
    }
    // Reached by accepted commands, whether they changed a bypass or a value.
    updateStatusEntry();
}

void Amp2MockDevice::removeCusCon(const Message &message)
{
    const QByteArray name = cusConName(message);
    // Both checks come before take(), so a failed request leaves the controller installed.
    installedCusCon(name);
    requireLivePreset();
    // take() removes the entry from the map, so its values are applied from this copy.
    const CusConEntry entry = mCusCons.take(name);
    applyCusConValues(entry.definition, entry.values, *mLivePreset);
    // Runs after the offsets were added and before the image is stored, so what is stored is the
    // normalized preset.
    mLivePreset->deviceItem()->normalizeInvalidValues();
    storeLiveImage();
    updateStatusEntry();
}

QByteArray Amp2MockDevice::cusConValuesBlock(const Message &message)
{
    const CusConEntry &entry = installedCusCon(cusConName(message));
    return binaryConverter()->cusConValuesToTlv(entry.values);
}

void Amp2MockDevice::handleCusConValues(const Message &message)
{
    const QByteArray name = cusConName(message);
    if (!mCusCons.contains(name)) {
        qWarning() << "Received CusConTransfer reffering to non-existing cusCon:" << name;
        answerStatus(DeviceErrorCode::UnknownResource);
    }
    CusConEntry &entry = mCusCons[name];
    const std::optional<Tebik::CusConValues> values = binaryConverter()->cusConValuesFromTlv(message.blockData());
    if (!values) {
        qWarning() << "Received broken CusCon values:" << message.blockData().toHex();
        answerStatus(DeviceErrorCode::BadRequest);
    }
    for (const Tebik::CusConValue &value : values->ctlValues) {
        // Mutes are set by live command. A value set may contain mute controls, but they have to
        // be in NoState.
        if (value.type == CusConCtlType::Mute
            && value.value.value<Tebik::CusConMuteValue>() != Tebik::CusConMuteValue::NoState) {
            qWarning() << "Setting Mute state via MsgCusConTransfer is not supported => BAD_REQUEST";
            answerStatus(DeviceErrorCode::BadRequest);
        }
    }
    if (!entry.definition.acceptsValues(*values)) {
        qWarning() << "Received inconsistent CusCon values:" << message.blockData().toHex();
        answerStatus(DeviceErrorCode::BadRequest);
    }
    // Replaces the whole set at once, including the controller's bypass. Any refusal above leaves
    // the previous values in force.
    entry.values = *values;
    updateStatusEntry();
}

} // namespace Tebil
