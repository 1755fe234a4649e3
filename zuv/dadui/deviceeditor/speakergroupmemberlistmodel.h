#pragma once

#include "tebil/scenario/loudspeakers/speakergroupobject.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

namespace Tebil {
class DeviceMapper;
} // namespace Tebil

namespace Zuv::Dad {

/*!
 * The members of a speaker group for the device editor's member strip: the
 * member's name, and the sync state of the physical device it is mapped to
 * under role 258 (invalid for an unmapped member).
 */
class SpeakerGroupMemberListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit SpeakerGroupMemberListModel(Tebil::DeviceMapper *mapper, QObject *parent = nullptr);

    void setGroup(Tebil::SpeakerGroupObject *group);
    Tebil::SpeakerGroupObject *group() const { return mGroup; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void reload();

    Tebil::DeviceMapper *mMapper;
    QPointer<Tebil::SpeakerGroupObject> mGroup;
    QList<QPointer<Tebil::LoudspeakerSystemObject>> mMembers;
};

} // namespace Zuv::Dad
