#pragma once

#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/speakerdefs/archive/componentheader.h"
#include "tebil/speakerdefs/components/speakercomponentdescription.h"
#include "tebil/speakerdefs/components/speakercomponentinfo.h"
#include "tebil/speakerdefs/systems/failuremodelistmodel.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include <QString>

#include <memory>
#include <utility>

namespace Tebil {

class SpeakerLibrary;

//! What a component_type names in the library: 0 a component, 1 a frame, 2 neither (also without a library).
int componentCategory(const SpeakerLibrary *library, const QString &componentType);

/*!
 * A scenario device built from components that can be rigged: a loudspeaker
 * system, or a speaker group that answers with its members' common values.
 * The rigging views, checks and geometry ask the derived queries here and
 * never need to know which of the two they hold. The failure-mode list
 * reads the current setup through CurrentSetupSource.
 */
class RiggableDeviceObject : public DeviceObject, public CurrentSetupSource
{
    Q_OBJECT

public:
    /*!
     * A short-lived handle on one component: the persistent object and the
     * key prefix under which the component's columns are read. Owned by
     * whoever asked componentRef.
     */
    struct ComponentProxy
    {
        virtual ~ComponentProxy();
        //! The object is null once the component is gone.
        virtual std::pair<AbstractPersistentObject *, QString> fieldTarget() const = 0;
        virtual RiggableDeviceObject *owner() const = 0;

        QString componentType() const;
        int filterSetting() const;
        //! 0 a component of the library, 1 a frame, 2 neither; an id in both maps is a component.
        int category() const;
        SpeakerComponentInfo componentInfo() const;
        //! Empty id when the library has no component of the type.
        SpeakerComponentDescription componentDescription() const;

    private:
        QVariant read(const QString &key) const;
        const SpeakerLibrary *library() const;
    };
    using ComponentProxyPtr = std::unique_ptr<ComponentProxy>;

    RiggableDeviceObject(AbstractPersistentObjectsModel *model, const QSqlRecord &record);
    ~RiggableDeviceObject() override;

    //! What goes before system-level keys such as "ls.is_manual_pinpoint".
    virtual QString riggingKeyPrefix() const = 0;
    virtual SpeakerSystemDescription systemDescription() = 0;
    virtual QString clusterSetup() = 0;
    virtual int componentCount() = 0;
    virtual ComponentProxyPtr componentRef(int index) = 0;
    //! Whether the device is associated with a physical device.
    virtual bool hasUniqueId() = 0;
    //! Writes the mount angle of a component; the angle actually written.
    virtual double setMountAngle(double angle, int index) = 0;
    virtual bool isFlipped();

    //! The scenario's speaker library; null outside a scenario.
    const SpeakerLibrary *speakerLibrary() const;
    //! The empty setup when the description has none of the id.
    SpeakerSystemDescription::Setup currentSetup() const override;
    /*!
     * The frame that carries the device: component 0 of a free array, the
     * last setup element of a setup. A default header when that component is
     * missing or no frame.
     */
    ComponentHeader frameInfo();
    bool hasOwnDsp();
    bool isExtensibleSetup();
    bool isManualPinpoint();
    //! Whether the device stands on the ground and grows upwards.
    bool isStacked();
    bool mayTilt();
    //! The setup's element count; 1 without a setup.
    int baseFrameCount();
    int maxComponentCount();
    int systemCategory();

Q_SIGNALS:
    void somethingChangedOnComponent(const QString &col, int iComponent);
};

} // namespace Tebil
