// The logical channel tab over the live preset of a real sync manager of a
// simulated amplifier on loopback UDP, with the device's custom controls
// watched: its editors and their bindings, the mute of the routed outputs,
// the input text and meters, the copy confirmation, and the EQ section.
#include "celleditors.h"
#include "livepresetfixture.h"
#include "typeinto.h"

#include "zuv/zlinecon/channel/actionmanager.h"
#include "zuv/zlinecon/eq/amp2eqtablemodel.h"
#include "zuv/zlinecon/dashboard/channelfooterwidget.h"
#include "zuv/zlinecon/dashboard/outputmetergrid.h"
#include "zuv/zlinecon/channel/tablogicalchannel.h"
#include "zuv/zlinecon/channel/yurelcusconconnector.h"
#include "zuv/zlinecon/eq/eqsourcetoggle.h"
#include "zuv/zlinecon/eq/yureleqgui.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/widgets/editors/delay192editor.h"
#include "tebik/widgets/editors/fancyslider.h"
#include "tebik/widgets/eq/eqcopypastemanager.h"
#include "tebik/widgets/inputs/lineedit.h"
#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/widgets/plots/plotcontrol.h"
#include "tebik/widgets/editors/colourbutton.h"
#include "tebik/widgets/tables/tableroles.h"
#include "tebil/devconfig/deviceinputs.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/mock/amp2monitoring.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGraphicsOpacityEffect>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <cmath>

using namespace LineConTest;
using Tebik::deviceOutputAddr;
using ZlineCon::TabLogicalChannel;

namespace {

// Preset addresses are built from QString item names; this keeps the literals in the tests short.
// The names must be Latin-1.
QString tag(const char *t)
{
    return QString::fromLatin1(t);
}

//! The footer's button that shows the input, found by what it says.
bool footerShows(ZlineCon::ChannelFooterWidget *footer, const QString &text)
{
    // The whole text must match, so "N1" is not found once the button reads "N1" with a fallback
    // behind it. The tests rely on this to tell the two apart.
    for (QPushButton *button : footer->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return true;
    }
    return false;
}

// Builds logical channel tabs on demand over one live preset. The connector, the action manager
// and the show-phase action are shared by the tabs of a test, as they would be in one window, so
// changes in one tab can be watched in another.
class Tab : public LivePresetFixture
{
protected:
    Tab()
        : LivePresetFixture(3)
    {
    }

    void SetUp() override
    {
        LivePresetFixture::SetUp();
        // Output 0 is routed to channel 0, in its first slot. Channels 1 and 2 have no output
        // unless a test routes one, and the mute tests use channel 2 as the channel that plays
        // nowhere.
        rewrite([](Tebik::DPreset &p) { routeOutput(p, 0, 0, 0); });
        connector = std::make_unique<ZlineCon::YurelCusConConnector>(watcher.get(), live);
        actions = std::make_unique<ZlineCon::ActionManager>(sync, &repository(), nullptr, nullptr, nullptr);
        showPhase.setCheckable(true);
    }
    void TearDown() override
    {
        // The tabs hold plain pointers to the actions and the connector, so they go first. All
        // three go before the base teardown, because they were built on its preset, manager and
        // watcher.
        tabs.clear();
        actions.reset();
        connector.reset();
        LivePresetFixture::TearDown();
    }

    // Creates a new tab on each call, even for a channel that already has one, so a test keeps the
    // pointer it gets. The fixture owns the tabs until TearDown, and the pointers stay valid when
    // the vector grows, since only the owning pointers move.
    TabLogicalChannel *tab(int channel)
    {
        tabs.push_back(std::make_unique<TabLogicalChannel>(live, sync, watcher.get(), connector.get(), &repository(),
                                                           &showPhase, actions.get(), inputAddr(channel)));
        return tabs.back().get();
    }

    // Replaces the channel's whole band list in one rewrite. The child count is set first so that
    // the bands exist before their values are written; a shorter list drops the bands beyond it.
    void setEqs(int channel, const QList<Band> &bands)
    {
        rewrite([&](Tebik::DPreset &p) {
            p.setChildCount(inputAddr(channel), tag("eq"), bands.size());
            for (int i = 0; i < bands.size(); ++i) {
                const Tebik::TIAddr band = eqAddr(channel, i);
                p.setValue(band.child(tag("eqtype")), bands.at(i).type);
                p.setValue(band.child(tag("frequency")), bands.at(i).frequency);
                p.setValue(band.child(tag("gain")), bands.at(i).gain);
                p.setValue(band.child(tag("quality")), bands.at(i).quality);
                p.setValue(band.child(tag("active")), bands.at(i).active);
            }
        });
    }
    // Reads the preset and not the table, so a check through it shows what a control really wrote.
    QVariant eqValue(int channel, int band, const char *t) const { return live->value(eqAddr(channel, band).child(tag(t))); }

    std::unique_ptr<ZlineCon::YurelCusConConnector> connector;
    std::unique_ptr<ZlineCon::ActionManager> actions;
    QAction showPhase;
    std::vector<std::unique_ptr<TabLogicalChannel>> tabs;
};

} // namespace

