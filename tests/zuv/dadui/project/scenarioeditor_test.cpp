/*
 * Drives the scenario editor against a real working scenario and checks both directions of its
 * binding: typed text goes to the scenario row, and changes of the row or a newly loaded project
 * come back into the fields. The audience and device tables are checked for order, visible
 * columns, empty hints and the rows they leave out. Tests first bring the scenario into the state
 * they need and then call make, or call it early when the open editor has to follow a later
 * change. The last tests feed hand-made devices through a small item model to pin down the wording
 * of the status tooltip.
 */
#include "projecttestsupport.h"

#include "zuv/dadui/project/scenarioeditor.h"

#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/devices/devicestatusmodel.h"
#include "tebil/scenario/devices/virtualmatrixobject.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/scenariofiltermodels.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"
#include "waituntil.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QHelpEvent>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using DaduiProjectTest::ProjectTest;
using Zuv::Dad::ScenarioEditor;

namespace {

// Supplies the three actions the editor normally gets from its window, so that tests can check
// that its buttons use these very objects.
class ScenarioEditorTest : public ProjectTest
{
protected:
    ScenarioEditorTest()
    {
        addObject = new QAction(QStringLiteral("Add Position"), &owner);
        addDevice = new QAction(QStringLiteral("Add System"), &owner);
        properties = new QAction(QStringLiteral("Scenario Properties"), &owner);
    }

    // Shows the editor because several tests need laid out tables and key or mouse input. The
    // caller owns it, and as a local it is gone before the fixture's manager and actions.
    std::unique_ptr<ScenarioEditor> make()
    {
        auto editor = std::make_unique<ScenarioEditor>(manager.get(), QList<QAction *>{addObject},
                                                       QList<QAction *>{addDevice}, properties);
        editor->show();
        return editor;
    }

