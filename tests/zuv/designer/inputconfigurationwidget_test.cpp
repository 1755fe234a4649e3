// The "Inputs" tab on a real Designer model: rows and groups follow the
// device's available inputs, the choice texts, the bound fields and the copy.
#include "configurationtabfixture.h"
#include "typeinto.h"

#include "zuv/designer/inputconfigurationwidget.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"

#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/devpresets/devpresetlayout.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace DesignerTabsTest;
using DesignerTest::addr;

namespace {

// Checks the tab against a preset the fixture opens. A test opens a device type, usually replaces
// its available inputs through a context object, builds the tab, and then follows the binding both
// ways, from preset to widget and from widget to preset. The override comes before the tab is
// built; later changes go through the same context and must reach the tab that is already open.
// Most widgets are found by object name or label text, so these strings are part of what the tests
// hold fixed.
class InputsTab : public ConfigurationTabTest
{
protected:
    std::unique_ptr<InputConfigurationWidget> makeTab()
    {
        auto tab = std::make_unique<InputConfigurationWidget>(&manager());
        tab->init();
        tab->resize(500, 700);
        tab->show();
        return tab;
    }

    template<typename T>
    static T *named(const QWidget &tab, const char *name)
    {
        T *widget = tab.findChild<T *>(QString::fromLatin1(name));
        // A name that is not found is recorded as a failure and null is returned; a fatal
        // assertion is not possible here, since it can only be used in a function returning void.
        EXPECT_TRUE(widget) << name;
        return widget;
    }

    //! The label of a form row by its text.
    static QLabel *label(const QWidget &tab, const QString &text)
    {
        // The whole text is compared, so "AES" does not match "Use AES as fallback for Ultimo".
        for (QLabel *l : tab.findChildren<QLabel *>())
            if (l->text() == text)
                return l;
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }

    static QStringList choices(const QComboBox *box)
    {
        // The texts keep the order of the box, so a comparison with a list also checks which index
        // stands for which choice.
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
        return texts;
    }
};

} // namespace

TEST_F(InputsTab, RowsAndFallbacksFollowTheAvailableInputs)
{
    open(134);
    AvailableInputsContext &context = overrideAvailableInputs();
    context.setAvailableInputs({0, 3});
    auto tab = makeTab();
    EXPECT_EQ(tab->title(), QStringLiteral("Inputs"));
    EXPECT_EQ(tab->copyButton()->text(), QStringLiteral("Copy Input Settings..."));
    EXPECT_FALSE(tab->outputTabWidget());
    auto *fallbacks = named<QGroupBox>(*tab, "fallbacks");

    struct Row
    {
        QList<int> available;
        bool aes, dante, fallbacks, aesFallback;
    };
    // Input 7 brings the AES row and 10 the Dante row; either one brings the fallback group, and
    // the AES fallback needs both. So {0, 3, 10} shows the group but not the AES fallback. The
    // last row leaves out 0, and the analog gain must still be there.
    const QList<Row> rows{
        {{0, 3}, false, false, false, false},
        {{0, 3, 7}, true, false, true, false},
        {{0, 3, 10}, false, true, true, false},
        {{3, 7, 10}, true, true, true, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.available.size());
        // One tab lives through all rows, so rows must also disappear again: the AES gain is shown
        // for {0, 3, 7} and hidden for {0, 3, 10}.
        context.setAvailableInputs(row.available);
        // isHidden() tells whether the widget itself was hidden, whatever its parents do.
        EXPECT_FALSE(named<QDoubleSpinBox>(*tab, "analog-gain")->isHidden());
        EXPECT_EQ(!named<QDoubleSpinBox>(*tab, "aes-gain")->isHidden(), row.aes);
        EXPECT_EQ(!label(*tab, "AES")->isHidden(), row.aes);
        EXPECT_EQ(!named<QDoubleSpinBox>(*tab, "ultimo-gain")->isHidden(), row.dante);
        EXPECT_EQ(!label(*tab, "Dante")->isHidden(), row.dante);
        EXPECT_EQ(!fallbacks->isHidden(), row.fallbacks);
        EXPECT_FALSE(fallbacks->isCheckable());
        EXPECT_EQ(!named<QCheckBox>(*tab, "fallback-to-aes")->isHidden(), row.aesFallback);
        EXPECT_EQ(!label(*tab, "Use AES as fallback for Ultimo")->isHidden(), row.aesFallback);
        // This holds in the first row too, where the group around the box is hidden: the group
        // goes as a whole and the box keeps its own state.
        EXPECT_FALSE(named<QCheckBox>(*tab, "fallback-to-analog")->isHidden());
    }
}

