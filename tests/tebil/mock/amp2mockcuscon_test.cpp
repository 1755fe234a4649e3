#include "amp2fixture.h"

#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconmutevalue.h"
#include "tebik/device/cuscon/retrievecuscondefinitionrequest.h"
#include "tebik/device/cuscon/retrievecusconlistrequest.h"
#include "tebik/device/cuscon/retrievecusconvaluesrequest.h"
#include "tebik/device/cuscon/submitcuscondefinitionrequest.h"
#include "tebik/device/cuscon/submitcusconvaluerequest.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebik/preset/tree/treeitemhelpers.h"

#include "logcapture.h"

#include <QColor>

using namespace Amp2Test;
using Tebik::CusConCtlType;
using Tebik::CusConDefinition;
using Tebik::CusConValues;
using Tebik::TIAddr;
using ZuvTest::LogCapture;
using ZuvTest::RequestSpy;

namespace {

//! A live command: flags, name, control position and type, then the data.
QByteArray livePayload(quint8 flags, const QByteArray &name, int position, CusConCtlType type, const QByteArray &data)
{
    QByteArray payload(27, '\0');
    payload[0] = char(flags);
    payload.replace(2, qMin(23, int(name.size())), name.left(23));
    payload[25] = char(position);
    payload[26] = char(type);
    return payload.left(27) + data;
}

TIAddr inputAddr(int i)
{
    return TIAddr{"device", "input", i};
}

class Amp2CusCons : public Amp2Fixture
{
protected:
    //! n copies of a default EQ band of the live preset's inputs.
    Tebik::CusConEqValue eqValue(int n) const
    {
        const std::unique_ptr<Tebik::DPreset> scratch = live().clone();
        Tebik::TreeItem *band = scratch->item(inputAddr(0))->addChild(QStringLiteral("eq"));
        return Tebik::CusConEqValue(std::make_shared<Tebik::CusConEqValue::Bands>(size_t(n), Tebik::eqBandFromItem(*band)));
    }

    //! Controls: 0 gain on input 0, 1 mute on input 1, 2 EQ with bands on input 2, 3 delay on input 0.
    std::shared_ptr<CusConDefinition> definition(const QByteArray &id, int eqBands = 2) const
    {
        auto def = std::make_shared<CusConDefinition>(QStringLiteral("Panel ") + QString::fromLatin1(id),
                                                      QColor(10, 20, 30), id);
        const auto control = [&](const char *name, CusConCtlType type, int input) {
            Tebik::CusConCtlDefinition c;
            c.name = name;
            c.type = type;
            c.connections.push_back({Uid, inputAddr(input)});
            if (type == CusConCtlType::EqParametric)
                c.defaultValueEq = eqValue(eqBands);
            def->addControl(std::move(c));
        };
        control("Level", CusConCtlType::Gain, 0);
        control("Quiet", CusConCtlType::Mute, 1);
        control("Tone", CusConCtlType::EqParametric, 2);
        control("Time", CusConCtlType::Delay, 0);
        return def;
    }

    void install(const std::shared_ptr<CusConDefinition> &def, quint32 expectedStatus = 0)
    {
        auto *request = new Tebik::SubmitCusConDefinitionRequest(device.get(), def);
        RequestSpy spy(request);
        request->start();
        finish(spy);
        if (expectedStatus == 0) {
            EXPECT_EQ(spy.finished, 1);
        } else {
            ASSERT_EQ(spy.failed.size(), 1);
            EXPECT_EQ(spy.errorCode, expectedStatus);
        }
    }

    quint32 sendLive(const QByteArray &payload) { return answer(rawCommand(14, false, payload)).status; }

    QByteArray gainBytes(double db, bool mute = false) const
    {
        Tebik::CusConValue v;
        v.type = CusConCtlType::Gain;
        v.value = QVariant::fromValue(Tebik::CusConGainValue{mute, db});
        return device->binaryConverter()->cusConValueToBytes(v);
    }

    double gainMaximum() const { return live().item(inputAddr(0).child(QStringLiteral("gain")))->description()->maximum; }

    CusConValues values(const QByteArray &id) const { return device->cusCons().value(id).values; }
};

} // namespace

