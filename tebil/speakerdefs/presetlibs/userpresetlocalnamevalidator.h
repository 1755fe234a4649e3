#pragma once

#include <QPointer>
#include <QRegularExpressionValidator>

namespace Tebil {

class AbstractPersistentObjectsModel;
class DeviceObjectInterface;
class PresetObjectInterface;

/*!
 * Validator of the name fields of user presets kept in a scenario: the name
 * must match the name pattern of the target device type, and no other user
 * preset made for the same kind of device may have it already (such a name
 * is Intermediate, so the field stays editable but cannot be confirmed).
 *
 * Device and preset objects must be QObjects (the scenario's persistent
 * objects are); a deleted one counts as not set.
 */
class UserPresetLocalNameValidator : public QRegularExpressionValidator
{
    Q_OBJECT

public:
    //! The model's user presets are the names to keep distinct; it is not owned.
    UserPresetLocalNameValidator(AbstractPersistentObjectsModel *presets, QObject *parent = nullptr);
    ~UserPresetLocalNameValidator() override;

    QValidator::State validate(QString &input, int &pos) const override;
    //! Drops the blanks a name ends in: the name taken never ends in one.
    void fixup(QString &input) const override;
    //! Why \a input is refused (empty, taken, too long, a blank at an end), or empty when it is acceptable.
    QString refusal(const QString &input) const;

    //! The device a new name is for; takes its device type's name pattern. Must not be null.
    void setDevice(DeviceObjectInterface *device);
    //! The preset being renamed, left out of the comparison; null clears it.
    void setEditedPreset(PresetObjectInterface *preset);

private:
    AbstractPersistentObjectsModel *const mPresets;
    QPointer<QObject> mDeviceObject;
    DeviceObjectInterface *mDevice = nullptr;
    QPointer<QObject> mEditedObject;
    PresetObjectInterface *mEditedPreset = nullptr;
};

} // namespace Tebil
