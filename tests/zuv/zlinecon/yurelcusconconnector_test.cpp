// The custom-control connector over a device watcher of a simulated amplifier
// with gain, mute and delay controls and a preset of the amplifier's type:
// slider markers and delay totals as the controls and the own values change,
// and registered widgets that are destroyed.
#include "zlineconfixture.h"

#include "zuv/zlinecon/channel/yurelcusconconnector.h"

#include "tebik/widgets/editors/delay192editor.h"
#include "tebik/widgets/editors/fancyslider.h"

#include <QLabel>

using namespace LineConTest;
using ZlineCon::YurelCusConConnector;

namespace {

const QString Gain = QStringLiteral("gain");
const QString Delay192 = QStringLiteral("delay192");
const QString BypassDelay = QStringLiteral("bypass-delay");

class Connector : public LineConFixture
{
protected:
    void SetUp() override
    {
        LineConFixture::SetUp();
        connector = std::make_unique<YurelCusConConnector>(watcher.get(), preset.get());
    }
    void TearDown() override
    {
        connector.reset();
        LineConFixture::TearDown();
    }

    //! A slider counting 0.1 dB from -60 to +12 dB.
    std::unique_ptr<Tebik::FancySlider> slider()
    {
        auto s = std::make_unique<Tebik::FancySlider>(Qt::Vertical);
        s->setRange(-600, 120);
        return s;
    }
    int delayLimit() const { return int(preset->valueRange(inputAddr(0).child(Delay192)).second); }
    std::pair<std::optional<quint32>, std::optional<quint32>> totals(const Tebik::Delay192Editor &editor) const
    {
        return {editor.totalDelay(), editor.exceedingTotalDelay()};
    }

    std::unique_ptr<YurelCusConConnector> connector;
};

} // namespace

TEST_F(Connector, GainMarkerShowsOwnPlusCustomGainInTenthsClamped)
{
    installPanel();
    install("mute", {control("Mute", CusConCtlType::Mute, 1)});
    ASSERT_EQ(watcher->levelControlKind(inputAddr(1)), 1);

    const std::unique_ptr<Tebik::FancySlider> gained = slider();
    const std::unique_ptr<Tebik::FancySlider> muteOnly = slider();
    const std::unique_ptr<Tebik::FancySlider> free = slider();
    preset->setValue(inputAddr(0).child(Gain), -3.0);
    setValue("panel", LevelIn0, gainValue(1.5));
    connector->connectGainSlider(gained.get(), inputAddr(0));
    connector->connectGainSlider(muteOnly.get(), inputAddr(1));
    connector->connectGainSlider(free.get(), inputAddr(2));
    // The controller's gain reaches the watcher once the device has taken it.
    EXPECT_TRUE(waitUntil([&] { return gained->marker() == std::optional<int>(-15); }, 15000))
        << "marker " << gained->marker().value_or(9999);
    EXPECT_EQ(muteOnly->marker(), std::nullopt) << "a mute adds no gain";
    EXPECT_EQ(free->marker(), std::nullopt);

    // The own gain and the controller's gain change; the marker stays on the slider.
    const struct
    {
        double own;
        double cus;
        int marker;
    } cases[] = {{9.8, 6.0, 120}, {-60, -20, -600}, {0.5, -1.5, -10}, {0, 0, 0}};
    for (const auto &c : cases) {
        preset->setValue(inputAddr(0).child(Gain), c.own);
        setValue("panel", LevelIn0, gainValue(c.cus));
        EXPECT_EQ(gained->marker(), std::optional<int>(c.marker)) << c.own << " + " << c.cus;
    }
}

