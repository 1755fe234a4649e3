#pragma once

#include "tebik/binpreset/cuscon/cusconvalues.h"
#include "tebik/device/cuscon/cuscondefinition.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class QLabel;
class QListWidget;

namespace Tebil {
class DeviceManager;
namespace Cus {
class DeviceSyncer;
class Manager;
} // namespace Cus
namespace Dad {
class DeviceTypeExpert;
} // namespace Dad
} // namespace Tebil

/*!
 * The window in which a custom controller is built before it is installed:
 * it starts empty, from a file or from a controller installed on devices.
 * The controller being edited, its values and whether it has unsaved edits
 * are its state; closing it with unsaved edits asks to save them first.
 */
class CusConCreatorWindow : public QMainWindow
{
    Q_OBJECT

public:
    //! Nothing is owned; the expert may be null.
    CusConCreatorWindow(Tebil::DeviceManager *deviceManager, Tebil::Cus::Manager *cusManager,
                        const Tebil::Dad::DeviceTypeExpert *deviceTypeExpert, QWidget *parent = nullptr);
    ~CusConCreatorWindow() override;

    //! Replaces the edits by an empty controller without asking.
    void newController();
    /*!
     * Replaces the edits by the definition without asking. editsInstalled
     * binds the creator to the controller installed under the definition's
     * identifier; values null starts from the controls' default values.
     */
    void setDefinition(const Tebik::CusConDefinition &definition, bool editsInstalled,
                       const Tebik::CusConValues *values);
    //! Whether the owner may close: asks about unsaved edits, offering Cancel.
    bool queryClose();

    const Tebik::CusConDefinition &definition() const { return *mDefinition; }
    const Tebik::CusConValues &values() const { return mValues; }
    //! The installed controller being edited, or null.
    Tebil::Cus::DeviceSyncer *installedController() const;
    bool hasUnsavedChanges() const { return mDirty; }
    //! An edit changed the controller.
    void markDirty();
    //! Asks for a file and writes the controller and its values; false when cancelled or failed.
    bool saveToFile();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool askToSave(bool allowCancel);
    void setDirty(bool dirty);
    void showDefinition();

    Tebil::DeviceManager *mDeviceManager;
    Tebil::Cus::Manager *mCusManager;
    const Tebil::Dad::DeviceTypeExpert *mDeviceTypeExpert;
    std::unique_ptr<Tebik::CusConDefinition> mDefinition;
    Tebik::CusConValues mValues;
    QPointer<Tebil::Cus::DeviceSyncer> mInstalled;
    bool mDirty = false;
    QLabel *mNameLabel = nullptr;
    QListWidget *mControlList = nullptr;
};
