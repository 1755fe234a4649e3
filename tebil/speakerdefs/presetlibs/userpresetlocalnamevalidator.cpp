/*
 * Judges a preset name in two stages: first the pattern inherited from the base validator, then a
 * search through the model for another preset with the same name and the same kind of device. The
 * device kind comes from the edited preset's specification if there is one, else from the device
 * set last. Both setters emit changed(), directly or through the base class, so that a field can
 * judge its text again.
 */
#include "tebil/speakerdefs/presetlibs/userpresetlocalnamevalidator.h"

#include "tebil/db/persistence/abstractpersistentobject.h"
#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"
#include "tebil/speakerdefs/systems/scenarioobjectinterfaces.h"

#include "tebik/config/devicefamily.h"
#include "tebik/preset/util/latin1field.h"
#include "tebik/preset/util/textpatterns.h"

#include <QDebug>

namespace Tebil {

DeviceSpecificationInterface::~DeviceSpecificationInterface() = default;
PresetObjectInterface::~PresetObjectInterface() = default;
DeviceTypeUsageInterface::~DeviceTypeUsageInterface() = default;

bool sameDeviceKind(const DeviceIdentity &a, const DeviceIdentity &b)
{
    // Seven fields must agree; a difference in one, such as the cluster setup, lets two presets
    // share a name.
    return a.category == b.category && a.vendorId == b.vendorId && a.deviceTypeId == b.deviceTypeId
           && a.modelId == b.modelId && a.systemType == b.systemType && a.clusterSetup == b.clusterSetup
           && a.components == b.components;
}

UserPresetLocalNameValidator::UserPresetLocalNameValidator(AbstractPersistentObjectsModel *presets, QObject *parent)
    : QRegularExpressionValidator(Tebik::latinNamePattern22, parent)
    , mPresets(presets)
{
}

UserPresetLocalNameValidator::~UserPresetLocalNameValidator() = default;

void UserPresetLocalNameValidator::fixup(QString &input) const
{
    input = Tebik::withoutTrailingBlanks(input);
}

QString UserPresetLocalNameValidator::refusal(const QString &input) const
{
    // validate() takes its text by reference and may alter it, so each check works on a fresh
    // copy.
    QString text = input;
    int pos = 0;
    if (validate(text, pos) == Acceptable)
        return {};
    // The pattern's verdict alone: a name it accepts is refused for being another preset's already.
    text = input;
    const bool taken = QRegularExpressionValidator::validate(text, pos) == Acceptable;
    return deviceNameRefusal(input, DeviceNameKind::Preset, taken);
}

void UserPresetLocalNameValidator::setDevice(DeviceObjectInterface *device)
{
    Q_ASSERT(device);
    if (!device)
        return;
    mDevice = device;
    // The interface is no QObject itself, so the cast finds the object behind it. The QPointer
    // turns null when that object is deleted, which tells validate() not to touch the raw pointer.
    mDeviceObject = dynamic_cast<QObject *>(device);
    if (!mDeviceObject)
        qWarning() << "A user preset name validator needs a device object it can watch";
    // Even with an equal pattern the new device can change which names are taken, so changed() has
    // to go out in both cases.
    const QRegularExpression pattern = userPresetNamePattern(device->deviceTypeId());
    // Replacing the expression announces changed(); an equal one would not.
    if (pattern == regularExpression())
        Q_EMIT changed();
    else
        setRegularExpression(pattern);
}

void UserPresetLocalNameValidator::setEditedPreset(PresetObjectInterface *preset)
{
    mEditedPreset = preset;
    // An object that is no QObject leaves the guard null, and validate() then treats the edited
    // preset as not set.
    mEditedObject = preset ? dynamic_cast<QObject *>(preset) : nullptr;
    Q_EMIT changed();
}

QValidator::State UserPresetLocalNameValidator::validate(QString &input, int &pos) const
{
    const State state = QRegularExpressionValidator::validate(input, pos);
    // A line edit drops a keystroke that makes its text Invalid; Intermediate lets the blank stand
    // until more is typed.
    if (state == Invalid && Tebik::awaitsLetterAfterBlanks(regularExpression(), input))
        return Intermediate;
    if (state != Acceptable)
        return state;

    // The raw pointer is used while its guard is alive, never after deletion.
    const PresetObjectInterface *edited = mEditedObject ? mEditedPreset : nullptr;
    DeviceIdentity key; // the identity of nothing
    const DeviceSpecificationInterface *editedSpecification = edited ? edited->referencedSpecification() : nullptr;
    if (editedSpecification)
        key = editedSpecification->deviceIdentity();
    else if (mDeviceObject && mDevice)
        key = mDevice->deviceIdentity();

    if (!mPresets)
        return Acceptable;
    for (int row = 0; row < mPresets->rowCount(); ++row) {
        AbstractPersistentObject *object = mPresets->objectAt(row);
        const auto *preset = dynamic_cast<const PresetObjectInterface *>(object);
        // Without this exception a preset could not keep its own name while being edited.
        if (!preset || (edited && preset == edited))
            continue;
        const DeviceSpecificationInterface *specification = preset->referencedSpecification();
        if (!specification)
            continue;
        // The comparison is case-sensitive: "Main" and "main" can both exist for one kind of
        // device.
        if (object->valueAt(1).toString() == input && sameDeviceKind(specification->deviceIdentity(), key))
            return Intermediate;
    }
    return Acceptable;
}

} // namespace Tebil
