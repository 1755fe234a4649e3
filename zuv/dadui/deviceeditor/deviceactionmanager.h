#pragma once

#include "zuv/dadui/rigging/riggingactionsource.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QModelIndex;
class QWidget;

namespace Tebil {
class DevicesModel;
class LoudspeakerSystemObject;
class RiggableDeviceObject;
class ScenarioDbManager;
} // namespace Tebil

namespace Zuv::Dad {

class DeviceSplayEngine;

/*!
 * The actions on the riggable devices of a scenario: "Add Component",
 * "Remove Component", "Auto Splay...", "Reset Splay" and, for loudspeaker
 * systems, "Remove Speaker System". Made when a device enters the scenario,
 * kept enabled and visible as its data allow, and carried out by writing
 * to the scenario's persistent objects. Every action is a child of its
 * device and goes with it.
 */
class DeviceActionManager : public QObject, public RiggingActionSource
{
    Q_OBJECT

public:
    DeviceActionManager(Tebil::ScenarioDbManager *manager, bool developerView, QWidget *parent);
    ~DeviceActionManager() override;

    //! Null for a device that is not registered.
    QAction *autoSplayAction(QObject *device) const override;
    QAction *resetSplayAction(QObject *device) const override;
    QAction *addComponentAction(QObject *device) const;
    QAction *removeComponentAction(QObject *device) const;

    DeviceSplayEngine *splayEngine() const { return mEngine; }

private:
    struct DeviceActions
    {
        QAction *addComponent = nullptr;
        QAction *removeComponent = nullptr;
        QAction *autoSplay = nullptr;
        QAction *resetSplay = nullptr;
        QList<QAction *> separators;
    };

    void registerAllDevices();
    void registerRows(const QModelIndex &parent, int first, int last);
    void registerDevice(Tebil::RiggableDeviceObject *device);
    void updateComponentActions(Tebil::LoudspeakerSystemObject *system);
    void updateAutoSplayAction(Tebil::LoudspeakerSystemObject *system);
    void updateAllAutoSplayActions();
    void updateActionVisibility(Tebil::RiggableDeviceObject *device);
    void addComponent(Tebil::LoudspeakerSystemObject *system);
    void removeComponent(Tebil::LoudspeakerSystemObject *system);
    void runAutoSplay(Tebil::LoudspeakerSystemObject *system);
    void confirmRemoveSystem(Tebil::LoudspeakerSystemObject *system);
    void onSystemValueChanged(Tebil::LoudspeakerSystemObject *system, const QString &column);

    QWidget *mParentWidget;
    Tebil::ScenarioDbManager *mManager;
    Tebil::DevicesModel *mDevices;
    DeviceSplayEngine *mEngine;
    bool mDeveloperView;
    QHash<QObject *, DeviceActions> mActions;
};

} // namespace Zuv::Dad
