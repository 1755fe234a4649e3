#pragma once

// What several windows offer of a device's presets, and the questions and
// messages they share when recalling presets, taking a device over or
// erasing its custom controllers.

#include "tebik/binpreset/infolists/presetinfolist.h"

#include <QList>
#include <QStringList>
#include <Qt>

class QComboBox;
class QWidget;

namespace Tebik {
class AbstractRequest;
class Device;
} // namespace Tebik

namespace Zuv::Sui {

/*!
 * The presets a user may recall, in list order: the first component's
 * entries of a consistent, non-empty list, without those some component
 * marks incompatible and, on device type 273, without banks other than 0.
 * Empty for a null device or one without a preset list.
 */
QList<Tebik::PresetInfoList::Entry> recallablePresetEntries(const Tebik::Device *device);
QList<Tebik::PresetInfoList::Index> recallablePresetIndexes(const Tebik::Device *device);
QStringList recallablePresetNames(const Tebik::Device *device);

/*!
 * Refills \a box with the recallable presets, the active one current and
 * marked "*" while modified; without a current item the box shows "-" or the
 * name of an active preset outside bank 0. Emits no change signal of the box.
 */
void fillPresetLibComboBox(const Tebik::Device *device, QComboBox *box);

//! The "Preset Recall Failed" warning for a recall that failed for \a reason.
void showPresetRecallError(QWidget *parent, const Tebik::AbstractRequest *request, int reason);

//! Asks whether to take over a device another control unit holds; true on "Take Over".
bool askTakeOverConnection(const Tebik::Device *device, QWidget *parent);

/*!
 * A question whose accept button, styled as destructive, stands beside
 * "Cancel"; true when it was accepted. Rich text escapes what comes from
 * outside itself.
 */
bool confirmDestructive(QWidget *parent, const QString &title, const QString &text, const QString &acceptText,
                        Qt::TextFormat format);

/*!
 * The question before every custom controller on the device named is erased,
 * with what that does elsewhere: controllers left incomplete on other devices
 * and output levels that may jump. True on "Erase Them!".
 */
bool askEraseCusCons(const QString &deviceName, QWidget *parent);

} // namespace Zuv::Sui