TEST_F(Tab, EditorsWriteTheChannelsItems)
{
    TabLogicalChannel *t = tab(0);
    EXPECT_EQ(t->objectName(), "ZlineCon__TabLogicalChannel");
    // The slider counts tenths: -12.35 lands on -123, and -123 goes back as -12.3. The second
    // decimal is lost once the slider writes, and the box beside it shows the value written.
    live->setValue(inputAddr(0).child(tag("gain")), -12.35);
    EXPECT_EQ(t->gainSlider()->value(), -123);
    t->gainSlider()->setValue(-123);
    EXPECT_DOUBLE_EQ(live->value(inputAddr(0).child(tag("gain"))).toDouble(), -12.3);
    EXPECT_DOUBLE_EQ(t->gainBox()->value(), -12.3);

    // The check box means "delay in use": the item is its inverse.
    live->setValue(inputAddr(0).child(tag("bypass-delay")), true);
    EXPECT_FALSE(t->delayCheckBox()->isChecked());
    EXPECT_TRUE(t->delayEditor()->property("isBypass").toBool());
    // Checking the box clears the bypass item, and the editor's isBypass property, which a style
    // sheet can select on, has to follow in both directions.
    t->delayCheckBox()->setChecked(true);
    EXPECT_FALSE(live->value(inputAddr(0).child(tag("bypass-delay"))).toBool());
    EXPECT_FALSE(t->delayEditor()->property("isBypass").toBool());

    t->phaseInvertButton()->click();
    EXPECT_TRUE(live->value(inputAddr(0).child(tag("phase-inversion"))).toBool());

    // The limits around a valid name: 22 characters pass and 23 do not, blanks are allowed inside
    // but not at either end, and an asterisk or an empty name is refused.
    const struct
    {
        QString name;
        bool accepted;
    } names[] = {{QString(22, QLatin1Char('n')), true},  {QString(23, QLatin1Char('n')), false},
                 {QStringLiteral("Front*"), false},      {QStringLiteral(" Front"), false},
                 {QStringLiteral("Front "), false},      {QStringLiteral("F r o n t"), true},
                 {QString(), false}};
    for (const auto &c : names) {
        // validate() takes its text by reference and may change it, hence the copy. Intermediate
        // counts as not accepted here, just like Invalid.
        QString text = c.name;
        int pos = 0;
        EXPECT_EQ(t->nameEdit()->validator()->validate(text, pos) == QValidator::Acceptable, c.accepted)
            << c.name.toStdString();
    }
    t->nameEdit()->setText(QStringLiteral("Stage Left"));
    // setText() does not emit editingFinished, which comes from Return or the loss of focus. The
    // signal is sent by hand because it is what commits the name to the preset.
    Q_EMIT t->nameEdit()->editingFinished();
    EXPECT_EQ(live->value(inputAddr(0).child(tag("name"))).toString(), "Stage Left");
}

TEST_F(Tab, ItsTextsSpellColourAsTheRestOfTheApplicationDoes)
{
    TabLogicalChannel *t = tab(0);
    EXPECT_EQ(t->colourButton()->button()->text().toStdString(), "Colour...");
    // Walks all child widgets, so a label or tool tip added later is covered without touching this
    // test. "Colour" passes because it does not contain the letters "color" in a row.
    for (const QWidget *widget : t->findChildren<QWidget *>()) {
        QStringList texts{widget->toolTip()};
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            texts << label->text();
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            texts << button->text();
        for (const QString &text : qAsConst(texts))
            EXPECT_FALSE(text.contains(QLatin1String("color"), Qt::CaseInsensitive))
                << widget->metaObject()->className() << ": " << text.toStdString();
    }
}

TEST_F(Tab, ANameTypedOnBeyondWhatTheDeviceKeepsSaysSo)
{
    Tebik::LineEdit *name = tab(0)->nameEdit();
    // The text is cut after its 22nd character, the L of "Long". The tool tip has to explain this,
    // as the rest of the typing just disappears.
    ZuvTest::typeInto(name, QStringLiteral("Main Hang Left Outer Long Throw Wing 207"));
    EXPECT_EQ(name->text().toStdString(), "Main Hang Left Outer L");
    EXPECT_EQ(name->toolTip().toStdString(), "A name has at most 22 characters.");
}

TEST_F(Tab, TheMuteButtonMutesTheRoutedOutputsNotTheChannel)
{
    // With no output routed the button shows as muted, but not as partly muted, and the meter grid
    // has no column.
    TabLogicalChannel *idle = tab(2);
    EXPECT_TRUE(idle->muteButton()->isChecked());
    EXPECT_FALSE(idle->muteButton()->property("extMute").toBool());
    EXPECT_EQ(idle->meterGrid()->columnCount(), 0);

    // Outputs 0 and 2 are muted and output 1 plays. This mixed state is what extMute stands for:
    // the button is unchecked but marked. The channel's own mute is off, so a stray write to it
    // would show.
    rewrite([](Tebik::DPreset &p) {
        for (int k = 0; k < 3; ++k) {
            routeOutput(p, k, 0, k);
            p.setValue(deviceOutputAddr(k).child(tag("mute")), k != 1);
        }
        p.setValue(inputAddr(0).child(tag("mute")), false);
    });
    TabLogicalChannel *t = tab(0);
    EXPECT_FALSE(t->muteButton()->isChecked());
    EXPECT_TRUE(t->muteButton()->property("extMute").toBool());
    // The spy starts after the preparation, so it records the click alone. It catches what the
    // value check cannot: a channel mute switched on and back off within the click.
    QSignalSpy changes(live, &Tebik::DPreset::valueChanged);
    // From the mixed state a click mutes the remaining output instead of unmuting the others,
    // which leaves a plain muted button without the extMute mark.
    t->muteButton()->click();
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(live->value(deviceOutputAddr(k).child(tag("mute"))).toBool()) << k;
    EXPECT_FALSE(live->value(inputAddr(0).child(tag("mute"))).toBool());
    EXPECT_TRUE(t->muteButton()->isChecked());
    EXPECT_FALSE(t->muteButton()->property("extMute").toBool());
    for (const QList<QVariant> &args : qAsConst(changes))
        EXPECT_NE(args.at(0).value<Tebik::TIAddr>(), inputAddr(0).child(tag("mute")));
}

