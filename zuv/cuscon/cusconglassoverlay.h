#pragma once

#include "tebik/widgets/overlays/glassoverlay.h"

#include <QPointer>

class QLabel;
class QPushButton;

namespace Tebil {
namespace Cus {
class DeviceSyncer;
}
} // namespace Tebil

/*!
 * Covers the controls of a controller window while its values cannot be
 * trusted, says why, and offers the repair: reloading the values, or
 * resolving a conflict between the devices.
 */
class CusConGlassOverlay : public Tebik::GlassOverlay
{
    Q_OBJECT

public:
    //! The controller is not owned and may go first.
    CusConGlassOverlay(Tebil::Cus::DeviceSyncer *cusCon, QWidget *parent);

    //! Follows the controller's definition and value states.
    void updateFromState();

    QLabel *messageLabel() const { return mMessage; }
    QPushButton *actionButton() const { return mAction; }

private:
    void onActionClicked();

    QPointer<Tebil::Cus::DeviceSyncer> mCusCon;
    QLabel *mMessage;
    QPushButton *mAction;
};
