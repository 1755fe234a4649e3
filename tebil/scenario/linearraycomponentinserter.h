#pragma once

#include "tebil/speakerdefs/componentheader.h"
#include "tebil/speakerdefs/speakersystemdescription.h"

#include <QSqlQuery>
#include <QStringList>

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
