/*
 * Offers the choice of the side view's vertical plane and turns mouse input on its canvas into
 * hovering, panning and dragging. A list model joins two filtered proxies, loudspeaker systems
 * before listener positions, and feeds the combo box of the control strip, which announces a new
 * choice with planeSelected() and a new mode with modeChanged(). The view passes its mouse events
 * to a mode object; in the move mode a press creates a mover, moves feed it, and release or cancel
 * ends it. Movers turn plot points into world points through the view and write the result into
 * the object's values.
 */
#include "zuv/dadui/sideviewcontrols.h"

#include "zuv/dadui/sideviewwidget.h"

#include "tebil/db/persistence/abstractpersistentobject.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/scenariofiltermodels.h"

#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>

#include <qwt_plot_canvas.h>

namespace Zuv {
namespace Dad {

namespace {

// The object behind a proxy row is read under these roles, from the name column; callers of this
// model use Qt::UserRole, which data() translates.
constexpr int sideObjectRole = Qt::UserRole + 1;
constexpr int sideTypedObjectRole = Qt::UserRole + 2;
constexpr int sideNameColumn = 2;

} // namespace

// Objects model.

SideViewObjectsModel::SideViewObjectsModel(QAbstractItemModel *devices, QAbstractItemModel *listeners, QObject *parent)
    : QAbstractListModel(parent)
    , mSystems(new Tebil::FilterModelLoudspeakerSystems(devices, this))
    , mPositions(new Tebil::FilterModelListenerPositions(listeners, this))
{
    forward(mSystems, false);
    forward(mPositions, true);
}

int SideViewObjectsModel::systemCount() const
{
    return mSystems->rowCount();
}

// Repeats a proxy's signals as this model's own, each "about to" signal opening what its
// counterpart closes, so that attached views never see a row count that was not announced. With 2
// systems listed, a position inserted as the proxy's row 0 is announced as row 2.
void SideViewObjectsModel::forward(QSortFilterProxyModel *proxy, bool shifted)
{
    // The positions come after the systems: their row numbers are shifted by the systems' count then.
    const auto shift = [this, shifted] { return shifted ? systemCount() : 0; };
    connect(proxy, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this, shift](const QModelIndex &, int first, int last) {
                beginInsertRows(QModelIndex(), first + shift(), last + shift());
            });
    connect(proxy, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(proxy, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this, shift](const QModelIndex &, int first, int last) {
                beginRemoveRows(QModelIndex(), first + shift(), last + shift());
            });
    connect(proxy, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(proxy, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(proxy, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(proxy, &QAbstractItemModel::dataChanged, this,
            [this, shift](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles) {
                // The list has column 0 only, so the proxy's columns are dropped and just the rows
                // are carried over.
                Q_EMIT dataChanged(index(topLeft.row() + shift(), 0), index(bottomRight.row() + shift(), 0), roles);
            });
}

int SideViewObjectsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : systemCount() + mPositions->rowCount();
}

QVariant SideViewObjectsModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= rowCount())
        return QVariant();
    // Qt::UserRole becomes the typed object role for both kinds of row, which rowOfObject() and
    // the strip's selected...() getters rely on.
    const int asked = role == Qt::UserRole ? sideTypedObjectRole : role;
    const int systems = systemCount();
    if (row >= systems)
        return mPositions->index(row - systems, sideNameColumn).data(asked);
    const QModelIndex source = mSystems->index(row, sideNameColumn);
    // A system's icon comes from the object itself; a row without such an object shows none.
    // Position rows returned above and take the decoration their own model gives.
    if (role == Qt::DecorationRole) {
        auto *device = qobject_cast<Tebil::AbstractPersistentObject *>(source.data(sideObjectRole).value<QObject *>());
        return device ? QVariant(device->icon(0)) : QVariant();
    }
    return source.data(asked);
}

// With 2 systems and 3 positions, rows 0 and 1 are SystemKind, 2 to 4 PositionKind, and 5 is
// NoKind; so is -1, the combo box's index when nothing is selected.
int SideViewObjectsModel::kindOfRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return NoKind;
    return row >= systemCount() ? PositionKind : SystemKind;
}

