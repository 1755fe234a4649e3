// The channel footer offscreen: what it shows for missing inputs and speaker
// presets, the signal state from monitoring payloads of the simulated
// amplifier, its requests, and the output buttons under the meters.
#include "zuv/zlinecon/dashboard/channelfooterwidget.h"

#include "tebik/preset/signal/inputtype.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebik/widgets/overlays/ledindicator.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebil/mock/amp2monitoring.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using Tebik::TIAddr;
using ZlineCon::ChannelFooterWidget;

namespace {

//! The children the footer makes, found by their kind and order.
struct FooterParts
{
    // Relies on the order in which the footer creates its children: findChildren returns siblings
    // in child order, so swapping two labels or buttons in the widget mixes up the parts here
    // without a compile error. Build it before output buttons are set, while the two fixed buttons
    // are the ones found.
    explicit FooterParts(ChannelFooterWidget &footer)
    {
        const QList<QLabel *> labels = footer.findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        inputLabel = labels.at(0);
        statusLabel = labels.at(1);
        speakerPresetLabel = labels.at(2);
        // Unlike the labels and buttons, the LED is looked up by type at any depth, so it may sit
        // inside a nested widget.
        led = footer.findChild<Tebik::LedIndicator *>();
        const QList<QPushButton *> buttons = footer.findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly);
        inputButton = buttons.at(0);
        speakerPresetButton = buttons.at(1);
    }

    // The footer owns the children behind these pointers, so a FooterParts must not be used after
    // its footer is gone.
    QLabel *inputLabel;
    QLabel *statusLabel;
    QLabel *speakerPresetLabel;
    Tebik::LedIndicator *led;
    QPushButton *inputButton;
    QPushButton *speakerPresetButton;
};

//! Channel 0 on the given input type with the analog levels 1 and 2 as given.
Tebik::MonitoringData monitoring(int inputType, float level1, float level2 = 0)
{
    // The braces zero the levels that are not set, so only the two given here can influence a
    // result.
    Tebil::MonitoringLevels levels{};
    levels[0] = level1;
    levels[1] = level2;
    return Tebik::MonitoringData(Tebil::amp2MonitoringPayload(levels, {inputType}));
}

// The style object is shared by the whole process and nothing here sets it back. Three different
// colours are needed because the LED checks could not tell the signal states apart if two were
// equal.
void useDistinctMeterColours()
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    style->setProperty("meterBackground", QColor(10, 10, 10));
    style->setProperty("meterLevelLow", QColor(0, 200, 0));
    style->setProperty("meterLevelLimit", QColor(230, 0, 0));
}

void clickFooter(ChannelFooterWidget &footer)
{
    // The position follows the footer's current size, so resize first: at 400 x 24 the click lands
    // at (397, 12).
    QTest::mouseClick(&footer, Qt::LeftButton, {}, QPoint(footer.width() - 3, footer.height() / 2));
}

} // namespace

TEST(ChannelFooter, TheFormDecidesWhatIsShownAndMissingPartsAreUrgent)
{
    // The first three fields are what the footer is given, the others what it must show.
    struct Case
    {
        bool fullForm;
        bool inputMissing;
        bool speakerPresetMissing;
        const char *label;
        bool status;
        bool inputButton;
        bool speakerRow;
    };
    // The label follows the input alone, while the LED and status text go when either part is
    // missing: the last row keeps "IN" but loses its status. The input button needs the full form
    // and an input, the speaker row just the full form.
    const Case cases[] = {
        {false, false, false, "IN", true, false, false},
        {false, true, false, "SELECT INPUT", false, false, false},
        {false, true, true, "SELECT INPUT", false, false, false},
        {true, false, false, "IN", true, true, true},
        {true, true, false, "SELECT INPUT", false, false, true},
        {true, false, true, "IN", false, true, true},
    };
    for (const Case &c : cases) {
        ChannelFooterWidget footer;
        FooterParts parts(footer);
        // The footer is never shown, so isVisible() would be false for its children; isVisibleTo()
        // asks whether they would appear if it were.
        EXPECT_TRUE(parts.inputButton->isVisibleTo(&footer)) << "no rule before setChannel";
        footer.setChannel(Tebik::deviceInputAddr(1), c.fullForm);
        footer.setInputMissing(c.inputMissing);
        footer.setSpeakerPresetMissing(c.speakerPresetMissing);
        SCOPED_TRACE(testing::Message() << c.fullForm << c.inputMissing << c.speakerPresetMissing);
        EXPECT_EQ(parts.inputLabel->text(), c.label);
        EXPECT_EQ(parts.led->isVisibleTo(&footer), c.status);
        EXPECT_EQ(parts.statusLabel->isVisibleTo(&footer), c.status);
        EXPECT_EQ(parts.inputButton->isVisibleTo(&footer), c.inputButton);
        EXPECT_EQ(parts.speakerPresetButton->isVisibleTo(&footer), c.speakerRow);
        EXPECT_EQ(parts.speakerPresetLabel->isVisibleTo(&footer), c.speakerRow);
        // An unset property also reads as false, so the rows with something missing are the ones
        // that prove it is set.
        EXPECT_EQ(footer.property("isUrgent").toBool(), c.inputMissing || c.speakerPresetMissing);

        // Clearing both flags on the same widget must undo every effect of the missing state, not
        // merely avoid it on a fresh footer.
        footer.setInputMissing(false);
        footer.setSpeakerPresetMissing(false);
        EXPECT_FALSE(footer.property("isUrgent").toBool());
        EXPECT_TRUE(parts.led->isVisibleTo(&footer));
        EXPECT_TRUE(parts.statusLabel->isVisibleTo(&footer));
        EXPECT_EQ(parts.inputLabel->text(), "IN");
    }
}

