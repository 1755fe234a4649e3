#pragma once

#include "tebil/speakerdefs/rigging/riggingsummary.h"

#include <QFuture>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

namespace Tebil {
class LoudspeakerSystemObject;
class RiggableDeviceObject;
class ScenarioDbManager;
} // namespace Tebil

namespace Zuv::Dad {

class AudienceInSightOfSpeakerModel;

/*!
 * What the device actions need of automatic splay: whether a system's aim
 * line reaches an audience area, the reset of a splay, and the dialog with
 * its computation. The automatic-splay piece registers its own engine; the
 * built-in one answers availability and reset from the scenario and offers
 * no computation.
 */
class DeviceSplayEngine : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<DeviceSplayEngine *(Tebil::ScenarioDbManager *manager, QObject *parent)>;

    explicit DeviceSplayEngine(Tebil::ScenarioDbManager *manager, QObject *parent = nullptr);
    ~DeviceSplayEngine() override;

    //! Replaces the engine the device actions make; an empty function restores the built-in one.
    static void registerFactory(Factory factory);
    static DeviceSplayEngine *create(Tebil::ScenarioDbManager *manager, QObject *parent);

    //! The 5000-long aim line from the plan position along "ls.dir_phi" crosses a listener area.
    virtual bool isAvailableFor(Tebil::LoudspeakerSystemObject *system);
    //! No manual pin point, and every component's mount angle back to 0.
    virtual void resetSplay(Tebil::RiggableDeviceObject *device);
    /*!
     * Asks the user how to splay the system and starts that computation;
     * none when the user declined. Its first result is the rigging to write.
     */
    virtual std::optional<QFuture<Tebil::RiggingSummary>> askForSplay(Tebil::LoudspeakerSystemObject *system,
                                                                       bool developerView, QWidget *parent);

Q_SIGNALS:
    //! Listener objects were inserted, removed, reset or changed.
    void availabilityMayHaveChanged();

protected:
    Tebil::ScenarioDbManager *manager() const { return mManager; }

private:
    QPointer<Tebil::ScenarioDbManager> mManager;
    AudienceInSightOfSpeakerModel *mInSight = nullptr;
};

} // namespace Zuv::Dad