    // Parent of the three actions, which it deletes with itself.
    QObject owner;
    QAction *addObject;
    QAction *addDevice;
    QAction *properties;
};

TEST_F(ScenarioEditorTest, TypingWritesEachEditWithoutMovingTheCursor)
{
    auto editor = make();
    QLineEdit *name = editor->nameEdit();
    name->setText(QStringLiteral("Hall"));
    name->setCursorPosition(2);
    // Created after setText, so that only the typed keys are counted.
    QSignalSpy changes(scenario(), &Tebik::SqlSingeltonTable::somethingChanged);
    QTest::keyClicks(name, QStringLiteral("xy"));
    // The cursor stands after "Ha", so x and y land there one after the other and leave it at 4.
    // If the write of x set the field's text again, the cursor would jump to the end and y would
    // give "Haxlly".
    EXPECT_EQ(scenario()->value(QStringLiteral("name")).toString(), QStringLiteral("Haxyll"));
    EXPECT_EQ(name->text(), QStringLiteral("Haxyll"));
    EXPECT_EQ(name->cursorPosition(), 4);
    // One change for each key: more would mean that a write was echoed back into the scenario.
    EXPECT_EQ(changes.count(), 2);

    QTest::keyClicks(editor->descriptionEdit(), QStringLiteral("Ab"));
    EXPECT_EQ(scenario()->value(QStringLiteral("description")).toString(), QStringLiteral("Ab"));
    // Setting the whole text of a plain text edit puts its cursor at the start, so an echo after
    // "A" would give "bA".
    EXPECT_EQ(editor->descriptionEdit()->textCursor().position(), 2);
    // Tab leaves the description instead of landing in it.
    EXPECT_TRUE(editor->descriptionEdit()->tabChangesFocus());
}

TEST_F(ScenarioEditorTest, ChangesMadeElsewhereShowWithoutBeingWrittenBack)
{
    auto editor = make();
    QSignalSpy changes(scenario(), &Tebik::SqlSingeltonTable::somethingChanged);
    scenario()->setValue(QStringLiteral("name"), QStringLiteral("Open Air"));
    scenario()->setValue(QStringLiteral("description"), QStringLiteral("Summer stage"));
    EXPECT_EQ(editor->nameEdit()->text(), QStringLiteral("Open Air"));
    EXPECT_EQ(editor->descriptionEdit()->toPlainText(), QStringLiteral("Summer stage"));
    // Two values set, two changes: a field that wrote its new text back would add a third.
    EXPECT_EQ(changes.count(), 2);
    // Other columns leave the fields alone.
    scenario()->setValue(QStringLiteral("temperature"), 25.0);
    EXPECT_EQ(editor->nameEdit()->text(), QStringLiteral("Open Air"));
}

TEST_F(ScenarioEditorTest, AnotherProjectReplacesTitleAndDescription)
{
    scenario()->setValue(QStringLiteral("name"), QStringLiteral("Theatre"));
    scenario()->setValue(QStringLiteral("description"), QStringLiteral("Balcony"));
    // The copy keeps "Theatre" and "Balcony"; the working scenario then gets other values, so that
    // the load below has something to replace in both fields.
    const QString other = project(QStringLiteral("theatre.tvp"));
    scenario()->setValue(QStringLiteral("name"), QStringLiteral("Current"));
    scenario()->setValue(QStringLiteral("description"), QString());
    auto editor = make();
    ASSERT_EQ(editor->nameEdit()->text(), QStringLiteral("Current"));

    // The editor is already open and has to follow the load without being built anew.
    ASSERT_TRUE(manager->loadFrom(other));
    EXPECT_EQ(editor->nameEdit()->text(), QStringLiteral("Theatre"));
    EXPECT_EQ(editor->descriptionEdit()->toPlainText(), QStringLiteral("Balcony"));
}

TEST_F(ScenarioEditorTest, AudienceRowsAreGroupedByTypeAndADoubleClickNamesTheObject)
{
    // Added with the types mixed, 1, 0, 4, 1, 0. The table must show 0, 0, 1, 1, 4, with the
    // objects of one type in the order they were added.
    Tebil::ListenerObject *rectangle1 = added(1);
    Tebil::ListenerObject *position1 = added(0);
    Tebil::ListenerObject *sector = added(4);
    Tebil::ListenerObject *rectangle2 = added(1);
    Tebil::ListenerObject *position2 = added(0);
    ASSERT_TRUE(rectangle1 && position1 && sector && rectangle2 && position2);
    auto editor = make();
    QTableView *table = editor->listenerTable();
    const QList<Tebil::ListenerObject *> expected{position1, position2, rectangle1, rectangle2, sector};
    ASSERT_EQ(table->model()->rowCount(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Tebil::objectAtRow(table->model(), row), expected.at(row));
    }
    // Of the eight columns only number 2 stays visible.
    for (int column = 0; column < 8; ++column)
        EXPECT_EQ(table->isColumnHidden(column), column != 2);
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_EQ(table->focusPolicy(), Qt::NoFocus);

    QSignalSpy clicked(editor.get(), &ScenarioEditor::listenerDoubleClicked);
    // Size and scrolling bring the cell into the viewport; the mouse events below go to viewport
    // coordinates and would miss a cell outside it.
    editor->resize(400, 900);
    table->scrollTo(table->model()->index(2, 2));
    const QRect cell = table->visualRect(table->model()->index(2, 2));
    ASSERT_TRUE(table->viewport()->rect().contains(cell.center()));
    // The sequence a real double click delivers: a click, then the double-click press.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // One signal for the whole sequence: the single click before must not emit it.
    ASSERT_EQ(clicked.count(), 1);
    // Row 2 holds the first object of type 1, after the two of type 0.
    EXPECT_EQ(clicked.first().first().value<Tebil::ListenerObject *>(), rectangle1);
    EXPECT_FALSE(table->selectionModel()->hasSelection());
}

TEST_F(ScenarioEditorTest, AnEmptyListSaysWhatGoesThereUntilItHasARow)
{
    auto editor = make();
    editor->resize(400, 900);
    // The hint is looked up among the table's children, so each table must have its own.
    const auto hintOver = [](QTableView *table) {
        return table->findChild<Tebik::EmptyRoomHint *>();
    };
    // The cast gives both entries the same pointer type, without which the braced list has no
    // element type to deduce.
    for (QTableView *table : {editor->listenerTable(), static_cast<QTableView *>(editor->devicesTable())}) {
        const Tebik::EmptyRoomHint *hint = hintOver(table);
        ASSERT_TRUE(hint) << table->objectName().toStdString();
        EXPECT_TRUE(hint->text().contains(QStringLiteral("Add below"))) << hint->text().toStdString();
        EXPECT_TRUE(hint->textRect().isValid()) << "the sentence does not fit its empty list";
    }
    // A row in the list: the sentence goes, and comes back with the list empty again.
    Tebil::ListenerObject *area = added(1);
    ASSERT_TRUE(area);
    // The same hint object is kept through the rest of the test: with a row present its text is
    // emptied, and after the removal it must fill again.
    const Tebik::EmptyRoomHint *audience = hintOver(editor->listenerTable());
    EXPECT_TRUE(audience->text().isEmpty()) << audience->text().toStdString();
    EXPECT_FALSE(audience->textRect().isValid());
    area->remove();
    // The row may leave the table only once events are processed, hence the wait. The removed
    // object is not touched again.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return editor->listenerTable()->model()->rowCount() == 0; }, 5000));
    EXPECT_FALSE(audience->text().isEmpty());
}

TEST_F(ScenarioEditorTest, TheVirtualMatrixIsNeverListedAndButtonsUseTheWindowsActions)
{
    Tebil::DevicesModel *devices = manager->devicesModel();
    // The rows are written past the model, one in device and one in device_loudspeaker_system
    // under the same id 70, so the model knows nothing of them until the reload.
    QSqlQuery query(manager->database());
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO device(id, category, name) VALUES (70, 1, 'Left')")));
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, "
                                          "pos_y, pos_z, dir_phi, gain) VALUES (70, 'line', 0, 0, 0, 0, 0)")));
    devices->reload();
    auto editor = make();
    int matrices = 0;
    for (int row = 0; row < devices->rowCount(); ++row)
        matrices += qobject_cast<Tebil::VirtualMatrixObject *>(Tebil::objectAtRow(devices, row)) ? 1 : 0;
    // Makes sure the source model does hold a matrix; otherwise its absence from the table would
    // prove nothing.
    ASSERT_EQ(matrices, 1);
    Tebik::RowWiseHoverTableView *table = editor->devicesTable();
    // The source has two rows, the matrix and "Left", and the table shows one.
    ASSERT_EQ(table->model()->rowCount(), devices->rowCount() - 1);
    ASSERT_EQ(table->model()->rowCount(), 1);
    EXPECT_EQ(table->model()->index(0, 2).data().toString(), QStringLiteral("Left"));
    for (int row = 0; row < table->model()->rowCount(); ++row)
        EXPECT_FALSE(qobject_cast<Tebil::VirtualMatrixObject *>(Tebil::objectAtRow(table->model(), row)));
    EXPECT_FALSE(table->isColumnHidden(2));
    EXPECT_FALSE(table->isColumnHidden(4));
    EXPECT_TRUE(table->isColumnHidden(0));

    QSignalSpy triggered(properties, &QAction::triggered);
    editor->propertiesButton()->click();
    EXPECT_EQ(triggered.count(), 1);
    ASSERT_TRUE(editor->addObjectButton()->menu());
    // Compares pointers: the menu has to hold the window's own actions and not copies, so that
    // their state and their slots are shared.
    EXPECT_EQ(editor->addObjectButton()->menu()->actions(), QList<QAction *>{addObject});
    EXPECT_EQ(editor->addDeviceButton()->menu()->actions(), QList<QAction *>{addDevice});
    EXPECT_EQ(editor->addObjectButton()->text(), QStringLiteral("Add"));
}

