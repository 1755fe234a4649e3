/*
 * Builds a small dialog with two exclusive radio buttons above OK and Cancel; the choice lives in
 * the buttons and is read back through isV4Selected.
 */
#include "zuv/designer/project/chosehwversiondialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

ChoseHwVersionDialog::ChoseHwVersionDialog(QWidget *parent)
    : QDialog(parent)
{
    setupUi();
}

// The answer depends on the buttons alone and not on how the dialog was closed, so a caller must
// check the dialog's result to notice a Cancel.
int ChoseHwVersionDialog::isV4Selected() const
{
    return v4Button->isChecked() ? 1 : 0;
}

void ChoseHwVersionDialog::setupUi()
{
    setObjectName(QStringLiteral("ChoseHwVersionDialog"));
    resize(302, 106);
    auto *layout = new QVBoxLayout(this);
    // The layout holds the dialog at its size hint, so longer translated texts widen it and the
    // user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    mLabel = new QLabel(this);
    mLabel->setObjectName(QStringLiteral("label"));
    v1Button = new QRadioButton(this);
    v1Button->setObjectName(QStringLiteral("v1Button"));
    // With this preselection an untouched dialog answers 0. Radio buttons with the same parent
    // exclude each other, so checking one clears the other.
    v1Button->setChecked(true);
    v4Button = new QRadioButton(this);
    v4Button->setObjectName(QStringLiteral("v4Button"));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(mLabel);
    layout->addWidget(v1Button);
    layout->addWidget(v4Button);
    layout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The label and both buttons must exist by now, as their texts are set without a null check.
    retranslateUi();
}

void ChoseHwVersionDialog::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate("ChoseHwVersionDialog", "Choose Hardware Version..."));
    mLabel->setText(QCoreApplication::translate("ChoseHwVersionDialog", "Please specify the target hardware:"));
    v1Button->setText(QCoreApplication::translate("ChoseHwVersionDialog", "HMX DSP v1..v3"));
    v4Button->setText(QCoreApplication::translate("ChoseHwVersionDialog", "HMX DSP v4"));
}
