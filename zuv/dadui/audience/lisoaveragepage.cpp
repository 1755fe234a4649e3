/*
 * Shows one averaging group as an editable member table with a pie of the weights below it and two
 * buttons that fill the group with a preset. The member model is the only holder of the current
 * group: setAverage hands the group over, and updatePie reads it back from there. Button clicks go
 * straight to the model, and the pie follows through the group's own change signal. The presets'
 * enabled state depends on the objects model behind the group, which the page starts to watch when
 * it first meets a group with such a model.
 */
#include "zuv/dadui/audience/lisoaveragepage.h"

#include "zuv/dadui/audience/listeneraveragemembermodel.h"
#include "zuv/dadui/curvefunctions.h"

#include "tebil/scenario/audience/listeneraverage.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"

#include "tebik/widgets/plots/pieplot.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/tables/fancytabledelegate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>

namespace Zuv::Dad {

LisoAveragePage::LisoAveragePage(QWidget *parent)
    : QWidget(parent)
    , mTable(new QTableView(this))
    , mAddButton(new QPushButton(tr("Add Object"), this))
    , mPie(new Tebik::PiePlot(this))
    , mAllAreasButton(new QPushButton(tr("All audiences,\nweighted by area"), this))
    , mAllPosButton(new QPushButton(tr("All positions,\nequally weighted"), this))
    , mMembers(new ListenerAverageMemberModel(this))
{
    setObjectName(QStringLiteral("Zuv__Dad__LisoAveragePage"));
    setWindowTitle(tr("Form"));
    resize(400, 507);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *inner = new QVBoxLayout;
    inner->setSpacing(0);
    // Only the bottom margin is cleared, so the pie ends flush with the column; the other sides
    // keep the margins of the layout.
    QMargins innerMargins = inner->contentsMargins();
    innerMargins.setBottom(0);
    inner->setContentsMargins(innerMargins);
    mTable->setObjectName(QStringLiteral("membersTable"));
    mTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                            | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    mTable->setSelectionMode(QAbstractItemView::NoSelection);
    mTable->setProperty("joinWithBelow", true);
    mTable->setProperty("hasHeader", true);
    mTable->verticalHeader()->hide();
    // The model has to be set before the resize modes below, because the header has sections only
    // once a model supplies columns. The member model reports its three columns even without a
    // group.
    mTable->setModel(mMembers);
    // A view does not take ownership of its delegate, so the table is made its parent to have it
    // deleted along with the table.
    mTable->setItemDelegate(new Tebik::FancyTableDelegate(mTable));
    // The call without a section applies to all columns, so the stretch for the object column has
    // to come after it or it would be overwritten.
    mTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    mTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Every member shows beside the pie, whose share of the column the table takes when it needs it.
    showEveryRow(mTable);
    inner->addWidget(mTable);
    mAddButton->setObjectName(QStringLiteral("addButton"));
    mAddButton->setProperty("joinWithAbove", true);
    mAddButton->setIcon(Tebik::GlobalStyleParams::instance()->icon(QStringLiteral("circle-add"), 0));
    inner->addWidget(mAddButton);
    mPie->setObjectName(QStringLiteral("piePlot"));
    mPie->setMinimumHeight(250);
    inner->addWidget(mPie);
    layout->addLayout(inner);
    // The style sheet's minimum height of a button becomes its explicit minimum, one line high, and replaces
    // the two lines of these buttons' size hint: in a short column the layout would squeeze them to it and
    // cut their texts. Their row is as high as they ask, and the table and the pie give up room instead, or
    // the form scrolls.
    auto *presetRow = new QWidget(this);
    presetRow->setObjectName(QStringLiteral("presetButtonsWidget"));
    presetRow->setProperty("ziz4_style", QStringLiteral("transparent"));
    presetRow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *presets = new QHBoxLayout(presetRow);
    presets->setContentsMargins(0, 0, 0, 0);
    mAllAreasButton->setObjectName(QStringLiteral("allAreasButton"));
    mAllPosButton->setObjectName(QStringLiteral("allPosButton"));
    presets->addWidget(mAllAreasButton);
    presets->addWidget(mAllPosButton);
    layout->addWidget(presetRow);

    connect(mAddButton, &QPushButton::clicked, mMembers, &ListenerAverageMemberModel::appendMember);
    // The button follows the model's candidate list. The direct call below sets the first state,
    // since the signal reports later changes only; with no group yet there is no candidate and the
    // button starts disabled.
    const auto updateAdd = [this] { mAddButton->setEnabled(mMembers->isAppendAllowed()); };
    connect(mMembers, &ListenerAverageMemberModel::appendAllowedChanged, this, updateAdd);
    updateAdd();
    connect(mAllAreasButton, &QPushButton::clicked, mMembers, &ListenerAverageMemberModel::weightAreasByArea);
    connect(mAllPosButton, &QPushButton::clicked, mMembers, &ListenerAverageMemberModel::weightPositionsEqually);
}

LisoAveragePage::~LisoAveragePage() = default;

// An object of another kind is cast to null and clears the page in the same way as null does. The
// model must have the new group before updatePie runs, because the pie takes the group from the
// model.
void LisoAveragePage::setAverage(Tebil::AbstractPersistentObject *object)
{
    auto *group = qobject_cast<Tebil::ListenerAverage *>(object);
    if (group == mMembers->average())
        return;
    // Without this the former group would go on triggering updatePie. On the first call the
    // connection is still empty and disconnecting it does nothing.
    disconnect(mGroupConnection);
    mMembers->setAverage(group);
    updatePie();
    if (!group)
        return;
    mGroupConnection =
        connect(group, &Tebil::AbstractPersistentObject::somethingChanged, this, &LisoAveragePage::updatePie);
    // The objects model is looked up once and kept for later groups, so its signals are not
    // connected again with each group. The pointer clears itself when the model is deleted, and
    // the next group then supplies a new one.
    if (!mObjects) {
        mObjects = qobject_cast<Tebil::ListenerObjectsModel *>(group->model());
        if (mObjects) {
            connect(mObjects, &QAbstractItemModel::modelReset, this, &LisoAveragePage::updatePresetButtons);
            connect(mObjects, &QAbstractItemModel::rowsRemoved, this, &LisoAveragePage::updatePresetButtons);
            connect(mObjects, &QAbstractItemModel::rowsInserted, this, &LisoAveragePage::updatePresetButtons);
            updatePresetButtons();
        }
    }
}

// A preset is offered only while the scenario has something to fill the group with; used on an
// empty list it would just remove the members.
void LisoAveragePage::updatePresetButtons()
{
    if (!mObjects)
        return;
    mAllAreasButton->setEnabled(!mObjects->listenerAreas().isEmpty());
    mAllPosButton->setEnabled(!mObjects->listenerPositions().isEmpty());
}

// Rebuilds the whole pie from the group on each change. With no group the slices are cleared as
// well as hidden, so no former group's data stays in the plot.
void LisoAveragePage::updatePie()
{
    Tebil::ListenerAverage *group = mMembers->average();
    if (!group) {
        mPie->setSlices({});
        mPie->hide();
        return;
    }
    QList<Tebik::PiePlot::Slice> slices;
    QList<double> weights;
    // Slices and weights are filled in the same pass, so entry i of one belongs to entry i of the
    // other. A member whose object is null is skipped in both, which keeps them aligned.
    for (const auto &member : group->members()) {
        if (!member.first)
            continue;
        slices << Tebik::PiePlot::Slice(QBrush(member.first->colour()),
                                        member.first->value(QStringLiteral("name")).toString());
        weights << member.second;
    }
    mPie->setSlices(slices);
    mPie->setValues(weights);
    // A group without members has no share to draw: an empty pie left a band of nothing between the table and
    // the presets that fill it.
    mPie->setVisible(!slices.isEmpty());
}

} // namespace Zuv::Dad
