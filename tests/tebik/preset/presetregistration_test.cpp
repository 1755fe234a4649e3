#include "testutil.h"

#include "tebik/preset/presetregistration.h"
#include "tebik/preset/tree/tiaddr.h"

#include <gtest/gtest.h>

#include <QMetaType>
#include <QVariant>

namespace {

bool knownType(const char *name)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QMetaType::fromName(name).isValid();
#else
    return QMetaType::type(name) != QMetaType::UnknownType;
#endif
}

} // namespace

TEST(PresetRegistration, EveryTypeIsKnownByNameAfterRepeatedCalls)
{
    Tebik::registerPresetLibrary();
    Tebik::registerPresetLibrary();
    for (const char *name : {"Tebik::TIAddr", "Tebik::DeviceData", "Tebik::DeviceTypeId", "Tebik::DeviceSpecMini",
                             "QList<ushort>", "Tebik::FirmwareVersionNumber", "Tebik::ChangeType", "Tebik::TreeItem*",
                             "QList<Tebik::TreeItem*>", "Tebik::RoutingItem", "Tebik::Eqtype", "Tebik::Inputtype",
                             "QList<Tebik::Inputtype>", "QList<float>"})
        EXPECT_TRUE(knownType(name)) << name;

    // The comparators travel with the registration: variants compare by value.
    const Tebik::TIAddr address{QStringLiteral("device"), QStringLiteral("name")};
    EXPECT_EQ(QVariant::fromValue(address), QVariant::fromValue(Tebik::TIAddr(address)));
    EXPECT_NE(QVariant::fromValue(address), QVariant::fromValue(Tebik::TIAddr{QStringLiteral("device")}));
}
