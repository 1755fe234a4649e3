#pragma once

#include "zuv/dadui/deviceeditor/deviceeditorpane.h"

#include "tebil/scenario/loudspeakers/riggabledeviceobject.h"

#include <QPointer>

class QComboBox;
class QDoubleSpinBox;

namespace Zuv::Dad {

class WidgetModelConnector;

/*!
 * The rigging of a single speaker (system category 2), or of a group of
 * them through the members' common values: the tilt, type and filter
 * setting of its one component, and its weight.
 */
class SingleSpeakerEditor : public DeviceEditorPane
{
    Q_OBJECT

public:
    explicit SingleSpeakerEditor(QWidget *parent = nullptr);
    ~SingleSpeakerEditor() override;

    //! A loudspeaker system, a speaker group or null; the object already shown is only reloaded.
    void setObject(Tebil::DeviceObject *object) override;

    QDoubleSpinBox *tiltBox() const { return mTiltBox; }
    QDoubleSpinBox *weightBox() const { return mWeightBox; }
    QComboBox *componentTypeBox() const { return mTypeBox; }
    QComboBox *filterSettingBox() const { return mFilterBox; }

private:
    void fillComponentTypes();

    QPointer<Tebil::RiggableDeviceObject> mDevice;
    Tebil::RiggableDeviceObject::ComponentProxyPtr mProxy;
    WidgetModelConnector *mSystemConnector;
    WidgetModelConnector *mComponentConnector;
    QDoubleSpinBox *mTiltBox;
    QDoubleSpinBox *mWeightBox;
    QComboBox *mTypeBox;
    QComboBox *mFilterBox;
};

} // namespace Zuv::Dad
