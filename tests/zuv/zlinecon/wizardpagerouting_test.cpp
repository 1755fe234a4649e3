// The add-channel wizard's routing page over working presets of the real
// configuration repository: defaults and automatic placement on showing,
// the row headers following name and colour edits, completeness from the
// output table and the channel's address after the wizard's reordering.
#include "zuv/zlinecon/routing/inputmixwidget.h"
#include "zuv/zlinecon/routing/outputconfigurationwidget.h"
#include "zuv/zlinecon/wizard/wizardpagerouting.h"

#include "routedpresetfixture.h"

#include "tebik/widgets/editors/colourbutton.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebil/zlinecon/inputmixmodel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using ZlineCon::WizardPageRouting;

namespace {

//! The ways provider with names: speaker "Spk<n>", preset "Way <n>".
class NamedWaysProvider : public WaysProvider
{
public:
    Info presetInfo(const Tebik::XoverPresetId &id) const override
    {
        // The number in both names is the count of channel categories, so a preset with two of
        // them yields "Spk2" and "Way 2". An info without categories passes through with the base
        // provider's names.
        Info info = WaysProvider::presetInfo(id);
        if (!info.channelCategories.isEmpty()) {
            info.speakerComponentName = QStringLiteral("Spk%1").arg(info.channelCategories.size());
            info.presetDisplayName = QStringLiteral("Way %1").arg(info.channelCategories.size());
        }
        return info;
    }
};

// Stands in for the colour dialog: it records each title it is asked with and hands back a preset
// answer, ignoring the initial colour and the parent. It is the installed prompt for exactly its
// own lifetime, so it must exist before a click that asks for a colour.
class ColourPrompt : public Tebik::Prompt
{
public:
    ColourPrompt() { Tebik::Prompt::install(this); }
    ~ColourPrompt() override { Tebik::Prompt::install(nullptr); }
    QColor getColour(const QColor &, QWidget *, const QString &title) override
    {
        titles << title;
        return answer;
    }
    QColor answer;
    QStringList titles;
};

// Reads from the preset, not from the page's widgets, so a match shows that an edit really arrived
// there.
QString pageValue(const Tebik::DPreset &preset, const TIAddr &channel, const char *t)
{
    return preset.value(channel.child(octag(t))).toString();
}

// Gives the index of the channel that feeds an output, both counted from 0; 255 marks an output
// without a channel.
int outputRef(const Tebik::DPreset &preset, int output)
{
    return preset.value(Tebik::deviceOutputAddr(output).child(octag("input-ref"))).toInt();
}

bool outputMuted(const Tebik::DPreset &preset, int output)
{
    return preset.value(Tebik::deviceOutputAddr(output).child(octag("mute"))).toBool();
}

// Relies on the output widget containing a table view. Row n of its model stands for channel n, so
// the vertical header at 1 belongs to the second channel.
QAbstractItemModel *outputTable(const WizardPageRouting &page)
{
    return page.outConfigWidget()->findChild<QTableView *>()->model();
}

// Index 1 counts from 0. The same 1 turns up below as output reference, table row and colour cycle
// position.
const TIAddr secondChannel = Tebik::deviceInputAddr(1);

} // namespace

TEST(WizardPageRouting, FormTextsAndNames)
{
    auto work = routedPreset({2, 2}, {0, 0});
    const NamedWaysProvider provider;
    WizardPageRouting page(work.get(), secondChannel, &provider, true, false);
    EXPECT_EQ(page.objectName(), "ZlineCon__WizardPageRouting");
    EXPECT_EQ(page.title(), "Please configure your inputs and outputs");
    // Checked before initializePage, so the label still holds its form text; showing the page
    // replaces it with the names from the provider.
    EXPECT_EQ(page.presetNameLabel()->text(), "W27 Front");
    EXPECT_EQ(page.changePresetButton()->text(), "Change");
    EXPECT_EQ(page.colourButton()->button()->text(), "Colour...");
    EXPECT_EQ(page.nameEdit()->property("blockPos").toString(), "left");
    EXPECT_EQ(page.colourButton()->property("blockPos").toString(), "right");
    for (const char *name : {"label", "label_2", "label_4", "label_5", "line", "line_2"})
        EXPECT_TRUE(page.findChild<QWidget *>(QString::fromLatin1(name))) << name;

    // Channel names: 1 to 22 printable characters without "*", no blank at either end.
    struct NameCase
    {
        const char *text;
        QValidator::State state;
    };
    // The two digit strings are 22 and 23 characters long and pin the upper limit from both sides.
    // A trailing blank and an empty text are Intermediate because further typing can still make
    // them valid, as "a " becomes "a b"; nothing appended can mend a leading blank, hence Invalid.
    const NameCase cases[] = {
        {"A", QValidator::Acceptable},         {"Front Left", QValidator::Acceptable},
        {"1234567890123456789012", QValidator::Acceptable}, {"12345678901234567890123", QValidator::Invalid},
        {"a*b", QValidator::Invalid},          {" a", QValidator::Invalid},
        {"a ", QValidator::Intermediate},      {"", QValidator::Intermediate},
    };
    for (const NameCase &c : cases) {
        // QValidator::validate takes text and position by non-const reference, so each case gets
        // its own modifiable copies.
        QString text = QString::fromLatin1(c.text);
        int pos = 0;
        EXPECT_EQ(page.nameEdit()->validator()->validate(text, pos), c.state) << c.text;
    }
}

