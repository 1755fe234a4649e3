#pragma once

#include "tebil/scenario/deviceobject.h"
#include "tebil/scenario/speakersystemdata.h"

namespace Tebil {

/*!
 * A placed loudspeaker system. Its ports and labels follow from its device
 * identity (system, setup, components) read against the scenario's speaker
 * library; the system's own rows and editing come with the loudspeaker
 * objects, which fill deviceIdentity.
 */
class LoudspeakerSystemObject : public DeviceObject
{
    Q_OBJECT

public:
    using DeviceObject::DeviceObject;

    //! The system joined with the speaker library; the empty record without a library.
    Dad::SpeakerSystemData systemData();
    bool hasOwnDsp();
    //! The description's system category; -1 without a library.
    int systemCategory();
    virtual int componentCount();

    //! "system" for a system with its own DSP, else the inputs of its loudspeaker components.
    QStringList inPortIds() override;
};

} // namespace Tebil