int SideViewObjectsModel::rowOfObject(QObject *object) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (index(row).data(Qt::UserRole).value<QObject *>() == object)
            return row;
    }
    return -1;
}

// Control strip.

SideViewPlotControl::SideViewPlotControl(Tebil::ScenarioDbManager *manager, QWidget *parent)
    : Tebik::PlotControl(Tebik::PlotControl::TopLeft, parent)
    , mModel(new SideViewObjectsModel(manager->devicesModel(), manager->listenerObjectsModel(), this))
    , mLinkButton(new QPushButton(this))
    , mPlaneSelector(new Tebik::PlaceholderComboBox(this))
    , mMoveButton(new QPushButton(this))
{
    setObjectName(QStringLiteral("Zuv__Dad__SideViewPlotControl"));
    resize(271, 36);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    // The strip is held at its layout's size hint, so it widens and narrows with the selector,
    // whose own hint follows its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QMargins margins = layout->contentsMargins();
    margins.setTop(5);
    layout->setContentsMargins(margins);
    auto *linked = new QHBoxLayout;
    linked->setObjectName(QStringLiteral("horizontalLayout_2"));
    linked->setSpacing(0);
    mLinkButton->setObjectName(QStringLiteral("linkButton"));
    mLinkButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    mLinkButton->setCheckable(true);
    mLinkButton->setChecked(true);
    mLinkButton->setToolTip(tr("Link view to currently edited object"));
    mLinkButton->setProperty("blockPos", QStringLiteral("left"));
    mPlaneSelector->setObjectName(QStringLiteral("planeSelector"));
    mPlaneSelector->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // At least 200 wide, and as wide as the longest name (with its icon) up to a limit: the names
    // arrive after the first show, so a width fixed then clipped them.
    mPlaneSelector->setMinimumSize(200, 20);
    mPlaneSelector->setMaximumSize(Tebik::UiScale::px(360), 20);
    mPlaneSelector->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    mPlaneSelector->setProperty("blockPos", QStringLiteral("right"));
    // A scenario without a loudspeaker system or a listener position leaves the list empty: it says what it lists.
    mPlaneSelector->setPlaceholderText(tr("Speaker or listener"));
    mPlaneSelector->setToolTip(tr("The side view cuts the room along the vertical plane through the loudspeaker "
                                  "system or listener position chosen here; add one on the Scenario tab to list it."));
    mMoveButton->setObjectName(QStringLiteral("moveButton"));
    mMoveButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    mMoveButton->setCheckable(true);
    mMoveButton->setToolTip(tr("Move Object <small>Ctrl</small>"));
    mMoveButton->setProperty("blockPos", QString());
    linked->addWidget(mLinkButton);
    linked->addWidget(mPlaneSelector);
    layout->addLayout(linked);
    layout->addWidget(mMoveButton);

    const QSize buttonSize = Tebik::UiScale::size(QSize(20, 20));
    mLinkButton->setFixedSize(buttonSize);
    mMoveButton->setFixedSize(buttonSize);
    // Replaces the unscaled height of 20 in both size limits set above; the width limits stay.
    mPlaneSelector->setFixedHeight(Tebik::UiScale::px(20));
    mLinkButton->setIcon(Tebik::themedIcon(QStringLiteral("link-alt"), 0));
    mMoveButton->setIcon(Tebik::themedIcon(QStringLiteral("hand"), 0));
    // Set before the signals below are connected: the row that the combo box selects on its own
    // here is not announced, so the owner has to read the first selection itself.
    mPlaneSelector->setModel(mModel);

    connect(mPlaneSelector, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { Q_EMIT planeSelected(); });
    // activated() comes from the user's choice only, not from setCurrentIndex(). Picking a row by
    // hand thus drops the link, while selectLinked() moves the selection and keeps it.
    connect(mPlaneSelector, qOverload<int>(&QComboBox::activated), this, [this] { mLinkButton->setChecked(false); });
    // Switching the link on catches up at once with the object that was set while it was off.
    connect(mLinkButton, &QPushButton::toggled, this, [this](bool on) {
        if (on)
            selectLinked();
    });
    // mUpdating marks a change made by setMode(), which announces the mode itself; without the
    // check it would be announced twice.
    connect(mMoveButton, &QPushButton::toggled, this, [this](bool on) {
        if (!mUpdating)
            Q_EMIT modeChanged(on ? Tebil::Dad::UiMode::Move : Tebil::Dad::UiMode::Default);
    });
}