TEST_F(Tab, TheMuteButtonsSayWhatTheyDoAndWhatIsMuted)
{
    const QString allMuted = QStringLiteral(
        "Muted: every output of this channel is muted, so it plays nowhere. A channel that is added starts so, to "
        "sound only once it is unmuted. Click to unmute its outputs.");
    const struct
    {
        const char *name;
        QList<bool> outputMutes;
        bool channelMute;
        QString channelTip;
        QStringList outputTips;
    } cases[] = {
        {"all muted",
         {true, true, true},
         false,
         allMuted,
         {"OUT 1 is muted. Click to unmute it.", "OUT 2 is muted. Click to unmute it.",
          "OUT 3 is muted. Click to unmute it."}},
        {"some muted",
         {true, false, true},
         false,
         "Some outputs of this channel are muted. Click to mute them all.",
         {"OUT 1 is muted. Click to unmute it.", "OUT 2 plays. Click to mute it.",
          "OUT 3 is muted. Click to unmute it."}},
        {"none muted, the channel itself is",
         {false, false, false},
         true,
         "Click to mute every output of this channel.",
         {"OUT 1 is silent while its channel is muted. Click to mute OUT 1 itself.",
          "OUT 2 is silent while its channel is muted. Click to mute OUT 2 itself.",
          "OUT 3 is silent while its channel is muted. Click to mute OUT 3 itself."}},
    };
    // The tab is built after the preset of its case is in place, so these are the tips a new tab
    // starts with. Following later changes is checked after the loop.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rewrite([&](Tebik::DPreset &p) {
            for (int k = 0; k < 3; ++k) {
                routeOutput(p, k, 0, k);
                p.setValue(deviceOutputAddr(k).child(tag("mute")), c.outputMutes.at(k));
            }
            p.setValue(inputAddr(0).child(tag("mute")), c.channelMute);
        });
        TabLogicalChannel *t = tab(0);
        EXPECT_EQ(t->muteButton()->toolTip().toStdString(), c.channelTip.toStdString());
        // A fatal check, because the loop below asks for the mute buttons of columns 0 to 2.
        ASSERT_EQ(t->meterGrid()->columnCount(), 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(t->meterGrid()->muteButton(k)->toolTip().toStdString(), c.outputTips.at(k).toStdString()) << k;
    }

    // The tips follow the clicks: the channel's button mutes all, an output's unmutes its own.
    TabLogicalChannel *t = tabs.back().get();
    // The last case left the channel itself muted. With that mute still on, an unmuted output
    // would read "is silent while its channel is muted" and not "plays".
    rewrite([](Tebik::DPreset &p) { p.setValue(inputAddr(0).child(tag("mute")), false); });
    t->muteButton()->click();
    EXPECT_EQ(t->muteButton()->toolTip().toStdString(), allMuted.toStdString());
    // Index 1 is OUT 2. Unmuting it leaves OUT 1 and OUT 3 muted, so the channel's tip has to move
    // from all muted to some muted as well.
    t->meterGrid()->muteButton(1)->click();
    EXPECT_EQ(t->meterGrid()->muteButton(1)->toolTip().toStdString(), "OUT 2 plays. Click to mute it.");
    EXPECT_EQ(t->muteButton()->toolTip().toStdString(),
              "Some outputs of this channel are muted. Click to mute them all.");

    // Without an output routed there is nothing the button could mute, and it says so.
    EXPECT_EQ(tab(2)->muteButton()->toolTip().toStdString(), "No output plays this channel: there is nothing to mute.");
}

TEST_F(Tab, TheInputTextFollowsTheTypeAndTheDevicesFallbacks)
{
    // Type 10 shows as N1 and type 14 as the pair N1+2. Both fallbacks are switched off first, so
    // that the texts start without an arrow whatever the preset held before.
    rewrite([](Tebik::DPreset &p) {
        routeOutput(p, 1, 1, 0);
        p.setValue(inputAddr(0).child(tag("inputtype")), 10);
        p.setValue(inputAddr(1).child(tag("inputtype")), 14);
        p.setValue(Tebik::TIAddr{tag("device"), tag("fallback-to-aes")}, false);
        p.setValue(Tebik::TIAddr{tag("device"), tag("fallback-to-analog")}, false);
    });
    TabLogicalChannel *first = tab(0);
    TabLogicalChannel *second = tab(1);
    EXPECT_TRUE(footerShows(first->footer(), "N1"));
    EXPECT_TRUE(footerShows(second->footer(), "N1+2"));
    // The fallback is an item of the device and not of a channel, so one write has to change the
    // footers of both tabs. The pair falls back to a pair: N1+2 to D1+2.
    live->setValue(Tebik::TIAddr{tag("device"), tag("fallback-to-aes")}, true);
    const QString arrow = QString(QChar(0x2192));
    EXPECT_TRUE(footerShows(first->footer(), "N1 (" + arrow + " D1)"));
    EXPECT_TRUE(footerShows(second->footer(), "N1+2 (" + arrow + " D1+2)"));

    const QList<int> offered = Tebil::inputChoicesForDevice(device(0)->deviceData());
    int notOffered = 0;
    // Finds the smallest number that the device does not offer as an input type. The list is
    // finite, so the search ends.
    while (offered.contains(notOffered))
        ++notOffered;
    // Type 16 counts as no input selected even if the device lists it, so it cannot serve as the
    // valid choice. If the list begins with 16 its second entry is taken, which must then exist.
    const int chosen = offered.first() == 16 ? offered.at(1) : offered.first();
    const struct
    {
        int type;
        bool unselected;
    } cases[] = {{16, true}, {notOffered, true}, {chosen, false}};
    // The valid type comes last, so the footer also has to take back the missing mark that the two
    // cases before it set.
    for (const auto &c : cases) {
        live->setValue(inputAddr(0).child(tag("inputtype")), c.type);
        EXPECT_EQ(first->footer()->isInputMissing(), c.unselected) << c.type;
    }
}

