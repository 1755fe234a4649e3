#include "tebil/devconfig/livecommands.h"

#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/iirfilter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"

#include "devpresetfixture.h"
#include "logcapture.h"

using namespace DevPresetTest;
using Tebik::LiveCmd;
using Tebik::LiveCmdGroup;

namespace {

Tebik::DeviceData device(int type, int major = 1, int minor = 0)
{
    Tebik::DeviceData d;
    Tebik::DeviceData::Block &b = *d.rawBlock();
    b[0] = quint8(type & 0xFF);
    b[1] = quint8(type >> 8);
    const quint32 word = Tebik::FirmwareVersionNumber(major, minor, 0, 0).toUInt();
    for (int i = 0; i < 4; ++i)
        b[4 + i] = quint8(word >> (8 * i));
    return d;
}

//! Address, value and continuation flag of a command, read back from its bytes.
struct Decoded
{
    QString address;
    qint32 value;
    bool continued;

    bool operator==(const Decoded &o) const
    {
        return address == o.address && value == o.value && continued == o.continued;
    }
};

void PrintTo(const Decoded &d, std::ostream *os)
{
    *os << d.address.toStdString() << " = " << d.value << (d.continued ? " +" : "");
}

//! Decodes the commands through the receiving side's parser; the address as the parser's text.
QList<Decoded> decode(const QList<LiveCmd> &commands)
{
    const LiveCmdGroup parsed = LiveCmdGroup::fromBytes(LiveCmdGroup(commands).toBytes());
    QList<Decoded> result;
    for (const LiveCmd &c : parsed.commands()) {
        QString text = LiveCmdGroup::commandText(c);
        text = text.left(text.indexOf(QStringLiteral(" -> ")));
        result.append({text, c.first.value, (c.first.flags & 1) != 0});
    }
    return result;
}

//! The decoded form of one expected command.
Decoded expect(const char *address, qint32 value, bool continued)
{
    return decode({LiveCmdGroup::liveCmdWithValue(addr(address), value, continued)}).first();
}

class LiveCommands : public DevPresets
{
protected:
    void SetUp() override
    {
        mBase = preset(6500);
        mUserContext->set("base-preset", QVariant::fromValue(mBase.get()));
    }

    std::unique_ptr<Tebik::DPreset> userPreset()
    {
        auto p = sRepo->createOwnedPreset(6501);
        p->setConfigTypeId(6501);
        p->setContext(mUserContext);
        return p;
    }

    static qint32 binary(const Tebik::DPreset &p, const char *tag, const QVariant &value)
    {
        return p.description()->itemDescription(QString::fromLatin1(tag))->binaryValue(value);
    }

    std::unique_ptr<Tebik::DPreset> mBase;
    std::shared_ptr<MapContext> mUserContext = std::make_shared<MapContext>();
};

} // namespace

TEST(LiveStreaming, ValueChangesByTagSetAndStereoLink)
{
    const struct
    {
        const char *name;
        Tebik::DeviceData data;
        const char *address;
        bool streams;
    } rows[] = {
        {"4001 input gain", device(176), "/device/input[0]/gain", true},
        {"4001 filter frequency", device(176), "/device/output[0]/filter[0]/frequency", false},
        {"4001 first element untested", device(176), "/anything/gain", true},
        {"6501 filter frequency", device(130), "/device/output[0]/filter[0]/frequency", true},
        {"6501 limiter", device(130), "/device/output[0]/peaklimiter/threshold", false},
        {"6501 stereo link, old firmware", device(130, 0, 1), "/device/stereo-link[0]", false},
        {"6501 stereo link", device(130, 9, 0), "/device/stereo-link[0]", true},
        {"type 154 links", device(154, 0, 1), "/device/stereo-link[0]", true},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Tebil::canStreamValueChange(addr(row.address), row.data), row.streams) << row.name;
    EXPECT_FALSE(Tebil::canStreamValueChange({}, device(176)));
}

