/*
 * Runs Tebil::Amplifier2Object against a working database: a preset is built in memory, stored as
 * XML in the dsp row of a new device, and turned into an object by the device model. The tests
 * then change the object's preset tree and compare the lists derived from it (channel map, mute
 * values, free EQs), the signals sent and the column written back. Presets go in as plain XML but
 * are written back enciphered, and the tests use that difference to recognise a finished write.
 * Where loading itself is under test, a second object is built directly from the device record.
 */
#include "amplifierworld.h"

#include "tebil/scenario/autoeq/eqbandreservations.h"
#include "tebil/scenario/file/scenariodatainconsistency.h"

#include "tebik/binpreset/cuscon/cusconmutevalue.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/config/globalpresetcontext.h"
#include "tebik/config/presetcipher.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"

#include "logcapture.h"

#include <QSignalSpy>

namespace {

using AmplifierWorld::World;
using Tebik::TIAddr;

TIAddr outputAddr(int o, const char *tag)
{
    return Tebik::deviceOutputAddr(o).child(QString::fromLatin1(tag));
}

TIAddr inputAddr(int i, const char *tag)
{
    return Tebik::deviceInputAddr(i).child(QString::fromLatin1(tag));
}

//! One band count per (amplifier, channel) that a test sets.
class StandInEqControls : public Tebil::EqBandReservations
{
public:
    // Other pairs of amplifier and channel get 0, so one channel can be loaded while its
    // neighbours keep the preset's own count.
    int reservedEqBands(const Tebil::DeviceObject *amplifier, int chanNo) const override
    {
        return amplifier == device && chanNo == channel ? bands : 0;
    }
    const Tebil::DeviceObject *device = nullptr;
    int channel = 0;
    // Changing it sends no signal, so a test calls updateFreeEqs() afterwards.
    int bands = 0;
};

class Amplifier2Test : public World
{
protected:
    static std::unique_ptr<Tebik::DPreset> defaultPreset()
    {
        // The same numbers appear in the dsp rows below: vendor 4, device type 176, model 1.
        return Tebil::createDefaultPresetForType(&repository(), Tebik::DeviceSpecMini{4, Tebik::DeviceTypeId(176), {1}});
    }

    //! A preset of three inputs and outputs fed by the inputs given, in order.
    static std::unique_ptr<Tebik::DPreset> routedPreset(const QList<int> &inputRefs)
    {
        std::unique_ptr<Tebik::DPreset> preset = defaultPreset();
        Tebik::TreeItem *device = preset->deviceItem();
        device->setChildCount(QStringLiteral("input"), 3);
        // One output per list entry, so {2, 2, 2, 0} gives four outputs over three inputs. The
        // items must exist before the loop writes to them.
        device->setChildCount(QStringLiteral("output"), int(inputRefs.size()));
        for (int o = 0; o < inputRefs.size(); ++o)
            preset->setValue(outputAddr(o, "input-ref"), inputRefs.at(o));
        return preset;
    }