TEST(WizardPageRouting, ShowingPlacesATwoWayChannelOnTheFreeOutputsMutedWithDefaults)
{
    auto work = routedPreset({2, 2}, {0, 0, 255, 255});
    const NamedWaysProvider provider;
    WizardPageRouting page(work.get(), secondChannel, &provider, true, false);
    // Called directly, as QWizard would do on showing the page; the defaults and the automatic
    // placement happen here, not in the constructor.
    page.initializePage();

    // Outputs 0 and 1 belong to channel 0, so the two ways go to 2 and 3, each now referring to
    // channel 1. This placement is already in the preset before the page is accepted.
    EXPECT_EQ(outputRef(*work, 2), 1);
    EXPECT_EQ(outputRef(*work, 3), 1);
    EXPECT_TRUE(outputMuted(*work, 2) && outputMuted(*work, 3));
    EXPECT_EQ(outputRef(*work, 0), 0) << "the other channel keeps its outputs";
    EXPECT_FALSE(outputMuted(*work, 0));
    EXPECT_TRUE(page.isComplete());

    EXPECT_EQ(pageValue(*work, secondChannel, "name"), "My Spk2");
    EXPECT_EQ(page.nameEdit()->text(), "My Spk2");
    // Compared through rgba() because QColor's own equality also looks at the colour spec and the
    // 16-bit components, which may differ for the same visible colour.
    EXPECT_EQ(work->value(secondChannel.child(octag("colour"))).value<QColor>().rgba(),
              Tebik::GlobalStyleParams::instance()->cycleColour(1).rgba());
    EXPECT_EQ(page.presetNameLabel()->text(), "Spk2 (Way 2)");
    EXPECT_EQ(outputTable(page)->headerData(1, Qt::Vertical).toString(), "My Spk2");
    EXPECT_EQ(page.inputMixWidget()->model()->headerData(1, Qt::Vertical).toString(), "My Spk2");
}

TEST(WizardPageRouting, ALongSpeakerNameIsCutAndNoDefaultsKeepTheChannelsOwn)
{
    class LongNames : public NamedWaysProvider
    {
    public:
        Info presetInfo(const Tebik::XoverPresetId &id) const override
        {
            // Goes through the base override so that the categories, and with them the way count
            // and the preset name, stay intact; just the speaker name is replaced.
            Info info = NamedWaysProvider::presetInfo(id);
            info.speakerComponentName = QStringLiteral("A very long speaker component name");
            return info;
        }
    };
    {
        auto work = routedPreset({2, 2}, {0, 0});
        const LongNames provider;
        WizardPageRouting page(work.get(), secondChannel, &provider, true, false);
        page.initializePage();
        const QString name = pageValue(*work, secondChannel, "name");
        // An empty name would pass startsWith too, so the bounds below matter. "My " plus the 34
        // characters of the speaker name makes 37: fewer than 37 proves a cut, more than 3 proves
        // that part of the speaker name survived. The exact cut length is left open.
        EXPECT_TRUE(QStringLiteral("My A very long speaker component name").startsWith(name)) << name.toStdString();
        EXPECT_LT(name.size(), 37);
        EXPECT_GT(name.size(), 3);
    }
    {
        auto work = routedPreset({2, 2}, {0, 0});
        const NamedWaysProvider provider;
        // With false as the fourth argument no defaults are applied, so the channel keeps the name
        // "C1" it already had in the preset.
        WizardPageRouting page(work.get(), secondChannel, &provider, false, false);
        page.initializePage();
        EXPECT_EQ(pageValue(*work, secondChannel, "name"), "C1");
        EXPECT_EQ(page.nameEdit()->text(), "C1");
    }
}

