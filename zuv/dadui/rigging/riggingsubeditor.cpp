/*
 * Keeps a list of editor rows in step with the components of one riggable device object.
 * setObject() subscribes to the object's changes and rebuild() creates the rows through
 * adjustRowCount(); afterwards onObjectChanged() handles changes to the whole setup and
 * onComponentChanged() those of a single component's type. Rows come and go at the end, and mRows
 * and the layout's pair list must grow and shrink together, since entry i of one belongs to entry
 * i of the other. A row's choices depend on the component before it, so a type change also reaches
 * the next row.
 */
#include "zuv/dadui/rigging/riggingsubeditor.h"

#include "tebil/dbui/widgetmodelconnector.h"
#include "tebil/speakerdefs/archive/componentheader.h"
#include "tebil/speakerdefs/archive/dsdid.h"
#include "tebil/speakerdefs/components/speakercomponentdescription.h"
#include "tebil/speakerdefs/components/speakercomponentinfo.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSignalBlocker>

namespace Zuv {
namespace Dad {

namespace {
const QString subEditorComponentType = QStringLiteral("component_type");
const QString subEditorMountAngle = QStringLiteral("mount_angle");
const QString subEditorGain = QStringLiteral("gain");
const QString subEditorFilterSetting = QStringLiteral("filter_setting");
} // namespace

// ---------------------------------------------------------------------------

RiggingSubEditor::StaggeredLayout::StaggeredLayout(QWidget *parent)
    : QGridLayout(parent)
{
}

// Pairs must arrive in component order, because placePairs() derives the grid position from the
// index in mPairs.
void RiggingSubEditor::StaggeredLayout::addPair(QWidget *component, QWidget *angle)
{
    mPairs.append(Pair{component, angle});
    placePairs();
}

// Bottom up, the remaining pairs move up by two grid rows when the newest one goes: with three
// pairs the first component starts in row 5, with two in row 3. Hence the new placement at the
// end.
void RiggingSubEditor::StaggeredLayout::removeNewestPair()
{
    if (mPairs.isEmpty())
        return;
    const Pair newest = mPairs.takeLast();
    if (newest.component)
        removeWidget(newest.component);
    if (newest.angle)
        removeWidget(newest.angle);
    placePairs();
}

void RiggingSubEditor::StaggeredLayout::placePairs()
{
    // Every widget is taken out before any is added again, so that none keeps an entry for its old
    // cells. The header labels in row 0 are not in mPairs and stay put.
    for (const Pair &pair : mPairs) {
        if (pair.component)
            removeWidget(pair.component);
        if (pair.angle)
            removeWidget(pair.angle);
    }
    const int count = int(mPairs.size());
    for (int i = 0; i < count; ++i) {
        const Pair &pair = mPairs.at(i);
        // Top down, each angle sits level with the joint above its component;
        // bottom up, the newest component is on top with its angle below it.
        const int slot = mBottomUp ? count - 1 - i : i;
        // Both widgets span two rows, offset by one. Top down, component 0 covers rows 2-3 and
        // component 1 rows 4-5, while angle 1 covers 3-4 and so straddles their joint. Bottom up
        // with three pairs, pair 2 has slot 0: its component covers rows 1-2, its angle 2-3, and
        // component 1 begins in row 3.
        const int componentRow = mBottomUp ? 1 + 2 * slot : 2 + 2 * slot;
        const int angleRow = mBottomUp ? 2 + 2 * slot : 1 + 2 * slot;
        if (pair.component)
            addWidget(pair.component, componentRow, 0, 2, 1);
        if (pair.angle)
            addWidget(pair.angle, angleRow, 1, 2, 1);
    }
}

// ---------------------------------------------------------------------------

class RiggingSubEditor::ComponentRow
{
public:
    ComponentRow(RiggingSubEditor *owner, ComponentRow *previous,
                 Tebil::RiggableDeviceObject::ComponentProxyPtr component);
    ~ComponentRow();

    void fillComponentTypes();
    void fillAngles();
    void fillFilterSettings();
    void updateGainVisibility();
    void updateLock();
    void reload() { connector->updateWidgets(); }

