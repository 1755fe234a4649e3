// Start-up registers every library the program links: a type each library's
// registration names is known by that name afterwards (queued signals and
// settings look types up by name, and fail quietly when one is missing).
#include "zuv/app/startup.h"

#include <gtest/gtest.h>

#include <QMetaType>

TEST(StartupRegistration, EveryLinkedLibraryIsRegistered)
{
    Zuv::registerLibraries();
    const char *const names[] = {
        "Tebik::TIAddr",                          // tebik/preset
        "const Tebik::AmplifierCharacteristic*",  // tebik/config
        "Tebik::PresetInfoList::Index",           // tebik/binpreset
        "Tebik::ComplexCurve",                    // tebik/dsp
        "Tebik::AbstractRequest::FailureReason",  // tebik/device
        "Tebik::LiveCmdGroup",                    // tebik/device
        "Tebik::FirmwareUploader::Status",        // tebik/device
        "Tebil::FullCurveId",                     // tebil/curves
        "Hmx::PresetAddr",                        // tebil/designer
        "Tebil::Cus::DefinitionState",            // tebil/cus
        "Tebil::LiveSyncer::State",               // tebil/devices
        "Tebil::Dad::UiMode",                     // zuv/dadui
        "ZlineCon::EqMode",                       // zuv/zlinecon
    };
    for (const char *name : names)
        EXPECT_NE(QMetaType::type(name), int(QMetaType::UnknownType)) << name;
    // Registering twice changes nothing and does not fail.
    Zuv::registerLibraries();
    EXPECT_NE(QMetaType::type("Tebil::FullCurveId"), int(QMetaType::UnknownType));
}