TEST(WizardPageRouting, AFourWayChannelBesideAUsedOutputStaysUnplacedAndIncomplete)
{
    auto work = routedPreset({1, 4}, {0, 255, 255, 255});
    const NamedWaysProvider provider;
    WizardPageRouting page(work.get(), secondChannel, &provider, true, false);
    page.initializePage();
    // Outputs 1 to 3 are one too few for four ways. All three must stay at 255, which rules out a
    // partial placement; output 0 is skipped because the other channel uses it.
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ(outputRef(*work, k), 255) << k;
    EXPECT_FALSE(page.isComplete());

    // Placing it by hand over the used output is a conflict: the wizard is asked again and still cannot finish.
    QSignalSpy complete(&page, &QWizardPage::completeChanged);
    QAbstractItemModel *table = outputTable(page);
    table->setData(table->index(1, 2), true, Qt::EditRole);
    // At least one signal is required, not an exact number, since one edit may change several
    // cells.
    EXPECT_GE(complete.count(), 1);
    EXPECT_FALSE(page.isComplete());
    EXPECT_EQ(outputRef(*work, 1), 255) << "nothing is written before the wizard finishes";
}

TEST(WizardPageRouting, AnIncompletePageSaysWhatKeepsTheWizardFromFinishing)
{
    {
        auto work = routedPreset({1, 4}, {0, 255, 255, 255});
        const NamedWaysProvider provider;
        WizardPageRouting page(work.get(), secondChannel, &provider, true, false);
        page.initializePage();
        ASSERT_FALSE(page.isComplete());
        // The text joins a fixed lead-in with the output table's complaint. "My Spk4" in it shows
        // that the default name is applied even when the placement fails.
        EXPECT_EQ(page.incompleteReason().toStdString(),
                  "Place the channel on free outputs first: No output assigned to \"My Spk4\".");
    }
    auto work = routedPreset({2, 2}, {0, 0, 255, 255});
    const NamedWaysProvider provider;
    WizardPageRouting page(work.get(), secondChannel, &provider, true, false);
    page.initializePage();
    // Completeness has to be established first, so that clearing the name is the one cause of the
    // refusal that follows.
    ASSERT_TRUE(page.isComplete());
    EXPECT_TRUE(page.incompleteReason().isEmpty());
    page.nameEdit()->clear();
    ASSERT_FALSE(page.isComplete());
    EXPECT_EQ(page.incompleteReason().toStdString(), "A channel name cannot be empty.");
}

TEST(WizardPageRouting, NameAndColourEditsReachThePresetAndTheRowHeadersOnlyWhileShown)
{
    auto work = routedPreset({2, 2}, {0, 0});
    const NamedWaysProvider provider;
    // Declared before the page and therefore destroyed after it, so the prompt stays installed as
    // long as the colour button exists.
    ColourPrompt prompt;
    WizardPageRouting page(work.get(), secondChannel, &provider, true, false);
    page.initializePage();

    // Typing goes on after the name, where a click behind its last letter puts the cursor.

    page.nameEdit()->end(false);

    QTest::keyClicks(page.nameEdit(), "X");
    EXPECT_EQ(pageValue(*work, secondChannel, "name"), "My Spk2X");
    EXPECT_EQ(outputTable(page)->headerData(1, Qt::Vertical).toString(), "My Spk2X");
    EXPECT_EQ(page.inputMixWidget()->model()->headerData(1, Qt::Vertical).toString(), "My Spk2X");

    // Must be set before the click, because getColour returns it while the click is being handled.
    prompt.answer = QColor(10, 200, 30);
    QTest::mouseClick(page.colourButton()->button(), Qt::LeftButton);
    EXPECT_EQ(prompt.titles, QStringList({"Pick Channel Colour..."}));
    EXPECT_EQ(work->value(secondChannel.child(octag("colour"))).value<QColor>(), prompt.answer);
    EXPECT_EQ(outputTable(page)->headerData(1, Qt::Vertical, Qt::BackgroundRole).value<QColor>(), prompt.answer);

    // Leaving the page ends its tracking of the preset. The next write changes the name there, yet
    // the row header keeps the last text it showed.
    page.cleanupPage();
    work->setValue(secondChannel.child(octag("name")), QStringLiteral("Elsewhere"));
    EXPECT_EQ(outputTable(page)->headerData(1, Qt::Vertical).toString(), "My Spk2X")
        << "a page that was left ignores the preset";
}

