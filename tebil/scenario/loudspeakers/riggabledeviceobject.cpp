/*
 * Answers the rigging questions that are the same for a single system and for a group, building
 * them from the virtual queries systemDescription, clusterSetup, componentCount and componentRef.
 * The current setup comes from the first two, and the frame, the stacking and the tilt follow from
 * that setup. A component handle reads its columns through fieldTarget and finds its library
 * through owner, so a handle whose object is gone yields default values. No answer is cached here,
 * so a call reflects the rows as they stand.
 */
#include "tebil/scenario/loudspeakers/riggabledeviceobject.h"

#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/scenariomodels.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

namespace Tebil {

int componentCategory(const SpeakerLibrary *library, const QString &componentType)
{
    if (!library)
        return 2;
    if (library->hasComponent(componentType))
        return 0;
    return library->hasFrame(componentType) ? 1 : 2;
}

RiggableDeviceObject::ComponentProxy::~ComponentProxy() = default;

QVariant RiggableDeviceObject::ComponentProxy::read(const QString &key) const
{
    // The prefix lets one reader serve both kinds of device: a system's component is read without
    // one, while component 2 of a group is read as "calc.cmpts.2.component_type" from the group
    // itself.
    const auto target = fieldTarget();
    return target.first ? target.first->value(target.second + key) : QVariant();
}

const SpeakerLibrary *RiggableDeviceObject::ComponentProxy::library() const
{
    // The owner is null once the device or component is gone. That is passed on as a missing
    // library, which turns into category 2 or an empty record in the queries below.
    const RiggableDeviceObject *device = owner();
    return device ? device->speakerLibrary() : nullptr;
}

QString RiggableDeviceObject::ComponentProxy::componentType() const
{
    return read(QStringLiteral("component_type")).toString();
}

int RiggableDeviceObject::ComponentProxy::filterSetting() const
{
    return read(QStringLiteral("filter_setting")).toInt();
}

int RiggableDeviceObject::ComponentProxy::category() const
{
    return componentCategory(library(), componentType());
}

SpeakerComponentInfo RiggableDeviceObject::ComponentProxy::componentInfo() const
{
    const SpeakerLibrary *speakers = library();
    return speakers ? speakers->componentInfo(componentType()) : SpeakerComponentInfo();
}

SpeakerComponentDescription RiggableDeviceObject::ComponentProxy::componentDescription() const
{
    const SpeakerLibrary *speakers = library();
    return speakers ? speakers->component(componentType()) : SpeakerComponentDescription();
}

RiggableDeviceObject::RiggableDeviceObject(AbstractPersistentObjectsModel *model, const QSqlRecord &record)
    : DeviceObject(model, record)
{
}

RiggableDeviceObject::~RiggableDeviceObject() = default;

bool RiggableDeviceObject::isFlipped()
{
    return false;
}

const SpeakerLibrary *RiggableDeviceObject::speakerLibrary() const
{
    const ScenarioDbManager *manager = scenarioManagerOf(this);
    return manager ? manager->speakerLibrary() : nullptr;
}

SpeakerSystemDescription::Setup RiggableDeviceObject::currentSetup() const
{
    // Reading the description and the setup column changes nothing; the readers are not const
    // only because the derived objects fetch their rows lazily.
    auto *self = const_cast<RiggableDeviceObject *>(this);
    return self->systemDescription().setup(self->clusterSetup());
}

ComponentHeader RiggableDeviceObject::frameInfo()
{
    const SpeakerSystemDescription::Setup setup = currentSetup();
    // A free array has its frame in row 0; a setup of 3 elements has it at index 2. A setup
    // without elements gives -1, which the range check catches, as it does when a group reports -1
    // components because its members differ.
    const int index = setup.setupId.isEmpty() ? 0 : int(setup.elements.size()) - 1;
    // An edited file may leave a system without its component rows; every
    // view asks for the frame, so that gives the default header, not a throw.
    if (index < 0 || index >= componentCount())
        return ComponentHeader();
    const ComponentProxyPtr proxy = componentRef(index);
    if (!proxy)
        return ComponentHeader();
    const RiggableDeviceObject *device = proxy->owner();
    const SpeakerLibrary *library = device ? device->speakerLibrary() : nullptr;
    return library ? library->frameDescription(proxy->componentType()) : ComponentHeader();
}

bool RiggableDeviceObject::hasOwnDsp()
{
    return systemDescription().hasOwnDsp();
}

bool RiggableDeviceObject::isExtensibleSetup()
{
    return systemDescription().isExtensible(clusterSetup());
}

bool RiggableDeviceObject::isManualPinpoint()
{
    return value(riggingKeyPrefix() + QStringLiteral("ls.is_manual_pinpoint")).toBool();
}

bool RiggableDeviceObject::isStacked()
{
    // The frame is asked only for an extensible setup. Otherwise the flip state decides, and a
    // device that does not override isFlipped counts as stacked.
    if (isExtensibleSetup())
        return frameInfo().kindWord() != 0;
    return !isFlipped();
}

bool RiggableDeviceObject::mayTilt()
{
    const SpeakerSystemDescription::Setup setup = currentSetup();
    return !setup.setupId.isEmpty() && setup.mayTilt;
}

int RiggableDeviceObject::baseFrameCount()
{
    const SpeakerSystemDescription::Setup setup = currentSetup();
    return setup.setupId.isEmpty() ? 1 : int(setup.elements.size());
}

int RiggableDeviceObject::maxComponentCount()
{
    return systemDescription().nMaxComponents();
}

int RiggableDeviceObject::systemCategory()
{
    return systemDescription().systemCategory();
}

} // namespace Tebil
