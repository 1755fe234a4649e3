/*
 * Checks that actions built from an object's columns stay in step with those columns, and that the
 * registration functions connect the style and the action factory to the scenario logic. A small
 * speaker class and its model supply one real row in a temporary database, so a toggle can be
 * followed from the action through the object to SQL and a value change back to the action.
 * Managers are created for the speaker and belong to it. The factory and the style are reached
 * through free functions, so what a test sets there outlasts its fixture.
 */
#include "tebil/scenarioui/apoactionmanager.h"

#include "tebil/db/persistence/abstractpersistentobject.h"
#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/scenario/objectactions.h"
#include "tebil/scenario/scenariostyle.h"
#include "tebil/scenarioui/scenariouiregistration.h"

#include "tebik/widgets/style/globalstyleparams.h"

#include "dbtestsupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSignalSpy>

#include <memory>

namespace {

//! A loudspeaker row with its "ls" group, counting the writes of each column.
class Speaker : public Tebil::AbstractPersistentObject
{
    Q_OBJECT

public:
    using AbstractPersistentObject::AbstractPersistentObject;

    // Filled by aboutToSetValue() with the full column name, such as "ls.is_mute". One entry per
    // write makes an unwanted write-back visible as a second entry.
    QStringList setCalls;

protected:
    // Left empty because the test that removes the speaker does so with SQL of its own.
    void deleteFromDb() override {}
    // Only the "ls" group is written back; a changed speaker name would not reach the table.
    void writeToDb() override
    {
        Tebil::updateRecord(database(), record(QStringLiteral("ls")), QStringLiteral("ls"));
    }
    // The empty prefix stands for the speaker's own row and "ls" for the row with the same id in
    // the other table. Other prefixes get an empty record, and columns not selected here are
    // unknown to the object.
    QSqlRecord loadRecord(const QString &prefix) override
    {
        if (prefix.isEmpty())
            return Tebil::selectRecord(database(), QStringLiteral("speaker"), {"id", "name"}, id());
        if (prefix == QLatin1String("ls"))
            return Tebil::selectRecord(database(), QStringLiteral("ls"), {"id", "is_mute", "is_solo"}, id());
        return QSqlRecord();
    }
    QStringList dependentColumns(const QString &) override { return {}; }
    void aboutToSetValue(const QString &column, const QVariant &) override { setCalls << column; }
};

class SpeakerModel : public Tebil::AbstractPersistentObjectsModel
{
    Q_OBJECT

public:
    using AbstractPersistentObjectsModel::AbstractPersistentObjectsModel;
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 2; }
    QString tableName() const override { return QStringLiteral("speaker"); }
    QStringList columnList() const override { return {"id", "name"}; }

protected:
    ObjectHandle createObjectFromRecord(const QSqlRecord &row) override { return makeHandle(new Speaker(this, row)); }
};

class ActionManagerTest : public ::testing::Test
{
protected:
    // The row starts with is_mute 0 and is_solo 1, so one action has to begin unchecked and the
    // other checked. A manager that ignored the stored values would fail on one of them.
    ActionManagerTest()
    {
        file.exec(QStringLiteral("CREATE TABLE speaker (id INTEGER PRIMARY KEY, name TEXT);\n"
                                 "CREATE TABLE ls (id INTEGER PRIMARY KEY, is_mute INTEGER NOT NULL DEFAULT 0,"
                                 " is_solo INTEGER NOT NULL DEFAULT 0);\n"
                                 "INSERT INTO speaker VALUES (1, 'Left');\n"
                                 "INSERT INTO ls VALUES (1, 0, 1)"));
        context = std::make_unique<DbTest::TestContext>(file.db());
        model = new SpeakerModel(context.get());
        model->loadAll();
        // The cast gives null if the row was not loaded, which the first test asserts before using
        // the pointer. The pointer is good only until the model drops the object.
        speaker = qobject_cast<Speaker *>(model->objectAt(0));
    }

    DbTest::TempDb file;
    std::unique_ptr<DbTest::TestContext> context;
    SpeakerModel *model = nullptr;
    Speaker *speaker = nullptr;
};

