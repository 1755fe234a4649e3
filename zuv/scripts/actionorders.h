#pragma once

#include "tebik/binpreset/inputprioritypilottone.h"
#include "tebik/binpreset/presetmapping.h"
#include "tebik/device/requests/abstractrequest.h"
#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/util/jsonjp.h"
#include "tebil/scenario/file/scenariodbmanager.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>

namespace Tebik {
class Device;
class DPreset;
class RetrievePresetMappingRequest;
} // namespace Tebik

namespace Tebil {
class ScenarioConfiguration;
} // namespace Tebil

namespace Zuv {

class DeviceActionScript;

/*!
 * The work of one action on one device: follows the request that carries it
 * and tells its owner when it has finished or failed. The request is started
 * by whoever made it.
 */
class ActionOrder : public QObject
{
    Q_OBJECT

public:
    enum State { Running = 0, Finished = 1, Failed = 2 };

    ActionOrder(Tebik::AbstractRequest *request, QObject *parent);
    ~ActionOrder() override;

    int state() const { return mState; }
    Tebik::AbstractRequest::FailureReason failureReason() const { return mFailureReason; }
    double progress() const { return mProgress; }

Q_SIGNALS:
    void stateChanged();

protected:
    //! Runs while the request is still alive, before the order counts as finished.
    virtual void onRequestFinished();

private:
    void onFinished();
    void onFailed(Tebik::AbstractRequest::FailureReason reason);
    void onProgressed(double progress);

    int mState = Running;
    Tebik::AbstractRequest::FailureReason mFailureReason = Tebik::AbstractRequest::Error;
    double mProgress = 0.0;
};

//! The check of one device's preset mapping: prints the verdict line when the mapping has been read.
class PresetLibCheckOrder : public ActionOrder
{
    Q_OBJECT

public:
    PresetLibCheckOrder(Tebik::RetrievePresetMappingRequest *request, const QList<Tebik::PresetMappingSlot> &expected,
                        quint32 uniqueId, QObject *parent);

protected:
    void onRequestFinished() override;

private:
    QPointer<Tebik::RetrievePresetMappingRequest> mRequest;
    QList<Tebik::PresetMappingSlot> mExpected;
    quint32 mUniqueId;
};

/*!
 * Prepares one action of a script from its project file when the script
 * starts, and makes an order for each device the script accepts. Owns the
 * project, opened read-only, for its whole life.
 */
class ActionFactory
{
public:
    virtual ActionOrder *createOrder(Tebik::Device *device) = 0;
    virtual ~ActionFactory();

protected:
    //! Opens fnam read-only and passes the file-state gate; throws Zuv::Scr::ScriptError.
    ActionFactory(const QString &fnam, const Tebil::ScenarioConfiguration &configuration, DeviceActionScript *script);

    QString mFnam;
    DeviceActionScript *mScript;
    Tebil::ScenarioDbManagerPtr mScenario;
};

//! Uploads the project's preset library.
class PresetLibUploadFactory : public ActionFactory
{
public:
    PresetLibUploadFactory(const QString &fnam, const Tebil::ScenarioConfiguration &configuration,
                           DeviceActionScript *script);
    ActionOrder *createOrder(Tebik::Device *device) override;

private:
    QList<QPair<const Tebik::DPreset *, Tebik::PresetInfoList::Index>> mEntries;
    QByteArray mLibraryData;
    std::array<quint8, 4> mVersionWord{};
};

//! Compares the preset mapping a device holds with the project's library.
class PresetLibCheckFactory : public ActionFactory
{
public:
    PresetLibCheckFactory(const QString &fnam, const Tebil::ScenarioConfiguration &configuration,
                          DeviceActionScript *script);
    ActionOrder *createOrder(Tebik::Device *device) override;

private:
    QList<Tebik::PresetMappingSlot> mExpected;
};

//! Erases a device's user presets and gives it the project's preset and input priorities.
class InitializeDeviceFactory : public ActionFactory
{
public:
    struct InputPriority
    {
        int inputtype = 0;
        double gain = 0.0;
        double threshold = 0.0;
    };

    /*!
     * Also builds the device-data record of the priorities, so that a value
     * the preset cannot encode stops the script before any device is seen.
     */
    InitializeDeviceFactory(const QString &fnam, const Tebil::ScenarioConfiguration &configuration,
                            DeviceActionScript *script, const QList<InputPriority> &priorities);
    ActionOrder *createOrder(Tebik::Device *device) override;

    //! Reads "input_prios" of the action; throws the configuration errors of the JSON access.
    static QList<InputPriority> parseInputPriorities(const Tebik::JsonObjectJP &action);

    //! The 66-byte tag-8 record of the priorities: the first 8, each after the one before.
    const QByteArray &inputPriorityRecord() const { return mInputPriorityRecord; }

private:
    QList<InputPriority> mPriorities;
    Tebik::DPreset *mPreset = nullptr;
    Tebik::DeviceSpecMini mTypeId;
    QByteArray mInputPriorityRecord;
};

//! Logs the file state of the opened project; throws ScriptError 2 (not opened) or 8 (not readable).
void checkScenarioFileState(const Tebil::ScenarioDbManager &scenario, const QString &fnam);

//! "MATCH", "SIZE MISMATCH: n (should be m)" or "CHECKSUM MISMATCH: " with the differing slots.
QString comparePresetMappings(const QList<Tebik::PresetMappingSlot> &expected,
                              const QList<Tebik::PresetMappingSlot> &device);

} // namespace Zuv
