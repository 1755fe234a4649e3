#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/protocol/v2/basicheader.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>

#include <functional>

class QUdpSocket;

namespace Tebik {
class LiveCmdGroup;
class MockDevice;
class MonitoringData;
} // namespace Tebik

namespace Tebil {

/*!
 * Puts simulated devices on the wire: the device side of protocol 2 behind a
 * real UDP socket (or any datagram line a caller feeds, such as a SLIP
 * serial line), so that the application's exchangers talk to them as to
 * hardware.
 *
 * The host answers discovery, plays the device side of block transfers in
 * both directions, hands every complete command to the simulated device of
 * the header's component and sends its reply or error. What the devices
 * report on their own (monitoring data, device-data changes, recalls) and
 * what a caller announces goes out as notifications carrying the device's
 * next action number. A firmware side answers version-record reads, keeps
 * firmware transfers, restarts after the update switch and fetches images
 * over TFTP.
 *
 * For failure cases the host can drop answers, fall silent, move to another
 * address or answer from another one. Messages go to whoever spoke to the
 * host last.
 */
class MockDeviceHost : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 DefaultPort = 5001;
    static constexpr int BlockSize = 512;

    //! One firmware or bootloader image transfer (message type 11) as the device took it.
    struct FirmwareTransfer {
        quint8 component = 0;
        bool bootloader = false;
        QByteArray image;
    };

    //! Sends one datagram on a line that is not a UDP socket.
    using Sender = std::function<void(const QByteArray &datagram)>;
    //! Whether the answer to a command goes out; the device handles the command either way.
    using AnswerFilter = std::function<bool(const Tebik::BasicHeader &command)>;

    explicit MockDeviceHost(QObject *parent = nullptr);
    ~MockDeviceHost() override;

    /*!
     * Listens on a UDP socket at the address and port; false when the socket
     * cannot be bound. Answers go back to the sender of each datagram.
     */
    bool bind(const QHostAddress &address, quint16 port = DefaultPort);
    //! The address the host listens on; null before bind().
    QHostAddress address() const;
    quint16 port() const;
    /*!
     * Serves a datagram line instead of a socket: received datagrams are
     * handed to receiveDatagram() by the caller, and everything the device
     * sends goes to the sender.
     */
    void setSender(Sender sender);
    //! One datagram that arrived on the caller's line.
    void receiveDatagram(const QByteArray &data);

    /*!
     * Serves the device as the next component (0, 1, ...). The device is not
     * owned; component 0 gives the host its unique id. Its monitoring data,
     * device-data changes and recalls go out as messages of that component.
     */
    void addComponent(Tebik::MockDevice *device);
    int componentCount() const { return mComponents.size(); }
    Tebik::MockDevice *component(int index) const;
    quint32 uniqueId() const;

    //! A silent host answers nothing and sends nothing, discovery included.
    void setSilent(bool silent);
    bool isSilent() const { return mSilent; }
    //! Whether discovery is answered; commands still are.
    void setAnswerDiscovery(bool answer) { mAnswerDiscovery = answer; }
    //! Asked once per command whether its answer goes out; null lets every answer go out.
    void setAnswerFilter(AnswerFilter filter) { mAnswerFilter = std::move(filter); }
    /*!
     * The device moved: the socket is bound again at the new address, with
     * the same port. False (and no socket) when it cannot be bound.
     */
    bool moveTo(const QHostAddress &address);
    /*!
     * Messages leave from another address (bound as well, same port), which
     * also takes commands; a null address sends from the host's own again.
     */
    bool setAnswerAddress(const QHostAddress &address);

    /*!
     * Sends a notification (NTF) of the type with the device's next action
     * number, as a device reports a change it made itself.
     */
    void sendNotification(quint8 type, const QByteArray &payload, quint8 component = 0);
    /*!
     * A change made on the device itself (at its front panel): the device
     * takes the group as a parameter write and, when it accepts it, the
     * group goes out as a type-1 notification. False when the device refused.
     */
    bool changeOnDevice(const Tebik::LiveCmdGroup &group, quint8 component = 0);
    //! The action number the next notification carries.
    quint8 nextActionNumber() const { return mNextAction; }

    //! How many of the latest commands are kept by default: a host may serve for hours.
    static constexpr int KeptCommands = 4096;
    /*!
     * Keeps at most this many of the latest commands (at least 0). Hundreds
     * of hosts serving for long keep their histories short, or the histories
     * fill for an hour and hide the memory of what they serve.
     */
    void setKeptCommands(int count);
    int keptCommands() const { return mKeptCommands; }
    //! The latest complete commands handed to a device, in order (firmware-side messages included).
    const QList<Tebik::BasicHeader> &commands() const { return mCommands; }
    //! Block data of each command in commands().
    const QList<QByteArray> &commandData() const { return mCommandData; }
    //! Discovery requests heard.
    int discoveryCount() const { return mDiscoveries; }

