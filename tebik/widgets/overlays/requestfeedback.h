#pragma once

#include "tebik/preset/signal/din.h"

#include <QString>

class QComboBox;
class QWidget;

namespace Tebik {

class AbstractRequest;
class Device;

/*!
 * Shows the wait cursor while \a request runs and closes \a dialog when it
 * ends; a failure first shows an error box naming \a action and the device.
 * The cursor comes back exactly once: when the request ends or goes away, or
 * when the dialog is destroyed before that.
 */
void closeAfterRequest(QWidget *dialog, AbstractRequest *request, Device *device, const QString &title,
                       const QString &action);

//! Fills \a combo with the bands of \a bandType and selects the last band
//! whose centre frequency is at most \a frequency (the first below all).
void fillBandComboBox(QComboBox *combo, Din::BandType bandType, double frequency);

} // namespace Tebik