TEST_F(Tab, TwelveInputLevelsDriveMeterAndFooter)
{
    rewrite([](Tebik::DPreset &p) {
        p.setValue(inputAddr(0).child(tag("inputtype")), 3);
        p.setValue(inputAddr(0).child(tag("mute")), false);
    });
    TabLogicalChannel *t = tab(0);
    QLabel *status = nullptr;
    // Gathers the texts of all the footer's labels, so the test does not depend on which one shows
    // the level.
    const auto statusText = [&] {
        QStringList texts;
        for (QLabel *label : t->footer()->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    };

    // Four input levels: not this device's layout.
    QByteArray four;
    four.append(char(1)).append(char(4)).append(char(0)).append(char(0));
    // Sixteen bytes make four floats of 0x3F3F3F3F, about 0.75 each. That is well above silence,
    // so the meter would visibly move if the payload were taken.
    four.append(QByteArray(16, '\x3f'));
    const QStringList before = statusText();
    // The level passed along is the same -6.0 as in the accepted packet below, yet the footer must
    // not change: the wrong number of inputs turns the whole update away.
    t->updateMonitoring(Tebik::MonitoringData(four), -6.0);
    EXPECT_EQ(t->inputMeter()->displayedValue(), t->inputMeter()->lowerLimit());
    EXPECT_EQ(statusText(), before);

    // All levels start at zero and only the first is set. Its 0.5 is 20 · log10(0.5), about -6.02
    // dB, on the meter.
    Tebil::MonitoringLevels levels{};
    levels[0] = 0.5f;
    const Tebik::MonitoringData twelve(Tebil::amp2MonitoringPayload(levels, {3}));
    t->updateMonitoring(twelve, -6.0);
    EXPECT_NEAR(t->inputMeter()->displayedValue(), 20 * std::log10(0.5), 0.01);
    EXPECT_TRUE(statusText().contains(ZlineCon::ChannelFooterWidget::tr("%1 dB").arg(-6.0, 5, 'f', 1)))
        << statusText().join('|').toStdString();
    Q_UNUSED(status)
}

TEST_F(Tab, TheInputMeterWidensForTheFontOfTheWindowsStyleSheet)
{
    // The window's style sheet comes after the tab is built: "0 dB" must still fit its scale.
    TabLogicalChannel *t = tab(0);
    // Taken before the style sheet is set, as the width to compare with. Without it a meter that
    // was wide enough from the start would pass without widening.
    const int designed = t->inputMeter()->width();
    t->setStyleSheet(QStringLiteral("QWidget { font-size: 20px; }"));
    t->show();
    // The new font and the layout that follows from it take effect through events, so the width is
    // read after they were handled.
    QCoreApplication::processEvents();
    EXPECT_GE(t->inputMeter()->width(), t->inputMeter()->minimumSizeHint().width());
    EXPECT_GT(t->inputMeter()->width(), designed);
}

TEST_F(Tab, ThePolarityTextGivesWayFirstAndShowsOnlyWhereItFits)
{
    // The window's style sheet and the plot's axes widen the row under the EQ table after the tab was built.
    TabLogicalChannel *t = tab(0);
    t->setStyleSheet(QStringLiteral("QWidget { font-size: 16px; }"));
    t->show();
    QCoreApplication::processEvents();
    QPushButton *phase = t->phaseInvertButton();
    // Resizing alone leaves the layout stale. The posted layout requests are delivered first and
    // then the remaining events, so that the button has decided about its text before the width is
    // read.
    const auto resizeTo = [t](int width) {
        t->resize(width, t->height());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    };
    // At its narrowest the page shows the button without its text: the text never holds the window wider.
    resizeTo(1);
    // Asking for a width of 1 gives the page's minimum instead, since a window does not shrink
    // below what its layout needs. This is the start of the sweep.
    const int narrowest = t->width();
    EXPECT_TRUE(phase->text().isEmpty()) << "the text holds the page at " << narrowest << " px";
    // Widened a step at a time, the page takes each width it is given, and the text shows whole or not at all.
    bool shown = false;
    // Small steps find the width where the text appears. At that point the page must neither push
    // itself wider nor show the text in a button narrower than its size hint.
    for (int width = narrowest; width <= narrowest + 400; width += 3) {
        resizeTo(width);
        ASSERT_EQ(t->width(), width) << "the page widened itself, the text " << (phase->text().isEmpty() ? "hidden" : "shown");
        if (!phase->text().isEmpty()) {
            shown = true;
            ASSERT_GE(phase->width(), phase->sizeHint().width()) << "cut at a page of " << width << " px";
        }
    }
    // Without this the sweep could pass with the text never shown, as the check for a cut text
    // would not have run.
    ASSERT_TRUE(shown) << "no room for the text even at " << narrowest + 400 << " px";
    // And narrowed again, the text gives way instead of holding the page wide.
    for (int width = narrowest + 400; width >= narrowest; width -= 3) {
        // The way back starts 400 px out and goes down by 3, so it meets other widths than the way
        // up, ending at narrowest + 1. Now the visible text adds to the row's needs, and the page
        // can still shrink only if the text is dropped in time.
        resizeTo(width);
        ASSERT_EQ(t->width(), width) << "the page stayed wider, the text " << (phase->text().isEmpty() ? "hidden" : "shown");
        if (!phase->text().isEmpty()) {
            ASSERT_GE(phase->width(), phase->sizeHint().width()) << "cut at a page of " << width << " px";
        }
    }
}

TEST_F(Tab, ACustomControllersDelayTotalLeavesThePolarityTextWhole)
{
    // The total shows beside the delay, in the polarity button's row, once a controller's delay is linked.
    TabLogicalChannel *t = tab(0);
    t->setStyleSheet(QStringLiteral("QWidget { font-size: 13px; }"));
    t->show();
    QPushButton *phase = t->phaseInvertButton();
    QLabel *total = t->delayEditor()->totalLabel();
    const auto resizeTo = [t](int width) {
        t->resize(width, t->height());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    };
    // Settles the layout and then checks both texts, since the button and the total share the row
    // and either could be cut to make room for the other.
    const auto whole = [&](const char *when) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        EXPECT_GE(phase->width(), phase->sizeHint().width())
            << when << ": \"" << phase->text().toStdString() << "\" cut on a page of " << t->width() << " px";
        EXPECT_GE(total->width(), total->sizeHint().width()) << when << ": \"" << total->text().toStdString() << "\" cut";
    };
    // The page just wide enough for the text before the total comes.
    resizeTo(1);
    int width = t->width();
    // Widens step by step to the first width at which the button shows its text. This is the
    // tightest case, where the total has no spare room to take. The limit of 3000 keeps the loop
    // from running on if the text never comes.
    while (phase->text().isEmpty() && width < 3000)
        resizeTo(width += 3);
    ASSERT_FALSE(phase->text().isEmpty());
    installPanel();
    setValue("panel", DelayIn0, 218);
    // The panel's value reaches the tab by way of the simulated device, so the label does not
    // appear at once and has to be waited for.
    ASSERT_TRUE(waitUntil([&] { return total->isVisible(); }, 5000));
    whole("the total come");
    // More digits make the label wider while it is already visible, which needs a new layout
    // without any change of visibility.
    setValue("panel", DelayIn0, 19200);
    whole("the total grown");
    // The minimum is asked for again on each pass, because it can change as the button gives up
    // its text.
    for (int w = t->width() + 300; w >= t->minimumSizeHint().width(); w -= 7) {
        resizeTo(w);
        whole("narrowed");
    }
}

