/*
 * Shows the elements of a loudspeaker system as a two-level tree in which a selected element is a
 * muted one. The model lists components that have elements, and the widget translates between the
 * tree's selection and each component's "calc.muted_elements" value. A user's selection is written
 * to the components, and a change made elsewhere is read back into the selection. The flag
 * mUpdating separates the two directions and keeps one from setting off the other. The model must
 * have the new system before a selection is built, because the selection is made of its indexes.
 */
#include "zuv/dadui/deviceeditor/elementmutingwidget.h"

#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include "tebik/widgets/guihelpers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelection>
#include <QPushButton>
#include <QSet>
#include <QTreeView>
#include <QVBoxLayout>

#include <stdexcept>

namespace Zuv::Dad {

namespace {

// Turns the out_of_range exception for a bad index into null, so callers can skip that component.
// Other exceptions pass through.
Tebil::LoudspeakerComponentObject *componentOrNull(Tebil::LoudspeakerSystemObject *system, int index)
{
    try {
        return system->component(index);
    } catch (const std::out_of_range &) {
        return nullptr;
    }
}

} // namespace

ElementTreeModel::ElementTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

void ElementTreeModel::setSystem(Tebil::LoudspeakerSystemObject *system)
{
    if (system == mSystem)
        return;
    if (mSystem)
        disconnect(mSystem, nullptr, this, nullptr);
    mSystem = system;
    if (system) {
        // Only these columns touch which components exist or how they are arranged. Other changes,
        // mutes among them, must not reset the model, as a reset would throw away the selection.
        connect(system, &Tebil::AbstractPersistentObject::somethingChanged, this, [this](const QString &column) {
            if (column == QLatin1String("ls.cluster_setup") || column == QLatin1String("calc.base_setup")
                || column == QLatin1String("calc.n_components_wo_baseframe"))
                reload();
        });
        connect(system, &Tebil::RiggableDeviceObject::somethingChangedOnComponent, this,
                [this](const QString &column, int) {
                    if (column == QLatin1String("component_type"))
                        reload();
                });
    }
    reload();
}

// Rebuilds the entries inside a model reset, so views drop their old indexes. Components without
// elements get no row, so a row is not a component index: with 4, 0 and 6 elements, component 2
// sits in row 1.
void ElementTreeModel::reload()
{
    beginResetModel();
    mEntries.clear();
    if (mSystem) {
        const int count = mSystem->componentCount();
        for (int i = 0; i < count; ++i) {
            Tebil::LoudspeakerComponentObject *component = componentOrNull(mSystem, i);
            const int elements = component ? component->elementCount() : 0;
            if (elements <= 0)
                continue;
            mEntries << ComponentEntry{i, elements, component->componentDescription().info().name, component};
        }
    }
    endResetModel();
}

// Maps a component index to its tree row, or to -1 if the component has none.
int ElementTreeModel::rowOfComponent(int componentIndex) const
{
    for (int row = 0; row < mEntries.size(); ++row) {
        if (mEntries.at(row).componentIndex == componentIndex)
            return row;
    }
    return -1;
}

// The internal id tells the two levels apart: 0 marks a component row, and an element carries its
// component's row plus 1. Element 3 under component row 1 gets row 3 and id 2. Elements have no
// children, so a parent with a non-zero id gives an invalid index.
QModelIndex ElementTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < mEntries.size() ? createIndex(row, 0, quintptr(0)) : QModelIndex();
    if (parent.internalId() == 0 && parent.row() < mEntries.size() && row < mEntries.at(parent.row()).elementCount)
        return createIndex(row, 0, quintptr(parent.row() + 1));
    return {};
}

// Undoes the id made in index(): an element with id 2 belongs to component row 1. Component rows
// have no parent.
QModelIndex ElementTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int ElementTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return mEntries.size();
    if (parent.internalId() == 0 && parent.row() < mEntries.size())
        return mEntries.at(parent.row()).elementCount;
    return 0;
}

int ElementTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

Qt::ItemFlags ElementTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Component rows can be opened but not selected, because a selected row stands for one muted
    // element.
    return index.internalId() == 0 ? Qt::ItemIsEnabled : Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant ElementTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    if (index.internalId() == 0) {
        // value() returns a default entry for a row out of range, and the const reference keeps
        // that temporary alive to the end of the block.
        const ComponentEntry &entry = mEntries.value(index.row());
        return tr("%1 (%2 elements)").arg(entry.name).arg(entry.elementCount);
    }
    const ComponentEntry &entry = mEntries.value(int(index.internalId() - 1));
    return entry.component ? entry.component->componentDescription().elementName(index.row()) : QString();
}