//! A device that reports the diagnostics it is given.
class DiagnosedDevice : public Tebil::DeviceObject
{
public:
    // The empty record makes a device without a database row; it lives on the test's stack and is
    // never added to the model.
    DiagnosedDevice(Tebil::AbstractPersistentObjectsModel *model, QList<Tebil::DeviceDiagnostic> list)
        : DeviceObject(model, QSqlRecord())
        , mList(std::move(list))
    {}
    QList<Tebil::DeviceDiagnostic> diagnostics() override { return mList; }

private:
    QList<Tebil::DeviceDiagnostic> mList;
};

TEST_F(ScenarioEditorTest, AStatusIconSaysWhatIsWrongInItsTooltip)
{
    auto editor = make();
    // Levels 0, 1 and 2 in rising order, so that the expected text, 2 before 1 and no 0, shows
    // both the sorting and the filtering.
    DiagnosedDevice warned(manager->devicesModel(),
                           {{0, QStringLiteral("fine")},
                            {1, QStringLiteral("Safe working load of <b>Flown Frame</b><br/>exceeded")},
                            {2, QStringLiteral("Speaker System gets signal from source<br/>already associated")}});
    DiagnosedDevice quiet(manager->devicesModel(), {{0, QStringLiteral("fine")}});
    QStandardItemModel rows(2, 5);
    // The tooltip is asked for on the status column but finds its device through column 0 of the
    // same row, under Qt::UserRole + 2. The value is stored as a plain QObject pointer, so the
    // device must outlive its use by the model.
    rows.setData(rows.index(0, 0), QVariant::fromValue<QObject *>(&warned), Qt::UserRole + 2);
    rows.setData(rows.index(1, 0), QVariant::fromValue<QObject *>(&quiet), Qt::UserRole + 2);
    const int status = Tebil::DeviceStatusModel::StatusColumn;

    // Each line keeps its last two words together (a non-breaking space): see the test below.
    const QString expected =
        QStringLiteral("<p>Speaker System gets signal from\u00a0source<br/>already\u00a0associated</p>"
                       "<p>Safe working load of <b>Flown\u00a0Frame</b><br/>exceeded</p>");
    EXPECT_EQ(ScenarioEditor::deviceStatusToolTip(rows.index(0, status)), expected) << "worst first, level 0 left out";
    // A device with nothing above level 0 gets an empty text and so no tooltip.
    EXPECT_TRUE(ScenarioEditor::deviceStatusToolTip(rows.index(1, status)).isEmpty());

    // The devices table's delegate shows it when the pointer rests on the icon.
    QTableView view;
    // The delegate is taken from the editor's table but works on this separate view, because the
    // hand-made rows are not in the editor's own model.
    view.setModel(&rows);
    view.show();
    const QModelIndex cell = rows.index(0, status);
    const QPoint at = view.visualRect(cell).center();
    QHelpEvent event(QEvent::ToolTip, at, view.viewport()->mapToGlobal(at));
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    // helpEvent returns true when the delegate handled the event itself.
    EXPECT_TRUE(editor->devicesTable()->itemDelegate()->helpEvent(&event, &view, option, cell));
    EXPECT_EQ(QToolTip::text(), expected);
    // The tooltip belongs to the whole application, so it is taken down and not left for the next
    // test.
    QToolTip::hideText();
}

