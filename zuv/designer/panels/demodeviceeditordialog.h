#pragma once

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace Tebil {
class DemoDeviceSingletonTable;
class ProjectSettings;
} // namespace Tebil

/*!
 * Edits what travels with the device definition data export: whether it may
 * define a standalone amplifier, its revision, and the demo device it
 * describes. Fields are read when the dialog opens and written on OK.
 */
class DemoDeviceEditorDialog : public QDialog
{
    Q_OBJECT

public:
    DemoDeviceEditorDialog(Tebil::DemoDeviceSingletonTable *demoDevice, Tebil::ProjectSettings *settings,
                           QWidget *parent = nullptr);

    //! Loads the stored values, then shows the dialog window-modal.
    void open() override;
    //! Writes the fields, then closes as accepted.
    void accept() override;

    QCheckBox *isStandaloneBox = nullptr;
    QSpinBox *revisionBox = nullptr;
    QGroupBox *demoDevBox = nullptr;
    QLineEdit *nameEdit = nullptr;
    QCheckBox *analog2CheckBox = nullptr;
    QCheckBox *aESCheckBox = nullptr;
    QCheckBox *danteCheckBox = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QLabel *standaloneDeviceLabel = nullptr;

private:
    void setupUi();

    Tebil::DemoDeviceSingletonTable *mDemoDevice;
    Tebil::ProjectSettings *mSettings;
};
