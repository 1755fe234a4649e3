#pragma once
// A user-preset model over a scripted amplifier-module device whose preset
// list the test writes record by record, with the sync manager and the real
// configuration repository.

#include "tebik/binpreset/presetmapping.h"
#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebil/devices/syncmanageramp.h"
#include "tebil/devicesui/deviceuserpresetmodel.h"

#include "countingiconprovider.h"
#include "syncfixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <algorithm>
#include <cstring>
#include <memory>

namespace ModelTest {

using Index = Tebik::PresetInfoList::Index;
using Tebil::DeviceUserPresetModel;
using ZuvTest::pump;

constexpr int AmpDeviceType = 65;

//! One user preset as the device lists it.
struct Listed
{
    Index index;
    const char *name;
    int state = 0;
    Index base = Index(0, false, 0);
};

//! A full list block of one component, with fallback mapping entries for the given primaries.
inline QByteArray listBlockOf(const QList<Listed> &presets, const QList<Index> &fallbackPrimaries = {})
{
    QByteArray block(4, '\0');
    block[0] = char(fallbackPrimaries.isEmpty() ? 0x10 : 0x10 | 0x08 | 0x20 | 0x40);
    block[2] = char(0xFF);
    if (!fallbackPrimaries.isEmpty()) {
        block.append(char(4));
        block.append(char(1));
        block.append(char(fallbackPrimaries.size()));
        block.append('\0');
        for (const Index &primary : fallbackPrimaries) {
            Tebik::tFallbackMappingRecord r{};
            r.primaryPosition = primary.position;
            r.primaryBank = primary.bank;
            r.fallbackPosition = 100;
            block.append(reinterpret_cast<const char *>(&r), int(sizeof r));
        }
    }
    for (const Listed &p : presets) {
        Tebik::PresetInfoList::Record r{};
        r.flags = quint8((p.index.up ? 0x01 : 0) | (p.state == 1 ? 0x02 : 0) | (p.state == 2 ? 0x04 : 0));
        r.bank = p.index.bank;
        r.position = p.index.position;
        r.baseBank = p.base.bank;
        r.basePosition = p.base.position;
        // A wire field: filled up to its size, not necessarily terminated.
        std::memcpy(r.name, p.name, std::min(std::strlen(p.name), sizeof r.name));
        block.append(reinterpret_cast<const char *>(&r), int(sizeof r));
    }
    return block;
}

//! A scripted amplifier module with its own syncer.
struct ScriptedAmp
{
    ScriptedAmp(ZuvTest::ScriptedCommunicator &communicator, const char *address, quint32 firmware)
        : device(&communicator, address, AmpDeviceType)
    {
        Tebik::DeviceData::Block &b = *device.data.rawBlock();
        for (int i = 0; i < 4; ++i)
            b[4 + i] = quint8(firmware >> (8 * i));
        syncer = new Tebik::PresetListSyncerUserBase(&device);
        device.setPresetListSyncer(syncer);
        manager = std::make_unique<Tebil::SyncManagerAmp>(live.get(), &device, nullptr);
    }

    SyncTest::PresetDevice device;
    Tebik::PresetListSyncerUserBase *syncer = nullptr;
    std::unique_ptr<Tebik::DPreset> live = SyncTest::preset(6501);
    std::unique_ptr<Tebil::SyncManagerAmp> manager;
};

//! Firmware 1.0.3.4: user presets with the up flag, reordering, base names.
constexpr quint32 ReorderingFirmware = 0x01000304u;
//! Firmware 1.0.0.0: user presets in bank 0 without the up flag; no reordering.
constexpr quint32 LegacyFirmware = 0x01000000u;

class ModelFixture : public ::testing::Test
{
protected:
    explicit ModelFixture(quint32 firmware = ReorderingFirmware)
        : amp(communicator, "127.0.0.160", firmware)
    {
        // The application installs the icon factory at start.
        static WidgetsTest::ProviderLog iconLog;
        Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
        if (!style->iconProvider())
            style->applyStyle(QString(), QString(), std::make_unique<WidgetsTest::CountingIconProvider>(&iconLog));
    }

    DeviceUserPresetModel &model()
    {
        if (!mModel) {
            mModel = std::make_unique<DeviceUserPresetModel>(amp.manager.get(), &SyncTest::repository(), nullptr,
                                                             nullptr);
            tester = std::make_unique<QAbstractItemModelTester>(
                mModel.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
        }
        return *mModel;
    }

    //! The device answers a list read with these presets.
    void deliver(ScriptedAmp &target, const QList<Listed> &presets, const QList<Index> &fallbacks = {})
    {
        target.syncer->retrievePresetList();
        pump();
        side.block(QStringLiteral("list"), listBlockOf(presets, fallbacks));
    }
    void deliver(const QList<Listed> &presets, const QList<Index> &fallbacks = {})
    {
        deliver(amp, presets, fallbacks);
    }

    QString cell(int row, int column = 0, int role = Qt::DisplayRole)
    {
        return model().data(model().index(row, column), role).toString();
    }
    QStringList names()
    {
        QStringList out;
        for (int r = 0; r < model().rowCount(); ++r)
            out << cell(r);
        return out;
    }
    QList<QAction *> actions(int row, int role)
    {
        return model().data(model().index(row, role == DeviceUserPresetModel::MenuActionsRole ? 3 : 0), role)
            .value<QList<QAction *>>();
    }
    //! The positions of the newest reorder command.
    QList<int> sentOrder()
    {
        pump();
        for (int i = communicator.queued.size() - 1; i >= 0; --i) {
            if (ZuvTest::kindOf(communicator.queued.at(i)) == QStringLiteral("reorder")) {
                QList<int> order;
                for (char c : SyncTest::payloadOf(communicator.queued.at(i)).mid(4))
                    order << quint8(c);
                return order;
            }
        }
        return {};
    }

    ZuvTest::ScriptedCommunicator communicator;
    ZuvTest::ScriptedAnswers side{communicator};
    ScriptedAmp amp;
    std::unique_ptr<DeviceUserPresetModel> mModel;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

inline Index up(quint8 position)
{
    return Index(position, true, 0);
}

} // namespace ModelTest
