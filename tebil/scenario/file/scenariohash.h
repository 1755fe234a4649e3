#pragma once

#include "tebil/scenario/beam/beamblob.h"

#include <QByteArray>

#include <map>

namespace Tebil {

class ListenerObjectsModel;
class LoudspeakerSystemObject;

/*!
 * Tells whether beam filters computed for a system still fit the scenario:
 * the MD5 digest, as Base64 without padding (22 characters), of the system's
 * position, aim and components and of every listener area the role map
 * names with a role other than Ignore. An area the model no longer holds
 * leaves a marker with its id in the description, so its hash differs from
 * that of any complete scenario.
 */
QByteArray scenarioHash(LoudspeakerSystemObject &system, const std::map<qint32, Mom::ExtendedAreaType> &areas,
                        const ListenerObjectsModel &listenerModel);
//! The hash over the blob's area roles.
QByteArray scenarioHash(LoudspeakerSystemObject &system, const Mom::BeamBlob &blob,
                        const ListenerObjectsModel &listenerModel);

} // namespace Tebil