    // Firmware side.
    //! The 12-byte version record of a component: word 0, current bootloader, required bootloader.
    static QByteArray versionRecord(quint32 current, quint32 required, quint32 word0 = 0);
    //! Version record answered per component; zeros for one not set.
    void setVersionRecord(int component, const QByteArray &record) { mVersionRecords.insert(component, record); }
    /*!
     * After answering the update switch (type 12, "off"): silent this long,
     * then back with the records given by setVersionRecordAfterRestart; -1
     * stays silent.
     */
    void setRestartSilenceMs(int ms) { mRestartSilenceMs = ms; }
    void setVersionRecordAfterRestart(int component, const QByteArray &record)
    {
        mVersionRecordsAfterRestart.insert(component, record);
    }
    const QList<FirmwareTransfer> &firmwareTransfers() const { return mFirmwareTransfers; }
    int switchCount() const { return mSwitchCount; }
    /*!
     * Fetches a file over TFTP from the server as the host's own address,
     * acknowledging every block, as a protocol-1 device fetches its image.
     * Asked again while a fetch runs, it does nothing.
     */
    void fetchOverTftp(const QHostAddress &server, quint16 port, const QByteArray &name = "firmware.bin");
    QByteArray fetched() const { return mFetched; }
    bool isFetchDone() const { return mFetchDone; }

Q_SIGNALS:
    //! A complete command reached the device of its component.
    void commandReceived(Tebik::BasicHeader header, QByteArray blockData);

private:
    enum class Transfer { None, Receiving, Sending };

    void readSocket(QUdpSocket *socket);
    void handle(const QByteArray &data);
    void handleBlockPacket(const Tebik::BasicHeader &packet);
    void startReceiving(const Tebik::BasicHeader &command);
    void dispatch(const Tebik::BasicHeader &command, const QByteArray &blockData);
    void trimCommands();
    bool handleFirmwareSide(const Tebik::BasicHeader &command, const QByteArray &blockData, bool answer);
    void sendAnswer(const Tebik::BasicHeader &command, Tebik::BasicHeader reply, const QByteArray &blockData);
    void sendBlock(const Tebik::BasicHeader &request, quint16 blockNo);
    //! The start of a device message on the command's head: RES, the unique id and the given flags.
    Tebik::BasicHeader messageOn(const Tebik::BasicHeader &command, std::initializer_list<int> flags) const;
    //! An error reply with the device status.
    Tebik::BasicHeader errorOn(const Tebik::BasicHeader &command, quint32 status) const;
    void send(const QByteArray &data);
    void restart();
    void readTftp();
    void watch(Tebik::MockDevice *device, quint8 component);
    void sendMonitoring(const Tebik::MonitoringData &data, quint8 component);
    void sendDeviceData(quint8 component);
    void sendRecall(Tebik::PresetInfoList::Index idx, Tebik::PresetInfoList::Index baseIdx, bool dirty,
                    quint8 component);

    QUdpSocket *mSocket = nullptr;
    QUdpSocket *mAnswerSocket = nullptr;
    QUdpSocket *mTftp = nullptr;
    Sender mSender;
    QHostAddress mPeer;
    quint16 mPeerPort = 0;

    QList<QPointer<Tebik::MockDevice>> mComponents;
    bool mSilent = false;
    bool mAnswerDiscovery = true;
    AnswerFilter mAnswerFilter;
    quint8 mNextAction = 0;
    //! Whether a notification has gone out, so that the device has an action number to tell.
    bool mNotified = false;
    quint16 mOwnSeq = 0;

    Transfer mTransfer = Transfer::None;
    Tebik::BasicHeader mTransferCommand;
    QByteArray mTransferData;
    quint16 mTransferBlocks = 0;
    quint16 mNextBlock = 0;

    QList<Tebik::BasicHeader> mCommands;
    QList<QByteArray> mCommandData;
    int mKeptCommands = KeptCommands;
    int mDiscoveries = 0;

    QMap<int, QByteArray> mVersionRecords;
    QMap<int, QByteArray> mVersionRecordsAfterRestart;
    QList<FirmwareTransfer> mFirmwareTransfers;
    int mRestartSilenceMs = -1;
    int mSwitchCount = 0;
    quint16 mTftpBlock = 0;
    QByteArray mFetched;
    bool mFetchDone = false;
};

} // namespace Tebil