TEST_F(ActionManagerTest, ActionsFollowTheColumnBothWaysWithoutEchoes)
{
    ASSERT_NE(speaker, nullptr);
    // Needs no delete here, because the manager makes the speaker its parent and is destroyed
    // along with it.
    auto *manager = new Tebil::APOActionManager(speaker);
    manager->addCheckableAction(QStringLiteral("ls.is_mute"), QStringLiteral("Mute"));
    manager->addCheckableAction(QStringLiteral("ls.is_solo"), QStringLiteral("Solo"));
    QAction *mute = manager->actions().at(0);
    QAction *solo = manager->actions().at(1);
    EXPECT_EQ(manager->parent(), speaker);
    EXPECT_TRUE(mute->isCheckable());
    EXPECT_EQ(mute->text(), QStringLiteral("Mute"));
    EXPECT_FALSE(mute->isChecked());
    EXPECT_TRUE(solo->isChecked());

    // Toggling writes the column once, and the write reaches the row.
    mute->toggle();
    EXPECT_EQ(speaker->setCalls, QStringList{"ls.is_mute"});
    EXPECT_TRUE(speaker->value(QStringLiteral("ls.is_mute")).toBool());
    // The object shows the new value at once, but the table is read only after the pending changes
    // have been flushed.
    context->flushChanges();
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT is_mute FROM ls WHERE id = 1")).toInt(), 1);

    // A write from elsewhere re-checks the action and is not written back.
    speaker->setCalls.clear();
    QSignalSpy toggled(solo, &QAction::toggled);
    speaker->setValue(QStringLiteral("ls.is_solo"), false);
    EXPECT_FALSE(solo->isChecked());
    EXPECT_EQ(toggled.count(), 1);
    EXPECT_EQ(speaker->setCalls, QStringList{"ls.is_solo"});
    EXPECT_TRUE(mute->isChecked());
}

TEST_F(ActionManagerTest, ActionsKeepTheirOrderAndAnUnknownKeyStaysUnchecked)
{
    auto *manager = new Tebil::APOActionManager(speaker);
    // Created before the others but added second. Having the manager as parent does not put the
    // action in the list; the order of the add calls decides, so it is expected at position 1.
    auto *plain = new QAction(QStringLiteral("Rename"), manager);
    manager->addCheckableAction(QStringLiteral("ls.is_mute"), QStringLiteral("Mute"));
    manager->addAction(plain);
    manager->addCheckableAction(QStringLiteral("ls.no_such_column"), QStringLiteral("Ghost"));
    int exports = 0;
    manager->addTriggeredAction(QStringLiteral("Export"), [&exports] { ++exports; });
    ASSERT_EQ(manager->actions().size(), 4);
    EXPECT_EQ(manager->actions().at(0)->text(), QStringLiteral("Mute"));
    EXPECT_EQ(manager->actions().at(1), plain);
    EXPECT_FALSE(manager->actions().at(2)->isChecked());
    QAction *exportAction = manager->actions().at(3);
    EXPECT_EQ(exportAction->text(), QStringLiteral("Export"));
    EXPECT_FALSE(exportAction->isCheckable());
    EXPECT_EQ(exportAction->parent(), manager);
    exportAction->trigger();
    EXPECT_EQ(exports, 1);
}

TEST(ScenarioUiStyle, RegistrationHandsTheStylesColoursAndIconsToTheScenarioLogic)
{
    Tebil::registerScenarioUiLibrary();
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    ASSERT_NE(style, nullptr);
    // Three sample positions are compared with the style itself, so the test holds whatever
    // colours the style defines.
    for (int i : {0, 4, 11})
        EXPECT_EQ(Tebil::scenarioCycleColour(i), style->cycleColour(i)) << i;
    EXPECT_EQ(Tebil::listenerObjectBorderColour(), style->listenerObjectBorder());
    EXPECT_EQ(Tebil::listenerObjectBorderActiveColour(), style->listenerObjectBorderActive());
    // No icon provider is installed here: no icon, and no crash.
    ASSERT_EQ(style->iconProvider(), nullptr);
    EXPECT_TRUE(Tebil::scenarioIcon(QStringLiteral("circle-square"), 1).isNull());
}

TEST_F(ActionManagerTest, TheRegisteredFactoryMakesManagersThatDieWithTheirObject)
{
    // An empty factory comes first, to show that no manager is made without one. With the factory
    // registered, a null object still gives null.
    Tebil::setObjectActionsFactory({});
    EXPECT_EQ(Tebil::createObjectActions(speaker), nullptr);
    Tebil::APOActionManager::registerFactory();
    EXPECT_EQ(Tebil::createObjectActions(nullptr), nullptr);
    Tebil::ObjectActions *actions = Tebil::createObjectActions(speaker);
    ASSERT_NE(actions, nullptr);
    actions->addCheckableAction(QStringLiteral("ls.is_mute"), QStringLiteral("Mute"));
    QPointer<QAction> action = actions->actions().value(0);
    ASSERT_FALSE(action.isNull());
    // The row is deleted behind the model's back, so only reload() makes the model drop the
    // speaker. Deferred deletions wait for an event loop, which does not run here, so they are
    // delivered by hand. The QPointer turning null then shows that the speaker took the manager
    // and its action along.
    file.exec(QStringLiteral("DELETE FROM speaker WHERE id = 1"));
    model->reload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(action.isNull());
    Tebil::registerScenarioUiLibrary();
}

} // namespace

#include "apoactionmanager_test.moc"