TEST_F(Tab, CopyShowsAFadingConfirmation)
{
    TabLogicalChannel *t = tab(0);
    t->resize(1000, 700);
    t->show();
    QAction *copy = actions->copyAction(inputAddr(0));
    ASSERT_TRUE(copy);
    // A disabled action must not be confirmed: the shortcut is pressed, nothing is copied, and no
    // toast may claim otherwise.
    copy->setEnabled(false);
    QApplication::setActiveWindow(t);
    // Key shortcuts reach the active window only, so the test stops here if the window does not
    // become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(t));
    // The focus is put into a number box, which knows the copy shortcut itself. The tab has to
    // answer the key even so.
    t->gainBox()->setFocus();
    QTest::keySequence(t, QKeySequence::Copy);
    EXPECT_FALSE(t->copyToast()->isVisible());

    copy->setEnabled(true);
    QTest::keySequence(t, QKeySequence::Copy);
    ASSERT_TRUE(t->copyToast()->isVisible());
    QPropertyAnimation *fade = t->toastAnimation();
    EXPECT_EQ(fade->state(), QAbstractAnimation::Running);
    // QRect::right() is left + width - 1, hence the + 1: the toast ends exactly where the settings
    // button begins.
    EXPECT_EQ(t->copyToast()->geometry().right() + 1, t->settingsButton()->mapTo(t, QPoint()).x());

    // The eased progress passes 0.7 at about 3.06 s.
    fade->pause();
    // Fixed points on the time line replace waiting. The toast stays opaque for three seconds, has
    // begun to fade at 3100 ms and is gone at 5000 ms. The animation is paused so that its clock
    // does not move between setting a time and reading the value.
    const struct
    {
        int ms;
        double low;
        double high;
    } points[] = {{0, 1.0, 1.0}, {3000, 1.0, 1.0}, {3100, 0.9, 0.99}, {4000, 0.0, 0.5}, {5000, 0.0, 0.0}};
    for (const auto &p : points) {
        fade->setCurrentTime(p.ms);
        const double opacity = fade->currentValue().toDouble();
        EXPECT_GE(opacity, p.low - 1e-9) << p.ms;
        EXPECT_LE(opacity, p.high + 1e-9) << p.ms;
    }
    // At 2000 ms a copy that failed to restart the fade would leave the time at 2000 or later, so
    // a value below 1000 can only come from a new start.
    fade->setCurrentTime(2000);
    fade->resume();
    t->copyButton()->click();
    EXPECT_LT(fade->currentTime(), 1000) << "a second copy starts the fade again";

    // The real five seconds, once.
    QTRY_VERIFY_WITH_TIMEOUT(!t->copyToast()->isVisible(), 7000);
}

TEST_F(Tab, AddRemoveToggleAndFlattenEqs)
{
    // The bands are given as frequency, gain, Q, active and type. Mixed active flags show that the
    // toggle inverts each band for itself: off, on, off becomes on, off, on, rather than all
    // taking one state.
    setEqs(0, {{100, 6, 1, false, 0}, {200, -3, 2, true, 4}, {300, 2, 3, false, 4}});
    TabLogicalChannel *t = tab(0);
    t->toggleEqButton()->click();
    EXPECT_TRUE(eqValue(0, 0, "active").toBool());
    EXPECT_FALSE(eqValue(0, 1, "active").toBool());
    EXPECT_TRUE(eqValue(0, 2, "active").toBool());

    // Flattening sets the type to 4 and the gain to 0. Frequency and Q keep their values, and so
    // does the active flag that the toggle has just set.
    t->flattenEqButton()->click();
    EXPECT_EQ(eqValue(0, 0, "eqtype").toInt(), 4);
    EXPECT_EQ(eqValue(0, 0, "gain").toDouble(), 0.0);
    EXPECT_EQ(eqValue(0, 0, "frequency").toDouble(), 100.0);
    EXPECT_EQ(eqValue(0, 0, "quality").toDouble(), 1.0);
    EXPECT_TRUE(eqValue(0, 0, "active").toBool());

    // The new band is appended after the others and has no effect at first: type 4, 1000 Hz, gain
    // 0, Q 0.7, active. A gain of zero keeps the sound unchanged until the user edits it.
    t->addEqAction()->trigger();
    ASSERT_EQ(live->childCount(inputAddr(0), tag("eq")), 4);
    EXPECT_EQ(eqValue(0, 3, "eqtype").toInt(), 4);
    EXPECT_EQ(eqValue(0, 3, "frequency").toDouble(), 1000.0);
    EXPECT_EQ(eqValue(0, 3, "gain").toDouble(), 0.0);
    EXPECT_NEAR(eqValue(0, 3, "quality").toDouble(), 0.7, 1e-9);
    EXPECT_TRUE(eqValue(0, 3, "active").toBool());

    QList<Band> full;
    // 24 bands fill the channel. Button and menu action have to be disabled together, and their
    // tips give the reason.
    for (int i = 0; i < 24; ++i)
        full.append({100.0 + i, 0, 1});
    setEqs(0, full);
    EXPECT_FALSE(t->addEqButton()->isEnabled());
    EXPECT_FALSE(t->addEqAction()->isEnabled());
    const std::string full24 = "Every EQ slot of this channel is taken, the Custom Controller's bands included.";
    EXPECT_EQ(t->addEqButton()->toolTip().toStdString(), full24);
    EXPECT_EQ(t->addEqAction()->toolTip().toStdString(), full24);
    // Removing one band through the preset, not through the tab, must enable both again and bring
    // back the plain tips.
    live->setChildCount(inputAddr(0), tag("eq"), 23);
    EXPECT_TRUE(t->addEqButton()->isEnabled());
    EXPECT_TRUE(t->addEqAction()->isEnabled());
    EXPECT_EQ(t->addEqButton()->toolTip().toStdString(), "Add EQ");
    EXPECT_EQ(t->addEqAction()->toolTip().toStdString(), "Add EQ");
}

/*!
 * The channel's EQ table as the tab shows it, its columns as wide as their
 * values, with a band of short values and one of long ones: the editor of
 * each type, frequency, gain and Q cell opens over its own cell, where a
 * number's stood over the next band's value for its arrows and frame. So it
 * does in the window's style sheet too, which frames and pads every number
 * box and line edit as the application's does.
 */
