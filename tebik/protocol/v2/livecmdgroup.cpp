/*
 * Converts live commands between preset items, plain values and payload bytes. On the way out,
 * liveCmdForItem or liveCmdWithValue fills a head through encodeAddress, toBytes joins heads and
 * value bytes, and toCommands wraps the result in one message. On the way in, fromBytes cuts a
 * payload into commands and modelAddressFromPayload turns a head's pairs back into a path. The
 * first address element is never encoded, so the receiving side puts /device in its place.
 */
#include "tebik/protocol/v2/livecmdgroup.h"

#include "tebik/binpreset/livecommandcodes.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/signal/routingitem.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/v2/v2devicecommandfactory.h"

#include <QDebug>
#include <QStringList>
#include <QVariant>

namespace Tebik {

namespace {

const QString kDevice = QStringLiteral("device");
const QString kMatrix = QStringLiteral("matrix");

//! Writes the elements below the first into the head, the deepest into the first pair.
void encodeAddress(tV2LiveCommandMsg &head, const TIAddr &address)
{
    // For three elements, j = 1 goes to pair 1 and j = 2 to pair 0. An address with no element
    // below the first leaves every pair zero.
    const int n = address.size();
    for (int j = 1; j < n; ++j) {
        const int pair = n - j - 1;
        const TIAddr::Element &element = address.at(j);
        // Pairs run from 0 to 4. With seven elements, j = 1 would need pair 5, so the element
        // nearest the root is left out while the deeper ones are still written.
        if (pair >= tV2LiveCommandMsg::AddressPairs) {
            qWarning().noquote() << "Live cmd address too deep, dropping element" << element.tag << "of"
                                 << address.toString();
            continue;
        }
        // One byte on the wire: a wrapped index would name another child on the device.
        if (element.index < 0 || element.index > 0xFF)
            throw TreeItemDataOutOfRange(element.index, element.tag);
        const quint8 code = lookupNameTable(element.tag);
        if (code == 0)
            qWarning().noquote() << "Live cmd address has tag without code:" << element.tag;
        head.address[pair].tagCode = code;
        head.address[pair].index = quint8(element.index);
    }
}

} // namespace

LiveCmdGroup LiveCmdGroup::fromBytes(QByteArray payload)
{
    LiveCmdGroup group;
    // Each round takes one head and, if announced, its string off the front, so the next head
    // always starts at byte 0.
    while (payload.size() >= tV2LiveCommandMsg::Size) {
        const tV2LiveCommandMsg head = tV2LiveCommandMsg::fromBytes(payload.constData());
        payload.remove(0, tV2LiveCommandMsg::Size);

        const quint8 supported = tV2LiveCommandMsg::CrtString | tV2LiveCommandMsg::CrtIgnored;
        // Only bits 0 and 7 may be set. Returning a new group also discards the commands parsed
        // before this one.
        if (head.crtFlags & ~supported) {
            qWarning().noquote() << "Live cmd contains unsupported crt flags"
                                 << QStringLiteral("0b") + QString::number(head.crtFlags, 2);
            return LiveCmdGroup();
        }

        QByteArray value;
        if (head.hasString()) {
            const qint32 length = head.value;
            // This has to be tested by itself: a negative length would pass the size comparison
            // below.
            if (length < 0) {
                qWarning().noquote() << "Live cmd advertises invalid string length" << length;
                return LiveCmdGroup();
            }
            if (payload.size() < length) {
                qWarning().noquote() << "Live cmd advertises string of length" << length << "but only"
                                     << payload.size() << "bytes are left";
                return LiveCmdGroup();
            }
            value = payload.left(length);
            payload.remove(0, length);
        }
        group.mCommands.append({head, value});
    }
    return group;
}

QByteArray LiveCmdGroup::toBytes() const
{
    QByteArray bytes;
    for (const LiveCmd &command : mCommands)
        bytes += command.first.toBytes() + command.second;
    return bytes;
}

QString LiveCmdGroup::commandText(const LiveCmd &command)
{
    QString text;
    // Pairs print in wire order, deepest element first, up to the first pair with tag code 0.
    for (const tV2LiveCommandMsg::AddressPair &pair : command.first.address) {
        if (pair.tagCode == 0)
            break;
        text += QStringLiteral("[%1, %2]").arg(int(pair.tagCode)).arg(int(pair.index));
    }
    // The choice goes by the value bytes and not by the CRT flag, so a string announced with
    // length 0 prints as the number 0.
    if (command.second.isEmpty()) {
        text += QStringLiteral(" -> %1").arg(command.first.value);
    } else {
        // The value bytes end with a zero byte; the text stops there on either Qt version.
        const int end = command.second.indexOf('\0');
        text += QStringLiteral(" -> ") + QString::fromLatin1(end < 0 ? command.second : command.second.left(end));
    }
    return text;
}

QString LiveCmdGroup::toString() const
{
    // An empty group takes the "Group" form too, with nothing between the braces.
    if (mCommands.size() == 1)
        return QStringLiteral("Cmd") + commandText(mCommands.first());
    QStringList texts;
    for (const LiveCmd &command : mCommands)
        texts << commandText(command);
    return QStringLiteral("Group { ") + texts.join(QStringLiteral("; ")) + QStringLiteral(" }");
}

// Picks one of three encodings: a packed word for a matrix cell, an int32 for an item with a
// binary value, and zero-terminated text for the rest. The flag argument reaches the head only in
// the binary case.
LiveCmd LiveCmdGroup::liveCmdForItem(const TIAddr &address, const DPreset &preset, quint8 flag)
{
    tV2LiveCommandMsg head;
    encodeAddress(head, address);

    if (!address.isEmpty() && address.first().tag == kMatrix) {
        const QVariant cell = preset.value(address);
        // A cell outside the matrix would otherwise go out as an invented all-zero cell.
        if (!cell.isValid() || cell.userType() != qMetaTypeId<RoutingItem>())
            throw ChildNotFoundError(kMatrix, address.toString());
        // The cell is packed into 16 unsigned bits, so the int32 that carries it is never
        // negative.
        quint16 word = 0;
        packRoutingCell(word, cell.value<RoutingItem>());
        head.value = qint32(word);
        return {head, QByteArray()};
    }

    const TreeItem *item = preset.item(address);
    if (item->usesBinaryValue()) {
        head.value = item->description()->binaryValue(item->value());
        // Any nonzero flag becomes bit 0; the other flag bits stay clear.
        head.flags = flag ? 0x01 : 0x00;
        return {head, QByteArray()};
    }

    // The terminator counts towards the length: "abc" is sent with value 4. Even an empty text
    // therefore has one byte, which keeps commandText from printing it as a number.
    QByteArray text = item->value().toString().toLatin1();
    text.append('\0');
    head.crtFlags = tV2LiveCommandMsg::CrtString;
    head.value = text.size();
    return {head, text};
}

LiveCmd LiveCmdGroup::liveCmdWithValue(const TIAddr &address, qint32 value, bool flag)
{
    tV2LiveCommandMsg head;
    encodeAddress(head, address);
    head.value = value;
    head.flags = flag ? 0x01 : 0x00;
    return {head, QByteArray()};
}

QList<DeviceCommand> LiveCmdGroup::toCommands(const AbstractDeviceCommandFactory *factory) const
{
    // The cast also gives null for a null factory, so that case ends in the same warning and an
    // empty list.
    const auto *v2 = dynamic_cast<const V2DeviceCommandFactory *>(factory);
    if (!v2) {
        qWarning() << "Live cmd groups need a protocol-2 device";
        return {};
    }
    BasicHeader header;
    header.setType(V2DeviceCommandFactory::MsgLiveCommandGroup);
    header.setFlag(BasicHeader::EXP);
    header.setComponent(V2DeviceCommandFactory::WholeDevice);
    header.appendPayload(toBytes());
    return {v2->finishCommand(header)};
}

TIAddr deviceRootAddress()
{
    return TIAddr{kDevice};
}

// Walks the pairs from last to first because the wire holds the deepest element first. Pairs {5,
// 2}, {3, 1} become /device, then the tag of code 3 with index 1, then the tag of code 5 with
// index 2.
TIAddr modelAddressFromPayload(const tV2LiveCommandMsg &head)
{
    TIAddr address = deviceRootAddress();
    for (int i = tV2LiveCommandMsg::AddressPairs - 1; i >= 0; --i) {
        const tV2LiveCommandMsg::AddressPair &pair = head.address[i];
        if (pair.tagCode != 0)
            address = address.child(tagForCode(pair.tagCode), pair.index);
    }
    return address;
}

} // namespace Tebik
