#pragma once

// What several windows offer of a device's presets, and the two questions
// and messages they share when recalling presets or taking a device over.

#include "tebik/binpreset/infolists/presetinfolist.h"

#include <QList>
#include <QStringList>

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

} // namespace Zuv::Sui