TEST(LiveStreaming, OnlyEqBandsOfDaDevicesStreamStructure)
{
    const auto parent = addr("/device/output[1]");
    const auto band = addr("/eq[3]");
    EXPECT_TRUE(Tebil::canStreamStructureChange(parent, Tebik::Add, band, device(176)));
    EXPECT_TRUE(Tebil::canStreamStructureChange(parent, Tebik::Remove, band, device(177)));
    EXPECT_FALSE(Tebil::canStreamStructureChange(parent, Tebik::Other, band, device(176)));
    EXPECT_FALSE(Tebil::canStreamStructureChange(parent, Tebik::Add, addr("/filter[0]"), device(176)));
    EXPECT_FALSE(Tebil::canStreamStructureChange(parent, Tebik::Add, band, device(130)));
    EXPECT_FALSE(Tebil::canStreamStructureChange({}, Tebik::Add, band, device(176)));
}

TEST_F(LiveCommands, EqBandsAddedAndRemovedOnADaDevice)
{
    auto p = preset(4001);
    // The global presets of the family have EQ bands on their inputs only.
    p->deviceItem()->setChildCount(QStringLiteral("input"), 2);
    Tebik::TreeItem *channel = p->item(addr("/device/input[1]"));
    channel->setChildCount(QStringLiteral("eq"), 4);
    Tebik::TreeItem *band = channel->child(QStringLiteral("eq"), 3);
    band->setChildValue(QStringLiteral("eqtype"), 3);
    band->setChildValue(QStringLiteral("frequency"), 250.0);
    band->setChildValue(QStringLiteral("active"), true);

    const auto parent = addr("/device/input[1]");
    EXPECT_EQ(decode(Tebil::liveCommandsForEqStructureChange(parent, Tebik::Remove, addr("/eq[3]"), *p)),
              QList<Decoded>{expect("/device/input[1]/eq[3]", 0, false)});

    const QList<Decoded> added = decode(Tebil::liveCommandsForEqStructureChange(parent, Tebik::Add, addr("/eq[3]"), *p));
    const QList<Decoded> expected{
        expect("/device/input[1]/eq[3]", 1, true),
        expect("/device/input[1]/eq[3]/eqtype", 3, true),
        expect("/device/input[1]/eq[3]/frequency", binary(*p, "frequency", 250.0), true),
        expect("/device/input[1]/eq[3]/quality", binary(*p, "quality", band->childValue(QStringLiteral("quality"))), true),
        expect("/device/input[1]/eq[3]/gain", binary(*p, "gain", band->childValue(QStringLiteral("gain"))), true),
        expect("/device/input[1]/eq[3]/active", binary(*p, "active", true), false),
    };
    EXPECT_EQ(added, expected);
}

TEST_F(LiveCommands, NumericValueOfAnotherPresetTypeIsOneUngroupedCommand)
{
    auto p = preset(4001);
    p->deviceItem()->setChildCount(QStringLiteral("input"), 1);
    const Tebil::LiveCommandList list = Tebil::liveCommandsForValue(addr("/device/input[0]/gain"), *p, false);
    ASSERT_EQ(list.commands.size(), 1);
    EXPECT_FALSE(list.grouped);
    EXPECT_EQ(list.commands.first(), LiveCmdGroup::liveCmdForItem(addr("/device/input[0]/gain"), *p, 0));

    // A text value makes a group of its own.
    auto u = userPreset();
    EXPECT_TRUE(Tebil::liveCommandsForValue(addr("/device/name"), *u, false).grouped);
}

TEST_F(LiveCommands, SlotsOfUserFiltersFollowTheBaseSpecialFilters)
{
    auto u = userPreset();
    u->item(addr("/device/output[0]"))->setChildCount(QStringLiteral("eq"), 3);
    Tebik::TreeItem *baseOutput = mBase->item(addr("/device/output[0]"));
    baseOutput->setChildCount(QStringLiteral("filter"), 3);
    const struct
    {
        bool special;
        int maxOrder;
    } filters[] = {{true, 4}, {false, 8}, {true, 6}};
    for (int i = 0; i < 3; ++i) {
        baseOutput->child(QStringLiteral("filter"), i)->setChildValue(QStringLiteral("is-special"), filters[i].special);
        baseOutput->child(QStringLiteral("filter"), i)->setChildValue(QStringLiteral("max-order"), filters[i].maxOrder);
    }
    EXPECT_EQ(Tebil::xoverEqSlots(*u, addr("/device/output[0]/filter[0]")), (QList<int>{3, 4}));
    EXPECT_EQ(Tebil::xoverEqSlots(*u, addr("/device/output[0]/filter[1]")), (QList<int>{5, 6, 7}));
    EXPECT_TRUE(Tebil::xoverEqSlots(*u, addr("/device/output[0]/filter[2]")).isEmpty());

    mUserContext->mValues.clear();
    EXPECT_TRUE(Tebil::xoverEqSlots(*u, addr("/device/output[0]/filter[0]")).isEmpty());
}

