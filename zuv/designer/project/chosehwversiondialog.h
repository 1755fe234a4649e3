#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QRadioButton;

//! Asks for the hardware generation of the module a flash image is made for.
class ChoseHwVersionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ChoseHwVersionDialog(QWidget *parent = nullptr);

    //! The hardware version for flashing: 1 for "HMX DSP v4", else 0.
    int isV4Selected() const;

    QRadioButton *v1Button = nullptr;
    QRadioButton *v4Button = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

private:
    void setupUi();
    void retranslateUi();

    QLabel *mLabel = nullptr;
};