TEST_F(Tab, EachEqCellEditorOpensWithinItsCell)
{
    const struct
    {
        const char *name;
        QString styleSheet;
    } sheets[] = {
        {"plain", QString()},
        {"framed and padded",
         QStringLiteral("QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox { border: 1px solid gray; "
                        "border-radius: 3px; padding: 2px 4px; }")},
    };
    // The first band has short values and the second long ones. As the columns are as wide as
    // their values, the first is the narrow one where an editor is likeliest to spill over.
    setEqs(0, {{100, 6, 1, true, 4}, {12500, -12.5, 0.7, true, 4}});
    TabLogicalChannel *t = tab(0);
    t->resize(900, 600);
    t->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(t));
    QTableView *table = t->eqTableView();
    const QAbstractItemModel *shown = table->model();
    // The view's model is turned against eqModel(): here a band is a column, there it is a row.
    ASSERT_EQ(shown->columnCount(), 2) << "a column for each band";
    for (const auto &sheet : sheets) {
        t->setStyleSheet(sheet.styleSheet);
        int opened = 0;
        for (int row = 0; row < shown->rowCount(); ++row)
            for (int column = 0; column < shown->columnCount(); ++column) {
                const QModelIndex cell = shown->index(row, column);
                // Cells of other kinds are skipped, since the check is about list and number
                // editors.
                const QString kind = cell.data(Tebik::EditorKindRole).toString();
                if (kind != QLatin1String("scalar") && kind != QLatin1String("valuelist"))
                    continue;
                // The helper returns an empty text when the editor fits, so a failure prints what
                // it reports together with the cell's value.
                EXPECT_EQ(ZuvTest::editorBeyondItsCell(table, cell).toStdString(), "")
                    << sheet.name << ": " << cell.data().toString().toStdString();
                ++opened;
            }
        // Four cells for each of two bands make 8. Without the count, a renamed editor kind would
        // skip all the cells and the test would pass unseen.
        EXPECT_EQ(opened, 8) << sheet.name << ": type, frequency, gain and Q of each band";
    }
}

/*!
 * A band at the top right of the EQ plot, right below the Local / External /
 * Total switch, as a band high in frequency and gain lies: the user sees its
 * marker there and drags it out, the pointer coming to it across the switch.
 */
TEST_F(Tab, ABandBelowTheEqSourceSwitchShowsAndIsDraggedOutAcrossIt)
{
    TabLogicalChannel *t = tab(0);
    t->resize(1200, 800);
    t->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(t));
    ZlineCon::YurelEqGui *plot = t->eqGui();
    QWidget *toggle = t->sourceControl();
    // Takes the horizontal middle of the switch in canvas coordinates, at 12 px below the canvas's
    // top edge. The band is then computed back from this point, so the test does not depend on the
    // window's size or the axis range.
    const QPoint middle(plot->canvas()->mapFrom(t, toggle->mapTo(t, toggle->rect().center())).x(), 12);
    // Rounded to whole hertz and to tenths of gain. The marker may therefore lie slightly off the
    // point, so the wait below asks that its rectangle contains the point and not that the centres
    // agree.
    const double frequency = std::round(plot->invTransform(QwtPlot::xBottom, middle.x()));
    const double gain = std::round(plot->invTransform(plot->yAxis(), middle.y()) * 10) / 10;
    setEqs(0, {{frequency, gain, 1.4}});
    Tebik::EqMarker *marker = plot->markers().at(0);
    ASSERT_TRUE(waitUntil([&] { return marker->isVisible() && marker->geometry().contains(middle); }, 5000))
        << "the band lies at " << marker->x() << "," << marker->y() << ", not at " << middle.x() << ","
        << middle.y();
    QWindow *window = t->windowHandle();
    const auto inWindow = [t](const QWidget *widget, const QPoint &at) { return widget->mapTo(t, at); };
    // childAt() gives the topmost child, so a control that covers the marker's centre would be
    // returned instead.
    EXPECT_EQ(plot->canvas()->childAt(marker->geometry().center()), marker) << "a control hides the band";

    // The events go to the window and not to the marker, so that Qt itself finds the widget under
    // the pointer. Sent to the marker directly they would arrive even if another widget covered
    // it.
    QTest::mouseMove(window, QPoint(2, 2));
    QTest::mouseMove(window, inWindow(toggle, QPoint(3, 3)));
    QTest::mouseMove(window, inWindow(marker, marker->rect().center()));
    EXPECT_TRUE(marker->isHovered()) << "the band lost the pointer that came across the switch";
    // The middle of the canvas is far to the left of the start. The final check asks only for less
    // than half the frequency, as the exact value depends on the widget's size.
    const QPoint target = inWindow(plot->canvas(), plot->canvas()->rect().center());
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow(marker, marker->rect().center()));
    QTest::mouseMove(window, target);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, target);
    EXPECT_LT(eqValue(0, 0, "frequency").toDouble(), frequency / 2) << "the band was not dragged out from the switch";
}

/*!
 * The EQ curve in sight across the whole frequency axis, 20 Hz to 20 kHz:
 * no control lies over it, only the bands' markers. A band high in
 * frequency and gain peaks at the top right of the canvas, where the
 * Local / External / Total switch would hide it, and a cut high in
 * frequency passes right above the fields of the phase box.
 */
