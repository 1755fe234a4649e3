/*
 * Builds a fixed-size form once, fills it from the demo device table and the project settings each
 * time it opens, and stores it on OK. The constructor leaves the fields empty, so the dialog has
 * to be shown through open(), which loads them first. Between open() and accept() the widgets
 * alone hold the edits, so Cancel drops them without touching either store. Both stores are held
 * as plain pointers and are used without a null check.
 */
#include "zuv/designer/panels/demodeviceeditordialog.h"

#include "tebil/db/persistence/demodevicesingletontable.h"
#include "tebil/db/projectsettings.h"
#include "zuv/tools/validatingdelegate.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

DemoDeviceEditorDialog::DemoDeviceEditorDialog(Tebil::DemoDeviceSingletonTable *demoDevice,
                                               Tebil::ProjectSettings *settings, QWidget *parent)
    : QDialog(parent)
    , mDemoDevice(demoDevice)
    , mSettings(settings)
{
    // Has to come before the connections, as it creates buttonBox.
    setupUi();
    connect(buttonBox, &QDialogButtonBox::accepted, this, &DemoDeviceEditorDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &DemoDeviceEditorDialog::reject);
}

void DemoDeviceEditorDialog::setupUi()
{
    setWindowTitle(tr("Device Parameters"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    // The dialog keeps to the size hint of its layout, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *meta = new QGroupBox(tr("Meta Parameters"), this);
    meta->setObjectName(QStringLiteral("groupBox_2"));
    auto *metaForm = new QFormLayout(meta);
    metaForm->setObjectName(QStringLiteral("formLayout_2"));
    const QString standaloneTip = tr("Allow using DDD as definition for a standalone DSP Amp in DAD.\nIf not needed, "
                                     "uncheck this box for a smaller DDD file size.");
    standaloneDeviceLabel = new QLabel(tr("Standalone Amp (DAD)"), meta);
    standaloneDeviceLabel->setObjectName(QStringLiteral("standaloneDeviceLabel"));
    standaloneDeviceLabel->setToolTip(standaloneTip);
    isStandaloneBox = new QCheckBox(meta);
    isStandaloneBox->setObjectName(QStringLiteral("isStandaloneBox"));
    isStandaloneBox->setToolTip(standaloneTip);
    standaloneDeviceLabel->setBuddy(isStandaloneBox);
    metaForm->addRow(standaloneDeviceLabel, isStandaloneBox);
    auto *revisionLabel = new QLabel(tr("DDD Revision"), meta);
    revisionLabel->setObjectName(QStringLiteral("dDDRevisionLabel"));
    revisionLabel->setToolTip(tr("DDD: Device Definition Data file (.ddd)"));
    revisionBox = new QSpinBox(meta);
    revisionBox->setObjectName(QStringLiteral("revisionBox"));
    revisionLabel->setBuddy(revisionBox);
    metaForm->addRow(revisionLabel, revisionBox);
    layout->addWidget(meta);

    demoDevBox = new QGroupBox(tr("Device Parameters"), this);
    demoDevBox->setObjectName(QStringLiteral("demoDevBox"));
    auto *demoLayout = new QVBoxLayout(demoDevBox);
    demoLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    // Created without a parent; demoLayout takes it over in addLayout() below.
    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    auto *nameLabel = new QLabel(tr("Demo Device Name"), demoDevBox);
    nameLabel->setObjectName(QStringLiteral("label"));
    nameEdit = new QLineEdit(demoDevBox);
    nameEdit->setObjectName(QStringLiteral("nameEdit"));
    nameEdit->setMaxLength(31);
    nameEdit->setPlaceholderText(tr("Enter name here"));
    // The limit is read back from the edit, so the refusal text follows if the maximum length
    // changes.
    Tebik::repolishOnValidation(nameEdit, Tebik::lengthRefusal(nameEdit->maxLength()));
    nameLabel->setBuddy(nameEdit);
    form->addRow(nameLabel, nameEdit);
    // Holds the address of a member pointer rather than a check box, so that the loop below can
    // create the box and store it in the member. For the "Dante" row, *row.box is danteCheckBox
    // itself.
    struct Row
    {
        QCheckBox **box;
        const char *boxName;
        const char *labelName;
        QString text;
    };
    for (const Row &row : {Row{&analog2CheckBox, "analog2CheckBox", "analog2Label", tr("Analog 2")},
                           Row{&aESCheckBox, "aESCheckBox", "aESLabel", tr("AES")},
                           Row{&danteCheckBox, "danteCheckBox", "danteLabel", tr("Dante")}}) {
        auto *label = new QLabel(row.text, demoDevBox);
        label->setObjectName(QString::fromLatin1(row.labelName));
        *row.box = new QCheckBox(demoDevBox);
        (*row.box)->setObjectName(QString::fromLatin1(row.boxName));
        label->setBuddy(*row.box);
        form->addRow(label, *row.box);
    }
    demoLayout->addLayout(form);
    auto *note = new QLabel(
        tr("Please check all types of inputs that are possibly supported by any variant your device."), demoDevBox);
    note->setObjectName(QStringLiteral("label_2"));
    note->setWordWrap(true);
    demoLayout->addWidget(note);
    layout->addWidget(demoDevBox);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
}

void DemoDeviceEditorDialog::open()
{
    // A null or invalid value reads as false or as empty text, so a missing entry shows as an
    // unchecked box or an empty name.
    danteCheckBox->setChecked(mDemoDevice->value(QStringLiteral("has_dante")).toBool());
    aESCheckBox->setChecked(mDemoDevice->value(QStringLiteral("has_aes")).toBool());
    analog2CheckBox->setChecked(mDemoDevice->value(QStringLiteral("has_analog2")).toBool());
    nameEdit->setText(mDemoDevice->value(QStringLiteral("name")).toString());
    isStandaloneBox->setChecked(mSettings->isStandalone());
    revisionBox->setValue(mSettings->revision());
    // For device type 176 only the revision can be edited. The state is worked out at each
    // opening, since the project's type may have changed since the last one. The disabled fields
    // are still loaded, so accept() writes their stored values back unchanged.
    const bool daProject = Tebil::settingsDeviceTypeId(*mSettings) == 176;
    isStandaloneBox->setEnabled(!daProject);
    standaloneDeviceLabel->setEnabled(!daProject);
    demoDevBox->setEnabled(!daProject);
    QDialog::open();
}

void DemoDeviceEditorDialog::accept()
{
    // The flags go in the order Analog 2, AES, Dante. As they are plain bools, swapped arguments
    // would compile unnoticed.
    mDemoDevice->setDemoDevice(nameEdit->text(), analog2CheckBox->isChecked(), aESCheckBox->isChecked(),
                               danteCheckBox->isChecked());
    mSettings->setValues({{QStringLiteral("revision"), revisionBox->value()},
                          {QStringLiteral("is_standalone"), isStandaloneBox->isChecked()}});
    // Comes last: it closes the dialog and emits accepted(), so whoever listens finds the new
    // values already handed to both stores.
    QDialog::accept();
}
