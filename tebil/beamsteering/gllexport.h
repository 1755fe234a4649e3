#pragma once

#include "tebik/preset/util/exception.h"

#include <QList>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QIODevice;

namespace Tebil {

class BeamLoudspeakerSystemObject;
class BeamsteeringArray;
class SpeakerLibrary;

//! The GLL configuration could not be written; what went out so far must not be used.
class GllExportError : public Tebik::Exception
{
public:
    using Tebik::Exception::Exception;
};

/*!
 * Writes one record of a GLL configuration text: the values separated by
 * ", ", texts (QString variants) in double quotes as they are, numbers in
 * the shortest form that reads back to the same value (whole numbers as
 * their digits), then a line break. Empties the list. False when the device
 * did not take the whole line.
 */
bool writeGllRecord(QIODevice &out, QVariantList &values);

/*!
 * The names of the loudspeaker's internal filters that each DSP output's FIR
 * replaces, group i belonging to output i: the route lists of the elements
 * of the current setup's components, in order; without any name, "S<i>" for
 * every channel slot of the array.
 */
QList<QStringList> gllOverrideGroups(const BeamsteeringArray &array, BeamLoudspeakerSystemObject &system,
                                     const SpeakerLibrary &library);

/*!
 * Writes the whole GLL configuration of a beam-steered system: its header,
 * one override block per internal filter name with the FIR response of the
 * DSP output that replaces it (its nominal delay taken out, sampled at
 * sampleCount frequencies from 0 to 24000 Hz), and an empty external filter.
 *
 * Throws GllExportError before writing anything when there are more override
 * groups than DSP outputs or fewer than two samples, and as soon as a record
 * cannot be written; the device then holds a partial text that must be
 * discarded (GllExportFile does so unless finished).
 */
void writeGllConfiguration(QIODevice &out, const BeamsteeringArray &array, BeamLoudspeakerSystemObject &system,
                           const SpeakerLibrary &library, int sampleCount);

/*!
 * The ".xglc" file of an export, opened for writing in text mode at
 * construction. The text goes to a temporary file next to the target, which
 * replaces the target only in finish(): an export that fails or is abandoned
 * leaves the target as it was (or absent).
 */
class GllExportFile : public QSaveFile
{
public:
    explicit GllExportFile(const QString &path);

    /*!
     * Puts the written text in place of the target. False (errorString says
     * why) when the file could not be opened or any write or the final flush
     * failed; the target is then left untouched.
     */
    bool finish();
};

} // namespace Tebil