TEST(ChannelFooter, AClickAsksForTheSpeakerPresetBeforeTheInput)
{
    ChannelFooterWidget footer;
    FooterParts parts(footer);
    footer.resize(400, 24);
    footer.setChannel(Tebik::deviceInputAddr(2), true);
    footer.setSpeakerPresetName(QStringLiteral("Line 12"));
    EXPECT_EQ(parts.speakerPresetButton->text(), "Line 12");
    QSignalSpy input(&footer, &ChannelFooterWidget::inputSettingsRequested);
    QSignalSpy speaker(&footer, &ChannelFooterWidget::changeSpeakerPresetRequested);

    clickFooter(footer);
    EXPECT_EQ(input.count() + speaker.count(), 0) << "nothing is missing";

    footer.setInputMissing(true);
    clickFooter(footer);
    EXPECT_EQ(input.count(), 1);

    // Both parts are missing now. The click must raise the speaker count to 1 and leave the input
    // count at 1, which proves the precedence.
    footer.setSpeakerPresetMissing(true);
    EXPECT_EQ(parts.speakerPresetButton->text(), "MISSING");
    clickFooter(footer);
    EXPECT_EQ(input.count(), 1);
    ASSERT_EQ(speaker.count(), 1);
    EXPECT_EQ(speaker.at(0).at(0).value<TIAddr>(), Tebik::deviceInputAddr(2));

    // A release outside the footer does not count.
    QTest::mouseRelease(&footer, Qt::LeftButton, {}, QPoint(-5, 3));
    // Both flags are still set, so a release that counted would have made this 2.
    EXPECT_EQ(speaker.count(), 1);

    // The buttons ask as well.
    footer.setSpeakerPresetMissing(false);
    // With nothing missing, the footer itself asks for nothing, so the next two requests come from
    // the buttons alone.
    footer.setInputMissing(false);
    footer.setInputText(QStringLiteral("Analog 1"));
    EXPECT_EQ(parts.inputButton->text(), "Analog 1");
    parts.inputButton->click();
    parts.speakerPresetButton->click();
    EXPECT_EQ(input.count(), 2);
    EXPECT_EQ(speaker.count(), 2);
    // The name was set once, before the preset went missing; "MISSING" covers it without
    // overwriting it.
    EXPECT_EQ(parts.speakerPresetButton->text(), "Line 12");
}

