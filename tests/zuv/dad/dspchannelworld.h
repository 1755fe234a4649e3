#pragma once
// Loudspeaker systems of the speaker-system fixture's library fed by DSP
// amplifiers whose stored user presets are the repository's own presets of
// their device type (configuration 251 for types 257 and 1025, 252 for 273,
// 6501 for a type without input FIRs). The manager's real devices model
// class holds them; only its amplifier objects are the test's, so that their
// out-port "amp.n" carries input n. The automatic EQs of the manager follow
// this devices model, and a routing model of its own connects them. The
// test classes carry no meta-object of their own, so that every test target
// can use the header.
#include "loudspeakerworld.h"
#include "scenariodbfixture.h"

#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/amplifiergenericobject.h"
#include "tebil/scenario/devices/deviceports.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/devices/routingmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/dpreset.h"

#include <QSqlQuery>

namespace DspChannelWorld {

//! An amplifier with its stored preset; out-port "amp.n" carries input n.
class FirAmplifier : public Tebil::AmplifierGenericObject
{
public:
    FirAmplifier(Tebil::AbstractPersistentObjectsModel *model, const QSqlRecord &record)
        : AmplifierGenericObject(model, record)
    {
        loadStoredPreset();
    }

    QStringList outPortIds() override
    {
        QStringList ports;
        const int inputs = mPreset ? mPreset->childCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("input")) : 0;
        for (int i = 0; i < inputs; ++i)
            ports << Tebil::ampOutputPortId(i);
        return ports;
    }
    QStringList inPortIds() override { return {}; }
    QList<Tebil::InputChannelRef> inputChannelsOfPort(const QString &outPortId) override
    {
        bool ok = false;
        const int input = outPortId.mid(4).toInt(&ok);
        if (!ok || !outPortId.startsWith(QStringLiteral("amp.")))
            return {};
        return {Tebil::InputChannelRef{Tebik::deviceInputAddr(input), 0}};
    }
    Tebik::DPreset *inputPreset(const Tebik::TIAddr &) override { return mPreset; }
    QString verifyPreset(const Tebik::DPreset *) override { return {}; }
    void presetRefChanged() override {}
};

class DevicesModel : public Tebil::DevicesModel
{
public:
    using Tebil::DevicesModel::DevicesModel;

protected:
    ObjectHandle createObjectFromRecord(const QSqlRecord &row) override
    {
        if (row.value(1).toInt() == Tebil::DeviceIdentity::Amplifier2)
            return makeHandle(new FirAmplifier(this, row));
        return Tebil::DevicesModel::createObjectFromRecord(row);
    }
};

class World : public LoudspeakerWorld::World
{
protected:
    World()
    {
        dspDevices = new DevicesModel(manager.get());
        dspDevices->reload();
        dspRouting = new Tebil::RoutingModel(dspDevices, manager.get());
        dspRouting->loadAll();
        manager->autoEqsModel()->setDevicesModel(dspDevices);
    }

    /*!
     * The repository's preset of the configuration type with the number of
     * inputs (multi-component presets have one), each with the number of EQ
     * bands when it is not negative.
     */
    static std::unique_ptr<Tebik::DPreset> channelPreset(int configType, int inputs = 1, int inputBands = -1)
    {
        auto preset = ScenarioDbTest::repository().createOwnedPreset(configType);
        const Tebik::TIAddr device{QStringLiteral("device")};
        if (preset->childCount(device, QStringLiteral("input")) != inputs)
            preset->setChildCount(device, QStringLiteral("input"), inputs);
        for (int i = 0; i < inputs && inputBands >= 0; ++i)
            preset->setChildCount(Tebik::deviceInputAddr(i), QStringLiteral("eq"), inputBands);
        return preset;
    }

    //! An amplifier of the device type storing the preset; its object in the DSP devices model.
    FirAmplifier *addAmplifier(const QString &name, int deviceType, const Tebik::DPreset &preset)
    {
        const int id = addDevice(Tebil::DeviceIdentity::Amplifier2, name,
                                 {{"device_type_id", deviceType}, {"vendor_id", 4}, {"model_id", 1},
                                  {"user_preset", Tebik::presetToXml(preset)}});
        dspDevices->reload();
        return dynamic_cast<FirAmplifier *>(dspObject(id));
    }

    //! A system of the fixture's library as the DSP devices model holds it.
    Tebil::LoudspeakerSystemObject *addSystem(const QString &systemId, const LoudspeakerWorld::Parts &parts,
                                              const QVariantMap &dsp = {})
    {
        const int id = place(systemId, parts, {}, {}, dsp)->id();
        dspDevices->reload();
        return qobject_cast<Tebil::LoudspeakerSystemObject *>(dspObject(id));
    }

    Tebil::DeviceObject *dspObject(int id) const
    {
        return qobject_cast<Tebil::DeviceObject *>(dspDevices->objectAt(dspDevices->rowOfId(id)));
    }

    void connect(Tebil::DeviceObject *amplifier, int input, Tebil::LoudspeakerSystemObject *system, int port)
    {
        route(amplifier->id(), Tebil::ampOutputPortId(input), system->id(), system->inPortIds().value(port));
        dspRouting->reload();
    }

    //! The systems, and only they, name the automatic EQ.
    void assign(const QList<Tebil::LoudspeakerSystemObject *> &systems, int autoEqId)
    {
        for (Tebil::LoudspeakerSystemObject *system : dspDevices->objectsOf<Tebil::LoudspeakerSystemObject>()) {
            const QVariant wanted = systems.contains(system) ? QVariant(autoEqId) : QVariant();
            if (system->autoEqId() != (wanted.isNull() ? -1 : autoEqId))
                system->setValue(QStringLiteral("ls.auto_eq_id"), wanted);
        }
    }

    Tebil::AutoEqObject *autoEq(int id) const
    {
        Tebil::AutoEqsModel *model = manager->autoEqsModel();
        return model->autoEqObjectAt(model->rowOfId(id));
    }

    DevicesModel *dspDevices = nullptr;
    Tebil::RoutingModel *dspRouting = nullptr;
};

} // namespace DspChannelWorld
