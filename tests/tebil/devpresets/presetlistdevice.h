#pragma once
// A device of type 176 on a scripted communicator with the real user preset
// list syncer, whose list a test fills through a real list read.

#include "tebik/device/presets/presetlistsynceruserbase.h"
#include "tebik/protocol/connectioninfo.h"

#include "scriptedcommunicator.h"
#include "syncerdevice.h"

#include <QHostAddress>

namespace DevPresetTest {

class PresetListDevice
{
public:
    explicit PresetListDevice(const QString &name)
    {
        Tebik::DeviceData::Block &b = *device.data.rawBlock();
        b[0] = quint8(176);
        b[4 + 3] = 1; // firmware 1.0.0.0
        b[65] = 4;
        device.data.setName(name);
        syncer = new Tebik::PresetListSyncerUserBase(&device);
        device.setPresetListSyncer(syncer);
    }

    //! Reads the list from the device, which answers with these names at positions 0, 1, ...
    void answerList(const QList<const char *> &names)
    {
        syncer->retrievePresetList();
        ZuvTest::pump();
        ZuvTest::ScriptedAnswers side(communicator);
        QByteArray block = ZuvTest::hex("50 00 FF 00 04 FF 00 00");
        for (int i = 0; i < names.size(); ++i)
            block.append(ZuvTest::listRecord(Tebik::PresetInfoList::Index{quint8(i), false, 0}, names.at(i)));
        side.block(QStringLiteral("list"), block);
        side.timeout(QStringLiteral("active"));
    }

    ZuvTest::ScriptedCommunicator communicator;
    ZuvTest::SyncerDevice device{&communicator, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.148"))), 1};
    Tebik::PresetListSyncerUserBase *syncer = nullptr;
};

} // namespace DevPresetTest
