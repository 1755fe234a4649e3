/*
 * Lists the members of a speaker group with their value of one sync parameter, lets the user pick
 * one row, and writes that row's value to the group. The dialog owns the model and both hold the
 * same key. The model reads the members through static helpers of SpeakerGroupObject, and accept()
 * takes the picked row's Qt::UserRole value and stores it in the group. Group and members are held
 * through QPointer, so they may be deleted while the dialog is open. bindSyncedDoubleSpinBox() is
 * independent of the dialog and only switches a stack by whether the bound value is valid.
 */
#include "zuv/dadui/deviceeditor/speakergroupsync.h"

#include "tebil/dbui/widgetmodelconnector.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/tables/rowwisehoverdelegatedecorator.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace Zuv::Dad {

namespace {

// Matches by suffix, so the path in front does not matter: "in.eq" and "beam" both count. Text
// values are left-aligned and get the wider column.
bool syncKeyIsText(const QString &key)
{
    return key.endsWith(QLatin1String("eq")) || key.endsWith(QLatin1String("rigging"))
        || key.endsWith(QLatin1String("beam"));
}

// A suffix match too: "in.gain" and "mbrs.ls.pos_z" are numbers. A key that neither function
// matches is right-aligned and has no size hint for its value column.
bool syncKeyIsNumber(const QString &key)
{
    return key.endsWith(QLatin1String("gain")) || key.endsWith(QLatin1String("pos_z"));
}

} // namespace

SpeakerGroupSyncParamModel::SpeakerGroupSyncParamModel(Tebil::SpeakerGroupObject *group, const QString &key,
                                                       QObject *parent)
    : QAbstractTableModel(parent)
    , mKey(key)
    , mGroup(group)
{
    // Without a group the model stays empty. Only "aux.members" causes a reload, because a reset
    // drops the selection in the view and other changes of the group should not cost the user the
    // picked row.
    if (group) {
        connect(group, &Tebil::AbstractPersistentObject::somethingChanged, this, [this](const QString &column) {
            if (column == QLatin1String("aux.members"))
                reload();
        });
    }
    reload();
}

void SpeakerGroupSyncParamModel::reload()
{
    // The whole swap sits inside the reset, since views must not use indexes into the old list.
    // mMembers is a snapshot: it changes only here.
    beginResetModel();
    mMembers.clear();
    if (mGroup) {
        for (Tebil::LoudspeakerSystemObject *member : mGroup->memberSystems())
            mMembers << member;
    }
    endResetModel();
}

int SpeakerGroupSyncParamModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mMembers.size();
}

int SpeakerGroupSyncParamModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant SpeakerGroupSyncParamModel::data(const QModelIndex &index, int role) const
{
    if (!mGroup || !index.isValid() || index.row() >= mMembers.size())
        return {};
    // Null once the member has been deleted. Its row stays until the next reload() and shows "?"
    // as the name.
    Tebil::LoudspeakerSystemObject *member = mMembers.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return member ? member->name() : QStringLiteral("?");
        return Tebil::SpeakerGroupObject::syncParamText(member, mKey);
    case Qt::TextAlignmentRole:
        if (index.column() != 1)
            return {};
        return int((syncKeyIsText(mKey) ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    // The column is not looked at on purpose: selectedRows() in the dialog returns indexes of
    // column 0, and they have to yield the value as well.
    case Qt::UserRole:
        return Tebil::SpeakerGroupObject::syncParamValue(member, mKey);
    default:
        return {};
    }
}

QVariant SpeakerGroupSyncParamModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return section == 0 ? tr("Device") : Tebil::SpeakerGroupObject::syncParamName(mKey);
    // A key of neither kind falls through to an invalid QVariant, and the header then sizes the
    // value column by itself.
    if (role == Qt::SizeHintRole) {
        if (section == 0)
            return Tebik::itemViewTextSize(32);
        if (section != 1)
            return {};
        if (syncKeyIsNumber(mKey))
            return Tebik::itemViewTextSize(9);
        if (syncKeyIsText(mKey))
            return Tebik::itemViewTextSize(35);
    }
    return {};
}