// Builds the tree and its two buttons and ties them to the selection handling.
ElementMutingWidget::ElementMutingWidget(QWidget *parent)
    : QGroupBox(parent)
    , mModel(new ElementTreeModel(this))
    , mTree(new QTreeView(this))
    , mMuteAll(new QPushButton(tr("Mute All"), this))
    , mUnmuteAll(new QPushButton(tr("Unmute All"), this))
{
    setTitle(tr("Element Muting"));
    mTree->setModel(mModel);
    // In this mode a click toggles one element and leaves the others selected, as fits a set of
    // independent mutes.
    mTree->setSelectionMode(QAbstractItemView::MultiSelection);
    mTree->setHeaderHidden(true);
    mTree->setRootIsDecorated(true);
    mTree->setExpandsOnDoubleClick(true);
    mTree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Tebik::setStyleString(mMuteAll, "blockPos", QStringLiteral("left"));
    Tebik::setStyleString(mUnmuteAll, "blockPos", QStringLiteral("right"));

    auto *column = new QVBoxLayout(this);
    column->addWidget(mTree);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addWidget(mMuteAll);
    buttons->addWidget(mUnmuteAll);
    column->addLayout(buttons);

    // setModel installs a new selection model, so this connection has to come after it.
    connect(mTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ElementMutingWidget::writeMutedElements);
    connect(mMuteAll, &QPushButton::clicked, this, &ElementMutingWidget::muteAll);
    connect(mUnmuteAll, &QPushButton::clicked, this, &ElementMutingWidget::unmuteAll);
}

void ElementMutingWidget::setSystem(Tebil::LoudspeakerSystemObject *system)
{
    // Guards the whole switch. mSystem already names the new system when the old selection is
    // cleared, and without the flag that clearing would write empty mute sets into it.
    mUpdating = true;
    if (mSystem)
        disconnect(mSystem, nullptr, this, nullptr);
    mSystem = system;
    mModel->setSystem(system);
    mTree->selectionModel()->clearSelection();
    if (system) {
        connect(system, &Tebil::RiggableDeviceObject::somethingChangedOnComponent, this,
                &ElementMutingWidget::onComponentChanged);
        updateSelection();
        mTree->expandAll();
    }
    mUpdating = false;
}

void ElementMutingWidget::onComponentChanged(const QString &column, int)
{
    // The echoes of the widget's own writes leave the selection as the user made it.
    if (column == QLatin1String("calc.muted_elements") && !mUpdating)
        updateSelection();
}

// Reads the mutes of all components and applies them as one selection, which replaces the old one.
// An element number beyond the component's rows gives an invalid index and is left out.
void ElementMutingWidget::updateSelection()
{
    if (!mSystem)
        return;
    // The former value is restored at the end rather than false, because setSystem calls this with
    // the guard already up and still needs it afterwards.
    const bool wasUpdating = mUpdating;
    mUpdating = true;
    QItemSelection selection;
    const int count = mSystem->componentCount();
    for (int i = 0; i < count; ++i) {
        Tebil::LoudspeakerComponentObject *component = componentOrNull(mSystem, i);
        if (!component || component->elementCount() == 0)
            continue;
        const QModelIndex componentRow = mModel->index(mModel->rowOfComponent(i), 0);
        for (int element : component->mutedElements()) {
            const QModelIndex row = mModel->index(element, 0, componentRow);
            if (row.isValid())
                selection.select(row, row);
        }
    }
    mTree->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    mUpdating = wasUpdating;
}

// Writes the selection back as one set of element numbers per component. With rows 1 and 3 of a
// component selected its set is {1, 3}, and with none selected it is empty, which unmutes it.
void ElementMutingWidget::writeMutedElements()
{
    if (mUpdating || !mSystem)
        return;
    QItemSelectionModel *selected = mTree->selectionModel();
    // The sets are gathered before the first write, since a write sends signals that could alter
    // the selection still being read. The QPointers cover a component that is destroyed during an
    // earlier write.
    QList<std::pair<QPointer<Tebil::LoudspeakerComponentObject>, QSet<int>>> writes;
    const int count = mSystem->componentCount();
    for (int i = 0; i < count; ++i) {
        Tebil::LoudspeakerComponentObject *component = componentOrNull(mSystem, i);
        const int elements = component ? component->elementCount() : 0;
        if (elements == 0)
            continue;
        const QModelIndex componentRow = mModel->index(mModel->rowOfComponent(i), 0);
        QSet<int> muted;
        for (int j = 0; j < elements; ++j) {
            if (selected->isSelected(mModel->index(j, 0, componentRow)))
                muted.insert(j);
        }
        writes.append({component, muted});
    }
    // Makes onComponentChanged ignore the signals caused by these writes.
    mUpdating = true;
    for (const auto &[component, muted] : writes) {
        if (component)
            component->setValue(QStringLiteral("calc.muted_elements"), QVariant::fromValue(muted));
    }
    mUpdating = false;
}

// A selection range must lie under a single parent, so each component gets its own, from element 0
// to its last. One select call then applies them together, and selectionChanged leads to a single
// pass of writing.
void ElementMutingWidget::muteAll()
{
    QItemSelection selection;
    for (int row = 0; row < mModel->rowCount(); ++row) {
        const QModelIndex componentRow = mModel->index(row, 0);
        const int elements = mModel->rowCount(componentRow);
        if (elements > 0)
            selection.select(mModel->index(0, 0, componentRow), mModel->index(elements - 1, 0, componentRow));
    }
    mTree->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Writes nothing itself: clearing the selection triggers writeMutedElements, which stores the
// empty sets.
void ElementMutingWidget::unmuteAll()
{
    mTree->selectionModel()->clearSelection();
}

} // namespace Zuv::Dad