int SideViewPlotControl::selectedKind() const
{
    return mModel->kindOfRow(mPlaneSelector->currentIndex());
}

// Null also when a listener position is selected, since the cast fails; the same holds the other
// way round for selectedListenerPosition().
Tebil::LoudspeakerSystemObject *SideViewPlotControl::selectedSystem() const
{
    return qobject_cast<Tebil::LoudspeakerSystemObject *>(mPlaneSelector->currentData(Qt::UserRole).value<QObject *>());
}

Tebil::ListenerPosition *SideViewPlotControl::selectedListenerPosition() const
{
    return qobject_cast<Tebil::ListenerPosition *>(mPlaneSelector->currentData(Qt::UserRole).value<QObject *>());
}

// The object is remembered even while the link is off, for the moment the link is switched on
// again.
void SideViewPlotControl::setCurrentObject(QObject *object)
{
    mCurrentObject = object;
    if (mLinkButton->isChecked())
        selectLinked();
}

// An object that is not listed, such as an audience area, gives row -1 and leaves the present
// plane selected.
void SideViewPlotControl::selectLinked()
{
    const int row = mModel->rowOfObject(mCurrentObject);
    if (row >= 0)
        mPlaneSelector->setCurrentIndex(row);
}

// The announcement goes out even if the button already stood right. A listener that calls back
// into setMode() must therefore return early when the mode is already its own, as
// SideViewWidget::setMode() does, or the two would call each other without end.
void SideViewPlotControl::setMode(Tebil::Dad::UiMode mode)
{
    mUpdating = true;
    mMoveButton->setChecked(mode == Tebil::Dad::UiMode::Move);
    mUpdating = false;
    Q_EMIT modeChanged(mMoveButton->isChecked() ? Tebil::Dad::UiMode::Move : Tebil::Dad::UiMode::Default);
}

// Modes.

AbstractSideViewMode::AbstractSideViewMode(SideViewWidget *view)
    : view(view)
{
}

AbstractSideViewMode::~AbstractSideViewMode() = default;

// Over empty canvas itemAt() gives null, which ends the hover of the previous item.
void AbstractSideViewMode::hover(QMouseEvent *event)
{
    view->setHoveredItem(view->itemAt(eventPlotPosition(view, event)));
}

SideViewModeDefault::SideViewModeDefault(SideViewWidget *view)
    : AbstractSideViewMode(view)
{
    view->canvas()->setCursor(view->defaultCursor());
}

// While panning, both positions are taken with the same axis ranges, and the centre moves against
// the pointer: from d = 4 to d = 5 it shifts by -1, which keeps the grabbed point under the
// pointer. applyZoom() must run before the next event, as that event is mapped with the new
// ranges. Hovering is left alone until the pan ends.
void SideViewModeDefault::mouseMove(QMouseEvent *event)
{
    if (panning) {
        const QPointF before = widgetPlotPosition(view, lastPos);
        const QPointF after = eventPlotPosition(view, event);
        lastPos = event->pos();
        view->setCentre(view->centre() - (after - before));
        view->applyZoom();
        return;
    }
    hover(event);
    view->canvas()->setCursor(view->hoveredItem() ? QCursor(Qt::ArrowCursor) : view->defaultCursor());
}

void SideViewModeDefault::mousePress(QMouseEvent *event)
{
    panning = true;
    lastPos = event->pos();
}

void SideViewModeDefault::mouseRelease(QMouseEvent *)
{
    panning = false;
}

