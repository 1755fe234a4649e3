#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QPair>
#include <QString>

namespace Tebik {
class DeviceConfigRepo;
} // namespace Tebik

namespace Tebil {
class SpeakerLibrary;
} // namespace Tebil

namespace Zuv {

/*!
 * The crossover preset library index of every loaded definition: the
 * manufacturers with their product lines, components and preset ids, each
 * in order of first appearance, and the Base64 "ddd_signature" of each
 * definition that carries a preset database, in definition-id order.
 */
QJsonObject buildXovPresetLibIndex(const Tebil::SpeakerLibrary &library);

//! The position and a copy of the first object of array whose "id" is id; appends {"id": id} when there is none.
QPair<int, QJsonObject> findOrAppendById(QJsonArray &array, const QString &id);

/*!
 * Loads every regular, visible file directly in folder (sorted by name) as a
 * speaker-definition archive and writes the index to the standard output as
 * indented JSON. A folder that does not exist indexes nothing. An archive
 * that does not load throws, before anything is printed. Returns 0.
 */
int indexSpeakerLibraryFolder(const QString &folder, const Tebik::DeviceConfigRepo *repository);

} // namespace Zuv
