#pragma once
// Developer presets from the real repository with an in-test context, and a
// recorder of warnings, shared by the developer preset tests.

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetcontext.h"
#include "tebik/preset/tree/tiaddr.h"

#include "logcapture.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace DevPresetTest {

Tebik::TIAddr addr(const char *text);
Tebik::TIBAList patterns(const char *text);

//! One item of a description built in code: tag, type, and the parent it occurs under once.
struct ItemRow
{
    const char *parent;
    const char *tag;
    int type;
};
//! A description rooted at "configuration" without routing matrix, for items no embedded file has.
std::unique_ptr<Tebik::PresetDescription> describe(std::initializer_list<ItemRow> rows);

//! A context that answers exactly the values a test puts in.
class MapContext : public Tebik::PresetContext
{
    Q_OBJECT

public:
    QVariant value(const Tebik::TIAddr &address) const override { return mValues.value(address); }
    bool hasValue(const Tebik::TIAddr &address) const override { return mValues.contains(address); }
    Tebik::DeviceSpecMini deviceTypeId() const override { return Tebik::DeviceSpecMini(); }

    void set(const char *tag, const QVariant &value, int index = 0);
    void setAmplifier(const Tebik::AmplifierCharacteristic *amplifier);

    QHash<Tebik::TIAddr, QVariant> mValues;
};

//! Records warnings while it lives, from any thread.
class WarningRecorder
{
public:
    QStringList lines() const;

private:
    ZuvTest::LogCapture mLog;
};

//! The embedded descriptions with the developer rules registered, one repository per suite.
class DevPresets : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    //! A default preset of the type with the test's context; 2100 is a 2000 preset relabelled.
    std::unique_ptr<Tebik::DPreset> preset(int configType);
    //! Sets the number of outputs and marks each one virtual ('v') or physical ('p').
    static void shapeOutputs(Tebik::DPreset &preset, const char *kinds);
    //! Sets the number of inputs or outputs and the input type of each (tree writes).
    static void setInputTypes(Tebik::DPreset &preset, const QList<int> &types);
    static void setOutputTypes(Tebik::DPreset &preset, const QList<int> &types);
    static void set(Tebik::DPreset &preset, const char *address, const QVariant &value);
    static QVariant get(const Tebik::DPreset &preset, const char *address);

    static Tebil::DCRUniversal *sRepo;
    std::shared_ptr<MapContext> mContext = std::make_shared<MapContext>();
};

} // namespace DevPresetTest