SideViewModeMove::SideViewModeMove(SideViewWidget *view)
    : AbstractSideViewMode(view)
{
    view->canvas()->setCursor(Qt::OpenHandCursor);
}

// Once an object is held it follows the pointer, and hovering stops, so crossing another item does
// not change the hovered one.
void SideViewModeMove::mouseMove(QMouseEvent *event)
{
    if (mover)
        mover->moveTo(eventPlotPosition(view, event));
    else
        hover(event);
}

// Takes hold of the hovered object, so what is dragged is decided by the last hover and not looked
// up again here. Without a hovered object no mover is made, and the view is not busy.
void SideViewModeMove::mousePress(QMouseEvent *event)
{
    QObject *hovered = view->hoveredObject();
    if (!hovered)
        return;
    // The grabbed point in the world; the mover measures later pointer positions from it.
    const QVector3D start = view->toWorld(eventPlotPosition(view, event));
    std::unique_ptr<AbstractMover> next;
    if (auto *listener = qobject_cast<Tebil::ListenerObject *>(hovered))
        next = std::make_unique<ListenerObjectSideMover>(view, listener, start);
    else if (auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(hovered))
        next = std::make_unique<SpeakerSideMover>(view, system, start);
    if (!next)
        return;
    view->canvas()->setCursor(Qt::ClosedHandCursor);
    mover = std::move(next);
}

void SideViewModeMove::mouseRelease(QMouseEvent *)
{
    view->canvas()->setCursor(Qt::OpenHandCursor);
    if (!mover)
        return;
    // The mover must be gone before updatePlane() is called: while one exists the mode counts as
    // busy and updatePlane() returns without doing anything.
    mover->finish();
    mover.reset();
    // The plane may run through the moved object.
    view->updatePlane();
}

// Puts the object back where it was at the press and ends the drag. The mode stays; only the mover
// goes.
void SideViewModeMove::cancel()
{
    view->canvas()->setCursor(Qt::OpenHandCursor);
    if (!mover)
        return;
    mover->revert();
    mover.reset();
}

// Movers.

SideMover::SideMover(SideViewWidget *view, Tebil::AbstractPersistentObject *object, const QVector3D &startPoint,
                     const QVector3D &startPosition, const QString &xKey, const QString &yKey, const QString &zKey)
    : AbstractMover(object)
    , mView(view)
    , mStartPoint(startPoint)
    , mStartPosition(startPosition)
    , mXKey(xKey)
    , mYKey(yKey)
    , mZKey(zKey)
{
}

// Each coordinate is a separate setValue(), so between the calls the object holds a mix of old and
// new ones.
void SideMover::write(const QVector3D &position)
{
    if (!mObject)
        return;
    mObject->setValue(mXKey, double(position.x()));
    mObject->setValue(mYKey, double(position.y()));
    mObject->setValue(mZKey, double(position.z()));
}

// Always counts from the press and not from the previous event, so rounding does not add up, and
// the object keeps its distance from the pointer. Grabbed at (2, 0, 1) while standing at (1.5, 0,
// 1), it goes to (2.5, 0, 2) when the pointer reaches (3, 0, 2).
void SideMover::moveTo(const QPointF &point)
{
    if (mView)
        write(mStartPosition + (mView->toWorld(point) - mStartPoint));
}

void SideMover::revert()
{
    write(mStartPosition);
}

ListenerObjectSideMover::ListenerObjectSideMover(SideViewWidget *view, Tebil::ListenerObject *object,
                                                 const QVector3D &startPoint)
    : SideMover(view, object, startPoint, object->position(), QStringLiteral("pos_x"), QStringLiteral("pos_y"),
                QStringLiteral("pos_z"))
{
}

SpeakerSideMover::SpeakerSideMover(SideViewWidget *view, Tebil::LoudspeakerSystemObject *system,
                                   const QVector3D &startPoint)
    : SideMover(view, system, startPoint, system->position(), QStringLiteral("ls.pos_x"), QStringLiteral("ls.pos_y"),
                QStringLiteral("ls.pos_z"))
{
}

} // namespace Dad
} // namespace Zuv
