#pragma once

#include "tebil/scenario/loudspeakers/speakergroupobject.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QList>
#include <QPointer>

class QDialogButtonBox;
class QDoubleSpinBox;
class QStackedWidget;

namespace Tebik {
class RowWiseHoverTableView;
} // namespace Tebik

namespace Zuv::Dad {

class WidgetModelConnector;

/*!
 * The members of a speaker group with their value of one sync parameter
 * ("in.gain", "in.eq", "beam", "rigging", "mbrs.ls.pos_z"), the value a sync
 * copies under Qt::UserRole.
 */
class SpeakerGroupSyncParamModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    SpeakerGroupSyncParamModel(Tebil::SpeakerGroupObject *group, const QString &key, QObject *parent = nullptr);

    void reload();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QString mKey;
    QPointer<Tebil::SpeakerGroupObject> mGroup;
    QList<QPointer<Tebil::LoudspeakerSystemObject>> mMembers;
};

//! Picks the member whose value of one sync parameter is copied to all others.
class SpeakerGroupSyncParamDialog : public QDialog
{
    Q_OBJECT

public:
    SpeakerGroupSyncParamDialog(Tebil::SpeakerGroupObject *group, const QString &key, QWidget *parent = nullptr);

    void accept() override;

    Tebik::RowWiseHoverTableView *deviceTable() const { return mTable; }
    QDialogButtonBox *buttonBox() const { return mButtons; }
    SpeakerGroupSyncParamModel *model() const { return mModel; }

private:
    void updateOkEnabled();

    QString mKey;
    QPointer<Tebil::SpeakerGroupObject> mGroup;
    SpeakerGroupSyncParamModel *mModel;
    Tebik::RowWiseHoverTableView *mTable;
    QDialogButtonBox *mButtons;
};

/*!
 * Binds a group value that the members may not share: the stack shows the
 * spin box while they agree, and its sync page while they differ.
 */
void bindSyncedDoubleSpinBox(WidgetModelConnector *connector, const QString &column, QDoubleSpinBox *box,
                             QStackedWidget *stack, int editorPage, int syncPage);

} // namespace Zuv::Dad
