#pragma once
// Developer presets from the real description repository and the embedded
// default presets, shared by the curve calculation tests.

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/dpreset.h"
#include "tebik/preset/tiaddr.h"

#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace CurveTest {

Tebik::TIAddr addr(const char *text);

class CurvePresets : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    //! One of the embedded default developer presets, e.g. "default-hmx-2way.xml".
    static std::unique_ptr<Tebik::DPreset> load(const char *file);
    static void set(Tebik::DPreset &preset, const char *address, const QVariant &value);
    static Tebil::DCRUniversal *sRepo;
};

} // namespace CurveTest
