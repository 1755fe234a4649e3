/*
 * Shows the output assignment model in a table and lists its problems in a label underneath.
 * Loading, applying and the queries go to the model, which holds the assignment. Whenever the
 * model reports changed data or a reset, updateProblems() rewrites the label and then emits
 * configurationChanged(). Hover events of the table's viewport are written to the model under
 * HoverRole, so moving the mouse can set off the same chain.
 */
#include "zuv/zlinecon/routing/outputconfigurationwidget.h"

#include "tebik/preset/util/htmllist.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebik/widgets/widgetteardown.h"
#include "tebil/zlinecon/outputconfigurationmodel.h"
#include "zuv/zlinecon/routing/routingtabledelegate.h"
#include "zuv/zlinecon/routing/routingtableheaderviewinput.h"

#include <QEvent>
#include <QHeaderView>
#include <QHoverEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace ZlineCon {

// Members are initialised in the order of their declaration. The corner label takes mView as its
// parent, so mView has to stay declared before it.
OutputConfigurationWidget::OutputConfigurationWidget(QWidget *parent)
    : QWidget(parent)
    , mView(new QTableView(this))
    , mCornerLabel(new QLabel(tr("LOGICAL CHANNELS"), mView))
    , mProblems(new QLabel(this))
    , mHeader(new RoutingTableHeaderViewInput(this))
    , mModel(new OutputConfigurationModel(this))
    , mDelegate(new RoutingTableDelegate(this))
{
    using Tebik::UiScale;
    mProblems->setProperty("isAlert", true);

    mView->setModel(mModel);
    mView->setSelectionMode(QAbstractItemView::NoSelection);
    mView->setItemDelegate(mDelegate);
    mView->setMouseTracking(true);
    // The view takes over the header as its own child here, although it was created with this
    // widget as parent.
    mView->setVerticalHeader(mHeader);
    mView->viewport()->installEventFilter(this);

    mView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    mHeader->setSectionResizeMode(QHeaderView::Fixed);
    mHeader->setDefaultSectionSize(UiScale::px(24));
    mView->setCornerButtonEnabled(false);
    // Room for the column header and four rows of the height set above.
    mView->setMinimumHeight(mView->horizontalHeader()->sizeHint().height() + 4 * UiScale::px(24));
    mCornerLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mView);
    layout->addWidget(mProblems);
    layout->setSizeConstraint(QLayout::SetMinimumSize);

    connect(mModel, &QAbstractItemModel::dataChanged, this, &OutputConfigurationWidget::updateProblems);
    connect(mModel, &QAbstractItemModel::modelReset, this, &OutputConfigurationWidget::updateProblems);
    connect(mView->horizontalHeader(), &QHeaderView::geometriesChanged, this,
            &OutputConfigurationWidget::placeCornerLabel);
    connect(mHeader, &QHeaderView::geometriesChanged, this, &OutputConfigurationWidget::placeCornerLabel);

    // Fills the label for the model as it stands before any load(). Nobody can be connected to
    // configurationChanged() yet, so this first signal goes unheard.
    updateProblems();
}

OutputConfigurationWidget::~OutputConfigurationWidget()
{
    // The model, the table and the header are deleted later by the base class and must not reach
    // updateProblems() or eventFilter() once this part of the object is gone.
    Tebik::detachFromDescendants(this);
}

// Asks the model afresh instead of relying on the label, so the answer is right even in a slot
// that runs before updateProblems().
bool OutputConfigurationWidget::isValid() const
{
    return problems().isEmpty();
}

QStringList OutputConfigurationWidget::problems() const
{
    return mModel->problems();
}

QList<QList<int>> OutputConfigurationWidget::assignments() const
{
    return mModel->assignments();
}

void OutputConfigurationWidget::load(const Tebik::DPreset &preset, const Tebik::XoverPresetInfoProvider &provider)
{
    mModel->load(preset, provider);
}

void OutputConfigurationWidget::setHighlightedChannel(const Tebik::TIAddr &channel)
{
    mModel->setHighlightedChannel(channel);
}

void OutputConfigurationWidget::refreshChannelNames(const Tebik::DPreset &preset)
{
    mModel->refreshChannelNames(preset);
}

// Makes no validity check of its own: a caller that wants to refuse an assignment with problems
// has to ask isValid() first.
void OutputConfigurationWidget::apply(Tebik::DPreset &preset) const
{
    mModel->apply(preset);
}

bool OutputConfigurationWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mView->viewport()) {
        switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverMove: {
            const QPoint pos = static_cast<QHoverEvent *>(event)->pos();
            // Outside the cells the index is invalid and is still passed on, so the model learns
            // that no cell is under the mouse.
            mModel->setData(mView->indexAt(pos), true, HoverRole);
            // Ends the event here, before the table's own hover handling.
            return true;
        }
        case QEvent::HoverLeave:
            mModel->setData(QModelIndex(), false, HoverRole);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void OutputConfigurationWidget::updateProblems()
{
    // Channel names are user text: escaped so that a name such as "<b>" shows as typed.
    QStringList problems = mModel->problems();
    // Escaping comes before htmlList(), whose own tags would otherwise be escaped too. The list is
    // a local copy, so problems() still returns the plain text.
    for (QString &problem : problems)
        problem = problem.toHtmlEscaped();
    mProblems->setText(Tebik::htmlList(problems));
    Q_EMIT configurationChanged();
}

void OutputConfigurationWidget::placeCornerLabel()
{
    // Starts 7 pixels in and ends with the row header: a header 120 wide gives a label 113 wide.
    // Its height follows the column header.
    mCornerLabel->setGeometry(7, 0, mHeader->width() - 7, mView->horizontalHeader()->height());
}

} // namespace ZlineCon
