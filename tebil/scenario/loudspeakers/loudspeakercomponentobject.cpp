/*
 * Reads and edits one component row, and answers questions about the part by looking its stored
 * type up in the speaker library at the time of the call. Edits run through the hooks of the base
 * class: a type change resets the filter setting, and a new type or angle is passed on to the
 * owning system, which then adjusts neighbours, routes and pin point. The muted elements take
 * another way, as a calculated value held in a member.
 */
#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"

#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/devices/deviceports.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include <QDebug>

namespace Tebil {

namespace {

// These are positions in the main record, read with valueAt, so they have to follow the order in
// which the owning system selects its columns.
enum Column { IdColumn = 0, TypeColumn = 1, AngleColumn = 2, GainColumn = 3, FilterSettingColumn = 4 };

const QString kComponentType = QStringLiteral("component_type");
const QString kMountAngle = QStringLiteral("mount_angle");
const QString kFilterSetting = QStringLiteral("filter_setting");
const QString kMutedElements = QStringLiteral("muted_elements");

//! Anything but a set of ints is the empty set.
QSet<int> toElementSet(const QVariant &value)
{
    return value.userType() == qMetaTypeId<QSet<int>>() ? value.value<QSet<int>>() : QSet<int>();
}

} // namespace

LoudspeakerComponentObject::LoudspeakerComponentObject(LoudspeakerSystemObject *owner, const QSqlRecord &record)
    : AbstractPersistentObject(owner->model(), record)
    , mOwner(owner)
{
}

LoudspeakerComponentObject::~LoudspeakerComponentObject() = default;

const SpeakerLibrary *LoudspeakerComponentObject::library() const
{
    return mOwner ? mOwner->speakerLibrary() : nullptr;
}

QString LoudspeakerComponentObject::componentType()
{
    return valueAt(TypeColumn).toString();
}

int LoudspeakerComponentObject::category()
{
    return componentCategory(library(), componentType());
}

SpeakerComponentDescription LoudspeakerComponentObject::componentDescription()
{
    const SpeakerLibrary *speakers = library();
    return speakers ? speakers->component(componentType()) : SpeakerComponentDescription();
}

ComponentHeader LoudspeakerComponentObject::frameHeader()
{
    const SpeakerLibrary *speakers = library();
    return speakers ? speakers->frameDescription(componentType()) : ComponentHeader();
}

SpeakerComponentInfo LoudspeakerComponentObject::componentInfo()
{
    // The category picks the lookup, because componentDescription and frameHeader ask the library
    // for different kinds of part. weight() comes through here too, so a type of neither kind adds
    // the weight of a default block to the system's total.
    switch (category()) {
    case 0:
        return componentDescription().info();
    case 1:
        return frameHeader().info();
    default:
        qWarning() << "Geometry requested for unknown LCO category";
        return SpeakerComponentInfo();
    }
}

double LoudspeakerComponentObject::weight()
{
    return componentInfo().weight;
}

double LoudspeakerComponentObject::mountAngle()
{
    return valueAt(AngleColumn).toDouble();
}

double LoudspeakerComponentObject::gain()
{
    return valueAt(GainColumn).toDouble();
}

int LoudspeakerComponentObject::filterSetting()
{
    return valueAt(FilterSettingColumn).toInt();
}

QString LoudspeakerComponentObject::filterSettingName()
{
    const QStringList names = componentDescription().filterSettings();
    const int index = filterSetting();
    // The index comes from the row and is not tied to the length of the list, so both ends are
    // checked: with three names, 0 to 2 give a name, while -1 and 3 give an empty text.
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

bool LoudspeakerComponentObject::isKnownNonSub()
{
    const SpeakerLibrary *speakers = library();
    return speakers && speakers->hasComponent(componentType()) && !componentDescription().isSub();
}

int LoudspeakerComponentObject::elementCount()
{
    return componentDescription().elementCount();
}

QStringList LoudspeakerComponentObject::inputPortIds()
{
    if (category() != 0 || !mOwner)
        return {};
    // The ids are built from the component's present position in the owner, not from its row id.
    // The owner must therefore already list this object when ports are asked for; componentIndex
    // gives -1 otherwise.
    return componentPortIds(mOwner->componentIndex(this), int(componentDescription().inputs().size()));
}

RiggingSummary::Component LoudspeakerComponentObject::configComponent()
{
    RiggingSummary::Component component;
    component.description = componentDescription();
    component.mountAngle = mountAngle();
    // An empty description id is what tells a frame from a cabinet here. The record then carries
    // the frame header, gain 0 and the setting -1, which is no index into a list of names.
    if (!component.description.id().isEmpty()) {
        component.gain = gain();
        component.filterSetting = filterSetting();
    } else {
        component.frame = frameHeader();
        component.gain = 0.0;
        component.filterSetting = -1;
    }
    return component;
}

void LoudspeakerComponentObject::storeMountAngle(double angle)
{
    // The signal is sent by hand because the owner needs it to drop its cached system data. Going
    // through setValue instead would call the owner's angle handler, which may store a new top
    // angle through this very method and so start over.
    updateValue(kMountAngle, angle);
    Q_EMIT somethingChanged(kMountAngle);
}

void LoudspeakerComponentObject::deleteFromDb() {}

void LoudspeakerComponentObject::writeToDb()
{
    updateRecord(database(), record(QString()), QStringLiteral("line_array_component"));
}

QSqlRecord LoudspeakerComponentObject::loadRecord(const QString &prefix)
{
    // The main record comes with the constructor and is the only group; a
    // read of a column it lacks must not replace it by an empty one.
    return prefix.isEmpty() ? record(QString()) : QSqlRecord();
}

QStringList LoudspeakerComponentObject::dependentColumns(const QString &)
{
    return {};
}

void LoudspeakerComponentObject::aboutToSetValue(const QString &column, const QVariant &)
{
    // A setting index of the old type means nothing to the new one.
    if (column == kComponentType)
        setValue(kFilterSetting, 0);
}

void LoudspeakerComponentObject::valueSet(const QString &column, const QVariant &)
{
    if (!mOwner)
        return;
    // Both handlers read the new value back from this object. The type handler may in turn set the
    // type of the next component, so one edit can run down the chain until two neighbours fit.
    if (column == kComponentType)
        mOwner->onComponentTypeChanged(this);
    else if (column == kMountAngle)
        mOwner->onComponentAngleChanged(this);
}

QVariant LoudspeakerComponentObject::calculatedValue(const QString &name)
{
    if (name == QLatin1String("component_type_string"))
        return componentInfo().name;
    if (name == kMutedElements)
        return QVariant::fromValue(mMutedElements);
    return AbstractPersistentObject::calculatedValue(name);
}

QSet<QString> LoudspeakerComponentObject::setCalculatedValue(const QString &name, const QVariant &value)
{
    if (name == kMutedElements) {
        const QSet<int> elements = toElementSet(value);
        if (elements != mMutedElements)
            mMutedElements = elements;
    }
    return {};
}

AbstractPersistentObject::WriteResult LoudspeakerComponentObject::writeCalculatedValue(const QString &name,
                                                                                       const QVariant &value)
{
    // Qt 5 compares sets held in variants by identity, not by content.
    if (name == kMutedElements && toElementSet(value) == mMutedElements) {
        // The result carries just the value and leaves out the base class's write, so setting {2,
        // 1} over {1, 2} is no change.
        WriteResult unchanged;
        unchanged.value = value;
        return unchanged;
    }
    return AbstractPersistentObject::writeCalculatedValue(name, value);
}

QList<RiggingSummary::Component> configComponents(const QList<LoudspeakerComponentObject *> &components)
{
    QList<RiggingSummary::Component> records;
    records.reserve(components.size());
    for (LoudspeakerComponentObject *component : components)
        records << component->configComponent();
    return records;
}

QList<Dad::SpeakerSystemData::ComponentState> componentStates(const QList<LoudspeakerComponentObject *> &components)
{
    // The states hold no component id: position is the sole link to the parts, so the given order
    // must be the chain's order.
    QList<Dad::SpeakerSystemData::ComponentState> states;
    states.reserve(components.size());
    for (LoudspeakerComponentObject *component : components)
        states << Dad::SpeakerSystemData::ComponentState{component->gain(), component->filterSetting(),
                                                         component->mutedElements()};
    return states;
}

} // namespace Tebil
