#pragma once

#include "tebil/speakerdefs/archive/componentheader.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace Tebil {

class DevicesModel;

/*!
 * What one walk needs that writes the line_array_component rows of a placed
 * system, from a frame through a chain of parts that may follow each other:
 * own copies of the system and the frame, the device row, one query reused
 * for every row, the index of the last part and the ids the walk may choose.
 * Lives on the stack of the walk's caller, inside its transaction.
 */
class LineArrayComponentInserter
{
public:
    //! Prepares and runs nothing; writes no row.
    LineArrayComponentInserter(DevicesModel *model, const SpeakerSystemDescription &system,
                               const ComponentHeader &frame, int deviceId, int lastIndex);

    /*!
     * Writes part at index depth, then at every further index up to and
     * including lastIndex the part that nextPart chooses after the one
     * before; parts that are components of a system without its own DSP get
     * their direct routes. Throws Tebik::DbTransactionFailed and
     * ScenarioDataInconsistency.
     */
    void insertChain(int depth, const SpeakerComponentInfo &part);
    //! The first part, in ascending id order, that may follow under the frame and is a candidate; throws
    //! ScenarioDataInconsistency when there is none.
    SpeakerComponentInfo nextPart(const SpeakerComponentInfo &part) const;

    //! One line_array_component row, gain and filter setting 0. The angle is a number on every road: a row
    //! without one reads back as an empty text.
    static void insertComponentRow(QSqlQuery &query, int deviceId, const QString &componentType,
                                   double mountAngle);

    //! Not owned; gives the database, the speaker library and the routes.
    DevicesModel *model;
    SpeakerSystemDescription system;
    ComponentHeader frame;
    int deviceId;
    //! On the model's database; empty until the walk writes through it.
    QSqlQuery query;
    int lastIndex;
    //! The system's usable component ids, then its usable frame ids; repeats kept.
    QStringList candidateIds;
};

} // namespace Tebil