TEST_F(Amp2CusCons, InstalledDefinitionsAreListedByNameAndReadBack)
{
    const QByteArray empty = answer(factory()->retrieveCusConList().first()).block;
    EXPECT_EQ(empty, QByteArray("\x02\x00\x00\x00", 4));

    const auto b = definition("B");
    install(b);
    install(definition("A"));
    ASSERT_EQ(device->cusCons().size(), 2);
    const CusConDefinition &stored = device->cusCons().value("B").definition;
    EXPECT_EQ(stored.displayName, b->displayName);
    EXPECT_EQ(stored.displayColour, b->displayColour);
    ASSERT_EQ(stored.controls.size(), 4u);
    EXPECT_EQ(stored.controls[2].defaultValueEq, b->controls[2].defaultValueEq);
    EXPECT_EQ(stored.controls[0].connections, b->controls[0].connections);
    EXPECT_EQ(values("B"), stored.makeEmptyValues());

    auto *list = new Tebik::RetrieveCusconListRequest(device.get());
    RequestSpy listSpy(list);
    std::vector<QByteArray> entries;
    QObject::connect(list, &Tebik::AbstractRequest::finished, device.get(), [&] { entries = list->lists().at(0); });
    list->start();
    finish(listSpy);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(CusConDefinition(entries[0]).cusConId, "A");
    EXPECT_EQ(CusConDefinition(entries[1]).cusConId, "B");
    EXPECT_EQ(CusConDefinition(entries[1]).displayName, "Panel B");

    auto *read = new Tebik::RetrieveCusConDefinitionRequest("B", device.get());
    RequestSpy readSpy(read);
    QByteArray block;
    QObject::connect(read, &Tebik::AbstractRequest::finished, device.get(), [&] { block = read->block(); });
    read->start();
    finish(readSpy);
    CusConDefinition merged(entries[1]);
    merged.mergeDeviceBlock(Uid, block, *device->binaryConverter());
    EXPECT_TRUE(merged.isConsistent);
    EXPECT_EQ(merged.controls.size(), 4u);
    EXPECT_EQ(merged.controls[1].connections, b->controls[1].connections);

    const Answer raw = answer(factory()->retrieveCusConDefinition(QStringLiteral("B")));
    EXPECT_EQ(raw.header.type(), 13);
    EXPECT_EQ(raw.header.payload(), QByteArray(2, '\0') + b->toListRecord());
    EXPECT_EQ(answer(factory()->retrieveCusConDefinition(QStringLiteral("C"))).status, 2u);
}

TEST_F(Amp2CusCons, SecondInstallUnderTheSameNameIsRefused)
{
    LogCapture log;
    install(definition("A"));
    auto other = definition("A");
    other->displayName = "Other";
    install(other, 2);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Unrecognised attempt to overwrite CusCon")));
    EXPECT_EQ(device->cusCons().value("A").definition.displayName, "Panel A");
}

TEST_F(Amp2CusCons, MalformedInstallsAreRefused)
{
    const auto def = definition("A");
    const QByteArray block = def->toDeviceBlock(Uid, *device->binaryConverter());
    Tebik::AbstractDeviceCommandFactory::CusConRecord record{};
    const QByteArray listRecord = def->toListRecord();
    std::copy(listRecord.begin(), listRecord.end(), record.begin());

    Tebik::AbstractDeviceCommandFactory::CusConRecord shortTrailer = record;
    shortTrailer[30] = 31;
    EXPECT_EQ(answer(factory()->submitCusConDefinition(0, shortTrailer, block)).status, 1u);
    EXPECT_EQ(answer(factory()->submitCusConDefinition(0, record, block.left(20))).status, 1u);

    LogCapture log;
    QByteArray broken = block;
    broken[24] = char(7); // a control count of connections beyond the block
    broken[25] = char(200);
    EXPECT_EQ(answer(factory()->submitCusConDefinition(0, record, broken)).status, 1u);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Error in processing cuscon:")));

    EXPECT_EQ(answer(rawCommand(13, false, QByteArray(33, '\0'), block)).status, 1u) << "no whole record";
    EXPECT_TRUE(device->cusCons().isEmpty());
}

TEST_F(Amp2CusCons, ValuesAreWrittenAndReadThroughTheRequests)
{
    const auto def = definition("A");
    install(def);
    CusConValues written = def->makeEmptyValues();
    written.ctlValues[0].value = QVariant::fromValue(Tebik::CusConGainValue{false, -6.0});
    written.ctlValues[3].isBypass = true;

    auto *request = new Tebik::SubmitCusConValueRequest(device.get(), def->toListRecord(), written);
    RequestSpy submit(request);
    request->start();
    finish(submit);
    ASSERT_EQ(submit.finished, 1);
    EXPECT_EQ(values("A"), written);

    auto *read = new Tebik::RetrieveCusConValuesRequest("A", device.get());
    RequestSpy readSpy(read);
    CusConValues got;
    QObject::connect(read, &Tebik::AbstractRequest::finished, device.get(), [&] { got = read->values(); });
    read->start();
    finish(readSpy);
    EXPECT_EQ(got, written);
}