TEST_F(Tab, TheEqCurveShowsOverTheWholeFrequencyAxisBesideTheCanvasControls)
{
    TabLogicalChannel *t = tab(0);
    t->resize(1200, 640);
    t->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(t));
    ZlineCon::YurelEqGui *plot = t->eqGui();
    QWidget *canvas = plot->canvas();
    const QColor pen(255, 0, 0);
    // A pure red curve can be told from the rest of the plot by its pixels, which the search below
    // depends on.
    plot->setMainCurveColor(pen);
    // Unites the rectangles of a control's visible children in canvas coordinates. Starting from a
    // null rectangle is harmless, as uniting it with another gives that other one.
    const auto fieldsOf = [canvas](const QWidget *control) {
        QRect fields;
        for (const QWidget *field : control->findChildren<QWidget *>())
            if (field->isVisible())
                fields |= QRect(field->mapTo(canvas, QPoint(0, 0)), field->size());
        return fields;
    };
    const QWidget *phase = t->showPhaseCheckBox()->parentWidget();
    // geometry() is relative to the box's parent, while the fields are mapped to the canvas. The
    // two can be combined below as long as the box is a direct child of the canvas.
    const QRect phaseBox = phase->geometry();
    const QRect phaseFields = fieldsOf(phase);
    const struct
    {
        const char *name;
        QPoint peak;
    } cases[] = {
        {"a band at 19 kHz near the top of the axis",
         QPoint(int(std::lround(plot->transform(QwtPlot::xBottom, 19000.0))), canvas->rect().top() + 20)},
        // Halfway between the fields and the box's edge, the curve is neither under a field nor under
        // the box where it has no hollow ground beside its fields.
        {"a cut above the phase box", QPoint(phaseFields.center().x(), (phaseFields.top() + phaseBox.top()) / 2)},
    };
    for (const auto &c : cases) {
        const double frequency = std::round(plot->invTransform(QwtPlot::xBottom, c.peak.x()));
        const double gain = std::round(plot->invTransform(plot->yAxis(), c.peak.y()) * 10) / 10;
        // The low Q of 0.5 makes a broad band, so the curve passes the control over a wide range
        // and not at a single point.
        setEqs(0, {{frequency, gain, 0.5}});
        Tebik::EqMarker *marker = plot->markers().at(0);
        ASSERT_TRUE(waitUntil([&] { return marker->isVisible() && marker->geometry().contains(c.peak); }, 5000))
            << c.name << ": the band lies at " << marker->x() << "," << marker->y() << ", not at " << c.peak.x()
            << "," << c.peak.y();
        plot->replot();
        // Grabbing the canvas draws its child widgets as well, so a control lying over the curve
        // hides it in the image just as on the screen.
        const QImage shown = canvas->grab().toImage();
        // Where a marker lies over the curve, that is what the user sees.
        QList<QRect> over;
        for (const Tebik::EqMarker *m : plot->markers())
            if (m->isVisible())
                over << m->geometry().adjusted(-2, -2, 2, 2);
        const QwtPlotCurve *curve = plot->mainCurve();
        QStringList unseen;
        // Every fifth sample is enough to find a hidden stretch and keeps the test quick. Samples
        // outside 20 Hz to 20 kHz are passed over.
        for (size_t k = 0; k < curve->dataSize(); k += 5) {
            const QPointF sample = curve->sample(k);
            if (sample.x() < 20.0 || sample.x() > 20000.0)
                continue;
            const QPoint at(int(std::lround(plot->transform(QwtPlot::xBottom, sample.x()))),
                            int(std::lround(plot->transform(plot->yAxis(), sample.y()))));
            // Points on the outer 2 px of the canvas or beyond it, and points under a marker, say
            // nothing about the controls and are left out.
            if (!canvas->rect().adjusted(2, 2, -2, -2).contains(at)
                || std::any_of(over.cbegin(), over.cend(), [at](const QRect &r) { return r.contains(at); }))
                continue;
            bool drawn = false;
            // Looks two pixels up and down, because rounding and smoothing can move the line
            // slightly. The colour limits allow for a red that is blended with the background.
            for (int dy = -2; dy <= 2 && !drawn; ++dy) {
                const QColor pixel = shown.pixelColor(at.x(), at.y() + dy);
                drawn = pixel.red() > 150 && pixel.green() < 100 && pixel.blue() < 100;
            }
            // The hidden frequencies are collected first and reported together, so a failure shows
            // the whole stretch and not just its first point.
            if (!drawn)
                unseen << QStringLiteral("%1 Hz").arg(std::lround(sample.x()));
        }
        EXPECT_TRUE(unseen.isEmpty()) << c.name << ": the curve is hidden at " << unseen.join(", ").toStdString();
    }
}

