#pragma once

#include "tebil/speakerdefs/systems/deviceidentity.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

/*!
 * Device specs as the scenario stores them: a row of "preset_device_spec"
 * with its rows of "preset_device_spec_component", the stored form of a
 * device identity that presets refer to. Spec rows are never updated; a
 * changed identity gets another row.
 */
namespace Tebil {

//! Equal as device specs: the ids, system, setup and components, mount angles compared exactly (NaN never equal).
bool sameDeviceSpec(const DeviceIdentity &a, const DeviceIdentity &b);
//! "DS::Amp1(0x04:0100:0001)", "DS::Speaker(system:setup[a+b])", "DS::VM()", ...
QString deviceSpecDebugString(const DeviceIdentity &identity);

/*!
 * The identity stored in the device spec row id, with its components in
 * ascending row order; empty when the row does not exist. Throws
 * Tebik::DbTransactionFailed when the rows cannot be read.
 */
std::optional<DeviceIdentity> readDeviceSpec(const QSqlDatabase &db, int id);

/*!
 * The id of the first spec row (in id order) equal to identity, inserted with
 * its component rows when there is none, on the caller's connection and
 * inside its transaction;
 * throws Tebik::DbTransactionFailed.
 */
int findOrCreateDeviceSpecRow(const QSqlDatabase &db, const DeviceIdentity &identity);

} // namespace Tebil
