#pragma once

#include "tebik/config/amplifierrouting.h"
#include "tebik/config/channelcharacteristic.h"
#include "tebik/config/hardwareoutputroute.h"

#include <QList>
#include <QMap>
#include <QMetaType>

namespace Tebik {

/*!
 * The amplifier behind the logical outputs of one device type with one
 * routing: power by load, minimum load, external gain, maximum level and
 * voltage per logical output. A plain value; copies share their lists.
 */
class AmplifierCharacteristic
{
public:
    //! Channel group (ascending channel indices) to characteristic.
    using GroupTable = QMap<QList<int>, ChannelCharacteristic>;
    //! Device type id to its group table.
    using ModelTable = QMap<int, GroupTable>;

    AmplifierCharacteristic(int deviceType, const AmplifierRouting &routing);
    ~AmplifierCharacteristic();
    AmplifierCharacteristic(const AmplifierCharacteristic &) = default;
    AmplifierCharacteristic &operator=(const AmplifierCharacteristic &) = default;

    int deviceType() const { return mDeviceType; }
    int bridgingMode() const { return mBridgingMode; }
    QList<HardwareOutputRoute> customRoutes() const { return mCustomRoutes; }
    QList<ChannelCharacteristic> outputs() const { return mOutputs; }

    /*!
     * Switches to another device type and routing. A routing that yields no
     * channel for the type falls back to mode 0 without custom routes.
     */
    void setRouting(int deviceType, const AmplifierRouting &routing);
    void refreshOutputRouting();
    QList<HardwareOutputRoute> outputRouting() const;

    ChannelCharacteristic modeTable(int index) const;
    double minLoadImpedance(int index) const;
    double externalGainDb(int index) const;
    double maxOutputLevelDbu(int index) const;
    //! Peak voltage at the maximum level, in volts.
    double maxOutputVoltage(int index) const;
    double levelDivisor() const;
    double powerAtLoad(int index, double ohms) const;

    int outputCount() const;
    int channelLimit() const;
    bool hasSinglePowerTable() const;
    bool isFirstRouteEmpty() const;
    bool hasNoOutputRouting() const;

    //! Input types (values of Tebik::Inputtype) the device type offers.
    QList<int> inputTypes() const;
    //! inputTypes, without the further user choices in full user-selection mode.
    QList<int> availableInputs(bool fullUserSelectionMode) const;
    //! inputTypes without user choices, sums and Off.
    QList<int> physicalInputTypes() const;

    static bool supportsChannelGroup(int deviceType, const QList<int> &group);
    static bool haveEqualChannels(int deviceType, const QList<int> &group);

    //! Power into a load, interpolated linearly in the conductance 1/R.
    static double interpolatePower(const QMap<double, double> &powerByLoad, double ohms);

    //! Builds the built-in table.
    static ModelTable buildModelTable();
    //! The program's one copy of the table, built on first use (the
    //! library's registration uses it first).
    static const ModelTable &modelTable();

private:
    QList<ChannelCharacteristic> computeOutputRouting() const;

    int mDeviceType = 0;
    int mBridgingMode = 0;
    QList<HardwareOutputRoute> mCustomRoutes;
    QList<ChannelCharacteristic> mOutputs;
};

/*!
 * The hardware routing of a device type in a bridging mode: one entry per
 * amplifier channel. Mode 4 returns the custom routes unchanged.
 */
QList<HardwareOutputRoute> hardwareOutputRouting(int deviceType, int bridgingMode,
                                                 const QList<HardwareOutputRoute> &customRoutes);

//! The analog level in dBu at digital full scale of every device type without a level of its own.
constexpr double otherDeviceTypesLevelDb = 22.88;

//! The analog level in dBu that corresponds to digital full scale for the characteristic's device type.
double defaultDeviceTypeLevelDb(const AmplifierCharacteristic &characteristic);

} // namespace Tebik

Q_DECLARE_METATYPE(const Tebik::AmplifierCharacteristic *)
