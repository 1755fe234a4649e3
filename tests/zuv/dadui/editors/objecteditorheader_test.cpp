/*
 * Drives an object editor header over a scenario database holding two listener objects and checks
 * what it shows, what it signals and what it writes back. The fixture's bind() joins header,
 * connector and model and makes one object current; the tests then work through the header's own
 * buttons, selector and name edit, and read the outcome from those widgets, the bound object or
 * the model. Where a test exchanges the connector's object itself, it calls updateButtons() before
 * reading the buttons. Objects of other kinds, taken from the automatic EQ and devices models,
 * serve as the cases the header has to turn down.
 */
#include "listenerobjectsfixture.h"

#include "zuv/dadui/editors/objecteditorheader.h"

#include "tebil/dbui/widgetmodelconnector.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/devices/virtualmatrixobject.h"
#include "tebil/scenario/scenariofiltermodels.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

using Zuv::Dad::ObjectEditorHeader;
using Zuv::Dad::WidgetModelConnector;

namespace {

class ObjectEditorHeaderTest : public ScenarioDbTest::ListenerObjectsTest
{
protected:
    // The two names differ so that rows can be told apart by their text. "Front" is also the
    // stored name that the renaming test starts from.
    ObjectEditorHeaderTest()
    {
        first = added(0);
        second = added(1);
        first->setValue(QStringLiteral("name"), QStringLiteral("Front"));
        second->setValue(QStringLiteral("name"), QStringLiteral("Back"));
    }

    //! A header set up over the listener objects, with the object bound.
    void bind(Tebil::AbstractPersistentObject *object)
    {
        // Setup goes first, since it gives the header the connector and the model that the
        // following calls rely on. The order of the two actions counts: the add button's menu is
        // compared with the same list.
        header.setup(&connector, model, 2, {&addPosition, &addArea});
        connector.setObject(object);
        connector.updateWidgets();
        header.updateButtons();
        header.show();
    }

