// The "Preset Lib" page over the speaker world's scenario with presets
// stored from the linked system: the read-only group following the
// description, the summary under a search, the detail texts of one and of
// several presets, and a rename request for a hidden preset. Over a new
// scenario's empty library: what the empty table says.
#include "../sync/speakerworld.h"
#include "scenariomodelfixture.h"
#include "typeinto.h"

#include "zuv/dadui/presetlib/presetlibraryeditor.h"

#include "tebik/widgets/overlays/emptyroomhint.h"

#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenarioui/localpresetlibraryglobalmodel.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>

namespace {

using Zuv::Dad::PresetLibraryEditor;

// Each test starts with a linked system, three stored presets and an editor built over the same
// manager. The tests change the manager's models and scenario or the page's own widgets, then read
// the outcome from widgets found by object name. The table and detail pointers refer to children
// of the editor and are valid only while it lives.
class LibEditor : public SpeakerWorld::World
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use the link,
        // the table and the detail view without checking them again.
        ASSERT_TRUE(bound);
        ASSERT_TRUE(link());
        // Two names begin with a slot such as A01 and one does not, so a search for "A0" can hide
        // just the third. Its angle brackets show whether names are escaped before they enter rich
        // text.
        for (const char *name : {"A01 First", "A02 Second", "Loose <one>"})
            ASSERT_GE(manager->presetsModel()->storeDevicePresetAs(system, QString::fromLatin1(name)), 0) << name;
        // A version line without a "minis:" line, so the read-only group starts out hidden.
        manager->scenario()->setValue(QStringLiteral("description"), QStringLiteral("Venue\nversion: 5"));
        editor = std::make_unique<PresetLibraryEditor>(manager.get(), connected.get());
        table = editor->findChild<QTableView *>(QStringLiteral("overviewTable"));
        detail = editor->findChild<QTextBrowser *>(QStringLiteral("detailView"));
        ASSERT_TRUE(table && detail);
    }

    // Counts rows of the table's model, which shrinks under a search, so a result is stale once
    // the search text or the library changes. Gives -1 for a name not shown and the first row when
    // a name occurs twice.
    int rowNamed(const QString &name) const
    {
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            if (table->model()->index(row, 0).data().toString() == name)
                return row;
        }
        return -1;
    }

    std::unique_ptr<PresetLibraryEditor> editor;
    QTableView *table = nullptr;
    QTextBrowser *detail = nullptr;
};

TEST_F(LibEditor, ReadOnlyGroupFollowsTheDescription)
{
    auto *group = editor->findChild<QGroupBox *>(QStringLiteral("readOnlyGroup"));
    ASSERT_TRUE(group);
    // The editor is never shown here, and isVisible() is false for every child of an unshown
    // window. isHidden() tells whether the group itself was hidden.
    EXPECT_TRUE(group->isHidden()) << "a version but no assignment";
    manager->scenario()->setValue(QStringLiteral("description"),
                                  QStringLiteral("version: 5\nminis: %1 -> dsi01").arg(system->typeId().toString()));
    EXPECT_FALSE(group->isHidden());
    manager->scenario()->setValue(QStringLiteral("description"), QString());
    EXPECT_TRUE(group->isHidden());

    // Written behind the row object's back, then read again.
    QSqlQuery query(manager->database());
    // This text has an assignment but no version, so the assignment alone must bring the group
    // back. Without a WHERE clause the statement writes every row of the table.
    ASSERT_TRUE(query.exec(QStringLiteral("UPDATE scenario SET description = 'minis: %1 -> dsi02'")
                               .arg(system->typeId().toString())));
    // The group was hidden just before, so its showing now can only come from the reload.
    manager->scenario()->reload();
    EXPECT_FALSE(group->isHidden());
}

TEST_F(LibEditor, SummaryCountsTheWholeLibraryWhateverTheSearch)
{
    // The three stored here besides those the world's scenario holds already;
    // the scenario's virtual-matrix preset is no library preset and the table
    // does not show it, so the summary counts what the table shows.
    const int all = table->model()->rowCount();
    ASSERT_GE(all, 3);
    EXPECT_EQ(editor->libraryModel()->rowCount(), all + 1);
    const QString summary = QStringLiteral("Preset Lib contains %1 presets").arg(all);
    EXPECT_EQ(detail->toPlainText(), summary);
    // A preset stored while the page is open counts at once.
    ASSERT_GE(manager->presetsModel()->storeDevicePresetAs(system, QStringLiteral("A03 Third")), 0);
    // Read straight after storing, with no event loop turn between, so the page has to update
    // within the call that stores the preset.
    EXPECT_EQ(detail->toPlainText(), QStringLiteral("Preset Lib contains %1 presets").arg(all + 1));
    const QString grown = detail->toPlainText();
    editor->findChild<QLineEdit *>(QStringLiteral("quickSearchEdit"))->setText(QStringLiteral("no such preset"));
    EXPECT_EQ(table->model()->rowCount(), 0);
    // Compared with the text from before the search: the table is down to 0 rows while the summary
    // keeps its count.
    EXPECT_EQ(detail->toPlainText(), grown);
    // The hint object is there whether or not it has something to say; an empty text is what keeps
    // it silent.
    auto *hint = table->findChild<Tebik::EmptyRoomHint *>();
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), QString()) << "a search that finds nothing is no empty library";
}

