#pragma once

// What the window tests share to reach the windows of the demo content: the
// demo devices of the shared main window and their rows, a device's line
// controller and its Add Channel wizard, the array designer with the demo
// hall open, its devices and their Device tab, and the Designer with the demo
// speaker module.
#include <QString>

#include <functional>

class HmxDeveloperWindow;
class QAbstractButton;
class QPushButton;
class QScrollArea;
class QToolBox;
class QWidget;

namespace Tebik {
class Device;
}
namespace Tebil {
class AutoEqObject;
class DeviceMapper;
class DeviceObject;
} // namespace Tebil
namespace ZlineCon {
class ControllerWindow;
}
namespace Zuv {
namespace Dad {
class AutoEqDialog;
class DadMainWindow;
} // namespace Dad
namespace Man {
class ManagerDeviceEntry;
}
} // namespace Zuv

namespace ScreenTest {

//! The demo device of this name; null where there is none.
Tebik::Device *demoDevice(const QString &name);

//! The device's sync manager has everything of the device.
bool inSync(Tebik::Device *device);

//! The device table's row of the demo device of this name, once the device is in sync; a failure where not.
const Zuv::Man::ManagerDeviceEntry *entryOf(const QString &deviceName);

/*!
 * The line controller of the demo device of this name, opened from its row
 * and shown with its channel pages beside the dashboard, which come once the
 * device's live preset has; null (and a failure) where not.
 */
ZlineCon::ControllerWindow *lineControllerOf(const QString &deviceName);

/*!
 * In a line controller's Add Channel wizard, the first product line, speaker
 * and preset it offers chosen, as a user chooses a speaker preset; false
 * (and a failure) where a list offers nothing.
 */
bool chooseFirstSpeakerPreset(QWidget *wizard);

//! A click on \a button once it is shown and enabled, as a wizard's Next and Finish; false (and a failure) where never.
bool clickOnceEnabled(QAbstractButton *button);

//! The top-level window \a trigger shows, exposed and laid out; null where none comes.
QWidget *windowOpenedBy(const std::function<void()> &trigger);

/*!
 * Some settings show only when their mode is chosen: each choice of the
 * first visible combo box of \a page in turn, the window inspected for each
 * (its screen fit was checked when it opened).
 */
void walkChoices(const QString &name, QWidget *window, QWidget *page);

//! The array designer with the demo hall open and its devices loaded; null when either fails.
Zuv::Dad::DadMainWindow *arrayDesignerWithTheDemoHall();

//! The demo hall opened afresh, whatever the open one holds: changes to it are discarded.
Zuv::Dad::DadMainWindow *arrayDesignerWithAFreshDemoHall();

//! The scenario device of the demo hall that has this name; null where there is none.
Tebil::DeviceObject *hallDevice(const QString &name);

//! The subsystem of the demo hall that has this name; null where there is none.
Tebil::AutoEqObject *hallSubsystem(const QString &name);

//! The simulation's levels arrived: its system built and every audience spectrum of the window computed.
bool awaitSimulatedLevels(Zuv::Dad::DadMainWindow *dad);

//! The Device tab's "Steer Beams..." of the object it shows and the beam steering's "Advanced" switch.
struct BeamSteeringButtons
{
    QPushButton *steer = nullptr;
    QPushButton *advanced = nullptr;
};
//! Both buttons of the beam steering, or null ones where the Device tab offers none.
BeamSteeringButtons beamSteeringButtons(Zuv::Dad::DadMainWindow *dad);

/*!
 * The "Auto EQ..." dialog of the subsystem the array designer's Subsystem tab
 * shows, opened as a user opens it, once its model curve is computed; null
 * (and a failure) where not.
 */
Zuv::Dad::AutoEqDialog *openedAutoEqDialog(Zuv::Dad::DadMainWindow *dad, Tebil::AutoEqObject *autoEq);

//! The Designer with the demo speaker module's project, opened from the folder of the demo projects.
HmxDeveloperWindow *designerWithTheSpeakerModule();

//! The scroll areas of the tool box's pages: Qt's tool box puts each page into one of its own.
QScrollArea *pageArea(QToolBox *box, int page);

/*!
 * The demo hall's side column in the array designer, identified as the demo
 * column, so that its Device tab shows the device's own sections too. The
 * hall is opened afresh when the object goes, for the tests that follow.
 */
class SideColumnLinkedToTheDemoColumn
{
public:
    SideColumnLinkedToTheDemoColumn();
    ~SideColumnLinkedToTheDemoColumn();
    SideColumnLinkedToTheDemoColumn(const SideColumnLinkedToTheDemoColumn &) = delete;
    SideColumnLinkedToTheDemoColumn &operator=(const SideColumnLinkedToTheDemoColumn &) = delete;

    //! The window shown with the linked column in its Device tab, the tool box's page of this title open.
    QScrollArea *open(const QString &pageTitle);

    Zuv::Dad::DadMainWindow *dad = nullptr;
    Tebil::DeviceObject *column = nullptr;
    bool linked = false;

private:
    Tebil::DeviceMapper *mMapper = nullptr;
};

} // namespace ScreenTest
