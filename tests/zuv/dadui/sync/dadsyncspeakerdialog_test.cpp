// The sync direction dialog of a beam-steered loudspeaker system linked to a
// simulated beam-steering array on loopback (manager on 127.0.29.11, array on
// 127.0.29.12): the system stands on the beam-system world's real presets.
#include "beamsystemworld.h"
#include "hostfixture.h"

#include "zuv/dadui/sync/dadsyncamp2dialog.h"

#include "tebil/cus/manager.h"
#include "tebil/devices/syncmanagerspeaker.h"
#include "tebil/mock/bsamockdevice.h"
#include "tebil/mock/virtualdevicespec.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/mapping/devicemapper.h"
#include "tebil/scenario/mapping/mappedspeaker.h"

#include "tebik/device/device.h"
#include "tebik/preset/device/modelidententry.h"
#include "tebik/preset/tree/dpreset.h"

#include "waituntil.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>

namespace {

using Zuv::Dad::DadSyncSpeakerDialog;
using Zuv::Dad::SyncDirectionDialog;
using ZuvTest::waitUntil;

constexpr quint16 BoxModelId = 21;

QHostAddress speakerIp(int n)
{
    return QHostAddress(QStringLiteral("127.0.29.%1").arg(n));
}

template<class W>
W *child(QWidget &dialog, const char *name)
{
    return dialog.findChild<W *>(QString::fromLatin1(name));
}

class SpeakerDialog : public BeamSystemWorld::World
{
protected:
    SpeakerDialog()
        : deviceManager(&repository(), speakerIp(11))
    {
        bound = HostTest::pollHostQuickly(deviceManager, host, speakerIp(11), speakerIp(12));
        deviceManager.ipExchanger()->setOnlineTimeoutMs(600);
    }

    /*!
     * A one-box beam system linked to a simulated array named "Array" that
     * carries the box's DSP model; null when the pair does not settle.
     */
    Tebil::MappedSpeaker *link()
    {
        Placement placement;
        placement.boxes = 1;
        system = addBeamSystem(placement);
        if (!system)
            return nullptr;
        // The first DSP's model is part of the system's type id.
        system->setValue(QStringLiteral("dsp.model_id"), int(BoxModelId));

        Tebil::VirtualDeviceSpec spec = Tebil::defaultMockDeviceData(&repository());
        Tebik::DeviceData::Block block{};
        block[0] = quint8(273 & 0xFF);
        block[1] = quint8(273 >> 8);
        block[27] = 1;
        spec.deviceData = Tebik::DeviceData(QList<Tebik::DeviceData::Block>{block});
        spec.setTypeId(Tebik::DeviceSpecMini(29, Tebik::DeviceTypeId(273), {BoxModelId}));
        spec.setName(QStringLiteral("Array"));
        array = std::make_unique<Tebil::BsaMockDevice>(spec, &repository(), *system->uniqueId());
        array->applyDescriptionEntries(
            {Tebik::ModelIdentEntry::forUpload(QStringLiteral("Box"), BoxModelId).toByteArray()});
        array->setLivePreset(*system->dspPreset());

        mapper = std::make_unique<Tebil::DeviceMapper>(&deviceManager, &cusManager, manager.get(),
                                                       configuration.get());
        auto *mapped = qobject_cast<Tebil::MappedSpeaker *>(mapper->findMappedDevice(system));
        host.addComponent(array.get());
        deviceManager.initIpPolling();
        if (!mapped || !waitUntil([&] { return found.count() >= 1; }, 5000))
            return nullptr;
        device = found.first().at(0).value<Tebik::Device *>();
        const bool settled = waitUntil([&] {
            return mapped->syncState() == Tebil::Dad::ReadyToSync || mapped->syncState() == Tebil::Dad::InSync;
        }, 5000);
        if (!settled)
            ADD_FAILURE() << "state " << mapped->syncState();
        return settled ? mapped : nullptr;
    }

