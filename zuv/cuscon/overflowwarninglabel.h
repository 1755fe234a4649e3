#pragma once

#include "tebik/widgets/overlays/popupexplicationicon.h"

/*!
 * The warning sign in front of a control's row when a device has not the
 * DSP resources the control needs; clicking it explains which devices.
 */
class OverflowWarningLabel : public Tebik::PopUpExplicationIcon
{
    Q_OBJECT

public:
    explicit OverflowWarningLabel(QWidget *parent = nullptr);
};