TEST_F(ScenarioEditorTest, NoLineOfAStatusTooltipEndsInAWordAlone)
{
    // The tooltip wraps its lines to its width; a sentence's last word never goes down alone, on each of
    // the lines a diagnostic breaks into.
    struct Case
    {
        QString diagnostic;
        QString shown;
    };
    // Only the last space of each line changes, with the break tag ending a line. In "component 3,
    // 4." that is the space after the comma, so "3," and "4." stay together.
    const Case cases[] = {
        {QStringLiteral("Gravity centre out of pinpoint range<br/>Additional flying hardware required"),
         QStringLiteral("<p>Gravity centre out of pinpoint\u00a0range<br/>Additional flying hardware\u00a0required</p>")},
        {QStringLiteral("Working load per pin exceeded at component 3, 4.<br/>Additional rigging hardware required"),
         QStringLiteral("<p>Working load per pin exceeded at component 3,\u00a04.<br/>Additional rigging "
                        "hardware\u00a0required</p>")},
        // One word and one line have nothing to keep together.
        {QStringLiteral("Offline"), QStringLiteral("<p>Offline</p>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.diagnostic.toStdString());
        // Declared before the rows, which hold only a pointer to it, so it is destroyed after
        // them.
        DiagnosedDevice device(manager->devicesModel(), {{1, c.diagnostic}});
        QStandardItemModel rows(1, 5);
        rows.setData(rows.index(0, 0), QVariant::fromValue<QObject *>(&device), Qt::UserRole + 2);
        EXPECT_EQ(ScenarioEditor::deviceStatusToolTip(rows.index(0, Tebil::DeviceStatusModel::StatusColumn)).toStdString(),
                  c.shown.toStdString());
    }
}

} // namespace