    Tebil::MockDeviceHost host;
    bool bound = false;
    Tebil::DeviceManager deviceManager;
    QSignalSpy found{&deviceManager, &Tebil::DeviceManager::deviceFound};
    Tebil::Cus::Manager cusManager{&deviceManager, &repository()};
    std::unique_ptr<Tebil::DeviceMapper> mapper;
    std::unique_ptr<Tebil::BsaMockDevice> array;
    Tebil::BeamLoudspeakerSystemObject *system = nullptr;
    Tebik::Device *device = nullptr;
};

TEST_F(SpeakerDialog, OpensOnTheSimplePageAndSyncsFromOrToTheDevice)
{
    ASSERT_TRUE(bound);
    Tebil::MappedSpeaker *mapped = link();
    ASSERT_NE(mapped, nullptr);
    ASSERT_EQ(mapped->syncState(), Tebil::Dad::ReadyToSync) << "the names differ";
    ASSERT_TRUE(mapped->devicePresetAccepted());

    {
        DadSyncSpeakerDialog dialog(mapped);
        EXPECT_EQ(child<QStackedWidget>(dialog, "stack")->currentWidget()->objectName(),
                  QStringLiteral("simplePage"));
        EXPECT_EQ(dialog.findChild<QRadioButton *>(QStringLiteral("presetLibFromDadButton")), nullptr);
        EXPECT_EQ(child<QRadioButton>(dialog, "nameFromDadButton")->text(), system->name());
        EXPECT_EQ(child<QRadioButton>(dialog, "nameFromDeviceButton")->text(), QStringLiteral("Array"));
        EXPECT_EQ(child<QRadioButton>(dialog, "audioFromDadButton")->text(), QStringLiteral("(UI State)"));
        auto *audioFromDevice = child<QRadioButton>(dialog, "audioFromDeviceButton");
        EXPECT_NE(audioFromDevice->text(), QStringLiteral("(Not Readable)"));
        EXPECT_TRUE(audioFromDevice->property("fake_check").toBool()) << "importable";
        EXPECT_FALSE(child<QRadioButton>(dialog, "nameFromDadButton")->property("fake_check").isValid());
        const QPixmap nameMark = child<QLabel>(dialog, "nameInSyncLabel")->pixmap(Qt::ReturnByValue);
        EXPECT_EQ(nameMark.cacheKey(), SyncDirectionDialog::markPixmap(false).cacheKey());
        EXPECT_TRUE(child<QPushButton>(dialog, "syncFromButton")->isEnabled());
        EXPECT_TRUE(child<QPushButton>(dialog, "syncToButton")->isEnabled());
        child<QPushButton>(dialog, "syncFromButton")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(waitUntil([&] { return system->name() == QStringLiteral("Array"); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return mapped->syncState() == Tebil::Dad::InSync; }, 5000)) << mapped->syncState();

    // Everything agrees: both name buttons are disabled and the dialog only closes.
    DadSyncSpeakerDialog dialog(mapped);
    EXPECT_FALSE(child<QRadioButton>(dialog, "nameFromDadButton")->isEnabled());
    EXPECT_FALSE(child<QRadioButton>(dialog, "nameFromDeviceButton")->isEnabled());
    EXPECT_FALSE(child<QRadioButton>(dialog, "audioFromDadButton")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "syncFromButton")->isEnabled());
    EXPECT_TRUE(child<QLabel>(dialog, "nameArrowLabel")->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(SpeakerDialog, AnUnreadableDevicePresetForcesTheDadSide)
{
    ASSERT_TRUE(bound);
    Tebil::MappedSpeaker *mapped = link();
    ASSERT_NE(mapped, nullptr);
    mapped->syncManager()->setItemState(Tebil::SyncCategory::Preset, Tebil::AbstractSyncManager::Unreadable);
    ASSERT_FALSE(mapped->devicePresetAccepted());

    DadSyncSpeakerDialog dialog(mapped);
    auto *audioFromDad = child<QRadioButton>(dialog, "audioFromDadButton");
    auto *audioFromDevice = child<QRadioButton>(dialog, "audioFromDeviceButton");
    EXPECT_EQ(audioFromDevice->text(), QStringLiteral("(Not Readable)"));
    EXPECT_FALSE(audioFromDevice->isEnabled());
    EXPECT_FALSE(audioFromDevice->property("fake_check").toBool());
    EXPECT_TRUE(audioFromDad->isChecked());
    EXPECT_FALSE(child<QPushButton>(dialog, "syncFromButton")->isEnabled());
}

} // namespace