    // They stand in the model in this order: choosing index 1 in the selector makes second the
    // current object.
    Tebil::ListenerObject *first = nullptr;
    Tebil::ListenerObject *second = nullptr;
    // The header is handed pointers to both actions and to the connector. Members are destroyed in
    // reverse order, so with the header declared last, all three outlive it.
    QAction addPosition{QStringLiteral("Position")};
    QAction addArea{QStringLiteral("Area")};
    WidgetModelConnector connector;
    ObjectEditorHeader header;
};

TEST_F(ObjectEditorHeaderTest, BeforeSetupThereIsNoObjectNoMenuAndTheSelectorPageShows)
{
    // The accessors have to work on a header that has no model yet, giving null instead of
    // reaching for a row.
    EXPECT_EQ(header.currentObject(), nullptr);
    EXPECT_EQ(header.addButton()->menu(), nullptr);
    EXPECT_EQ(header.nameStack()->currentIndex(), 0);
    // The buttons bear no text, so the tooltips checked throughout these tests are what tells a
    // user their purpose.
    for (QPushButton *button : {header.editButton(), header.addButton(), header.removeButton()}) {
        EXPECT_TRUE(button->text().isEmpty());
        EXPECT_EQ(button->width(), 32);
    }
    EXPECT_EQ(header.addButton()->toolTip(), QStringLiteral("Add ..."));
}

TEST_F(ObjectEditorHeaderTest, TheSelectorListsTheObjectsAndReportsTheChosenRow)
{
    bind(first);
    EXPECT_EQ(header.objectSelector()->count(), 2);
    EXPECT_EQ(header.objectSelector()->itemText(1), QStringLiteral("Back"));
    EXPECT_EQ(header.currentObject(), first);
    // Compares the action pointers themselves, so the menu must hold the caller's own actions in
    // the given order, not copies with equal text.
    EXPECT_EQ(header.addButton()->menu()->actions(), (QList<QAction *>{&addPosition, &addArea}));

    // The spy is made after bind(), so a signal sent while the header was being set up does not
    // count towards the one expected below.
    QSignalSpy selected(&header, &ObjectEditorHeader::objectSelected);
    header.setCurrentIndex(1);
    ASSERT_EQ(selected.count(), 1);
    // The signal's first argument is the chosen row, here 1 for "Back".
    EXPECT_EQ(selected.first().first().toInt(), 1);
    EXPECT_EQ(header.currentObject(), second);

    // Remove only asks: the model keeps its rows.
    QSignalSpy remove(&header, &ObjectEditorHeader::removeRequested);
    header.removeButton()->click();
    EXPECT_EQ(remove.count(), 1);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(header.currentObject(), second);
}

TEST_F(ObjectEditorHeaderTest, SelectingAnObjectFindsItsRowAndIgnoresObjectsOfOtherModels)
{
    header.selectObject(second);
    EXPECT_EQ(header.currentObject(), nullptr); // no model before setup
    bind(first);
    header.selectObject(second);
    EXPECT_EQ(header.currentObject(), second);
    Tebil::AutoEqsModel *autoEqs = manager->autoEqsModel();
    const int autoEqId = autoEqs->createDefaultAutoEq();
    // This object is persistent like the listener objects but lives in another model, where its
    // row number says nothing about the rows of this selector. It and the null after it must both
    // leave the selection on second.
    header.selectObject(autoEqs->autoEqObjectAt(autoEqs->rowOfId(autoEqId)));
    header.selectObject(nullptr);
    EXPECT_EQ(header.currentObject(), second);
}

TEST_F(ObjectEditorHeaderTest, ButtonsFollowWhetherTheObjectMayBeRenamedAndRemoved)
{
    bind(first);
    EXPECT_TRUE(header.editButton()->isEnabled());
    EXPECT_TRUE(header.removeButton()->isEnabled());

    EXPECT_EQ(header.removeButton()->toolTip(), QStringLiteral("Remove"));

    // Greyed buttons say why: no object, a read-only one, one that refuses to go.
    connector.setObject(nullptr);
    // The object was exchanged on the connector, not through the selector, so the buttons are
    // brought up to date by hand.
    header.updateButtons();
    EXPECT_FALSE(header.editButton()->isEnabled());
    EXPECT_FALSE(header.removeButton()->isEnabled());
    EXPECT_EQ(header.editButton()->toolTip(), QStringLiteral("Rename: nothing is chosen"));
    EXPECT_EQ(header.removeButton()->toolTip(), QStringLiteral("Remove: nothing is chosen"));

    Tebil::DevicesModel *devices = manager->devicesModel();
    Tebil::VirtualMatrixObject *matrix = nullptr;
    // Casting gives null for a device of another kind, so the loop runs on until the first virtual
    // matrix and then stops through its own condition.
    for (int row = 0; row < devices->rowCount() && !matrix; ++row)
        matrix = qobject_cast<Tebil::VirtualMatrixObject *>(Tebil::objectAtRow(devices, row));
    // Both are preconditions: without a matrix the calls below would go through a null pointer,
    // and without a read-only one they would test a different refusal.
    ASSERT_TRUE(matrix);
    ASSERT_TRUE(matrix->isReadOnly());
    connector.setObject(matrix);
    header.updateButtons();
    EXPECT_FALSE(header.editButton()->isEnabled());
    EXPECT_FALSE(header.removeButton()->isEnabled());
    // The expected text is built from the stored name, so the check holds whatever the matrix is
    // called. Both buttons give the same reason after their own prefix.
    const QString readOnly = QStringLiteral("\"%1\" is read-only").arg(matrix->value(QStringLiteral("name")).toString());
    EXPECT_EQ(header.editButton()->toolTip(), QStringLiteral("Rename: ") + readOnly);
    EXPECT_EQ(header.removeButton()->toolTip(), QStringLiteral("Remove: ") + readOnly);

    // An automatic EQ that a loudspeaker system still uses may be renamed but not removed.
    Tebil::AutoEqsModel *autoEqs = manager->autoEqsModel();
    // Creation gives back an id, not a row, so the object is looked up through rowOfId().
    const int autoEqId = autoEqs->createDefaultAutoEq();
    Tebil::AutoEqObject *autoEq = autoEqs->autoEqObjectAt(autoEqs->rowOfId(autoEqId));
    ASSERT_TRUE(autoEq);
    QSqlQuery query(manager->database());
    // The id 70 is fixed so that the loudspeaker system inserted next can name its device. That
    // second row then refers to the automatic EQ through auto_eq_id, which is what makes the EQ
    // count as in use.
    ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO device(id, category, name) VALUES (70, 1, 'Left')")));
    query.prepare(QStringLiteral("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, pos_z, "
                                 "dir_phi, gain, auto_eq_id) VALUES (70, 'line', 0, 0, 0, 0, 0, ?)"));
    query.addBindValue(autoEqId);
    ASSERT_TRUE(query.exec());
    // The rows were inserted by SQL, past the model, so the model has to read the tables again
    // before the system can be found in it.
    devices->reload();
    connector.setObject(autoEq);
    header.updateButtons();
    EXPECT_TRUE(header.editButton()->isEnabled());
    EXPECT_FALSE(header.removeButton()->isEnabled());
    EXPECT_EQ(header.editButton()->toolTip(), QStringLiteral("Rename"));
    // With no reason supplied by the caller, the tooltip falls back to a general sentence carrying
    // the object's name.
    const QString name = autoEq->name();
    EXPECT_EQ(header.removeButton()->toolTip(), QStringLiteral("Remove: \"%1\" cannot be removed").arg(name));
    // The supplied function replaces that general sentence with its own. No updateButtons() stands
    // between this call and the check, so setting the function has to refresh the tooltip by
    // itself.
    header.setRemovalRefusal([](Tebil::AbstractPersistentObject *) { return QStringLiteral("it is in use"); });
    EXPECT_EQ(header.removeButton()->toolTip(), QStringLiteral("Remove: it is in use"));
}

TEST_F(ObjectEditorHeaderTest, RenamingWritesOnReturnAndEscapeRestoresTheStoredName)
{
    bind(first);
    // Page 1 of the stack holds the name edit and page 0 the selector, so the index tells whether
    // renaming is under way.
    header.editButton()->click();
    ASSERT_EQ(header.nameStack()->currentIndex(), 1);
    EXPECT_EQ(header.nameEdit()->text(), QStringLiteral("Front"));
    // Selecting the old name lets the typed one replace it; otherwise the keys would be inserted
    // into "Front".
    header.nameEdit()->selectAll();
    QTest::keyClicks(header.nameEdit(), QStringLiteral("Stalls"));
    QTest::keyClick(header.nameEdit(), Qt::Key_Return);
    EXPECT_EQ(header.nameStack()->currentIndex(), 0);
    EXPECT_EQ(first->value(QStringLiteral("name")).toString(), QStringLiteral("Stalls"));

    header.editButton()->click();
    header.nameEdit()->selectAll();
    QTest::keyClicks(header.nameEdit(), QStringLiteral("Gallery"));
    QTest::keyClick(header.nameEdit(), Qt::Key_Escape);
    EXPECT_EQ(header.nameStack()->currentIndex(), 0);
    // Escape must reset the edit's text as well as leave the object alone, or the dropped
    // "Gallery" would still stand in the edit.
    EXPECT_EQ(header.nameEdit()->text(), QStringLiteral("Stalls"));
    EXPECT_EQ(first->value(QStringLiteral("name")).toString(), QStringLiteral("Stalls"));

    // An empty or blank name is not taken: the object keeps its name, and the status line says so.
    QMainWindow window;
    // The message is looked for in the status bar of the window around the header, so the header
    // needs a main window as its parent.
    header.setParent(&window);
    // A QObject deletes its children, and the header is a fixture member that must not be deleted
    // that way. The guard is declared after the window and so runs before the window is destroyed,
    // even when the test is left early.
    const auto unparent = qScopeGuard([this] { header.setParent(nullptr); });
    // A null string and one of two spaces stand for the two kinds of blank. The text is set
    // directly, because an empty string has no keys to type.
    for (const QString &blank : {QString(), QStringLiteral("  ")}) {
        header.editButton()->click();
        header.nameEdit()->setText(blank);
        QTest::keyClick(header.nameEdit(), Qt::Key_Return);
        EXPECT_EQ(header.nameStack()->currentIndex(), 0);
        EXPECT_EQ(first->value(QStringLiteral("name")).toString(), QStringLiteral("Stalls"));
        EXPECT_EQ(header.nameEdit()->text(), QStringLiteral("Stalls"));
        EXPECT_EQ(window.statusBar()->currentMessage(),
                  QStringLiteral("A name cannot be empty: \"Stalls\" keeps its name."));
        // Cleared so that the second pass cannot succeed on the message left by the first.
        window.statusBar()->clearMessage();
    }

    // A validator refuses what it does not accept; null lifts it again.
    QRegularExpressionValidator digits(QRegularExpression(QStringLiteral("[0-9]*")));
    header.setNameValidator(&digits);
    EXPECT_EQ(header.nameEdit()->validator(), &digits);
    // A line edit does not own its validator. The header outlives this local one, so it is taken
    // off before the test ends.
    header.setNameValidator(nullptr);
    EXPECT_EQ(header.nameEdit()->validator(), nullptr);
}

} // namespace