TEST(WizardPageRouting, ChangeAsksForAnotherPresetAndShowingAgainTakesItsDefaults)
{
    auto work = routedPreset({2, 2}, {0, 0});
    const NamedWaysProvider provider;
    WizardPageRouting page(work.get(), secondChannel, &provider, true, false);
    QSignalSpy change(&page, &ZlineCon::ChannelRoutingPage::presetChangeRequested);
    page.initializePage();
    // Typing goes on after the name, where a click behind its last letter puts the cursor.
    page.nameEdit()->end(false);
    QTest::keyClicks(page.nameEdit(), "Z");
    QTest::mouseClick(page.changePresetButton(), Qt::LeftButton);
    EXPECT_EQ(change.count(), 1);

    // The button merely emits the request, so the test plays the wizard's part: leave the page,
    // write another speaker preset reference, show it again. The order matters, as initializePage
    // derives names and placement from the reference it finds.
    page.cleanupPage();
    Tebil::writeSpeakerPresetRef(*work, secondChannel.child(octag("speaker-preset-ref")),
                                 {QStringLiteral("w1"), QStringLiteral("spk"), QStringLiteral("line")});
    page.initializePage();
    // The typed "Z" is gone too: showing again overwrites an edited name with the new default.
    EXPECT_EQ(page.nameEdit()->text(), "My Spk1");
    EXPECT_EQ(page.presetNameLabel()->text(), "Spk1 (Way 1)");
    EXPECT_EQ(outputRef(*work, 2), 1) << "a 1-way preset takes one free output";
    EXPECT_EQ(outputRef(*work, 3), 255) << "the way the 2-way preset left is free again";
}

TEST(WizardPageRouting, AcceptingWritesOutputsAndMixAndTellsTheAddressAfterReordering)
{
    // "C0" on outputs 3 and 4; the new 2-way channel lands on 1 and 2 and so becomes the first channel.
    auto work = routedPreset({2, 2}, {255, 255, 0, 0});
    const NamedWaysProvider provider;
    WizardPageRouting page(work.get(), secondChannel, &provider, true, false);
    page.initializePage();
    ASSERT_TRUE(page.isComplete());
    // Typing goes on after the name, where a click behind its last letter puts the cursor.
    page.nameEdit()->end(false);
    QTest::keyClicks(page.nameEdit(), "!");
    ZlineCon::InputMixModel *mix = page.inputMixWidget()->model();
    // Ticks the first mix cell in the new channel's row, which is still 1 here. An ASSERT, because
    // the read-back at the end means nothing if the model refuses the edit.
    ASSERT_TRUE(mix->setData(mix->index(1, 0), true, Qt::EditRole));

    // Accepting may move the channel, so secondChannel is no longer its address afterwards and the
    // returned one has to be used.
    const TIAddr address = page.acceptChannel();
    EXPECT_EQ(address, Tebik::deviceInputAddr(0));
    EXPECT_EQ(pageValue(*work, address, "name"), "My Spk2!");
    // One channel slot per output: "C0" follows on the slot of its first output.
    EXPECT_EQ(pageValue(*work, Tebik::deviceInputAddr(2), "name"), "C0");
    // References follow the new slots: outputs 0 and 1 point to slot 0, outputs 2 and 3 to slot 2,
    // where "C0" now sits.
    EXPECT_EQ(outputRef(*work, 0), 0);
    EXPECT_EQ(outputRef(*work, 1), 0);
    EXPECT_EQ(outputRef(*work, 2), 2);
    EXPECT_EQ(outputRef(*work, 3), 2);

    // A fresh model filled from the preset shows what was written, whereas the page's own model
    // would merely repeat the edit. The tick made in row 1 is expected in row 0, and row 2, now
    // "C0", must not have picked it up.
    ZlineCon::InputMixModel readBack;
    readBack.readPreset(*work);
    EXPECT_TRUE(readBack.isChecked(0, 0)) << "the mix went with the channel";
    EXPECT_FALSE(readBack.isChecked(2, 0));
}