TEST(ChannelFooter, StatusShowsTheSignalStateWithItsColourAndTheLevel)
{
    // Has to run before the table below, which copies the expected colours while it is built.
    useDistinctMeterColours();
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    ChannelFooterWidget footer;
    FooterParts parts(footer);
    footer.setChannel(Tebik::deviceInputAddr(0), false);
    struct Case
    {
        Tebik::MonitoringData data;
        float level;
        bool muted;
        QString text;
        QColor colour;
    };
    // The text's number comes from the level argument and the colour from the payload, so the two
    // vary independently. Numbers are padded to five characters with one decimal: -12.34 gives
    // "-12.3 dB", 1.0 gives "  1.0 dB". Muted wins over a clipped signal, and an input that is off
    // or an empty payload gives "?".
    const QList<Case> cases{
        {monitoring(E::Analog1, 0.0f), -80.0f, false, "No sound", style->meterBackground()},
        {monitoring(E::Analog1, 0.5f), -3.0f, false, " -3.0 dB", style->meterLevelLow()},
        {monitoring(E::Analog1, 0.5f), -12.34f, false, "-12.3 dB", style->meterLevelLow()},
        // One clipped member of a sum makes the channel clipped.
        {monitoring(E::AnalogSum, 0.5f, 1.5f), 1.0f, false, "  1.0 dB", style->meterLevelLimit()},
        {monitoring(E::Off, 0.5f), -3.0f, false, "?", style->meterBackground()},
        {Tebik::MonitoringData(), -3.0f, false, "?", style->meterBackground()},
        {monitoring(E::AnalogSum, 0.5f, 1.5f), 1.0f, true, "Muted", style->meterBackground()},
    };
    for (const Case &c : cases) {
        // One footer serves all rows, so each update must fully replace the text and colour left
        // by the row before.
        footer.updateStatus(c.data, c.level, c.muted);
        EXPECT_EQ(parts.statusLabel->text(), c.text);
        EXPECT_EQ(parts.led->brush().color(), c.colour) << c.text.toStdString();
    }
    EXPECT_EQ(parts.statusLabel->height(), Tebik::UiScale::px(24) - 2);
}

TEST(ChannelFooter, OutputButtonsAreReplacedAndPlacedUnderTheMeters)
{
    QWidget window;
    window.resize(800, 60);
    auto *footer = new ChannelFooterWidget(&window);
    footer->setGeometry(20, 10, 760, 30);
    footer->setChannel(Tebik::deviceInputAddr(0), true);
    // The buttons' isVisible() checks further down need a window that is really shown.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    FooterParts parts(*footer);
    const QRect speakerBefore = parts.speakerPresetButton->geometry();
    footer->positionOutputButtons({500});
    EXPECT_EQ(parts.speakerPresetButton->geometry(), speakerBefore) << "nothing placed without buttons";

    QSignalSpy outputs(footer, &ChannelFooterWidget::outputSettingsRequested);
    footer->setOutputButtons({"1", "2"});
    footer->setOutputButtons({"3", "4", "5"});
    // Runs pending deleteLater() calls; replaced buttons still waiting for deletion would
    // otherwise be counted as children, giving up to five instead of three.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QPushButton *> buttons;
    for (QPushButton *b : footer->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (b != parts.inputButton && b != parts.speakerPresetButton)
            buttons << b;
    }
    ASSERT_EQ(buttons.size(), 3);
    for (QPushButton *b : buttons) {
        EXPECT_EQ(b->property("ziz4_style").toString(), "text");
        EXPECT_TRUE(b->property("alignCentre").toBool());
        EXPECT_TRUE(b->isVisible());
        b->click();
    }
    EXPECT_EQ(outputs.count(), 3);

    // Positions are passed as global x coordinates, as meters in another widget would report them.
    // Adding the footer's origin makes the expected local x plain: origin + 600 becomes 600.
    const QPoint origin = footer->mapToGlobal(QPoint(0, 0));
    // Two positions for three buttons: a list shorter than the buttons must be accepted.
    footer->positionOutputButtons({origin.x() + 600, origin.x() + 650});
    const int w = Tebik::UiScale::px(41);
    const int c = Tebik::UiScale::charWidths(48);
    EXPECT_EQ(Tebik::UiScale::charWidths(48), 48 * QFontMetrics(QGuiApplication::font()).averageCharWidth());
    EXPECT_EQ(buttons.at(0)->geometry(), QRect(600, -1, w, 30));
    EXPECT_EQ(buttons.at(1)->geometry(), QRect(650, -1, w, 30));
    // The row is built leftwards from the first output button: the preset button ends at x 600,
    // and its label ends a scaled 2 px before the preset button starts.
    EXPECT_EQ(parts.speakerPresetButton->geometry(), QRect(600 - c, -1, c, 30));
    const int lw = parts.speakerPresetLabel->sizeHint().width();
    EXPECT_EQ(parts.speakerPresetLabel->geometry(), QRect(600 - c - lw - Tebik::UiScale::px(2), -1, lw, 30));
    EXPECT_EQ(parts.speakerPresetButton->property("ziz4_style").toString(), "text");
}
