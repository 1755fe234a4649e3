/*
 * Answers the /context addresses of a user preset from the base preset it owns and the device type
 * it was given. Two-element addresses yield the base's input types, a pointer to the base, or
 * whether the amplifier is the user's own; longer ones under base-preset read straight from the
 * base's tree. Until a base preset is set, no address has a value. The setters emit valueChanged
 * for the entries that depend on them.
 */
#include "tebil/devpresets/userpresets/userpresetcontext.h"

#include "tebil/devpresets/devpresetlayout.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/treeitem.h"

#include <QList>

namespace Tebil {

namespace {

const QString kInputTypes = QStringLiteral("input-types");
const QString kBasePreset = QStringLiteral("base-preset");
const QString kUserAmp = QStringLiteral("user-amp");
const QString kContext = QStringLiteral("context");

// The addresses the context answers, each with a second element only (index 0).
bool isSingle(const Tebik::TIAddr &address, const QString &tag)
{
    return address.size() == 2 && address.at(1).tag == tag && address.at(1).index == 0;
}

// /context/base-preset followed by at least one element of a preset address.
bool isBaseValueAddress(const Tebik::TIAddr &address)
{
    return address.size() > 2 && address.at(1).tag == kBasePreset && address.at(1).index == 0;
}

} // namespace

UserPresetContext::UserPresetContext() = default;

UserPresetContext::~UserPresetContext() = default;

Tebik::TIAddr UserPresetContext::inputTypesAddr()
{
    return Tebik::contextAddr().child(kInputTypes);
}

Tebik::TIAddr UserPresetContext::basePresetAddr()
{
    return Tebik::contextAddr().child(kBasePreset);
}

Tebik::TIAddr UserPresetContext::userAmpAddr()
{
    return Tebik::contextAddr().child(kUserAmp);
}

void UserPresetContext::setPreset(std::unique_ptr<Tebik::DPreset> basePreset)
{
    // This destroys the previous base preset, so pointers obtained from value() earlier are no
    // longer valid. The signals follow the exchange so that listeners already read the new one.
    mBasePreset = std::move(basePreset);
    Q_EMIT valueChanged(basePresetAddr());
    Q_EMIT valueChanged(inputTypesAddr());
}

void UserPresetContext::setDeviceTypeId(const Tebik::DeviceSpecMini &id)
{
    // Setting the same type again emits nothing.
    if (id == mDeviceTypeId)
        return;
    mDeviceTypeId = id;
    Q_EMIT valueChanged(userAmpAddr());
}

bool UserPresetContext::hasValue(const Tebik::TIAddr &address) const
{
    // This covers user-amp too, although its answer depends only on the device type.
    if (!mBasePreset || address.isEmpty() || address.first().tag != kContext)
        return false;
    if (isSingle(address, kInputTypes) || isSingle(address, kBasePreset) || isSingle(address, kUserAmp))
        return true;
    // Dropping the first two elements leaves an address within the base:
    // /context/base-preset/device/output[1] becomes /device/output[1].
    return isBaseValueAddress(address) && mBasePreset->contains(address.withoutFirst(2));
}

QVariant UserPresetContext::value(const Tebik::TIAddr &address) const
{
    if (!mBasePreset || address.isEmpty() || address.first().tag != kContext)
        return QVariant();
    if (isSingle(address, kInputTypes)) {
        QList<Tebik::Inputtype> types;
        // One entry per input in tree order, so the list index is the input index.
        for (const Tebik::TreeItem *input : mBasePreset->deviceItem()->children(QStringLiteral("input")))
            types.append(Tebik::Inputtype(enumValueOf(input->childValue(QStringLiteral("inputtype")))));
        return QVariant::fromValue(types);
    }
    if (isSingle(address, kBasePreset))
        return QVariant::fromValue(mBasePreset.get());
    if (isSingle(address, kUserAmp))
        return isUserAmp();
    if (isBaseValueAddress(address))
        return mBasePreset->value(address.withoutFirst(2));
    return QVariant();
}

Tebik::DeviceSpecMini UserPresetContext::deviceTypeId() const
{
    return mDeviceTypeId;
}

bool UserPresetContext::isUserAmp() const
{
    // Built afresh on each query: the amplifier tables decide, and a device
    // type without an amplifier routing has the user's own amplifier.
    Tebik::AmplifierCharacteristic amplifier(int(mDeviceTypeId.deviceTypeId), Tebik::AmplifierRouting());
    // The amplifier starts with a default-constructed routing, so it is refreshed before its first
    // route is queried.
    amplifier.refreshOutputRouting();
    return amplifier.isFirstRouteEmpty();
}

} // namespace Tebil
