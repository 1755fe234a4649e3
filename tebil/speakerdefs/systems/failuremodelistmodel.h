#pragma once

#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

namespace Tebil {

/*!
 * What a placed loudspeaker system tells about itself to the failure-mode
 * list: the setup its cluster setup names. The loudspeaker system object
 * implements it next to its QObject base.
 */
class CurrentSetupSource
{
public:
    virtual ~CurrentSetupSource() = default;
    virtual SpeakerSystemDescription::Setup currentSetup() const = 0;
};

/*!
 * The failure modes of one loudspeaker system's current setup, as a snapshot
 * taken when the system is set. Display role: the description; UserRole: the
 * id; UserRole + 1: the model id of every DSP (QList<ushort>).
 */
class FailureModeListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { IdRole = Qt::UserRole, DspModelIdsRole = Qt::UserRole + 1 };

    explicit FailureModeListModel(QObject *parent);

    //! A QObject that implements CurrentSetupSource, or null; anything else lists nothing.
    void setSystem(QObject *system);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QPointer<QObject> mSystem;
    QList<FailureMode> mFailureModes;
    SpeakerSystemDescription::Setup mSetup;
};

} // namespace Tebil
