/*
 * Keeps the selected entry and the preset manager's device type in step in both directions.
 * Signals from the manager move the entry, while a choice in the box goes through
 * onCurrentIndexChanged, which switches at once or leaves the decision to the project management.
 * mUpdating marks index changes made during a sync or switch, so that they do not start another
 * one, and mLastAcceptedIndex is where a refused choice returns to.
 */
#include "zuv/designer/project/devicetypeselector.h"

#include "zuv/designer/project/projectmanagementui.h"

#include "tebil/designer/presetmanager.h"

#include "tebik/config/sharedpresetfunctions.h"

#include <QDebug>
#include <QIcon>
#include <QScopedValueRollback>
#include <QSignalBlocker>

namespace {

// For log output only: 140 becomes "0x8c".
QString hexTypeText(int deviceTypeId)
{
    return QStringLiteral("0x") + QString::number(deviceTypeId, 16);
}

} // namespace

const QList<int> &DeviceTypeSelector::deviceTypeList()
{
    // The order is the order in the box, and a 0 marks a separator. Separators take up rows too,
    // so a row is found by the id stored with it and not by counting ids.
    static const QList<int> list{140, 146, 141, 147, 142, 148, 143, 149, 128, 150, 144, 151, 145,
                                 152, 155, 129, 156, 157, 130, 131, 132, 133, 0,   138, 139, 153,
                                 136, 0,   154, 176, 0,   135, 0,   134, 0,   64,  65};
    return list;
}

DeviceTypeSelector::DeviceTypeSelector(QWidget *parent)
    : Tebik::CautiousComboBox(parent)
{
}

void DeviceTypeSelector::setup(PresetManager *model, ProjectManagementUI *projectManagement)
{
    mModel = model;
    mProjectManagement = projectManagement;
    populate();
    mLastAcceptedIndex = currentIndex();
    connect(mModel, &PresetManager::projectLoaded, this, &DeviceTypeSelector::syncFromPresetManager);
    connect(mModel, &PresetManager::deviceTypeChanged, this,
            [this](Tebik::DeviceTypeId id) { setCurrentIndex(indexOfDeviceType(int(id))); });
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DeviceTypeSelector::onCurrentIndexChanged);
    if (containsProjectDeviceType())
        syncFromPresetManager();
}

void DeviceTypeSelector::populate()
{
    // Clearing and filling the box moves its current index, which must not be taken for a choice
    // by the user.
    const QSignalBlocker blocker(this);
    clear();
    for (int id : deviceTypeList()) {
        if (id == 0) {
            if (count() > 0)
                insertSeparator(count());
            continue;
        }
        addItem(QIcon(), Tebil::deviceTypeNameLookup(id), id);
    }
    if (containsProjectDeviceType()) {
        syncFromPresetManager();
    } else if (count() > 0 && mModel && mModel->deviceTypeId() == 0) {
        setCurrentIndex(0);
        qInfo() << "No dti set so far... starting with" << currentDeviceTypeId();
        // Signals are still blocked, so selecting the first entry has not told the manager
        // anything; the type is passed on explicitly.
        syncToPresetManager();
        mModel->clearProject();
        // The type chosen here and the empty project are where every user
        // starts; "New Project" would give the same.
        if (mProjectManagement)
            mProjectManagement->markClean();
    }
}

void DeviceTypeSelector::syncFromPresetManager()
{
    if (mUpdating || !mModel)
        return;
    const int projectType = mModel->deviceTypeId();
    qDebug() << "syncing from pm:" << hexTypeText(currentDeviceTypeId()) << "->" << hexTypeText(projectType);
    const int index = indexOfDeviceType(projectType);
    if (index < 0) {
        qCritical() << "Device type" << projectType << "not supported";
        return;
    }
    // The guard must be set before the index moves: onCurrentIndexChanged then just records the
    // new row as accepted.
    const QScopedValueRollback<bool> updating(mUpdating, true);
    setCurrentIndex(index);
}

void DeviceTypeSelector::syncToPresetManager()
{
    qDebug() << "syncing to pm:" << mModel->deviceTypeId() << "->" << currentDeviceTypeId();
    mModel->switchDeviceType(currentDeviceTypeId());
}

void DeviceTypeSelector::onCurrentIndexChanged(int index)
{
    if (mUpdating) {
        mLastAcceptedIndex = index;
        return;
    }
    // No entry (a project type the list lacks) is nothing to switch to.
    if (index < 0 || !mModel)
        return;
    // The guard lasts through the whole switch, so a deviceTypeChanged signal that arrives
    // meanwhile moves the box without starting a second switch.
    const QScopedValueRollback<bool> updating(mUpdating, true);
    // Without presets, or with the type unchanged, the switch needs no consent. With three
    // presets, going from 140 to 146 asks changeDeviceType instead, and if that returns false the
    // box goes back to 140.
    if (currentDeviceTypeId() == mModel->deviceTypeId() || mModel->presetCount() == 0) {
        mLastAcceptedIndex = index;
        syncToPresetManager();
    } else if (mProjectManagement && mProjectManagement->changeDeviceType(currentDeviceTypeId())) {
        mLastAcceptedIndex = index;
    } else {
        setCurrentIndex(mLastAcceptedIndex);
    }
}

int DeviceTypeSelector::currentDeviceTypeId() const
{
    return currentData().toInt();
}

int DeviceTypeSelector::indexOfDeviceType(int deviceTypeId) const
{
    // 0 means that no device type is set and is not an entry, so it is not looked up.
    return deviceTypeId == 0 ? -1 : findData(deviceTypeId);
}

bool DeviceTypeSelector::containsProjectDeviceType() const
{
    return mModel && indexOfDeviceType(mModel->deviceTypeId()) >= 0;
}