    RiggingSubEditor *owner;
    // Null for the first row. Not owned; it stays valid because rows are removed from the end.
    ComponentRow *previous;
    Tebil::RiggableDeviceObject::ComponentProxyPtr component;
    // Holds the type, filter setting and gain widgets. The angle is not inside it, so disabling
    // the container leaves the angle usable.
    QWidget *container;
    // A combo box of permitted angles when there is a previous row, otherwise a free double spin
    // box. Code that needs the concrete type casts and returns early if the cast fails.
    QWidget *angle;
    WidgetModelConnector *connector;
    Tebik::CautiousComboBox *typeBox;
    Tebik::CautiousDoubleSpinBox *gain;
    Tebik::CautiousComboBox *filterSetting;
};

RiggingSubEditor::ComponentRow::ComponentRow(RiggingSubEditor *owner, ComponentRow *previous,
                                             Tebil::RiggableDeviceObject::ComponentProxyPtr proxy)
    : owner(owner)
    , previous(previous)
    , component(std::move(proxy))
    , container(new QWidget(owner))
    , angle(nullptr)
    , connector(new WidgetModelConnector(owner))
    , typeBox(new Tebik::CautiousComboBox(container))
    , gain(new Tebik::CautiousDoubleSpinBox(container))
    , filterSetting(new Tebik::CautiousComboBox(container))
{
    auto *layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(typeBox);
    layout->addWidget(filterSetting);
    layout->addWidget(gain);
    typeBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    gain->setSuffix(QStringLiteral(" dB"));
    gain->setDecimals(1);
    gain->setRange(-200.0, 20.0);

    if (previous) {
        auto *angles = new Tebik::CautiousComboBox(owner);
        connector->bindComboBox(subEditorMountAngle, angles);
        angle = angles;
    } else {
        auto *first = new Tebik::CautiousDoubleSpinBox(owner);
        first->setRange(-90.0, 90.0);
        first->setSuffix(QStringLiteral("°"));
        first->setDecimals(1);
        connector->bindDoubleSpinBox(subEditorMountAngle, first);
        angle = first;
    }
    angle->setProperty("dynamic", true);
    fillFilterSettings();
    updateGainVisibility();
    fillComponentTypes();
    if (previous)
        fillAngles();

    Tebik::setUseData(typeBox);
    // The type box gets its own writer: the allowed types depend on the previous component, so the
    // list is refilled before the value is selected. The id is read from the item data, since the
    // visible text may be the library's name for it.
    connector->bind<QComboBox>(
        subEditorComponentType, typeBox, QOverload<int>::of(&QComboBox::currentIndexChanged),
        std::function<QVariant(QComboBox *)>([](QComboBox *box) { return box->currentData(Qt::UserRole); }),
        [this](QWidget *widget, const QVariant &value) {
            fillComponentTypes();
            Tebik::setEditorValue(widget, value);
        });
    connector->bindDoubleSpinBox(subEditorGain, gain);
    connector->bindComboBox(subEditorFilterSetting, filterSetting);

    const auto target = component->fieldTarget();
    connector->setObject(target.first, target.second);
    connector->updateWidgets();
}

// The connector goes at once because its type callback captures this row. The widgets wait for the
// event loop, so a signal of theirs that led here can still return.
RiggingSubEditor::ComponentRow::~ComponentRow()
{
    delete connector;
    angle->deleteLater();
    container->deleteLater();
}

void RiggingSubEditor::ComponentRow::fillComponentTypes()
{
    // clear() and addItem() change the current index; with signals on, the binding to
    // currentIndexChanged would take that for a choice.
    const QSignalBlocker blocker(typeBox);
    typeBox->clear();
    Tebil::RiggableDeviceObject *object = owner->object();
    if (!object)
        return;
    const Tebil::SpeakerSystemDescription description = object->systemDescription();
    QStringList allowed;
    if (previous)
        allowed = previous->component->componentInfo().compatibleParts(description, object->frameInfo());
    else
        allowed << component->componentType();
    if (allowed.isEmpty()) {
        qCritical() << "No allowed component for" << DsdId::Dsd(description.id()) << "after"
                    << (previous ? previous->component->componentType() : QStringLiteral("NULL"));
    }
    const Tebil::SpeakerLibrary *library = object->speakerLibrary();
    for (const QString &id : allowed)
        typeBox->addItem(library ? library->componentInfo(id).name : id, id);
    if (!previous)
        typeBox->setEnabled(false);
    updateLock();
}

// The permitted angles belong to the joint between the previous component and this one, so this
// must run again when either type changes. In the first row the cast yields null and nothing
// happens.
void RiggingSubEditor::ComponentRow::fillAngles()
{
    auto *angles = qobject_cast<QComboBox *>(angle);
    Tebil::RiggableDeviceObject *object = owner->object();
    if (!angles || !previous || !object)
        return;
    const QSignalBlocker blocker(angles);
    angles->clear();
    const Tebil::SpeakerComponentInfo upper = previous->component->componentInfo();
    const Tebil::SpeakerComponentInfo lower = component->componentInfo();
    const Tebil::ComponentHeader frame = object->frameInfo();
    const Tebil::RiggingGeometry::Connection connection = Tebil::RiggingGeometry::lookup(upper, lower, frame);
    const QLocale locale;
    for (int i = 0; i < connection.allowed_angles.size(); ++i) {
        const double degrees = connection.allowed_angles.at(i);
        // There may be fewer names than angles. With angles 0 and 2.5 and a single name, the first
        // entry shows that name and the second "2.5°" in an English locale. The item data holds
        // the number in both cases.
        const QString label = i < connection.allowed_angle_names.size()
                                  ? connection.allowed_angle_names.at(i)
                                  : QStringLiteral("%1°").arg(locale.toString(degrees, 'f', 1));
        angles->addItem(label, degrees);
    }
}

// With one setting or none there is nothing to choose, so the box is hidden and its entries are
// left alone. Entries carry their index as data; a stored setting without an entry gives index -1,
// an empty selection.
void RiggingSubEditor::ComponentRow::fillFilterSettings()
{
    const QStringList settings = component->componentDescription().filterSettings();
    filterSetting->setVisible(settings.size() > 1);
    if (settings.size() <= 1)
        return;
    const QSignalBlocker blocker(filterSetting);
    filterSetting->clear();
    for (int i = 0; i < settings.size(); ++i)
        filterSetting->addItem(settings.at(i), i);
    filterSetting->setCurrentIndex(filterSetting->findData(component->filterSetting()));
}

void RiggingSubEditor::ComponentRow::updateGainVisibility()
{
    Tebil::RiggableDeviceObject *object = owner->object();
    gain->setVisible(component->category() == 0 && object && !object->hasOwnDsp());
}

void RiggingSubEditor::ComponentRow::updateLock()
{
    Tebil::RiggableDeviceObject *object = owner->object();
    container->setEnabled(!(object && object->hasUniqueId()));
}

// ---------------------------------------------------------------------------

RiggingSubEditor::RiggingSubEditor(QWidget *parent)
    : QWidget(parent)
    , mLayout(new StaggeredLayout(this))
{
    mLayout->setContentsMargins(0, 6, 0, 0);
    mLayout->addWidget(new QLabel(tr("Component Type"), this), 0, 0);
    mLayout->addWidget(new QLabel(tr("Angle"), this), 0, 1);
}

RiggingSubEditor::~RiggingSubEditor()
{
    for (const QMetaObject::Connection &connection : mObjectConnections)
        disconnect(connection);
    while (!mRows.empty())
        mRows.pop_back();
}

// A different object must drop the old connections first, or changes in the former one would still
// alter these rows. Null leaves the editor without rows.
void RiggingSubEditor::setObject(Tebil::RiggableDeviceObject *object)
{
    if (object != mObject) {
        for (const QMetaObject::Connection &connection : mObjectConnections)
            disconnect(connection);
        mObjectConnections.clear();
        mObject = object;
        if (object) {
            mObjectConnections << connect(object, &Tebil::AbstractPersistentObject::somethingChanged, this,
                                          &RiggingSubEditor::onObjectChanged);
            mObjectConnections << connect(object, &Tebil::RiggableDeviceObject::somethingChangedOnComponent, this,
                                          &RiggingSubEditor::onComponentChanged);
        }
    }
    rebuild();
    updateLocks();
}

int RiggingSubEditor::setupElementCount() const
{
    return mObject ? qMax(1, mObject->baseFrameCount()) : 1;
}

// With a base frame count of 2, row 0 shows component 1 and row 2 shows component 3. The row is
// not checked against the number of rows.
int RiggingSubEditor::componentIndexOf(int row) const
{
    return setupElementCount() - 1 + row;
}

void RiggingSubEditor::rebuild()
{
    while (!mRows.empty())
        removeNewestRow();
    if (!mObject || !mObject->isExtensibleSetup())
        return;
    mLayout->setBottomUp(mObject->isStacked());
    adjustRowCount();
}

void RiggingSubEditor::relayout()
{
    for (size_t i = 0; i < mRows.size(); ++i)
        mLayout->removeNewestPair();
    if (mObject)
        mLayout->setBottomUp(mObject->isStacked());
    for (const std::unique_ptr<ComponentRow> &row : mRows)
        mLayout->addPair(row->container, row->angle);
}

// Existing rows stay as they are; the difference is made up at the end. With 5 components and 2
// base elements the target is 4, and the rows show components 1 to 4. With no components and 2
// base elements the sum is -1, which qMax lifts to 0.
void RiggingSubEditor::adjustRowCount()
{
    if (!mObject)
        return;
    const int elements = setupElementCount();
    const int target = qMax(0, mObject->componentCount() - elements + 1);
    while (int(mRows.size()) < target) {
        const int index = elements - 1 + int(mRows.size());
        ComponentRow *previous = mRows.empty() ? nullptr : mRows.back().get();
        auto row = std::make_unique<ComponentRow>(this, previous, mObject->componentRef(index));
        // The hidden angle still exists and stays paired with its component, so the layout and the
        // rows keep matching.
        if (!previous && elements > 1)
            row->angle->setVisible(false);
        mLayout->addPair(row->container, row->angle);
        mRows.push_back(std::move(row));
    }
    while (int(mRows.size()) > target)
        removeNewestRow();
}

// The pair leaves the layout while its widgets still exist. Callers make sure that there is a row,
// as pop_back() on an empty vector is undefined.
void RiggingSubEditor::removeNewestRow()
{
    mLayout->removeNewestPair();
    mRows.pop_back();
}

void RiggingSubEditor::updateLocks()
{
    for (const std::unique_ptr<ComponentRow> &row : mRows)
        row->updateLock();
}

// The setting lives in the widget, so a rebuild, which creates a new first row, does not carry it
// over.
void RiggingSubEditor::setFirstAngleReadOnly(bool readOnly)
{
    if (mRows.empty())
        return;
    auto *box = qobject_cast<QDoubleSpinBox *>(mRows.front()->angle);
    if (!box)
        return;
    box->setReadOnly(readOnly);
    box->setButtonSymbols(readOnly ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
    Tebik::repolish(box);
}

void RiggingSubEditor::refreshRows()
{
    for (const std::unique_ptr<ComponentRow> &row : mRows) {
        row->fillComponentTypes();
        row->reload();
    }
}

// A new count adds or drops rows at the end, a new base setup starts over, and a unique id just
// switches the locks. That last column is matched by its ending, so it may carry a prefix.
void RiggingSubEditor::onObjectChanged(const QString &column)
{
    if (!mObject)
        return;
    if (column == QLatin1String("calc.n_components_wo_baseframe")) {
        adjustRowCount();
    } else if (column == QLatin1String("calc.base_setup")) {
        relayout();
        rebuild();
    } else if (column.endsWith(QLatin1String("dsp.unique_id"))) {
        updateLocks();
    }
}

// A changed type affects its own filter settings, gain and joint, plus the next row's types and
// joint; rows after that depend on other neighbours. Lists are refilled before reload(), so that
// the stored values find their entries. With 2 base elements, component 0 gives row -1 and is
// ignored.
void RiggingSubEditor::onComponentChanged(const QString &column, int componentIndex)
{
    if (!mObject || column != subEditorComponentType)
        return;
    const int row = componentIndex - setupElementCount() + 1;
    if (row < 0 || row >= int(mRows.size()))
        return;
    ComponentRow *changed = mRows.at(size_t(row)).get();
    changed->fillFilterSettings();
    changed->updateGainVisibility();
    if (changed->previous)
        changed->fillAngles();
    changed->reload();
    if (row + 1 < int(mRows.size())) {
        ComponentRow *next = mRows.at(size_t(row + 1)).get();
        next->fillComponentTypes();
        next->fillAngles();
        next->reload();
    }
}

// Null for a row out of range, as with the getters below. The widgets go with their row, so ask
// again after a rebuild instead of keeping the pointer.
QComboBox *RiggingSubEditor::typeCombo(int row) const
{
    return row >= 0 && row < int(mRows.size()) ? mRows.at(size_t(row))->typeBox : nullptr;
}

QComboBox *RiggingSubEditor::filterSettingCombo(int row) const
{
    return row >= 0 && row < int(mRows.size()) ? mRows.at(size_t(row))->filterSetting : nullptr;
}

QDoubleSpinBox *RiggingSubEditor::gainBox(int row) const
{
    return row >= 0 && row < int(mRows.size()) ? mRows.at(size_t(row))->gain : nullptr;
}

QWidget *RiggingSubEditor::angleWidget(int row) const
{
    return row >= 0 && row < int(mRows.size()) ? mRows.at(size_t(row))->angle : nullptr;
}

QWidget *RiggingSubEditor::rowContainer(int row) const
{
    return row >= 0 && row < int(mRows.size()) ? mRows.at(size_t(row))->container : nullptr;
}

} // namespace Dad
} // namespace Zuv