TEST_F(Connector, DelayTotalIsHeldAtTheLimitWithTheExcess)
{
    installPanel();
    const int limit = delayLimit();
    ASSERT_GT(limit, 1000);
    Tebik::Delay192Editor editor;
    Tebik::Delay192Editor withoutDelayControl;
    preset->setValue(inputAddr(0).child(Delay192), limit - 200);
    preset->setValue(inputAddr(0).child(BypassDelay), false);
    setValue("panel", DelayIn0, 500);
    connector->connectDelay192Editor(&editor, inputAddr(0));
    connector->connectDelay192Editor(&withoutDelayControl, inputAddr(1));
    EXPECT_EQ(totals(editor), std::make_pair(std::optional<quint32>(limit), std::optional<quint32>(limit + 300)));
    EXPECT_EQ(totals(withoutDelayControl), std::make_pair(std::optional<quint32>(), std::optional<quint32>()));

    // Bypassing the own delay leaves the controller's alone.
    preset->setValue(inputAddr(0).child(BypassDelay), true);
    EXPECT_EQ(totals(editor), std::make_pair(std::optional<quint32>(500), std::optional<quint32>()));
    preset->setValue(inputAddr(0).child(BypassDelay), false);
    preset->setValue(inputAddr(0).child(Delay192), 1000);
    EXPECT_EQ(totals(editor), std::make_pair(std::optional<quint32>(1500), std::optional<quint32>()));
    setValue("panel", DelayIn0, 40);
    EXPECT_EQ(totals(editor), std::make_pair(std::optional<quint32>(1040), std::optional<quint32>()));
    EXPECT_FALSE(editor.totalLabel()->isHidden());
}

TEST_F(Connector, OwnValueChangesReachOnlyTheWidgetsOfTheirChannel)
{
    installPanel();
    setValue("panel", LevelIn0, gainValue(1.0));
    // Input 1 has no gain control: its slider would stay empty anyway; the
    // band gain below input 0 must not count as the channel's gain.
    const std::unique_ptr<Tebik::FancySlider> channel = slider();
    connector->connectGainSlider(channel.get(), inputAddr(0));
    ASSERT_EQ(channel->marker(), std::optional<int>(10));

    preset->setValue(eqAddr(0, 0).child(Gain), 12.0);
    EXPECT_EQ(channel->marker(), std::optional<int>(10)) << "an EQ band's gain is not the channel's";
    preset->setValue(inputAddr(0).child(Gain), 2.0);
    EXPECT_EQ(channel->marker(), std::optional<int>(30));

    // A preset loaded into the live preset updates every widget.
    std::unique_ptr<Tebik::DPreset> other = preset->clone();
    other->setValue(inputAddr(0).child(Gain), -5.0);
    preset->assign(*other);
    EXPECT_EQ(channel->marker(), std::optional<int>(-40));
}

TEST_F(Connector, DestroyedWidgetsAreForgottenWhenMet)
{
    installPanel();
    setValue("panel", LevelIn0, gainValue(1.0));
    auto first = slider();
    auto second = slider();
    connector->connectGainSlider(first.get(), inputAddr(0));
    connector->connectGainSlider(second.get(), inputAddr(0));
    Tebik::Delay192Editor editor;
    connector->connectDelay192Editor(&editor, inputAddr(0));
    EXPECT_EQ(connector->gainSliderEntries(), 2);

    first.reset();
    setValue("panel", LevelIn0, gainValue(2.5));
    EXPECT_EQ(second->marker(), std::optional<int>(25));
    EXPECT_EQ(connector->gainSliderEntries(), 1);
    EXPECT_EQ(connector->delayEditorEntries(), 1);
}

TEST_F(Connector, NewDefinitionsUpdateEveryWidget)
{
    const std::unique_ptr<Tebik::FancySlider> channel = slider();
    Tebik::Delay192Editor editor;
    connector->connectGainSlider(channel.get(), inputAddr(0));
    connector->connectDelay192Editor(&editor, inputAddr(0));
    EXPECT_EQ(channel->marker(), std::nullopt);
    EXPECT_EQ(editor.totalDelay(), std::nullopt);

    installPanel();
    // The default values of the new controls add neither gain nor delay.
    const double own = preset->value(inputAddr(0).child(Gain)).toDouble();
    const bool bypass = preset->value(inputAddr(0).child(BypassDelay)).toBool();
    const int ownDelay = preset->value(inputAddr(0).child(Delay192)).toInt();
    EXPECT_EQ(channel->marker(), std::optional<int>(int(own * 10)));
    EXPECT_EQ(editor.totalDelay(), std::optional<quint32>(bypass ? 0 : ownDelay));
}
