#pragma once
// Devices for the device-table tests: test devices with the real preset-list
// syncer on the scripted communicator, whose per-component device data and
// preset lists the test writes, registered with a real device manager.

#include "tebik/config/dcruniversal.h"
#include "tebik/device/presets/presetlistsynceramp2.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebil/devices/devicemanager.h"

#include "answers.h"
#include "scriptedcommunicator.h"
#include "syncerdevice.h"
#include "testdevice.h"
#include "testutil.h"

#include <QBitArray>
#include <QIcon>
#include <QMetaMethod>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QtEndian>

#include <cstring>
#include <optional>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ZuvTest {

struct BlockSpec {
    quint16 type = 273;
    quint32 firmware = 0x01020304;
    const char *name = "Device";
    quint8 vendor = 29;
    quint8 byte3 = 0;
    quint16 optionFlags = 0;
};

inline Tebik::DeviceData::Block makeBlock(const BlockSpec &spec)
{
    Tebik::DeviceData::Block b{};
    qToLittleEndian<quint16>(spec.type, b.data());
    b[3] = spec.byte3;
    qToLittleEndian<quint32>(spec.firmware, b.data() + 4);
    qToLittleEndian<quint16>(spec.optionFlags, b.data() + 10);
    std::memcpy(b.data() + 33, spec.name, std::strlen(spec.name));
    b[65] = spec.vendor;
    return b;
}

//! A preset of one component's list; state 2 marks it incompatible.
struct ListEntry {
    Tebik::PresetInfoList::Index index;
    const char *name;
    int state = 0;
};

inline QByteArray componentListBlock(const QList<ListEntry> &entries)
{
    QByteArray block = hex("10 00 FF 00");
    for (const ListEntry &e : entries) {
        QByteArray r = listRecord(e.index, e.name);
        if (e.state == 2)
            r[0] = char(quint8(r.at(0)) | 0x04);
        else if (e.state == 1)
            r[0] = char(quint8(r.at(0)) | 0x02);
        block.append(r);
    }
    return block;
}

//! A device whose blocks, online bits and lists the test sets.
class TableDevice : public SyncerDevice
{
public:
    TableDevice(ScriptedCommunicator *communicator, const Tebik::ConnectionInfo &connection,
                const QList<BlockSpec> &blocks)
        : SyncerDevice(communicator, connection, blocks.size())
    {
        data.clear();
        for (const BlockSpec &spec : blocks)
            data.append(makeBlock(spec));
        online = QBitArray(blocks.size(), true);
        uid = ScriptedCommunicator::kUid;
        const int type = blocks.isEmpty() ? 0 : blocks.first().type;
        if (type == 176 || type == 177)
            setPresetListSyncer(new Tebik::PresetListSyncerAmp2(this, type == 177));
        else
            setPresetListSyncer(new Tebik::PresetListSyncerUserBase(this));
    }

    void setAllOnline(bool on)
    {
        online.fill(on);
        Q_EMIT onlineStateChanged(this);
    }
    void changeData(const QList<BlockSpec> &blocks)
    {
        data.clear();
        for (const BlockSpec &spec : blocks)
            data.append(makeBlock(spec));
        Q_EMIT deviceDataChanged(this);
    }
};

//! Plain coloured icons, as far as the table asks for them; the application installs the themed ones.
class PlainIconProvider : public Tebik::GlobalStyleParams::IconProvider
{
public:
    QIcon pixmapIcon(const QString &, int, const QString &) override { return icon(); }
    QIcon svgIcon(const QString &, int, const QString &) override { return icon(); }
    QIcon muteIcon() override { return icon(); }
    QIcon numberIcon(int, bool) override { return icon(); }

private:
    static QIcon icon()
    {
        QPixmap pixmap(8, 8);
        pixmap.fill(Qt::darkGray);
        return QIcon(pixmap);
    }
};

inline void ensureIconProvider()
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    if (style && !style->iconProvider())
        style->applyStyle(QString(), QString(), std::make_unique<PlainIconProvider>());
}

//! Takes any request, so that the model offers every action its rules allow.
class RequestSink : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    int count = 0;

public Q_SLOTS:
    void take() { ++count; }
};

//! Connects every "...Requested" signal of the model to \a sink.
inline void connectAllRequests(QObject *model, RequestSink *sink)
{
    const QMetaObject *meta = model->metaObject();
    const QMetaMethod take = sink->metaObject()->method(sink->metaObject()->indexOfSlot("take()"));
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal && method.name().endsWith("Requested"))
            QObject::connect(model, method, sink, take);
    }
}

class DeviceTableFixture : public ::testing::Test
{
protected:
    static const Tebil::DCRUniversal &repository()
    {
        static const Tebil::DCRUniversal repo;
        return repo;
    }

    DeviceTableFixture()
        : manager(&repository(), QHostAddress(QStringLiteral("127.0.0.180")))
    {
        ensureIconProvider();
    }

    //! A device that is not yet announced.
    TableDevice *makeDevice(const QList<BlockSpec> &blocks,
                            const Tebik::ConnectionInfo &connection = Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.181"))))
    {
        devices.push_back(std::make_unique<TableDevice>(&communicator, connection, blocks));
        return devices.back().get();
    }
    //! Announced through the device manager, which gives it its family's sync manager.
    TableDevice *addDevice(const QList<BlockSpec> &blocks,
                           const Tebik::ConnectionInfo &connection = Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.181"))))
    {
        TableDevice *device = makeDevice(blocks, connection);
        manager.addDevice(device);
        pump();
        return device;
    }

    /*!
     * Answers every list read still waiting with the component's list, then
     * lets the reference reads time out; with \a active the first of them
     * reports that preset as active.
     */
    void loadLists(const QList<QList<ListEntry>> &componentLists,
                   std::optional<Tebik::PresetInfoList::Index> active = std::nullopt, bool dirty = false)
    {
        for (int guard = 0; guard < 16; ++guard) {
            bool answered = false;
            for (int i = 0; i < communicator.queued.size(); ++i) {
                const Tebik::DeviceCommand cmd = communicator.queued.at(i);
                if (answeredCommands.contains(i) || kindOf(cmd) != QStringLiteral("list"))
                    continue;
                answeredCommands.insert(i);
                const quint8 component = headOf(cmd)->component();
                const int c = component < componentLists.size() ? component : 0;
                answerPayload(communicator, cmd, hex("00 00 00 00"), componentListBlock(componentLists.value(c)));
                answered = true;
                pump();
            }
            for (int i = 0; i < communicator.queued.size(); ++i) {
                const Tebik::DeviceCommand cmd = communicator.queued.at(i);
                if (answeredCommands.contains(i) || kindOf(cmd) != QStringLiteral("active"))
                    continue;
                answeredCommands.insert(i);
                if (active)
                    answerPayload(communicator, cmd, activeAnswer(*active, *active, dirty));
                else
                    communicator.reportTimeout(cmd);
                answered = true;
                pump();
            }
            if (!answered)
                break;
        }
    }
    //! Asks the device's syncer for its lists and answers as loadLists does.
    void readLists(TableDevice *device, const QList<QList<ListEntry>> &componentLists,
                   std::optional<Tebik::PresetInfoList::Index> active = std::nullopt, bool dirty = false)
    {
        device->presetListSyncer()->retrievePresetList();
        pump();
        loadLists(componentLists, active, dirty);
    }

    ScriptedCommunicator communicator;
    Tebil::DeviceManager manager;
    std::vector<std::unique_ptr<TableDevice>> devices;
    QSet<int> answeredCommands;
};

} // namespace ZuvTest