namespace {

struct ValuesCase
{
    const char *name;
    std::function<void(CusConValues &)> change;
    quint32 status;
    const char *log;
};

class Amp2CusConValuesWrite : public Amp2CusCons, public ::testing::WithParamInterface<ValuesCase>
{
};

} // namespace

TEST_P(Amp2CusConValuesWrite, AcceptsOnlyConsistentValuesWithoutMuteStates)
{
    const auto def = definition("A");
    install(def);
    CusConValues v = def->makeEmptyValues();
    GetParam().change(v);
    const QByteArray tlv = device->binaryConverter()->cusConValuesToTlv(v);
    Tebik::AbstractDeviceCommandFactory::CusConRecord record{};
    const QByteArray listRecord = def->toListRecord();
    std::copy(listRecord.begin(), listRecord.end(), record.begin());

    LogCapture log;
    EXPECT_EQ(answer(factory()->submitCusConValues(record, tlv)).status, GetParam().status);
    if (GetParam().log) {
        EXPECT_TRUE(log.contains(QtWarningMsg, QLatin1String(GetParam().log)));
        EXPECT_EQ(values("A"), def->makeEmptyValues());
    } else {
        EXPECT_EQ(values("A"), v);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, Amp2CusConValuesWrite,
    ::testing::Values(
        ValuesCase{"MuteWithoutState",
                   [](CusConValues &v) { v.ctlValues[1].value = QVariant::fromValue(Tebik::CusConMuteValue::NoState); },
                   0, nullptr},
        ValuesCase{"MuteStateRefused",
                   [](CusConValues &v) { v.ctlValues[1].value = QVariant::fromValue(Tebik::CusConMuteValue::NotMuted); },
                   1, "Setting Mute state via MsgCusConTransfer is not supported => BAD_REQUEST"},
        ValuesCase{"ControlMissing", [](CusConValues &v) { v.ctlValues.removeLast(); }, 1,
                   "Received inconsistent CusCon values:"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Amp2CusCons, BrokenOrMisaddressedValueWritesAreRefused)
{
    install(definition("A"));
    Tebik::AbstractDeviceCommandFactory::CusConRecord record{};
    const QByteArray listRecord = definition("A")->toListRecord();
    std::copy(listRecord.begin(), listRecord.end(), record.begin());
    LogCapture log;
    EXPECT_EQ(answer(factory()->submitCusConValues(record, QByteArray("\x07\x00", 2))).status, 1u);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Received broken CusCon values:")));
    record[7] = 'Z';
    EXPECT_EQ(answer(factory()->submitCusConValues(record, QByteArray("\x01\x00", 2))).status, 2u);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Received CusConTransfer reffering to non-existing cusCon:")));
    EXPECT_EQ(answer(factory()->retrieveCusConValues(QStringLiteral("Z"))).status, 2u);
}

TEST_F(Amp2CusCons, LiveGainBeyondTheRangeShowsInTheStatusAndIsFoldedInOnRemoval)
{
    const std::unique_ptr<Tebik::DPreset> start = live().clone();
    const TIAddr gain = inputAddr(0).child(QStringLiteral("gain"));
    start->setValue(gain, gainMaximum() - 1.0);
    device->setLivePreset(*start);
    install(definition("A"));
    const quint64 inputs = statusWord(0);

    ASSERT_EQ(sendLive(livePayload(0, "A", 0, CusConCtlType::Gain, gainBytes(6.0))), 0u);
    const auto stored = values("A").ctlValues[0].value.value<Tebik::CusConGainValue>();
    EXPECT_NEAR(stored.gain, 6.0, 0.05);
    EXPECT_EQ(statusWord(1), 1u) << "input 0 would leave its range";
    EXPECT_EQ(statusWord(0), inputs);
    EXPECT_DOUBLE_EQ(live().value(gain).toDouble(), gainMaximum() - 1.0) << "values stay apart from the preset";

    // A bypassed panel contributes nothing.
    ASSERT_EQ(sendLive(livePayload(2, "A", 0, CusConCtlType::Gain, QByteArray("\x01", 1))), 0u);
    EXPECT_TRUE(values("A").isBypass);
    EXPECT_EQ(statusWord(1), 0u);
    ASSERT_EQ(sendLive(livePayload(2, "A", 0, CusConCtlType::Gain, QByteArray("\x00", 1))), 0u);
    EXPECT_EQ(statusWord(1), 1u);

    ASSERT_EQ(answer(factory()->eraseCusCon(QStringLiteral("A"))).status, 0u);
    EXPECT_TRUE(device->cusCons().isEmpty());
    EXPECT_DOUBLE_EQ(live().value(gain).toDouble(), gainMaximum()) << "added and normalised";
    EXPECT_EQ(device->binaryConverter()->binaryToTree(device->presetStore().value(Tebil::Amp2MockDevice::LiveSlot))
                  ->value(gain)
                  .toDouble(),
              live().value(gain).toDouble());
    EXPECT_EQ(statusWord(1), 0u);
    EXPECT_EQ(answer(factory()->eraseCusCon(QStringLiteral("A"))).status, 2u);
}

TEST_F(Amp2CusCons, RemovingABypassedPanelLeavesThePresetAlone)
{
    install(definition("A"));
    const TIAddr gain = inputAddr(0).child(QStringLiteral("gain"));
    const double before = live().value(gain).toDouble();
    ASSERT_EQ(sendLive(livePayload(0, "A", 0, CusConCtlType::Gain, gainBytes(-4.0))), 0u);
    ASSERT_EQ(sendLive(livePayload(2, "A", 0, CusConCtlType::Gain, QByteArray("\x01", 1))), 0u);
    ASSERT_EQ(answer(factory()->eraseCusCon(QStringLiteral("A"))).status, 0u);
    EXPECT_DOUBLE_EQ(live().value(gain).toDouble(), before);
}

TEST_F(Amp2CusCons, LiveMuteActsOnTheRoutedOutputs)
{
    const std::unique_ptr<Tebik::DPreset> start = live().clone();
    const int outputs = start->childCount(TIAddr{"device"}, QStringLiteral("output"));
    ASSERT_GE(outputs, 3);
    for (int o = 0; o < outputs; ++o) {
        const TIAddr output{"device", "output", o};
        start->setValue(output.child(QStringLiteral("input-ref")), o < 2 ? 1 : 0);
        start->setValue(output.child(QStringLiteral("speaker-component-channel-id")), o);
        start->setValue(output.child(QStringLiteral("mute")), false);
    }
    device->setLivePreset(*start);
    install(definition("A"));
    const CusConValues before = values("A");

    ASSERT_EQ(sendLive(livePayload(0, "A", 1, CusConCtlType::Mute, QByteArray("\x01", 1))), 0u);
    for (int o = 0; o < outputs; ++o)
        EXPECT_EQ(live().value(TIAddr{"device", "output", o, "mute"}).toBool(), o < 2) << o;
    EXPECT_EQ(values("A"), before) << "the stored value is left as it was";
    const std::unique_ptr<Tebik::DPreset> running =
        device->binaryConverter()->binaryToTree(device->presetStore().value(Tebil::Amp2MockDevice::LiveSlot));
    EXPECT_TRUE(running->value(TIAddr{"device", "output", 0, "mute"}).toBool());

    ASSERT_EQ(sendLive(livePayload(0, "A", 1, CusConCtlType::Mute, QByteArray("\x00", 1))), 0u);
    EXPECT_FALSE(live().value(TIAddr{"device", "output", 1, "mute"}).toBool());
    EXPECT_EQ(sendLive(livePayload(0, "A", 1, CusConCtlType::Mute, QByteArray("\x02", 1))), 1u);
}

TEST_F(Amp2CusCons, EqBandsBeyondTheInputsRoomSetTheOverflowBit)
{
    const TIAddr input = inputAddr(2);
    const Tebik::TreeItem *item = live().item(input);
    const int room = item->description()->childSpec(QStringLiteral("eq")).maxElements - item->childCount(QStringLiteral("eq"));
    ASSERT_GT(room, 0);
    install(definition("A", room + 1));
    EXPECT_EQ(statusWord(3), 0u) << "empty values add nothing";

    Tebik::CusConValue eq;
    eq.type = CusConCtlType::EqParametric;
    eq.value = QVariant::fromValue(eqValue(room + 1));
    ASSERT_EQ(sendLive(livePayload(0, "A", 2, CusConCtlType::EqParametric,
                                   device->binaryConverter()->cusConValueToBytes(eq))),
              0u);
    EXPECT_EQ(statusWord(3), quint64(1) << 2);

    // Erasing with flag 4 drops the panels without folding them in.
    const int bands = item->childCount(QStringLiteral("eq"));
    ASSERT_EQ(answer(factory()->erase(5).first()).status, 0u);
    EXPECT_EQ(device->cusCons().size(), 1) << "flags 5 erase the libraries only";
    ASSERT_EQ(answer(factory()->erase(4).first()).status, 0u);
    EXPECT_TRUE(device->cusCons().isEmpty());
    EXPECT_EQ(statusWord(3), 0u);
    EXPECT_EQ(live().childCount(input, QStringLiteral("eq")), bands);
}

TEST(Amp2CusConApply, AddsOffsetsToTheAddressedItems)
{
    Tebil::DCRUniversal repo;
    const std::unique_ptr<Tebik::DPreset> preset = Tebil::createDefaultPresetForType(&repo, amp2TypeId());
    CusConDefinition def(QStringLiteral("P"), QColor(), "P");
    Tebik::CusConCtlDefinition delay;
    delay.type = CusConCtlType::Delay;
    delay.connections = {{Uid, inputAddr(1)}, {Uid, inputAddr(9)}};
    def.addControl(std::move(delay));
    Tebik::CusConCtlDefinition gain;
    gain.type = CusConCtlType::Gain;
    gain.connections = {{Uid, inputAddr(1)}};
    def.addControl(std::move(gain));

    CusConValues v = def.makeEmptyValues();
    v.ctlValues[0].value = 40;
    v.ctlValues[1].value = QVariant::fromValue(Tebik::CusConGainValue{true, 2.5});
    const TIAddr delayAddr = inputAddr(1).child(QStringLiteral("delay192"));
    const double delayBefore = preset->value(delayAddr).toDouble();
    const double gainBefore = preset->value(inputAddr(1).child(QStringLiteral("gain"))).toDouble();

    EXPECT_EQ(Tebil::Amp2MockDevice::applyCusConValues(def, v, *preset), 0u);
    EXPECT_DOUBLE_EQ(preset->value(delayAddr).toDouble(), delayBefore + 40);
    EXPECT_DOUBLE_EQ(preset->value(inputAddr(1).child(QStringLiteral("gain"))).toDouble(), gainBefore + 2.5);
    EXPECT_TRUE(preset->value(inputAddr(1).child(QStringLiteral("mute"))).toBool());

    v.ctlValues[1].isBypass = true;
    Tebil::Amp2MockDevice::applyCusConValues(def, v, *preset);
    EXPECT_DOUBLE_EQ(preset->value(inputAddr(1).child(QStringLiteral("gain"))).toDouble(), gainBefore + 2.5);
    v.isBypass = true;
    Tebil::Amp2MockDevice::applyCusConValues(def, v, *preset);
    EXPECT_DOUBLE_EQ(preset->value(delayAddr).toDouble(), delayBefore + 80);
}

namespace {

struct LiveCase
{
    const char *name;
    std::function<QByteArray()> payload;
    quint32 status;
    const char *log;
};

class Amp2CusConLive : public Amp2CusCons, public ::testing::WithParamInterface<LiveCase>
{
};

} // namespace

TEST_P(Amp2CusConLive, RefusesBadCommands)
{
    install(definition("A"));
    const CusConValues before = values("A");
    LogCapture log;
    EXPECT_EQ(sendLive(GetParam().payload()), GetParam().status);
    if (GetParam().log) {
        EXPECT_TRUE(log.contains(QtWarningMsg, QLatin1String(GetParam().log))) << log.lines().join('\n').toStdString();
    }
    EXPECT_EQ(values("A"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Amp2CusConLive,
    ::testing::Values(
        LiveCase{"Short", [] { return QByteArray(26, '\0'); }, 1, "Received illegal cuscon cmd:"},
        LiveCase{"UnknownPanel", [] { return livePayload(0, "Q", 0, CusConCtlType::Gain, QByteArray(3, '\0')); }, 2,
                 "Received cuscon cmd reffering to non-existing cusCon:"},
        LiveCase{"NameWithoutZero", [] { return livePayload(0, QByteArray(23, 'n'), 0, CusConCtlType::Gain, {}); }, 5,
                 nullptr},
        LiveCase{"BypassWithoutFlag", [] { return livePayload(2, "A", 0, CusConCtlType::Gain, {}); }, 1,
                 "Missing bypass flag in tV2CusConLiveCommandMsg"},
        LiveCase{"PositionOutOfRange", [] { return livePayload(0, "A", 4, CusConCtlType::Gain, QByteArray(3, '\0')); },
                 2, "not existant in cusCon"},
        LiveCase{"TypeMismatch", [] { return livePayload(0, "A", 0, CusConCtlType::Delay, QByteArray(4, '\0')); }, 2,
                 "ctlType mismatch in cusCon"},
        LiveCase{"ValueCutShort", [] { return livePayload(0, "A", 0, CusConCtlType::Gain, QByteArray(2, '\0')); }, 2,
                 "FAIL: unknown ctlType"}),
    [](const auto &info) { return std::string(info.param.name); });
