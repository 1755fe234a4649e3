#pragma once

#include <QDialog>

namespace Tebik {
class DeviceConfigRepo;
}

namespace Tebil {
namespace Cus {
class VirtualCusCon;
}
} // namespace Tebil

namespace CusConUI {

class TabWidget;

/*!
 * The controller being defined, shown with the controls of the controller
 * window; what is set here becomes the initial values of the controller.
 * A change of the definition closes it, since its content would not match.
 */
class PreviewWindow : public QDialog
{
    Q_OBJECT

public:
    //! Neither the controller nor the repository is owned.
    PreviewWindow(Tebil::Cus::VirtualCusCon *cusCon, const Tebik::DeviceConfigRepo *repository,
                  QWidget *parent = nullptr);
    ~PreviewWindow() override;

    TabWidget *tabWidget() const { return mTabWidget; }

private:
    TabWidget *mTabWidget;
};

} // namespace CusConUI