Qt::ItemFlags SpeakerGroupSyncParamModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

SpeakerGroupSyncParamDialog::SpeakerGroupSyncParamDialog(Tebil::SpeakerGroupObject *group, const QString &key,
                                                         QWidget *parent)
    : QDialog(parent)
    , mKey(key)
    , mGroup(group)
    , mModel(new SpeakerGroupSyncParamModel(group, key, this))
    , mTable(new Tebik::RowWiseHoverTableView(this))
    , mButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("Zuv__Dad__SpeakerGroupSyncParamDialog"));
    resize(400, 300);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *label = new QLabel(tr("Select one speaker from which parameter are synced to the others..."), this);
    label->setObjectName(QStringLiteral("label"));
    mTable->setObjectName(QStringLiteral("deviceTable"));
    // Without tracking, move events arrive only while a mouse button is held, and hovering would
    // go unnoticed.
    mTable->setMouseTracking(true);
    mTable->setSelectionMode(QAbstractItemView::SingleSelection);
    mTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTable->setProperty("hasHeader", QStringLiteral("true"));
    mTable->verticalHeader()->hide();
    mButtons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(label);
    layout->addWidget(mTable);
    layout->addWidget(mButtons);

    const QString name = Tebil::SpeakerGroupObject::syncParamName(key);
    setWindowTitle(tr("Sync %1 in Speaker Group...").arg(name));
    mButtons->button(QDialogButtonBox::Ok)->setText(tr("Sync %1 in Group").arg(name));
    mTable->setModel(mModel);
    mTable->setItemDelegate(new Tebik::RowWiseHoverDelegateDecorator(new QStyledItemDelegate(mTable), mTable));
    // The call for all sections comes first and the one for section 0 then overrides it. Section 0
    // exists only once the model is set, so both have to follow setModel().
    mTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    mTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    mTable->horizontalHeader()->setSectionsClickable(false);
    mTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    connect(mButtons, &QDialogButtonBox::accepted, this, &SpeakerGroupSyncParamDialog::accept);
    connect(mButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The selection model is created by setModel(), so this connection cannot be made earlier.
    connect(mTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SpeakerGroupSyncParamDialog::updateOkEnabled);
    // A reset clears the selection without emitting selectionChanged, so the OK button needs this
    // second trigger to be disabled again.
    connect(mModel, &QAbstractItemModel::modelReset, this, &SpeakerGroupSyncParamDialog::updateOkEnabled);
    updateOkEnabled();
}

void SpeakerGroupSyncParamDialog::updateOkEnabled()
{
    mButtons->button(QDialogButtonBox::Ok)->setEnabled(mTable->selectionModel()->hasSelection());
}

void SpeakerGroupSyncParamDialog::accept()
{
    const QModelIndexList rows = mTable->selectionModel()->selectedRows();
    // At most one row can be selected. With key "in.gain", its value is written to the group's
    // "calc.in.gain".
    const QVariant value = rows.isEmpty() ? QVariant() : rows.first().data(Qt::UserRole);
    // If the group was deleted meanwhile, nothing is written and the dialog still closes as
    // accepted.
    if (mGroup)
        mGroup->setValue(QStringLiteral("calc.") + mKey, value);
    QDialog::accept();
}

void bindSyncedDoubleSpinBox(WidgetModelConnector *connector, const QString &column, QDoubleSpinBox *box,
                             QStackedWidget *stack, int editorPage, int syncPage)
{
    connector->bindCustomDoubleSpinBox(
        column, box, [](QDoubleSpinBox *spin) { return QVariant(spin->value()); },
        [stack, editorPage, syncPage](QWidget *widget, const QVariant &value) {
            // The spin box is left untouched here, so behind the sync page it still holds the last
            // number it was given.
            if (!value.isValid()) {
                stack->setCurrentIndex(syncPage);
                return;
            }
            stack->setCurrentIndex(editorPage);
            if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget))
                spin->setValue(value.toDouble());
        });
}

} // namespace Zuv::Dad
