/*
 * Builds the duplicates dialog from an upload list and a list of duplicate records, then checks
 * what it shows and what it hands back. The helpers make both inputs from plain numbers:
 * uploadList() creates n presets, and duplicates() turns a list of ages into records whose first
 * key is the one uploadKeys() lists for the same position. Tests reach the widgets through child()
 * by object name, so those names are part of what is tested. Some tests only read texts and
 * properties, while those that click, press keys or measure geometry show the dialog first.
 */
#include "tebil/devpresetsui/handlexoverduplicatesdialog.h"

#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/tables/richtextdelegate.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

using Tebil::HandleXoverDuplicatesDialog;
using Tebil::XoverPresetDuplicateAge;
using Key = Tebik::XoverPresetInfoList::Key;

namespace {

//! An upload list with presets v0 .. v(n-1) of one speaker; names carry markup characters.
Tebik::XoverPresetInfoList uploadList(int presets)
{
    // Product line and speaker ids are the same for each preset, while preset id, display name and
    // location differ. Key{i, 0, 0} therefore stands for "Preset i", as the row text test
    // confirms.
    Tebik::XoverPresetInfoList list;
    for (int p = 0; p < presets; ++p) {
        Tebik::XoverPresetInfoProvider::Info info;
        info.productLineId = QStringLiteral("br.pl");
        info.productLineName = QStringLiteral("Line <1>");
        info.speakerComponentId = QStringLiteral("s");
        info.speakerComponentName = QStringLiteral("Speaker & Co");
        info.presetId = QStringLiteral("v%1").arg(p);
        info.presetDisplayName = QStringLiteral("Preset %1").arg(p);
        info.channelCategories = {1};
        info.location = qint32(p);
        list.addInfo(info);
    }
    return list;
}

QList<XoverPresetDuplicateAge> duplicates(const QList<std::optional<int>> &ages)
{
    // The second key differs from the first in its last part: for i = 1 the pair is {1, 0, 0} and
    // {0, 0, 8}. A dialog that returned the wrong key of the pair would fail the comparison with
    // uploadKeys().
    QList<XoverPresetDuplicateAge> result;
    for (int i = 0; i < ages.size(); ++i)
        result.append(XoverPresetDuplicateAge{Key{i, 0, 0}, Key{0, 0, 7 + i}, ages.at(i)});
    return result;
}

QList<Key> uploadKeys(int count)
{
    QList<Key> keys;
    for (int i = 0; i < count; ++i)
        keys.append(Key{i, 0, 0});
    return keys;
}

//! \a text as it reads, its non-breaking spaces plain ones.
QString readAsWritten(QString text)
{
    return text.replace(QChar::Nbsp, QLatin1Char(' '));
}

//! The last line of \a text wrapped at \a width in \a font, as a word-wrapped label lays it out.
QString lastWrappedLine(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QString last;
    // The text range of a line is known only after its width is set, so it is read afterwards.
    // Trimming drops the space at which the line was broken, so a space left in the result stands
    // between two words.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        last = text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return last;
}

template<typename T>
T *child(const QDialog &dialog, const char *name)
{
    // findChild() matches type and name, so a widget of another class also counts as missing. The
    // check is a non-fatal one because a function that returns a value cannot use ASSERT; the name
    // is logged before the caller uses the pointer.
    T *widget = dialog.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

TEST(HandleXoverDuplicatesDialog, ReuploadButtonNamesHowTheVersionsCompare)
{
    struct Case {
        QList<std::optional<int>> ages;
        const char *text;
    };
    // The worst age decides the text. Only zeros, or no duplicates, keep "Re-Upload"; zeros and
    // ones with at least one 1 give "Update"; a single missing age, 2 or 3 is enough for
    // "Replace", as in {0, 1, 2}.
    const Case cases[] = {
        {{}, "Re-Upload Presets"},
        {{0}, "Re-Upload Presets"},
        {{0, 1}, "Update Presets"},
        {{1, 1}, "Update Presets"},
        {{std::nullopt}, "Replace Presets"},
        {{0, 1, 2}, "Replace Presets"},
        {{0, 3}, "Replace Presets"},
    };
    for (const Case &c : cases) {
        HandleXoverDuplicatesDialog dialog(uploadList(5), duplicates(c.ages), QStringLiteral("Amp"));
        EXPECT_EQ(child<QPushButton>(dialog, "reuploadButton")->text(), QString::fromLatin1(c.text))
            << c.ages.size();
    }
}

TEST(HandleXoverDuplicatesDialog, ExplanationTellsWhetherTheWholeLibraryIsInstalled)
{
    {
        // Five duplicates out of five uploads select the sentence about the whole library. The
        // device name looks like a tag, which a label that detects rich text could swallow, hence
        // the check for the plain text format.
        HandleXoverDuplicatesDialog dialog(uploadList(5), duplicates({0, 0, 0, 0, 0}), QStringLiteral("Amp <1>"));
        auto *label = child<QLabel>(dialog, "explanation");
        EXPECT_EQ(readAsWritten(label->text()),
                  QStringLiteral("This speaker library is already installed on \"Amp <1>\":"));
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // The dialog is never shown here, so isVisible() would be false in either case. isHidden()
        // tells whether the button itself was hidden.
        EXPECT_TRUE(child<QPushButton>(dialog, "skipButton")->isHidden());
    }
    {
        // Four of five is the smallest step away from a complete library: the sentence changes and
        // skipping becomes available.
        HandleXoverDuplicatesDialog dialog(uploadList(5), duplicates({0, 0, 0, 0}), QStringLiteral("Amp"));
        EXPECT_EQ(readAsWritten(child<QLabel>(dialog, "explanation")->text()),
                  QStringLiteral("The following presets are already installed on \"Amp\":"));
        EXPECT_FALSE(child<QPushButton>(dialog, "skipButton")->isHidden());
    }
}

TEST(HandleXoverDuplicatesDialog, TheExplanationNeverEndsWithAWordAloneOnItsLastLine)
{
    // The whole library or a part of it, on a device whose name has words of its own.
    const QList<std::optional<int>> whole{0, 0, 0, 0, 0};
    // The full list yields the whole-library sentence, and mid(1) leaves four records for the
    // partial one.
    for (const QList<std::optional<int>> &installed : {whole, whole.mid(1)}) {
        HandleXoverDuplicatesDialog dialog(uploadList(5), duplicates(installed), QStringLiteral("DEMO Amp"));
        const auto *label = child<QLabel>(dialog, "explanation");
        ASSERT_TRUE(label->wordWrap());
        // This is the width of the unwrapped sentence in pixels and hides the list of the same
        // name. The loop stops below it, because at full width there is no wrapped line to
        // examine.
        const int whole = label->fontMetrics().horizontalAdvance(label->text());
        for (int width = whole / 6; width < whole; width += 4) {
            const QString last = lastWrappedLine(label->text(), label->font(), width);
            // A non-breaking space counts as well, since the layout does not break there and the
            // words it joins stay on one line.
            EXPECT_TRUE(last.contains(QLatin1Char(' ')) || last.contains(QChar::Nbsp))
                << installed.size() << " presets installed, " << width << " px: \"" << last.toStdString()
                << "\" alone on the last line";
        }
    }
}

TEST(HandleXoverDuplicatesDialog, EachAnswerFillsAtMostOneKeyList)
{
    struct Case {
        const char *button;
        bool accepted;
        bool skip;
        bool reupload;
    };
    const Case cases[] = {
        {"skipButton", true, true, false},
        {"reuploadButton", true, false, true},
        {"cancelButton", false, false, false},
    };
    for (const Case &c : cases) {
        // Three of five presets are duplicates, so the skip button is available to be clicked.
        // Both lists are compared with the upload side keys {0, 0, 0} to {2, 0, 0}.
        HandleXoverDuplicatesDialog dialog(uploadList(5), duplicates({0, 1, 2}), QStringLiteral("Amp"));
        dialog.show();
        QTest::mouseClick(child<QPushButton>(dialog, c.button), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), c.accepted ? QDialog::Accepted : QDialog::Rejected) << c.button;
        EXPECT_EQ(dialog.skipKeys(), c.skip ? uploadKeys(3) : QList<Key>()) << c.button;
        EXPECT_EQ(dialog.reuploadKeys(), c.reupload ? uploadKeys(3) : QList<Key>()) << c.button;
    }
}

TEST(HandleXoverDuplicatesDialog, EscapeRejectsWithBothListsEmpty)
{
    HandleXoverDuplicatesDialog dialog(uploadList(2), duplicates({0}), QStringLiteral("Amp"));
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Rejected is also the result a new dialog starts with, so it is the visibility that shows the
    // key closed it.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(dialog.skipKeys().isEmpty());
    EXPECT_TRUE(dialog.reuploadKeys().isEmpty());
}

TEST(HandleXoverDuplicatesDialog, RowsShowEscapedNamesAndTheAgeStatus)
{
    const QString semiAlert = Tebik::GlobalStyleParams::instance()->semiAlertFontColor().name();
    const QList<XoverPresetDuplicateAge> dups = duplicates({std::nullopt, 0, 1, 2, 3});
    // The markup characters of the names must arrive escaped, while the tags around them stay real
    // markup. The placeholder takes the preset number.
    const QString names = QStringLiteral("Line &lt;1&gt;<br/><b>Speaker &amp; Co</b><br/><i>Preset %1</i>");
    // Ages follow the row order: row 0 has none and gets no status line, rows 1 to 4 have ages 0
    // to 3. The colour argument applies to the second literal alone, as the member call binds
    // tighter than the plus.
    const QStringList expected{
        names.arg(0),
        names.arg(1) + QStringLiteral("<br/><i>already up to date</i>"),
        names.arg(2) + QStringLiteral("<br/><i>version to be uploaded is newer</i>"),
        names.arg(3) + QStringLiteral("<br/><i><span style=\"color: %1\">device has newer version</span></i>").arg(semiAlert),
        names.arg(4) + QStringLiteral("<br/><i>content differs</i>"),
    };
    EXPECT_EQ(HandleXoverDuplicatesDialog::duplicateRowTexts(uploadList(5), dups), expected);
    // An age outside 0 to 3 gives an empty text.
    EXPECT_EQ(HandleXoverDuplicatesDialog::ageStatusText(9), QString());

    HandleXoverDuplicatesDialog dialog(uploadList(5), dups, QStringLiteral("Amp"));
    auto *list = child<QListView>(dialog, "duplicateList");
    QAbstractItemModel *rows = list->model();
    ASSERT_EQ(rows->rowCount(), 5);
    EXPECT_EQ(rows->index(3, 0).data().toString(), expected.at(3));
    EXPECT_EQ(rows->flags(rows->index(0, 0)), Qt::ItemIsEnabled) << "rows can be neither selected nor edited";
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_NE(qobject_cast<Tebik::RichTextDelegate *>(list->itemDelegate()), nullptr);
}

TEST(HandleXoverDuplicatesDialog, FormMatchesItsDescription)
{
    HandleXoverDuplicatesDialog dialog(uploadList(1), duplicates({0}), QStringLiteral("Amp"));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Tebil__HandleXoverDuplicatesDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Re-Upload Presets?"));
    auto *reupload = child<QPushButton>(dialog, "reuploadButton");
    EXPECT_TRUE(reupload->isDefault());
    // In a dialog, an auto-default button that gains focus takes over the Enter key. With this off
    // on both buttons, focusing Cancel leaves re-upload as the default.
    EXPECT_FALSE(reupload->autoDefault());
    EXPECT_EQ(reupload->property("ziz4_style").toString(), QStringLiteral("accent"));
    EXPECT_FALSE(child<QPushButton>(dialog, "cancelButton")->autoDefault());
    EXPECT_EQ(child<QListView>(dialog, "duplicateList")->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST(HandleXoverDuplicatesDialog, TheListIsAsTallAsItsRowsUpToAScrollingLength)
{
    for (const int count : {1, 3, 40}) {
        QList<std::optional<int>> ages;
        while (ages.size() < count)
            ages << 0;
        HandleXoverDuplicatesDialog dialog(uploadList(count), duplicates(ages), QStringLiteral("Amp"));
        dialog.show();
        // Sizes are final only once the window is laid out and exposed, so nothing is measured
        // before.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto *list = child<QListView>(dialog, "duplicateList");
        int rows = 0;
        for (int n = 0; n < count; ++n)
            rows += list->visualRect(list->model()->index(n, 0)).height();
        // Positive means unused space below the rows, negative means rows that do not fit. Three
        // rows of 50 px in a viewport of 155 px give 5, which passes as it lies between 0 and one
        // row height of 50.
        const int empty = list->viewport()->height() - rows;
        if (count < 40) {
            EXPECT_GE(empty, 0) << count << " rows: every row shows whole";
            EXPECT_LT(empty, rows / count) << count << " rows leave no empty space below them";
            const QLabel *explanation = child<QLabel>(dialog, "explanation");
            // The label may exceed the height its wrapped text needs by less than one line of
            // text, so spare dialog height cannot hide in it.
            EXPECT_LT(explanation->height() - explanation->heightForWidth(explanation->width()),
                      explanation->fontMetrics().height())
                << count << " rows: the dialog is no taller than what it says, nor its room given to the sentence";
        } else {
            EXPECT_LT(empty, 0) << "a long list scrolls";
            EXPECT_LT(dialog.height(), 600) << "and keeps the dialog on the screen";
        }
    }
}

} // namespace
