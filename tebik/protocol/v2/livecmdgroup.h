#pragma once

#include "tebik/preset/tree/tiaddr.h"
#include "tebik/protocol/devicecommand.h"
#include "tebik/protocol/v2/tv2livecommandmsg.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

#include <utility>

namespace Tebik {

class AbstractDeviceCommandFactory;
class DPreset;

//! One live command: its head and the string value bytes (empty unless the head announces a string).
using LiveCmd = std::pair<tV2LiveCommandMsg, QByteArray>;

/*!
 * Live commands in message order: the payload of a type-1 message, by which
 * single parameter changes travel to and from a synchronised device.
 */
class LiveCmdGroup
{
public:
    LiveCmdGroup() = default;
    explicit LiveCmdGroup(const QList<LiveCmd> &commands)
        : mCommands(commands)
    {
    }

    /*!
     * Parses a received payload. Malformed input (unsupported CRT flags, a
     * string length that is negative or beyond the payload) gives an empty
     * group; trailing bytes shorter than a head are ignored.
     */
    static LiveCmdGroup fromBytes(QByteArray payload);
    //! The payload: every head followed by its value bytes.
    QByteArray toBytes() const;

    //! "Cmd[5, 2][3, 1] -> 7" for one command, "Group { a; b }" otherwise.
    QString toString() const;
    static QString commandText(const LiveCmd &command);

    /*!
     * The command that sets the item at \a address ("/device/..." or a
     * routing-matrix cell "/matrix/...") to its value in \a preset. Throws
     * ChildNotFoundError when the preset has no such item or cell, and
     * IllegalItemData when the value has no binary form, TreeItemDataOutOfRange
     * for an element index outside 0..255.
     */
    static LiveCmd liveCmdForItem(const TIAddr &address, const DPreset &preset, quint8 flag);
    /*!
     * A command for \a address with an int32 value and no string. Like
     * liveCmdForItem, throws TreeItemDataOutOfRange for an element index
     * outside 0..255, which the one-byte index field cannot carry.
     */
    static LiveCmd liveCmdWithValue(const TIAddr &address, qint32 value, bool flag);

    /*!
     * The one protocol-2 message (type 1, EXP, the whole device) that carries
     * the group, finished by the factory. Empty for a protocol-1 factory,
     * which has no live commands.
     */
    QList<DeviceCommand> toCommands(const AbstractDeviceCommandFactory *factory) const;

    const QList<LiveCmd> &commands() const { return mCommands; }
    void append(const LiveCmd &command) { mCommands.append(command); }
    int size() const { return mCommands.size(); }
    bool isEmpty() const { return mCommands.isEmpty(); }

    bool operator==(const LiveCmdGroup &other) const { return mCommands == other.mCommands; }
    bool operator!=(const LiveCmdGroup &other) const { return !(*this == other); }

private:
    QList<LiveCmd> mCommands;
};

//! The address under which live commands name preset items: /device.
TIAddr deviceRootAddress();

//! The preset address named by a received head, below /device; pairs with tag code 0 are skipped.
TIAddr modelAddressFromPayload(const tV2LiveCommandMsg &head);

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::LiveCmdGroup)