    Tebil::Amplifier2Object *addAmplifier(const QByteArray &stored, int vendor = 4)
    {
        // The cast gives null if the model made no object or one of another class, so tests assert
        // the result before using it.
        return qobject_cast<Tebil::Amplifier2Object *>(
            addDevice(4, QStringLiteral("Amp"),
                      {{"device_type_id", 176}, {"vendor_id", vendor}, {"model_id", 1}, {"user_preset", stored}}));
    }
    Tebil::Amplifier2Object *addAmplifier(const Tebik::DPreset &preset, int vendor = 4)
    {
        // The vendor goes into the row alone; the preset was built for vendor 4 whatever is passed
        // here.
        return addAmplifier(Tebik::presetToXml(preset), vendor);
    }
};

TEST_F(Amplifier2Test, PlainPresetLoadsAndIsStoredEncipheredAfterAChange)
{
    const auto preset = routedPreset({0, 1, 2});
    Tebil::Amplifier2Object *amp = addAmplifier(*preset);
    ASSERT_TRUE(amp);
    ASSERT_TRUE(amp->dspPreset());
    EXPECT_EQ(amp->dspPreset()->configTypeId(), 4001);
    // As a QObject child the preset is deleted with its amplifier, so tests use the pointer
    // without freeing it.
    EXPECT_EQ(amp->dspPreset()->parent(), amp);
    EXPECT_EQ(amp->dspPreset()->value(Tebil::GlobalPresetContext::deviceTypeIdAddr()).isValid(), true);

    amp->dspPreset()->setValue(outputAddr(1, "input-ref"), 0);
    // No WHERE clause is needed, because this test inserts a single dsp row.
    const QString column = QStringLiteral("SELECT user_preset FROM dsp");
    // The write is left to the event loop, and until it happens the row holds the plain XML
    // inserted by the test. Losing the "<?xml" start therefore marks the write.
    ASSERT_TRUE(waitForWrite([&] { return !scalar(column).toByteArray().startsWith("<?xml"); }));
    const QByteArray stored = scalar(column).toByteArray();
    EXPECT_EQ(Tebik::PresetCipher::decrypt(stored), Tebik::presetToXml(*amp->dspPreset()));

    // The enciphered form loads back into the same preset.
    Tebil::Amplifier2Object fresh(devices, deviceRecord(amp->id()));
    ASSERT_TRUE(fresh.dspPreset());
    EXPECT_EQ(Tebik::presetToXml(*fresh.dspPreset()),
              Tebik::presetToXml(*amp->dspPreset()));
    // Output 1 was moved to input 0 above, so the references {0, 1, 2} became {0, 0, 2}: input 0
    // feeds two outputs and input 1 none.
    EXPECT_EQ(fresh.channelMap(), (QList<QList<int>>{{0, 1}, {}, {2}}));
}

TEST_F(Amplifier2Test, HostileStoredPresetsMakeNoObject)
{
    // A well-formed preset of the wrong family: 6501 is what World::userPresetXml() builds for
    // AmplifierObject, while this class expects 4001.
    const auto userPreset = repository().createOwnedPreset(6501);
    const QByteArray good = Tebik::presetToXml(*defaultPreset());
    QByteArray broken = Tebik::PresetCipher::encrypt(good);
    // XOR with a non-zero value is certain to change the byte, while the length and the other
    // bytes stay as they were.
    broken[broken.size() - 1] = char(broken.at(broken.size() - 1) ^ 0x5a);
    const struct
    {
        const char *what;
        QByteArray stored;
        QString message;
    } cases[] = {
        {"unreadable text", QByteArray("not a preset"), "Found inconsistent project data: DSP Preset Amp invalid"},
        {"failing check sum", broken, "Found inconsistent project data: DSP Preset Amp invalid"},
        {"another family", Tebik::presetToXml(*userPreset),
         "Found inconsistent project data: Unexpected Preset Type 6501 in Amp"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // insertDevice() writes the rows without reloading the model, so the object is first built
        // inside the try block below, where its exception can be caught.
        const int id = insertDevice(4, QStringLiteral("Amp"),
                                    {{"device_type_id", 176}, {"vendor_id", 4}, {"model_id", 1}, {"user_preset", c.stored}});
        try {
            Tebil::Amplifier2Object amp(devices, deviceRecord(id));
            // Reached if the constructor accepts the preset; without it such a case would pass
            // unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const Tebil::ScenarioDataInconsistency &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.message);
        }
    }
}

TEST_F(Amplifier2Test, ChannelMapListsTheOutputsEachInputFeeds)
{
    Tebil::Amplifier2Object *amp = addAmplifier(*routedPreset({0, 0, 1, 1, 1, 2}));
    ASSERT_TRUE(amp);
    // The map reverses the references: the position is the input, the entry its outputs in
    // ascending order. Outputs 2, 3 and 4 refer to input 1, so entry 1 is {2, 3, 4}.
    EXPECT_EQ(amp->channelMap(), (QList<QList<int>>{{0, 1}, {2, 3, 4}, {5}}));
    EXPECT_EQ(amp->property("channelMap").value<QList<QList<int>>>(), amp->channelMap());
    EXPECT_EQ(amp->outPortIds(), (QStringList{"amp.0", "amp.1", "amp.2", "amp.3", "amp.4", "amp.5"}));
    for (const QString &port : amp->inPortIds()) {
        // Skips the four characters of "hwi.". Text that is no number becomes 0, which is in the
        // excluded list, so a malformed port fails too.
        const int type = port.mid(4).toInt();
        EXPECT_TRUE(port.startsWith(QLatin1String("hwi.")));
        EXPECT_FALSE(QList<int>({0, 1, 2, 5, 9, 14, 15, 16, 17, 18, 19, 22, 25}).contains(type)) << port.toStdString();
    }
    // This class answers with its own preset, where AmplifierObject answers with its base preset.
    EXPECT_EQ(amp->inputPreset(Tebik::deviceInputAddr(2)), amp->dspPreset());
}

TEST_F(Amplifier2Test, MuteValuesFollowTheVendorsMuteModel)
{
    // Input 0 feeds outputs 0 and 1, input 1 output 2, input 2 none.
    const QList<int> refs{0, 0, 1};
    // Vendor 4 derives an input's value from the outputs it feeds: in the first row input 0 feeds
    // one muted and one unmuted output and is partially muted. An input that feeds nothing has no
    // state. The second row mutes just the inputs, which vendor 4 ignores. Vendor 7 looks at the
    // input's own mute, so in the last row the muted outputs don't count and input 2 is simply not
    // muted.
    const struct
    {
        int vendor;
        QList<bool> outputMutes;
        QList<bool> inputMutes;
        QList<Tebik::CusConMuteValue> expected;
    } cases[] = {
        {4, {true, false, true}, {false, false, false},
         {Tebik::CusConMuteValue::PartiallyMuted, Tebik::CusConMuteValue::Muted, Tebik::CusConMuteValue::NoState}},
        {4, {false, false, false}, {true, true, true},
         {Tebik::CusConMuteValue::NotMuted, Tebik::CusConMuteValue::NotMuted, Tebik::CusConMuteValue::NoState}},
        {4, {true, true, false}, {false, false, false},
         {Tebik::CusConMuteValue::Muted, Tebik::CusConMuteValue::NotMuted, Tebik::CusConMuteValue::NoState}},
        {7, {true, true, true}, {false, true, false},
         {Tebik::CusConMuteValue::NotMuted, Tebik::CusConMuteValue::Muted, Tebik::CusConMuteValue::NotMuted}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.vendor);
        auto preset = routedPreset(refs);
        for (int o = 0; o < c.outputMutes.size(); ++o)
            preset->setValue(outputAddr(o, "mute"), c.outputMutes.at(o));
        for (int i = 0; i < c.inputMutes.size(); ++i)
            preset->setValue(inputAddr(i, "mute"), c.inputMutes.at(i));
        Tebil::Amplifier2Object *amp = addAmplifier(*preset, c.vendor);
        ASSERT_TRUE(amp);
        // muteValues() returns plain bytes, so the readable table is converted before the
        // comparison.
        QList<quint8> expected;
        for (Tebik::CusConMuteValue v : c.expected)
            expected << quint8(v);
        EXPECT_EQ(amp->muteValues(), expected);
        EXPECT_EQ(amp->muteStates().size(), 3);
        EXPECT_EQ(amp->usesInputMute(), c.vendor != 4);
        EXPECT_EQ(amp->property("usesInputMute").toBool(), c.vendor != 4);
    }
}

TEST_F(Amplifier2Test, SetChannelMuteWritesWhereTheVendorMutes)
{
    Tebil::Amplifier2Object *vendor4 = addAmplifier(*routedPreset({0, 0, 1}), 4);
    ASSERT_TRUE(vendor4);
    QSignalSpy states(vendor4, &Tebil::Amplifier2Object::muteStatesChanged);
    // Called by name to show that the meta-object knows the method; invokeMethod() returns false
    // if it finds no match. Within one thread the call runs at once, so the results can be checked
    // directly.
    ASSERT_TRUE(QMetaObject::invokeMethod(vendor4, "setChannelMute", Q_ARG(int, 0), Q_ARG(bool, true)));
    Tebik::DPreset *p = vendor4->dspPreset();
    EXPECT_TRUE(p->value(outputAddr(0, "mute")).toBool());
    // Input 0 feeds outputs 0 and 1, so both are muted, while output 2 belongs to input 1 and
    // stays open.
    EXPECT_TRUE(p->value(outputAddr(1, "mute")).toBool());
    EXPECT_FALSE(p->value(outputAddr(2, "mute")).toBool());
    EXPECT_FALSE(p->value(inputAddr(0, "mute")).toBool());
    // Two output items are written for this one call, so the exact number of signals is left open.
    EXPECT_GE(states.count(), 1);
    EXPECT_EQ(vendor4->muteValues().value(0), quint8(Tebik::CusConMuteValue::Muted));

    // Adding a device reloads the model, so nothing below goes back to the first amplifier or its
    // preset.
    Tebil::Amplifier2Object *other = addAmplifier(*routedPreset({0, 0, 1}), 7);
    ASSERT_TRUE(other);
    other->setChannelMute(1, true);
    EXPECT_TRUE(other->dspPreset()->value(inputAddr(1, "mute")).toBool());
    // Output 2 is the one input 1 feeds, so it would be muted if vendor 7 were handled like vendor
    // 4.
    EXPECT_FALSE(other->dspPreset()->value(outputAddr(2, "mute")).toBool());
    EXPECT_EQ(other->muteValues().value(1), quint8(Tebik::CusConMuteValue::Muted));

    // A channel without mute item changes nothing.
    const QByteArray before = Tebik::presetToXml(*other->dspPreset());
    // The inputs run from 0 to 2. Comparing the whole XML would also show a write to some other
    // item.
    other->setChannelMute(9, true);
    EXPECT_EQ(Tebik::presetToXml(*other->dspPreset()), before);
}

TEST_F(Amplifier2Test, FreeEqsSubtractPresetEqsAndReservedBands)
{
    auto preset = routedPreset({0, 1, 2});
    // The limit is read from the preset description, so the expected numbers below follow it.
    const int maxEq = preset->description()->maxChildren(QStringLiteral("input"), QStringLiteral("eq"));
    ASSERT_GE(maxEq, 3);
    preset->setChildCount(Tebik::deviceInputAddr(1), QStringLiteral("eq"), 3);
    Tebil::Amplifier2Object *amp = addAmplifier(*preset);
    ASSERT_TRUE(amp);
    const int eqs0 = amp->dspPreset()->childCount(Tebik::deviceInputAddr(0), QStringLiteral("eq"));
    EXPECT_EQ(amp->freeEqs().value(1), maxEq - 3);

    StandInEqControls controls;
    controls.device = amp;
    controls.channel = 1;
    controls.bands = 4;
    QSignalSpy changed(amp, &Tebil::Amplifier2Object::freeEqsChanged);
    amp->setEqBandReservations(&controls);
    EXPECT_EQ(amp->freeEqs(), (QList<int>{maxEq - eqs0, maxEq - 7, maxEq - eqs0}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(amp->property("freeEqs").value<QList<int>>(), amp->freeEqs());

    // Reservations beyond what the preset leaves give a negative count.
    controls.bands = maxEq;
    amp->updateFreeEqs();
    // maxEq - 3 - maxEq is -3. The count isn't cut off at zero, so code that uses it must cope
    // with negative numbers.
    EXPECT_EQ(amp->freeEqs().value(1), -3);
    amp->setEqBandReservations(nullptr);
}

TEST_F(Amplifier2Test, EachKindOfPresetChangeRecomputesWhatDependsOnIt)
{
    Tebil::Amplifier2Object *amp = addAmplifier(*routedPreset({0, 1, 2}));
    ASSERT_TRUE(amp);
    QSignalSpy states(amp, &Tebil::Amplifier2Object::muteStatesChanged);
    QSignalSpy values(amp, &Tebil::Amplifier2Object::muteValuesChanged);
    QSignalSpy eqs(amp, &Tebil::Amplifier2Object::freeEqsChanged);
    QSignalSpy map(amp, &Tebil::Amplifier2Object::channelMapChanged);
    // The spies collect from their creation on; clearing them lets the next block count its own
    // signals.
    const auto reset = [&] {
        states.clear();
        values.clear();
        eqs.clear();
        map.clear();
    };

    {
        ZuvTest::LogCapture log;
        amp->dspPreset()->setValue(inputAddr(0, "mute"), true);
        EXPECT_EQ(states.count(), 1);
        // Vendor 4 takes its values from the outputs, so this input mute alters none of them. The
        // signal reports the recomputation, not a different result.
        EXPECT_EQ(values.count(), 1);
        // The debug line marks a recomputation of the free EQs, which a mute change must not
        // cause.
        EXPECT_FALSE(log.contains(QtDebugMsg, QStringLiteral("Updating FreeEQs")));
        EXPECT_EQ(map.count(), 0);
    }
    reset();
    {
        const int before = amp->freeEqs().value(2);
        amp->dspPreset()->setChildCount(Tebik::deviceInputAddr(2), QStringLiteral("eq"),
                                        amp->dspPreset()->childCount(Tebik::deviceInputAddr(2), QStringLiteral("eq")) + 1);
        EXPECT_EQ(eqs.count(), 1);
        // One more EQ in the preset leaves one band fewer to give away.
        EXPECT_EQ(amp->freeEqs().value(2), before - 1);
        EXPECT_EQ(states.count(), 0);
        EXPECT_EQ(map.count(), 0);
    }
    reset();
    {
        // One output moves to another channel through its own item.
        amp->dspPreset()->setValue(Tebik::deviceOutputAddr(2).child(QStringLiteral("input-ref")), 0);
        EXPECT_EQ(amp->channelMap(), (QList<QList<int>>{{0, 2}, {1}, {}}));
        EXPECT_EQ(map.count(), 1);
        EXPECT_EQ(eqs.count(), 0);
    }
    reset();
    {
        ZuvTest::LogCapture log;
        // Replaces the whole tree, going from three outputs to four. However many items change,
        // the map, states and values must be signalled once each.
        amp->dspPreset()->assign(*routedPreset({2, 2, 2, 0}), true);
        EXPECT_EQ(amp->channelMap(), (QList<QList<int>>{{3}, {}, {0, 1, 2}}));
        EXPECT_EQ(map.count(), 1);
        EXPECT_EQ(states.count(), 1);
        EXPECT_EQ(values.count(), 1);
        // A wholesale change can alter the EQ counts, so here the recomputation has to run.
        EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Updating FreeEQs")));
    }
}

TEST_F(Amplifier2Test, VerifyPresetAsksForTheSpeakerDefinitionsItsInputsReferTo)
{
    Tebil::Amplifier2Object *amp = addAmplifier(*routedPreset({0, 1, 2}));
    ASSERT_TRUE(amp);
    // Only inputs that feed an output carry a reference that counts; here none does.
    auto offered = routedPreset({255, 255, 255});
    // An empty string means that the preset is accepted; otherwise the message is returned. 255 is
    // no index of the three inputs, so no output is fed.
    EXPECT_EQ(amp->verifyPreset(offered.get()), QString());
    // Connects input 1 to an output, so that the reference written to it next counts. The fixture
    // puts no definition into its speaker folders, hence the message.
    offered->setValue(outputAddr(0, "input-ref"), 1);
    Tebil::writeSpeakerPresetRef(*offered, inputAddr(1, "speaker-preset-ref"),
                                 Tebik::XoverPresetId{QStringLiteral("p1"), QStringLiteral("top"), QStringLiteral("br.line")});
    EXPECT_EQ(amp->verifyPreset(offered.get()), QStringLiteral("Missing speaker definition"));
}

TEST_F(Amplifier2Test, DeviceWithoutDspRowHasNoPresetAndNoPorts)
{
    Tebil::Amplifier2Object *amp = qobject_cast<Tebil::Amplifier2Object *>(addDevice(4, QStringLiteral("Bare")));
    ASSERT_TRUE(amp);
    EXPECT_EQ(amp->dspPreset(), nullptr);
    EXPECT_TRUE(amp->outPortIds().isEmpty());
    EXPECT_TRUE(amp->channelMap().isEmpty());
    // A well-formed port name must also give an empty list when there is no preset to look it up
    // in.
    EXPECT_TRUE(amp->inputChannelsOfPort(QStringLiteral("amp.0")).isEmpty());
    EXPECT_TRUE(amp->isClonable());
}

} // namespace

namespace {

TEST_F(Amplifier2Test, PresetChangesReportTheAudioUnlessOnlyANameOrColourChanged)
{
    Tebil::Amplifier2Object *amp = addAmplifier(*routedPreset({0, 1, 2}));
    ASSERT_TRUE(amp);
    QStringList reported;
    QObject::connect(amp, &Tebil::AbstractPersistentObject::somethingChanged,
                     [&](const QString &column) { reported << column; });
    amp->dspPreset()->setValue(TIAddr{QStringLiteral("device"), QStringLiteral("name")}, QStringLiteral("Renamed"));
    // Checked before the mute, because the list isn't cleared: afterwards it would hold the audio
    // entry whatever the rename did.
    EXPECT_FALSE(reported.contains(QStringLiteral("calc.preset_audio")));
    amp->dspPreset()->setValue(inputAddr(0, "mute"), true);
    EXPECT_TRUE(reported.contains(QStringLiteral("calc.preset_audio")));
    // The rename alone still reaches the column.
    const QString column = QStringLiteral("SELECT user_preset FROM dsp");
    ASSERT_TRUE(waitForWrite([&] { return !scalar(column).toByteArray().startsWith("<?xml"); }));
    // The column has to be deciphered before the new name can be searched for.
    EXPECT_TRUE(Tebik::PresetCipher::decrypt(scalar(column).toByteArray()).contains("Renamed"));
}

} // namespace
