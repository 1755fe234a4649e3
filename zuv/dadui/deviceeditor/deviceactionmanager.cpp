/*
 * Gives each riggable device of a scenario its set of actions and keeps their enabled and visible
 * states in step with the device's data. Model resets and inserted rows lead to registerDevice(),
 * which creates the actions, stores them in mActions and connects them to the handlers further
 * down. Later changes of a loudspeaker system arrive in onSystemValueChanged(), which picks the
 * states to recompute. The handlers write to the system itself, and automatic splay gets its
 * result from the splay engine. The update methods look actions up in mActions, so they do nothing
 * for a device that has not been registered.
 */
#include "zuv/dadui/deviceeditor/deviceactionmanager.h"

#include "zuv/dadui/deviceeditor/devicesplayengine.h"

#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"

#include "tebik/preset/util/exception.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QAction>
#include <QApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>

#include <exception>

namespace Zuv::Dad {

namespace {

Q_LOGGING_CATEGORY(lcDeviceActions, "zuv.dad.deviceactions")

const QString deviceActionsComponentCountKey = QStringLiteral("calc.n_components_wo_baseframe");

//! The icons every device's actions share, made on first use.
struct DeviceActionIcons
{
    QIcon add, remove, splay, backspace, removeSystem;
};

// The icons are looked up once, at the first registration, and kept for the life of the process.
// The global style has to exist by then, because empty icons would be kept just the same.
const DeviceActionIcons &deviceActionIcons()
{
    static const DeviceActionIcons icons = []() {
        DeviceActionIcons made;
        if (Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance()) {
            made.add = style->icon(QStringLiteral("circle-add"), 1, QString());
            made.remove = style->icon(QStringLiteral("circle-remove"), 1, QString());
            made.splay = style->icon(QStringLiteral("splay"), 1, QString());
            made.backspace = style->icon(QStringLiteral("backspace"), 1, QString());
            // Removing the whole system deletes it, another job than taking a component off it (the minus beside the plus).
            made.removeSystem = style->icon(QStringLiteral("trash"), 1, QString());
        }
        return made;
    }();
    return icons;
}

} // namespace

DeviceActionManager::DeviceActionManager(Tebil::ScenarioDbManager *manager, bool developerView, QWidget *parent)
    : QObject(parent)
    , mParentWidget(parent)
    , mManager(manager)
    , mDevices(manager->devicesModel())
    , mEngine(DeviceSplayEngine::create(manager, this))
    , mDeveloperView(developerView)
{
    connect(mDevices, &QAbstractItemModel::modelReset, this, &DeviceActionManager::registerAllDevices);
    connect(mDevices, &QAbstractItemModel::rowsInserted, this, &DeviceActionManager::registerRows);
    // Covers the devices that were in the model before the signals above were connected. mEngine
    // has to exist by now, since registering a system asks it about availability.
    registerAllDevices();
    connect(mEngine, &DeviceSplayEngine::availabilityMayHaveChanged, this,
            &DeviceActionManager::updateAllAutoSplayActions);
}

DeviceActionManager::~DeviceActionManager() = default;

QAction *DeviceActionManager::autoSplayAction(QObject *device) const
{
    // value() returns a default DeviceActions for an unknown key, a null device included, so the
    // result is null and the hash does not grow. The other three getters work the same way.
    return mActions.value(device).autoSplay;
}

QAction *DeviceActionManager::resetSplayAction(QObject *device) const
{
    return mActions.value(device).resetSplay;
}

QAction *DeviceActionManager::addComponentAction(QObject *device) const
{
    return mActions.value(device).addComponent;
}

QAction *DeviceActionManager::removeComponentAction(QObject *device) const
{
    return mActions.value(device).removeComponent;
}

void DeviceActionManager::registerAllDevices()
{
    for (Tebil::LoudspeakerSystemObject *system : mDevices->loudspeakerSystems())
        registerDevice(system);
    for (Tebil::SpeakerGroupObject *group : mDevices->speakerGroups())
        registerDevice(group);
}

void DeviceActionManager::registerRows(const QModelIndex &parent, int first, int last)
{
    // Devices sit at the top level of the model; rows inserted below one of them are not devices
    // and need no actions.
    if (parent.isValid())
        return;
    for (int row = first; row <= last; ++row) {
        if (auto *device = qobject_cast<Tebil::RiggableDeviceObject *>(mDevices->deviceObjectAt(row)))
            registerDevice(device);
    }
}

// Creates the actions as children of the device, connects them and sets their first states.
// Speaker groups get the same four actions, but of these only the splay reset is connected for
// them; the other handlers take a loudspeaker system.
void DeviceActionManager::registerDevice(Tebil::RiggableDeviceObject *device)
{
    const DeviceActionIcons &icons = deviceActionIcons();
    DeviceActions actions;
    actions.addComponent = new QAction(icons.add, tr("Add Component"), device);
    actions.removeComponent = new QAction(icons.remove, tr("Remove Component"), device);
    actions.autoSplay = new QAction(icons.splay, tr("Auto Splay..."), device);
    actions.resetSplay = new QAction(icons.backspace, tr("Reset Splay"), device);

    const QPointer<Tebil::RiggableDeviceObject> guarded(device);
    connect(actions.resetSplay, &QAction::triggered, this, [this, guarded]() {
        if (guarded)
            mEngine->resetSplay(guarded);
    });
    auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(device);
    if (system) {
        connect(actions.autoSplay, &QAction::triggered, this, [this, system]() { runAutoSplay(system); });
        connect(actions.addComponent, &QAction::triggered, this, [this, system]() { addComponent(system); });
        connect(actions.removeComponent, &QAction::triggered, this, [this, system]() { removeComponent(system); });
    }
    for (int i = 0; i < 2; ++i) {
        auto *separator = new QAction(device);
        separator->setSeparator(true);
        actions.separators << separator;
    }
    // A model reset can bring a device that is already registered. Its entry is then replaced by
    // new actions, but the connections to the device itself are made just the first time;
    // repeated, they would run onSystemValueChanged() twice for one change after one reset.
    const bool known = mActions.contains(device);
    mActions.insert(device, actions);
    if (!known) {
        // When destroyed() is emitted the derived parts of the device are already gone, so the
        // pointer serves purely as a key here and must not be dereferenced.
        connect(device, &QObject::destroyed, this, [this, device]() { mActions.remove(device); });
    }

    if (system) {
        auto *removeSystem = new QAction(icons.removeSystem, tr("Remove Speaker System"), system);
        connect(removeSystem, &QAction::triggered, this, [this, system]() { confirmRemoveSystem(system); });
        // This separator is not added to actions.separators, so updateActionVisibility() leaves it
        // and the removal action visible even when the setup is not extensible.
        auto *separator = new QAction(system);
        separator->setSeparator(true);
        system->setActions({actions.separators.at(0), actions.addComponent, actions.removeComponent,
                            actions.separators.at(1), actions.autoSplay, actions.resetSplay, separator, removeSystem});
        if (!known) {
            connect(system, &Tebil::AbstractPersistentObject::somethingChanged, this,
                    [this, system](const QString &column) { onSystemValueChanged(system, column); });
        }
        // The updates find the actions through mActions, so they have to follow the insert above.
        updateAutoSplayAction(system);
        updateComponentActions(system);
    }
    updateActionVisibility(device);
}

// Keeps the count between 1 and the maximum by disabling actions: with a maximum of 8, adding is
// off at 8 and removing is off at 1. addComponent() and removeComponent() rely on this and do not
// check the limits themselves.
void DeviceActionManager::updateComponentActions(Tebil::LoudspeakerSystemObject *system)
{
    const auto it = mActions.constFind(system);
    if (it == mActions.constEnd())
        return;
    const int n = system->value(deviceActionsComponentCountKey).toInt();
    it->addComponent->setEnabled(n < system->maxComponentCount());
    it->removeComponent->setEnabled(n > 1);
}

void DeviceActionManager::updateAutoSplayAction(Tebil::LoudspeakerSystemObject *system)
{
    const auto it = mActions.constFind(system);
    if (it != mActions.constEnd())
        it->autoSplay->setEnabled(mEngine->isAvailableFor(system));
}

void DeviceActionManager::updateAllAutoSplayActions()
{
    // Entries leave the hash when their device is destroyed, so the keys can be cast here. Speaker
    // groups fail the cast and are skipped.
    for (auto it = mActions.constBegin(); it != mActions.constEnd(); ++it) {
        if (auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(it.key()))
            updateAutoSplayAction(system);
    }
}

void DeviceActionManager::updateActionVisibility(Tebil::RiggableDeviceObject *device)
{
    const auto it = mActions.constFind(device);
    if (it == mActions.constEnd())
        return;
    const bool extensible = device->isExtensibleSetup();
    for (QAction *action : {it->autoSplay, it->resetSplay, it->addComponent, it->removeComponent})
        action->setVisible(extensible);
    for (QAction *separator : it->separators)
        separator->setVisible(extensible);
}

// The tests are independent, so one column may trigger several updates. Names are compared in
// full, and a placement change refreshes the splay availability unless it concerns ls.pos_z.
void DeviceActionManager::onSystemValueChanged(Tebil::LoudspeakerSystemObject *system, const QString &column)
{
    if (column == QLatin1String("ls.cluster_setup"))
        updateActionVisibility(system);
    if (Tebil::LoudspeakerSystemObject::isPlacementKey(column) && column != QLatin1String("ls.pos_z"))
        updateAutoSplayAction(system);
    if (column == deviceActionsComponentCountKey)
        updateComponentActions(system);
}

void DeviceActionManager::addComponent(Tebil::LoudspeakerSystemObject *system)
{
    const int n = system->value(deviceActionsComponentCountKey).toInt();
    qCDebug(lcDeviceActions) << "addComponent: old=" << n;
    // Only the count is written. The buttons follow when the system reports this column as
    // changed, through onSystemValueChanged().
    system->setValue(deviceActionsComponentCountKey, n + 1);
}

void DeviceActionManager::removeComponent(Tebil::LoudspeakerSystemObject *system)
{
    system->setValue(deviceActionsComponentCountKey, system->value(deviceActionsComponentCountKey).toInt() - 1);
}

// Asks for the splay settings, waits for the computation and writes its result to the system. An
// empty future ends the run without a message.
void DeviceActionManager::runAutoSplay(Tebil::LoudspeakerSystemObject *system)
{
    const QPointer<Tebil::LoudspeakerSystemObject> guarded(system);
    std::optional<QFuture<AutoSplayResult>> future = mEngine->askForSplay(system, mDeveloperView, mParentWidget);
    if (!future || !guarded)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets pending events such as repaints through before the wait blocks this thread, but holds
    // back clicks and keys. Other events can still delete the system here, hence the second look
    // at guarded before writing.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // An error of the computation surfaces when the result is taken: it is
    // shown, and nothing is written.
    std::optional<Tebil::RiggingSummary> summary;
    QString failure;
    try {
        future->waitForFinished();
        // A finished future can hold no result, for instance after a cancellation, and resultAt(0)
        // would then have nothing to read.
        if (future->resultCount() > 0)
            summary = future->resultAt(0).first;
        else
            failure = tr("The computation gave no result.");
    } catch (const Tebik::Exception &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    // Reached after success and after both handled kinds of exception, so the override cursor is
    // taken back before a message appears.
    QApplication::restoreOverrideCursor();
    if (!summary) {
        Tebik::Prompt::instance().critical(mParentWidget, tr("Auto Splay"),
                                           tr("The automatic splay failed: %1").arg(failure));
        return;
    }
    if (guarded)
        guarded->setConfig(*summary);
}

void DeviceActionManager::confirmRemoveSystem(Tebil::LoudspeakerSystemObject *system)
{
    QMessageBox box(QMessageBox::Question, tr("Remove Speaker System"),
                    tr("Are you sure you want to remove \"%1\" from this scenario? This cannot be undone.")
                        .arg(system->name().toHtmlEscaped()),
                    QMessageBox::Ok | QMessageBox::Cancel, mParentWidget);
    // The text is shown as rich text, which is why the name is escaped above: a system called
    // "A<b>" appears literally instead of switching to bold.
    box.setTextFormat(Qt::RichText);
    box.button(QMessageBox::Ok)->setText(tr("Remove"));
    box.button(QMessageBox::Cancel)->setText(tr("Cancel"));
    // The prompt can run its own event loop, during which the system may disappear; the guard then
    // reads null and nothing is removed.
    const QPointer<Tebil::LoudspeakerSystemObject> guarded(system);
    if (Tebik::Prompt::instance().exec(box) == box.button(QMessageBox::Ok) && guarded)
        guarded->remove();
}

} // namespace Zuv::Dad
