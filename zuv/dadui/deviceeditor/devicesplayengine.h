#pragma once

#include "zuv/dad/autosplay/autosplayalgorithm.h"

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

/*!
 * What the device actions need of automatic splay: whether a system's aim
 * line reaches an audience area, the reset of a splay, and the dialog with
 * its computation, over the scenario's automatic-splay algorithm. Tests and
 * other front ends register a factory of their own.
 */
class DeviceSplayEngine : public QObject
{
    Q_OBJECT

public:
    using Factory = std::function<DeviceSplayEngine *(Tebil::ScenarioDbManager *manager, QObject *parent)>;

    explicit DeviceSplayEngine(Tebil::ScenarioDbManager *manager, QObject *parent = nullptr);
    ~DeviceSplayEngine() override;

    //! Replaces the engine the device actions make; an empty function restores this one.
    static void registerFactory(Factory factory);
    static DeviceSplayEngine *create(Tebil::ScenarioDbManager *manager, QObject *parent);

    //! The 5000-long aim line from the plan position along "ls.dir_phi" crosses a listener area.
    virtual bool isAvailableFor(Tebil::LoudspeakerSystemObject *system);
    //! No manual pin point, and every component's mount angle back to 0; a group's on every member.
    virtual void resetSplay(Tebil::RiggableDeviceObject *device);
    /*!
     * Asks the user how to splay the system and runs that computation; none
     * when the user declined. Its first result holds the rigging to write.
     */
    virtual std::optional<QFuture<AutoSplayResult>> askForSplay(Tebil::LoudspeakerSystemObject *system,
                                                                 bool developerView, QWidget *parent);

    AutoSplayAlgorithm *algorithm() const { return mAlgorithm; }

Q_SIGNALS:
    //! Listener objects were inserted, removed, reset or changed.
    void availabilityMayHaveChanged();

protected:
    Tebil::ScenarioDbManager *manager() const { return mManager; }

private:
    QPointer<Tebil::ScenarioDbManager> mManager;
    AutoSplayAlgorithm *mAlgorithm;
};

} // namespace Zuv::Dad
