#pragma once

#include "tebik/widgets/inputs/cautiouscombobox.h"

#include <QComboBox>
#include <QList>

class PresetManager;
class ProjectManagementUI;

/*!
 * The project's device type as a choice. It follows the project model and,
 * before it changes the type of a project that has presets, asks the
 * project management; a declined change puts the previous entry back.
 */
class DeviceTypeSelector : public Tebik::CautiousComboBox
{
    Q_OBJECT

public:
    //! The Designer's device types in menu order; 0 stands for a separator.
    static const QList<int> &deviceTypeList();

    explicit DeviceTypeSelector(QWidget *parent = nullptr);

    void setup(PresetManager *model, ProjectManagementUI *projectManagement);
    void populate();
    void syncFromPresetManager();
    void syncToPresetManager();
    void onCurrentIndexChanged(int index);

    int currentDeviceTypeId() const;
    int indexOfDeviceType(int deviceTypeId) const;
    bool containsProjectDeviceType() const;

private:
    PresetManager *mModel = nullptr;
    ProjectManagementUI *mProjectManagement = nullptr;
    int mLastAcceptedIndex = -1;
    bool mUpdating = false;
};