TEST_F(InputsTab, ChoiceTextsNameUserChoicesAndFixedInputs)
{
    struct Row
    {
        QList<int> available;
        QStringList texts;
    };
    // A text depends on the whole list. With 0 and 1 the user choices are numbered, with 0 alone
    // the number goes; 7 is "Fixed to AES 1" next to a user choice and plain "AES 1" without one.
    // The unlisted 99 has an empty name, which leaves just the prefix or nothing.
    const QList<Row> rows{
        {{0, 1, 7}, {"User Choice 1", "User Choice 2", "Fixed to AES 1"}},
        {{0, 7}, {"User Choice", "Fixed to AES 1"}},
        {{7, 10}, {"AES 1", "Dante 1"}},
        {{0, 99}, {"User Choice", "Fixed to "}},
        {{99}, {""}},
    };
    for (const Row &row : rows) {
        QStringList texts;
        for (int type : row.available)
            texts.append(InputConfigurationWidget::inputChoiceText(type, row.available));
        EXPECT_EQ(texts, row.texts);
    }
}

TEST_F(InputsTab, OutputChoicesFollowTheAvailableInputsAndTheBoundValue)
{
    open(134);
    AvailableInputsContext &context = overrideAvailableInputs();
    context.setAvailableInputs({0, 1, 7});
    auto tab = makeTab();
    // Fatal, because the next line takes the first box from the list.
    ASSERT_EQ(tab->inputChoiceBoxes().size(), 6);
    QComboBox *first = tab->inputChoiceBoxes().at(0);
    EXPECT_EQ(choices(first), (QStringList{"User Choice 1", "User Choice 2", "Fixed to AES 1"}));
    EXPECT_TRUE(first->isEnabled());

    // A user's choice goes into the preset as the input type number.
    first->setCurrentIndex(1);
    EXPECT_EQ(Tebil::enumValueOf(working("/device/output[0]/inputtype")), 1);
    // The way back: a value written into the preset must move the box from the second choice to
    // the first.
    working().setValue(addr("/device/output[0]/inputtype"), 0, false);
    EXPECT_EQ(first->currentText(), QStringLiteral("User Choice 1"));

    context.setAvailableInputs({0});
    // With a single choice left there is nothing to choose, so the box still shows it but is
    // disabled.
    EXPECT_EQ(choices(first), (QStringList{"User Choice"}));
    EXPECT_FALSE(first->isEnabled());
    EXPECT_EQ(first->currentIndex(), 0);

    // An empty list empties the box as well, instead of leaving the last known choice.
    context.setAvailableInputs({});
    EXPECT_EQ(first->count(), 0);
    EXPECT_FALSE(first->isEnabled());
}

