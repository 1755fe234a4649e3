#pragma once

#include "tebil/scenario/deviceobject.h"

#include <QList>

namespace Tebil {

/*!
 * A group of devices of the scenario (category 3), its members listed in
 * "device_group_devices". The first group serves as the user's selection.
 */
class SpeakerGroupObject : public DeviceObject
{
    Q_OBJECT

public:
    using DeviceObject::DeviceObject;

    bool isReadOnly() const override { return true; }

    //! The member device ids, as last read.
    const QList<int> &memberIds() const { return mMemberIds; }
    //! Re-reads the members and announces "calc.beam_sync_state".
    void refreshMembers();

private:
    QList<int> mMemberIds;
};

} // namespace Tebil
