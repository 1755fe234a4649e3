#pragma once

#include "tebik/config/xoverpresetid.h"

#include <QByteArray>

#include <utility>

namespace Tebik {
class DPreset;
}

namespace Tebil {

class AbstractDddPresetDb;
class SpeakerLibrary;
class XoverPresetListModel;

//! The "ddd_signature" a preset database's project settings record; empty without settings.
QByteArray dddSignatureOf(const AbstractDddPresetDb &database);

/*!
 * The preset a crossover preset row stands for, and the DDD signature of the
 * database that holds it. Rows of a library list resolve in that definition's
 * database of \a library, rows of the model's own list in the model's
 * database. (null, empty) when the key has no row with a database position or
 * the database is missing. Throws std::out_of_range for a position outside
 * the database's preset list. The preset belongs to the database.
 */
std::pair<const Tebik::DPreset *, QByteArray> presetAndSignature(const XoverPresetListModel &model,
                                                                 const Tebik::XoverPresetId &key,
                                                                 const SpeakerLibrary *library);

} // namespace Tebil
