#pragma once
// A working scenario with its devices model, whose amplifier objects of both
// generations are the real ones, over a repository with the developer and user preset
// descriptions and the binary converter, and a DSP library in a temporary
// installation folder.

#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/scenario/devices/amplifierobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/scenario/file/scenariodbmanager.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"

#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace AmplifierWorld {

class World : public ::testing::Test
{
protected:
    //! The repository with developer and user presets and the binary converter; made once.
    static const Tebil::DCRUniversal &repository();

    World();
    ~World() override;

    /*!
     * A developer preset with inputs of the types given, outputs fed by the
     * types given and hardware outputs mapped to the outputs given.
     */
    static QByteArray basePresetXml(const QString &name, const QList<int> &inputTypes, const QList<int> &outputTypes,
                                    const QList<int> &hardwareMap);
    //! Installs a definition for vendor 4, type 65, model 7 with the presets "Zero" and "One".
    void installDefinition(bool fullUserSelection = false);
    //! A user preset on the base preset at position of the installed definition.
    static QByteArray userPresetXml(int position);

    /*!
     * Inserts a device row, with a dsp row holding the columns when dsp is
     * not empty, without reloading the devices model; returns the device id.
     */
    int insertDevice(int category, const QString &name, const QVariantMap &dsp = {});
    //! Inserts and reloads the model; the row's object.
    Tebil::DeviceObject *addDevice(int category, const QString &name, const QVariantMap &dsp = {});
    //! The row of device id as the devices model selects it.
    QSqlRecord deviceRecord(int id) const;
    QVariant scalar(const QString &sql) const;
    //! Lets the event loop run until the change scheduler's timer has written; false after two seconds.
    bool waitForWrite(const std::function<bool()> &written);

    QTemporaryDir installation;
    QTemporaryDir appData;
    std::unique_ptr<Tebil::ScenarioConfiguration> configuration;
    Tebil::ScenarioDbManagerPtr manager;
    Tebil::DevicesModel *devices = nullptr;
};

} // namespace AmplifierWorld
