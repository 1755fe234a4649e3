#pragma once

#include <QDialog>

class QComboBox;
class QDialogButtonBox;

namespace Tebil {
class BsaMockDevice;
}

namespace Zuv::Man {

/*!
 * Turns the two front-panel encoders of a simulated beam-steering array.
 * Accepting sets the chosen positions, which recalls the preset the device's
 * encoder mapping assigns to them, as turning the real encoders would.
 */
class EncoderSimulationDialog : public QDialog
{
    Q_OBJECT

public:
    //! The device is not owned and must outlive the dialog.
    explicit EncoderSimulationDialog(Tebil::BsaMockDevice *device, QWidget *parent = nullptr);
    ~EncoderSimulationDialog() override;

    void accept() override;

private:
    Tebil::BsaMockDevice *mDevice;
    QComboBox *mEncoder1;
    QComboBox *mEncoder2;
    QDialogButtonBox *mButtonBox;
};

} // namespace Zuv::Man