TEST_F(LiveCommands, CrossoverFilterGoesOutAsItsEqBands)
{
    auto u = userPreset();
    Tebik::TreeItem *output = u->item(addr("/device/output[0]"));
    output->setChildCount(QStringLiteral("eq"), 4);
    output->setChildCount(QStringLiteral("filter"), 1);
    Tebik::TreeItem *baseOutput = mBase->item(addr("/device/output[0]"));
    baseOutput->setChildCount(QStringLiteral("filter"), 1);
    Tebik::TreeItem *baseFilter = baseOutput->child(QStringLiteral("filter"));
    baseFilter->setChildValue(QStringLiteral("is-special"), true);
    baseFilter->setChildValue(QStringLiteral("max-order"), 4);

    // Inactive: the two slots are switched off.
    Tebik::TreeItem *filter = output->child(QStringLiteral("filter"));
    filter->setChildValue(QStringLiteral("active"), false);
    const auto address = addr("/device/output[0]/filter[0]/active");
    Tebil::LiveCommandList list = Tebil::liveCommandsForValue(address, *u, false);
    EXPECT_TRUE(list.grouped);
    EXPECT_EQ(decode(list.commands).mid(1),
              (QList<Decoded>{expect("/device/output[0]/eq[4]/active", 0, false),
                              expect("/device/output[0]/eq[5]/active", 0, false)}));

    // Active with more slots than sections: the spare slot is switched off.
    baseFilter->setChildValue(QStringLiteral("max-order"), 6);
    filter->setChildValue(QStringLiteral("active"), true);
    filter->setChildValue(QStringLiteral("order"), 4);
    const auto iir = Tebik::crossoverIirFromItem(filter, 48000.0);
    ASSERT_EQ(iir->sections().size(), 2u);
    QList<Decoded> expected;
    for (int i = 0; i < 2; ++i) {
        const Tebik::BiquadParam &s = iir->sections().at(size_t(i))->param();
        const QByteArray band = "/device/output[0]/eq[" + QByteArray::number(4 + i) + "]";
        expected.append(expect(band + "/eqtype", s.eqtype, true));
        expected.append(expect(band + "/frequency", binary(*u, "frequency", s.frequency), true));
        if (s.eqtype != 0 && s.eqtype != 2)
            expected.append(expect(band + "/quality", binary(*u, "quality", s.quality), true));
        expected.append(expect(band + "/active", binary(*u, "active", true), false));
    }
    expected.append(expect("/device/output[0]/eq[6]/active", binary(*u, "active", false), false));
    list = Tebil::liveCommandsForValue(addr("/device/output[0]/filter[0]/order"), *u, false);
    EXPECT_EQ(decode(list.commands).mid(1), expected);
}

TEST_F(LiveCommands, PostFirDelaySendsTheTotalDelayFirst)
{
    auto u = userPreset();
    u->item(addr("/device"))->setChildCount(QStringLiteral("output"), 3);
    mBase->item(addr("/device"))->setChildCount(QStringLiteral("output"), 3);
    mBase->item(addr("/device/output[2]/pre-fir-delay"))->setValue(0.0005);
    u->item(addr("/device/output[2]/post-fir-delay"))->setValue(0.001);
    const auto address = addr("/device/output[2]/post-fir-delay");

    Tebil::LiveCommandList list = Tebil::liveCommandsForValue(address, *u, false);
    const QList<Decoded> decoded = decode(list.commands);
    ASSERT_EQ(decoded.size(), 2);
    EXPECT_EQ(decoded.at(0), expect("/device/output[2]/delay", binary(*u, "delay", 0.0015), false));
    EXPECT_EQ(decoded.at(1), decode({LiveCmdGroup::liveCmdForItem(address, *u, 0)}).first());

    // Without the base preset the post-FIR delay still goes, alone.
    mUserContext->mValues.clear();
    ZuvTest::LogCapture log;
    list = Tebil::liveCommandsForValue(address, *u, false);
    EXPECT_EQ(list.commands.size(), 1);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("pre-fir-delay")));
}