TEST_F(LibEditor, DetailsOfOneAndOfSeveralPresets)
{
    const int first = rowNamed(QStringLiteral("A01 First"));
    const int loose = rowNamed(QStringLiteral("Loose <one>"));
    ASSERT_GE(first, 0);
    ASSERT_GE(loose, 0);
    table->selectRow(loose);
    // The HTML is needed besides the plain text. A name inserted unescaped would have "<one>"
    // taken for a tag and lost, while an escaped one comes back as "&lt;one&gt;".
    const QString one = detail->toHtml();
    EXPECT_TRUE(detail->toPlainText().startsWith(QStringLiteral("Loose <one>\nof type "))) << detail->toPlainText().toStdString();
    EXPECT_TRUE(one.contains(QLatin1String("Loose &lt;one&gt;")));

    // Select without Clear adds to the selection, so the row selected above stays and two presets
    // are selected. Rows widens the single index to its whole row.
    table->selectionModel()->select(table->model()->index(first, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QString several = detail->toPlainText();
    EXPECT_TRUE(several.startsWith(QStringLiteral("2 presets selected\nof type "))) << several.toStdString();
    // Both presets were stored from the same system, so the type they share is named once and not
    // once for each preset.
    EXPECT_EQ(several.count(QStringLiteral("of type")), 1);
    EXPECT_FALSE(several.contains(QStringLiteral("Fallback Scenario")));
}

TEST_F(LibEditor, ANameTypedOnBeyondWhatThePresetKeepsSaysSo)
{
    const QModelIndex first = table->model()->index(rowNamed(QStringLiteral("A01 First")), 0);
    // Opens the delegate's line edit inside the table, where the recursive findChild below picks
    // it up. A missing row would give an invalid index and no line edit, which the assertion after
    // it catches.
    table->edit(first);
    auto *name = table->findChild<QLineEdit *>();
    ASSERT_TRUE(name);
    ZuvTest::typeInto(name, QStringLiteral("Main Hall Upper Left Hang Array Wing 207"));
    // The typed name has 40 characters and the first 22 stay, ending at the "H" of "Hang". The
    // check reads the open editor, before anything is committed to the preset.
    EXPECT_EQ(name->text().toStdString(), "Main Hall Upper Left H");
    EXPECT_EQ(name->toolTip().toStdString(), "A name has at most 22 characters.");
}

TEST_F(LibEditor, RenameOfAHiddenPresetOpensNothing)
{
    Tebil::PresetObject *loose = nullptr;
    QModelIndexList rows;
    for (int row = 0; row < editor->libraryModel()->rowCount(); ++row)
        rows << editor->libraryModel()->index(row, 0);
    // The preset is fetched from the library model and not from the table, so the pointer can
    // still be used once the search has taken its row out of the view.
    for (Tebil::PresetObject *preset : editor->libraryModel()->presetsAt(rows)) {
        if (preset && preset->name() == QStringLiteral("Loose <one>"))
            loose = preset;
    }
    ASSERT_TRUE(loose);
    editor->findChild<QLineEdit *>(QStringLiteral("quickSearchEdit"))->setText(QStringLiteral("A0"));
    // Makes sure the search really hides the row; otherwise the request below would be tested on a
    // visible preset.
    ASSERT_EQ(rowNamed(QStringLiteral("Loose <one>")), -1);
    // Emitted on the model's behalf to stand for a rename request. The connected slots have run by
    // the time the emit returns, so the result can be checked at once.
    Q_EMIT editor->libraryModel()->presetRenameRequested(loose);
    // A line edit below the table can only be an open name editor; the search field lies outside
    // it.
    EXPECT_EQ(table->findChild<QLineEdit *>(), nullptr);

    // The same request for the same preset works once the row is back, so the hidden row was the
    // only reason for the refusal.
    editor->findChild<QLineEdit *>(QStringLiteral("quickSearchEdit"))->clear();
    Q_EMIT editor->libraryModel()->presetRenameRequested(loose);
    EXPECT_NE(table->findChild<QLineEdit *>(), nullptr) << "the name editor is open";
    EXPECT_EQ(table->currentIndex().row(), rowNamed(QStringLiteral("Loose <one>")));
}

// The manager is built from the file, and members are initialised in the order they are declared,
// so the file has to stay first. It is then also destroyed last, after the manager that uses it.
class EmptyLibEditor : public ScenarioDbTest::ScenarioModelTest
{
protected:
    const ScenarioDbTest::NewScenarioDb file;
    Tebil::ScenarioDbManagerPtr manager = workingDbWith(file);
};

TEST_F(EmptyLibEditor, TheEmptyTableSaysHowPresetsComeIntoItAndTheSummaryCountsInWords)
{
    // Null stands where the other fixture passes its connected systems, so the page must also work
    // without them.
    PresetLibraryEditor editor(manager.get(), nullptr);
    // The size and the shown window matter for the last two checks, which compare the place of the
    // hint's text with the table's visible area.
    editor.resize(500, 600);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    auto *table = editor.findChild<QTableView *>(QStringLiteral("overviewTable"));
    auto *detail = editor.findChild<QTextBrowser *>(QStringLiteral("detailView"));
    ASSERT_TRUE(table && detail);
    ASSERT_EQ(table->model()->rowCount(), 0);
    EXPECT_EQ(detail->toPlainText(), "Preset Lib contains 0 presets");

    auto *hint = table->findChild<Tebik::EmptyRoomHint *>();
    ASSERT_TRUE(hint) << "an empty library is a blank pane without a word";
    EXPECT_EQ(hint->text(), "Presets come here as you save a device's settings with \"Save UI State to Local "
                            "Preset\" on its Preset Library page of the Device tab, or download them there from a "
                            "connected device.");
    EXPECT_FALSE(hint->textRect().isNull());
    // The whole text must fit into the viewport at this size; a longer wording or a smaller table
    // could break this without any change to the hint's logic.
    EXPECT_TRUE(table->viewport()->rect().contains(hint->textRect()));
}

} // namespace