TEST_F(InputsTab, OffOutputsKeepTheirPageAndFieldsAreBound)
{
    open(134);
    overrideAvailableInputs().setAvailableInputs({0, 7, 16});
    auto tab = makeTab();
    ASSERT_EQ(outputCount(), 2);
    EXPECT_FALSE(tab->outputPages().at(1)->isHidden());
    // The tab has a page at index 2 although the preset has two outputs; the surplus page is
    // hidden, not missing.
    EXPECT_TRUE(tab->outputPages().at(2)->isHidden());
    EXPECT_EQ(static_cast<QGroupBox *>(tab->outputPages().at(1))->title(), QStringLiteral("Out 2"));

    working().setValue(addr("/device/output[1]/inputtype"), 16, false);
    EXPECT_FALSE(tab->outputPages().at(1)->isHidden());

    // Searched within the page and not the whole tab, so that the box found belongs to output 1.
    auto *special = tab->outputPages().at(1)->findChild<QCheckBox *>("is-special");
    ASSERT_TRUE(special);
    EXPECT_EQ(special->toolTip(), QStringLiteral("If checked, parameters for this output\nmay later be modified by the user"));
    // Read first, so the check does not depend on the preset's default.
    const bool before = special->isChecked();
    special->click();
    EXPECT_EQ(working("/device/output[1]/is-special").toBool(), !before);

    auto *gain = named<QDoubleSpinBox>(*tab, "analog-gain");
    EXPECT_EQ(gain->suffix(), QStringLiteral(" dB"));
    EXPECT_EQ(gain->decimals(), 1);
    // The limits are taken from the preset and not written here as numbers, so the box must follow
    // the preset's own range.
    const auto range = working().valueRange(addr("/device/analog-gain"));
    EXPECT_DOUBLE_EQ(gain->minimum(), range.first);
    EXPECT_DOUBLE_EQ(gain->maximum(), range.second);
    working().setValue(addr("/device/analog-gain"), -2.5, false);
    EXPECT_DOUBLE_EQ(gain->value(), -2.5);
}

// A gain typed key by key is taken as typed once confirmed: each key wrote the preset, whose value came back into
// the box and wrote its text anew under the cursor ("2" became "2.0 dB"), and "2.2695" ended as 2.5 dB.
TEST_F(InputsTab, AGainTypedKeyByKeyIsTakenAsTypedOnceConfirmed)
{
    open(134);
    auto tab = makeTab();
    tab->show();
    auto *gain = named<QDoubleSpinBox>(*tab, "analog-gain");
    // One decimal is kept: 2.2695 becomes 2.3 and 0.04 becomes 0.0, while "-6" gains its decimal
    // once confirmed.
    const struct {
        const char *typed;
        double stored;
        const char *shown;
    } cases[] = {{"2.2695", 2.3, "2.3 dB"}, {"-12.5", -12.5, "-12.5 dB"}, {"0.04", 0.0, "0.0 dB"}, {"-6", -6.0, "-6.0 dB"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ZuvTest::typeInto(gain, QString::fromLatin1(c.typed));
        EXPECT_EQ(gain->text().toStdString(), c.shown);
        // The preset must hold the rounded value that the box shows, not the digits typed.
        EXPECT_DOUBLE_EQ(working("/device/analog-gain").toDouble(), c.stored);
    }
}

TEST_F(InputsTab, CopyWritesTheInputSettingsIntoTheChosenPreset)
{
    open(134);
    // The target exists before the tab is built, and its row number later picks the matching menu
    // action.
    const int row = appendPreset(QStringLiteral("Target"));
    auto tab = makeTab();
    const QVariant nameBefore = stored(row, "/device/name");
    // These edits make the source differ from the target: two input settings that must be copied
    // and a name that must not. The flag is inverted, so it changes whatever its default is.
    working().setValue(addr("/device/analog-gain"), -6, false);
    working().setValue(addr("/device/output[1]/is-special"), !working("/device/output[1]/is-special").toBool(), false);
    working().setValue(addr("/device/name"), QStringLiteral("Changed"), false);

    // Emitted by hand in place of opening the menu, so that whatever the tab does on opening is
    // done before the actions are read.
    Q_EMIT tab->copyMenu()->aboutToShow();
    for (QAction *action : tab->copyMenu()->actions()) {
        if (action->data().toInt() == row)
            action->trigger();
    }
    const Tebik::TIBAList patterns = Tebik::TIBAList::fromString(
        "/device/output[*]/inputtype,/device/analog-gain,/device/aes-gain,/device/ultimo-gain,"
        "/device/output[*]/is-special,/device/fallback-to-analog,/device/fallback-to-aes");
    const Tebik::DPreset *target = manager().presetListModel()->parsedPreset(row);
    ASSERT_TRUE(target);
    EXPECT_EQ(Tebik::valuesUnder(*target, patterns), Tebik::valuesUnder(working(), patterns));
    // A fixed number beside the comparison above, which would also hold if both sides came out
    // empty.
    EXPECT_DOUBLE_EQ(stored(row, "/device/analog-gain").toDouble(), -6.0);
    EXPECT_EQ(stored(row, "/device/name"), nameBefore);
}