TEST_F(Tab, TheChannelMenuSaysWhyPastingIsGreyed)
{
    // The clipboard is shared by the whole process, so its content is set here rather than taken
    // from an earlier test. Plain text is no channel's settings, hence the greyed entry.
    QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
    TabLogicalChannel *t = tab(0);
    t->show();
    QMenu *menu = t->settingsButton()->menu();
    ASSERT_TRUE(menu);
    QAction *paste = actions->pasteAction(inputAddr(0));
    // The menu has to hold the very action that the action manager gives out for this channel;
    // otherwise the enabled state checked here would not be the one the user sees.
    ASSERT_TRUE(menu->actions().contains(paste));
    ASSERT_FALSE(paste->isEnabled());
    // popup() returns at once, while exec() would block until the menu closes and leave no chance
    // to send the event.
    menu->popup(t->settingsButton()->mapToGlobal(QPoint()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // Where the pointer rests on the greyed entry, as the window system asks for its tool tip.
    const QPoint at = menu->actionGeometry(paste).center();
    QHelpEvent help(QEvent::ToolTip, at, menu->mapToGlobal(at));
    QApplication::sendEvent(menu, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), "The clipboard holds no channel's settings: copy a channel's first.");
    QToolTip::hideText();
    menu->hide();

    // Copying another channel enables pasting here, since the clipboard is common to the channels.
    // The tool tip has to drop its reason at the same time.
    actions->copyAction(inputAddr(1))->trigger();
    EXPECT_TRUE(paste->isEnabled());
    EXPECT_FALSE(paste->toolTip().contains(QStringLiteral("clipboard"))) << "an entry that can be used needs no reason";
}

TEST_F(Tab, TheTableMenuCannotRemoveCustomControlEqs)
{
    installPanel();
    setEqs(0, {{100, 6, 1}, {200, -3, 2}});
    TabLogicalChannel *t = tab(0);
    t->resize(1200, 800);
    t->show();
    // Two bands of the channel's own and two from the installed panel make four. The panel's
    // arrive by way of the device, so they have to be waited for.
    ASSERT_TRUE(waitUntil([&] { return t->eqModel()->rowCount() == 4; }, 5000));
    QTableView *table = t->eqTableView();
    QCoreApplication::processEvents();
    // Turns separators into "--", so that a menu can be compared as one list, its order and
    // grouping included.
    const auto texts = [](const QMenu &menu) {
        QStringList result;
        for (QAction *a : menu.actions())
            result << (a->isSeparator() ? QStringLiteral("--") : a->text());
        return result;
    };
    // Columns 0 and 1 are the channel's own bands and 2 and 3 the controller's. Column 1 therefore
    // offers "Remove EQ 2", and column 3 below offers "Remove EQ 4", but greyed.
    const QPoint own = table->visualRect(table->model()->index(0, 1)).center();
    std::unique_ptr<QMenu> menu = t->eqContextMenu(own);
    EXPECT_EQ(texts(*menu), (QStringList{"Copy EQs", "Paste EQs...", "--", "Add EQ", "Remove EQ 2"}));
    EXPECT_TRUE(menu->actions().last()->isEnabled());
    const QPoint external = table->visualRect(table->model()->index(0, 3)).center();
    menu = t->eqContextMenu(external);
    EXPECT_EQ(menu->actions().last()->text(), "Remove EQ 4");
    EXPECT_FALSE(menu->actions().last()->isEnabled());
    // Where the pointer rests on the greyed entry, as the window system asks for its tool tip.
    menu->popup(table->viewport()->mapToGlobal(external));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    const QPoint at = menu->actionGeometry(menu->actions().last()).center();
    QHelpEvent help(QEvent::ToolTip, at, menu->mapToGlobal(at));
    QApplication::sendEvent(menu.get(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(),
              "EQ 4 is set by the device's Custom Controller, not by this channel: it is removed there.");
    QToolTip::hideText();
    menu->hide();
    // A point outside the table hits no band, so the remove entry is missing altogether rather
    // than greyed.
    menu = t->eqContextMenu(QPoint(-5, -5));
    EXPECT_EQ(texts(*menu), (QStringList{"Copy EQs", "Paste EQs...", "--", "Add EQ"}));

    // The menu is a temporary that lives to the end of this statement, so its action is still
    // there while it is triggered. Removing EQ 2 leaves the band at 100 Hz.
    t->eqContextMenu(own)->actions().last()->trigger();
    EXPECT_EQ(live->childCount(inputAddr(0), tag("eq")), 1);
    EXPECT_EQ(eqValue(0, 0, "frequency").toDouble(), 100.0);
}

TEST_F(Tab, ShowPhaseAndBypassAreSharedAndDrawn)
{
    rewrite([](Tebik::DPreset &p) { routeOutput(p, 1, 1, 0); });
    TabLogicalChannel *first = tab(0);
    TabLogicalChannel *second = tab(1);
    // The check boxes of both tabs are tied to the one showPhase action. Setting it in the first
    // tab and clearing it in the second covers both directions.
    first->showPhaseCheckBox()->setChecked(true);
    EXPECT_TRUE(showPhase.isChecked());
    EXPECT_TRUE(second->showPhaseCheckBox()->isChecked());
    second->showPhaseCheckBox()->setChecked(false);
    EXPECT_FALSE(first->showPhaseCheckBox()->isChecked());

    // One active band and one inactive band; the colour is read from the active one, so that the
    // inactive state cannot be what dims it.
    setEqs(0, {{100, 6, 1, true}, {200, 3, 1, false}});
    first->bypassEqButton()->click();
    EXPECT_TRUE(live->value(inputAddr(0).child(tag("bypass-eq"))).toBool());
    EXPECT_TRUE(first->eqTableView()->property("isBypass").toBool());
    const QColor active = first->eqModel()->index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color();
    // rgb() leaves the transparency out, so the colour itself is compared first and its alpha
    // separately: 0.6 while bypassed and the full 255 afterwards.
    EXPECT_EQ(active.rgb(), TabLogicalChannel::OwnEqColour.rgb());
    EXPECT_NEAR(active.alphaF(), 0.6, 0.01);
    first->bypassEqButton()->click();
    EXPECT_FALSE(first->eqTableView()->property("isBypass").toBool());
    EXPECT_EQ(first->eqModel()->index(0, 1).data(Qt::ForegroundRole).value<QBrush>().color().alpha(), 255);
}

TEST_F(Tab, PastedEqsReachTheDeviceInOneSubmission)
{
    setEqs(0, {{100, 6, 1}, {200, -3, 2}});
    // The target channel starts without bands, so its count after the paste is exactly what was
    // pasted.
    rewrite([](Tebik::DPreset &p) {
        routeOutput(p, 1, 1, 0);
        p.setChildCount(inputAddr(1), tag("eq"), 0);
    });
    sync->presetSubmit(0);
    // The empty list has to reach the amplifier first. Otherwise two bands found there at the end
    // might be old ones.
    ASSERT_TRUE(waitUntil([&] { return amp(0).livePreset()->childCount(inputAddr(1), tag("eq")) == 0; }, 5000));
    TabLogicalChannel *source = tab(0);
    TabLogicalChannel *target = tab(1);
    source->eqCopyPaste()->copyAction()->trigger();

    // A cancelled paste changes nothing.
    QTimer::singleShot(0, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    QSignalSpy pasted(target->eqCopyPaste(), &Zuv::Sui::EqCopyPasteManager::eqsPasted);
    target->eqCopyPaste()->pasteAction()->trigger();
    EXPECT_EQ(pasted.count(), 0);
    EXPECT_EQ(live->childCount(inputAddr(1), tag("eq")), 0);

    // Both copied bands are chosen and appended.
    QTimer::singleShot(0, [] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        if (auto *table = dialog->findChild<QTableView *>(QStringLiteral("srcEqTable")))
            table->selectAll();
        if (auto *append = dialog->findChild<QPushButton *>(QStringLiteral("appendButton")))
            append->click();
    });
    target->eqCopyPaste()->pasteAction()->trigger();
    ASSERT_EQ(pasted.count(), 1);
    EXPECT_EQ(live->childCount(inputAddr(1), tag("eq")), 2);
    // The test does not submit anything after the paste, so the two bands can reach the amplifier
    // only because the tab sends them itself.
    EXPECT_TRUE(waitUntil([&] { return amp(0).livePreset()->childCount(inputAddr(1), tag("eq")) == 2; }, 5000));
}
