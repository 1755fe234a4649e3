#pragma once

#include <QDialog>

#include <cstdint>

class QAbstractButton;
class QComboBox;
class QDialogButtonBox;

namespace Tebil {
namespace Cus {
class DefinitionModel;
}
} // namespace Tebil

/*!
 * Re-targets every connection of the definition from one device to another,
 * for example from a device that is absent to the one that took its place.
 */
class CusConReplaceDeviceDialog : public QDialog
{
    Q_OBJECT

public:
    //! The model is not owned.
    explicit CusConReplaceDeviceDialog(Tebil::Cus::DefinitionModel *model, QWidget *parent = nullptr);
    ~CusConReplaceDeviceDialog() override;

    //! Preselects the device to be replaced, when listed, and shows the dialog.
    void showForUniqueId(uint32_t uniqueId);
    //! Replaces the device of the first box by that of the second throughout the definition.
    void replaceSelected();

    void accept() override;

private:
    void onClicked(QAbstractButton *button);
    void updateButtons();

    Tebil::Cus::DefinitionModel *mModel;
    QComboBox *mToBeReplacedBox;
    QComboBox *mReplacementBox;
    QDialogButtonBox *mButtonBox;
};
