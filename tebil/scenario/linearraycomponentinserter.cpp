/*
 * Fills the state for a walk along a line array; the model must not be null, because its database
 * is asked for here to set up the query.
 */
#include "tebil/scenario/linearraycomponentinserter.h"

#include "tebil/scenario/devicesmodel.h"

namespace Tebil {

LineArrayComponentInserter::LineArrayComponentInserter(DevicesModel *model, const SpeakerSystemDescription &system,
                                                       const ComponentHeader &frame, int deviceId, int lastIndex)
    : model(model)
    , system(system)
    , frame(frame)
    , deviceId(deviceId)
    , query(model->database())
    , lastIndex(lastIndex)
    , candidateIds(system.componentIds() + system.frameIds())
{
}

} // namespace Tebil
