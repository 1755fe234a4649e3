/*
 * Lists the failure modes of a system's current setup from a copy taken in setSystem, so a later
 * change of setup shows up once setSystem is called again.
 */
#include "tebil/speakerdefs/systems/failuremodelistmodel.h"

#include <QMetaType>

namespace Tebil {

FailureModeListModel::FailureModeListModel(QObject *parent) : QAbstractListModel(parent)
{
    // Registers the type under its spelled-out name, so that lookups by name, as queued
    // connections make them, can find it.
    qRegisterMetaType<QList<ushort>>("QList<ushort>");
}

void FailureModeListModel::setSystem(QObject *system)
{
    beginResetModel();
    mSystem = system;
    mFailureModes.clear();
    mSetup = SpeakerSystemDescription::Setup();
    // A cross cast, since CurrentSetupSource is no QObject; a null or unrelated object gives null
    // and the list stays empty.
    if (const auto *source = dynamic_cast<const CurrentSetupSource *>(mSystem.data())) {
        mSetup = source->currentSetup();
        if (!mSetup.setupId.isEmpty())
            mFailureModes = mSetup.failureModes();
    }
    endResetModel();
}

int FailureModeListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children; views and proxies walk the tree by this answer.
    return parent.isValid() ? 0 : mFailureModes.size();
}

QVariant FailureModeListModel::data(const QModelIndex &index, int role) const
{
    const bool inList = index.row() >= 0 && index.row() < mFailureModes.size();
    switch (role) {
    case Qt::DisplayRole:
        return inList ? QVariant(mFailureModes.at(index.row()).description) : QVariant();
    case IdRole:
        return inList ? QVariant(mFailureModes.at(index.row()).id) : QVariant();
    case DspModelIdsRole: {
        QList<ushort> ids;
        if (inList) {
            for (const quint16 id : mFailureModes.at(index.row()).dspModelIds)
                ids.append(id);
        }
        // A row out of range still yields a list, an empty one, where the other roles yield an
        // invalid QVariant.
        return QVariant::fromValue(ids);
    }
    default:
        return QVariant();
    }
}

} // namespace Tebil
