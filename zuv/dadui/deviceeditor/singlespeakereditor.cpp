/*
 * Edits a riggable device through two connectors: one bound to fields of the device itself (the
 * weight), the other to fields of its first component (tilt, type and filter setting). The
 * constructor binds the widgets to field names once; `setObject()` then only exchanges the objects
 * behind the connectors. For a new device the choices of both combo boxes are rebuilt before the
 * connectors are pointed at it, and finally the connectors load the values into the widgets.
 */
#include "zuv/dadui/deviceeditor/singlespeakereditor.h"

#include "tebil/dbui/widgetmodelconnector.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLoggingCategory>

#include <stdexcept>

namespace Zuv::Dad {

namespace {

Q_LOGGING_CATEGORY(lcSingleSpeaker, "zuv.dad.singlespeaker")

} // namespace

SingleSpeakerEditor::SingleSpeakerEditor(QWidget *parent)
    : DeviceEditorPane(parent)
    , mSystemConnector(new WidgetModelConnector(this))
    , mComponentConnector(new WidgetModelConnector(this))
    , mTiltBox(new Tebik::CautiousDoubleSpinBox(this))
    , mWeightBox(new Tebik::CautiousDoubleSpinBox(this))
    , mTypeBox(new Tebik::CautiousComboBox(this))
    , mFilterBox(new Tebik::CautiousComboBox(this))
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    mTiltBox->setObjectName(QStringLiteral("singleSpeakerTiltBox"));
    mTiltBox->setRange(-90, 90);
    mTiltBox->setDecimals(1);
    mTiltBox->setSuffix(QStringLiteral("\u00B0"));
    mWeightBox->setObjectName(QStringLiteral("singleSpeakerWeightBox"));
    mWeightBox->setRange(0, 9999);
    mWeightBox->setDecimals(2);
    mWeightBox->setSuffix(tr(" kg"));
    // The weight is a calculated value of the system, so the box displays it without letting the
    // user type or step it.
    mWeightBox->setReadOnly(true);
    mWeightBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    mTypeBox->setObjectName(QStringLiteral("componentTypeBox"));
    mFilterBox->setObjectName(QStringLiteral("filterSettingBox"));
    mFilterBox->hide();
    grid->addWidget(new QLabel(tr("Tilt"), this), 0, 0);
    grid->addWidget(mTiltBox, 0, 1);
    grid->addWidget(new QLabel(tr("Weight"), this), 0, 2);
    grid->addWidget(mWeightBox, 0, 3);
    auto *typeLabel = new QLabel(tr("Component Type"), this);
    typeLabel->setBuddy(mTypeBox);
    grid->addWidget(typeLabel, 1, 0);
    grid->addWidget(mTypeBox, 1, 1);
    grid->addWidget(mFilterBox, 1, 2, 1, 2);

    // The field names are relative: the prefix given to each connector in `setObject()` decides
    // where in the object they are looked up.
    mComponentConnector->bindDoubleSpinBox(QStringLiteral("mount_angle"), mTiltBox);
    mSystemConnector->bindDoubleSpinBox(QStringLiteral("calc.weight"), mWeightBox);
    mComponentConnector->bindComboBox(QStringLiteral("component_type"), mTypeBox);
    mComponentConnector->bindComboBox(QStringLiteral("filter_setting"), mFilterBox);
}

SingleSpeakerEditor::~SingleSpeakerEditor() = default;

void SingleSpeakerEditor::setObject(Tebil::DeviceObject *object)
{
    DeviceEditorPane::setObject(object);
    auto *device = qobject_cast<Tebil::RiggableDeviceObject *>(object);
    // For the device already shown, the lists and bindings are kept and just the values are
    // reloaded at the end. Null always enters the block, because the guarded pointer may have
    // become null by itself when the old device was destroyed, and the proxy and connectors still
    // have to be reset.
    if (device != mDevice || !device) {
        if (mDevice)
            disconnect(mDevice, nullptr, this, nullptr);
        mDevice = device;
        mProxy.reset();
        // Component 0 stands for the whole speaker. With no components, or when the access throws,
        // the proxy stays null and the component connector gets no target further down.
        if (device && device->componentCount() > 0) {
            try {
                mProxy = device->componentRef(0);
            } catch (const std::out_of_range &) {
                mProxy.reset();
            }
        }
        if (device) {
            // Reads `mDevice`, so it has to come after the assignment above.
            fillComponentTypes();
            const QStringList settings =
                mProxy ? mProxy->componentDescription().filterSettings() : QStringList();
            // A choice is offered from two settings on; with none or one the box stays hidden.
            mFilterBox->setVisible(settings.size() > 1);
            // The connectors still refer to the previous object here. Without the blocker,
            // clearing and refilling would emit index changes as if the user had picked a setting.
            const QSignalBlocker blocker(mFilterBox);
            mFilterBox->clear();
            for (int i = 0; i < settings.size(); ++i)
                mFilterBox->addItem(settings.at(i), i);
            // Each entry's data equals its row, so the stored setting serves directly as the
            // index. Without a component, -1 leaves nothing selected.
            mFilterBox->setCurrentIndex(mProxy ? mProxy->filterSetting() : -1);
        }
        mSystemConnector->setObject(device, device ? device->riggingKeyPrefix() : QString());
        // The proxy names the object that stores the component's fields and the key prefix to use
        // there. Without a proxy both are empty, which detaches the component connector.
        const std::pair<Tebil::AbstractPersistentObject *, QString> target =
            mProxy ? mProxy->fieldTarget() : std::pair<Tebil::AbstractPersistentObject *, QString>();
        mComponentConnector->setObject(target.first, target.second);
    }
    mSystemConnector->updateWidgets();
    mComponentConnector->updateWidgets();
}

// Rebuilds the type choices from the definition of `mDevice`, which must not be null.
void SingleSpeakerEditor::fillComponentTypes()
{
    const QSignalBlocker blocker(mTypeBox);
    mTypeBox->clear();
    const Tebil::SpeakerSystemDescription description = mDevice->systemDescription();
    const QStringList ids = description.componentIds();
    if (ids.isEmpty()) {
        qCCritical(lcSingleSpeaker) << "Speaker"
                                    << (description.name().isEmpty() ? QStringLiteral("-- unknown --")
                                                                     : description.name())
                                    << "has no components defined!";
    }
    const Tebil::SpeakerLibrary *library = mDevice->speakerLibrary();
    // The entry shows the library's name but carries the id as its data. Without a library the id
    // is shown as well, so the list is still usable.
    for (const QString &id : ids)
        mTypeBox->addItem(library ? library->componentInfo(id).name : id, id);
    // A system defined with one component type has nothing else to offer: the box says why it holds one entry.
    mTypeBox->setToolTip(ids.size() > 1
                             ? tr("The loudspeaker this system is built from, one of the component types its "
                                  "definition offers.")
                             : tr("The loudspeaker this system is built from: its definition offers this one "
                                  "component type only."));
}

} // namespace Zuv::Dad
