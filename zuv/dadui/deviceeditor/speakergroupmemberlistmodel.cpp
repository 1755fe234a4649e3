/*
 * Presents the members of one speaker group as a flat list with name, background and sync state.
 * reload copies the members into mMembers, and rowCount and data answer from that copy, not from
 * the group. A change of the group's member column takes a new copy, while a sync state change in
 * the mapper only repaints the rows.
 */
#include "zuv/dadui/deviceeditor/speakergroupmemberlistmodel.h"

#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include "tebil/scenario/mapping/abstractmappeddevice.h"
#include "tebil/scenario/mapping/devicemapper.h"

#include "tebik/widgets/style/globalstyleparams.h"

namespace Zuv::Dad {

SpeakerGroupMemberListModel::SpeakerGroupMemberListModel(Tebil::DeviceMapper *mapper, QObject *parent)
    : QAbstractListModel(parent)
    , mMapper(mapper)
{
    if (mapper) {
        connect(mapper, &Tebil::DeviceMapper::mappedDeviceSyncStateChanged, this, [this]() {
            // An empty list has no last row: index(-1) would be invalid.
            if (!mMembers.isEmpty())
                Q_EMIT dataChanged(index(0), index(mMembers.size() - 1));
        });
    }
}

void SpeakerGroupMemberListModel::setGroup(Tebil::SpeakerGroupObject *group)
{
    if (group == mGroup)
        return;
    if (mGroup)
        disconnect(mGroup, nullptr, this, nullptr);
    mGroup = group;
    if (group) {
        connect(group, &Tebil::AbstractPersistentObject::somethingChanged, this, [this](const QString &column) {
            if (column == QLatin1String("aux.members"))
                reload();
        });
    }
    reload();
}

void SpeakerGroupMemberListModel::reload()
{
    // The list may change only between the begin and end calls, so that views drop their old
    // indexes.
    beginResetModel();
    mMembers.clear();
    if (mGroup) {
        const QList<Tebil::LoudspeakerSystemObject *> members = mGroup->memberSystems();
        for (Tebil::LoudspeakerSystemObject *member : members)
            mMembers << member;
    }
    endResetModel();
}

int SpeakerGroupMemberListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent counts zero.
    return parent.isValid() ? 0 : mMembers.size();
}

QVariant SpeakerGroupMemberListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= mMembers.size())
        return {};
    // The entry can be null; the name then reads "?" and the sync state is invalid.
    Tebil::LoudspeakerSystemObject *member = mMembers.at(index.row());
    if (role == Qt::DisplayRole)
        return member ? member->name() : QStringLiteral("?");
    if (role == Qt::BackgroundRole) {
        // Without a style sheet that sets it, the brush is none and the row keeps the view's background.
        Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
        const QBrush brush = style ? style->blockItemBackgroundBrush() : QBrush();
        return brush.style() == Qt::NoBrush ? QVariant() : QVariant(brush);
    }
    if (role == Qt::UserRole + 2) {
        Tebil::AbstractMappedDevice *mapped = (member && mMapper) ? mMapper->findMappedDevice(member) : nullptr;
        return mapped ? QVariant(int(mapped->syncState())) : QVariant();
    }
    return {};
}

} // namespace Zuv::Dad
