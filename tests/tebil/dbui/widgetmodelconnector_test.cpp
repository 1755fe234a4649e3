#include "logcapture.h"
#include "testutil.h"

#include "tebil/dbui/widgetmodelconnector.h"
#include "tebil/db/persistence/abstractpersistentobject.h"
#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"
#include "tebil/db/persistence/changescheduler.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/db/persistence/scenariodbcontext.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using Zuv::Dad::WidgetModelConnector;

namespace {

class Context : public Tebil::ScenarioDbContext
{
public:
    explicit Context(const QSqlDatabase &db)
        : mDb(db)
        , mScheduler(new Tebil::ChangeScheduler(db, this, 5))
    {
    }
    QSqlDatabase database() const override { return mDb; }
    Tebil::ChangeScheduler *changeScheduler() const override { return mScheduler; }
    int fileVersion() const override { return 1; }

private:
    QSqlDatabase mDb;
    Tebil::ChangeScheduler *mScheduler;
};

/*!
 * A speaker row with a "geo" group. Writing the name also writes an upper-case
 * label; the gain is kept within -10..10.
 */
class Speaker : public Tebil::AbstractPersistentObject
{
public:
    using AbstractPersistentObject::AbstractPersistentObject;
    int setCalls = 0;
    int writes = 0;

protected:
    void deleteFromDb() override {}
    void writeToDb() override
    {
        ++writes;
        Tebil::updateRecord(database(), record(QString()), QStringLiteral("speaker"));
        Tebil::updateRecord(database(), record(QStringLiteral("geo")), QStringLiteral("geo"));
    }
    QSqlRecord loadRecord(const QString &prefix) override
    {
        if (prefix.isEmpty())
            return Tebil::selectRecord(database(), QStringLiteral("speaker"),
                                       {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("label"),
                                        QStringLiteral("gain"), QStringLiteral("mode"), QStringLiteral("count"),
                                        QStringLiteral("geo_id")},
                                       id());
        return Tebil::selectRecord(database(), QStringLiteral("geo"), {QStringLiteral("id"), QStringLiteral("gain")},
                                   value(QStringLiteral("geo_id")).toInt());
    }
    QStringList dependentColumns(const QString &column) override
    {
        return column == QLatin1String("name") ? QStringList{QStringLiteral("label")} : QStringList{};
    }
    void adjustValue(const QString &column, QVariant &value) override
    {
        if (column == QLatin1String("gain"))
            value = qBound(-10.0, value.toDouble(), 10.0);
    }
    void aboutToSetValue(const QString &column, const QVariant &value) override
    {
        ++setCalls;
        if (column == QLatin1String("name"))
            storeValue(QStringLiteral("label"), value.toString().toUpper());
    }
};

class SpeakerModel : public Tebil::AbstractPersistentObjectsModel
{
public:
    using AbstractPersistentObjectsModel::AbstractPersistentObjectsModel;
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 2; }
    QString tableName() const override { return QStringLiteral("speaker"); }
    QStringList columnList() const override { return {QStringLiteral("id"), QStringLiteral("name")}; }

protected:
    ObjectHandle createObjectFromRecord(const QSqlRecord &row) override { return makeHandle(new Speaker(this, row)); }
};

//! Two speakers in a SQLite file of their own, and an editor form bound to them.
class WidgetModelConnectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int counter = 0;
        mConnection = QStringLiteral("connector-test-%1").arg(++counter);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), mConnection);
            db.setDatabaseName(mDir.filePath(QStringLiteral("scenario")));
            ASSERT_TRUE(db.open());
            for (const char *sql :
                 {"CREATE TABLE geo(id INTEGER PRIMARY KEY, gain REAL)",
                  "CREATE TABLE speaker(id INTEGER PRIMARY KEY, name TEXT, label TEXT, gain REAL, mode INTEGER,"
                  " count INTEGER, geo_id INTEGER)",
                  "INSERT INTO geo VALUES(1, 1.5), (2, -3.0)",
                  "INSERT INTO speaker VALUES(1, 'one', 'ONE', 2.0, 20, 3, 1), (2, 'two', 'TWO', -4.0, 30, 7, 2)"}) {
                QSqlQuery query(db);
                ASSERT_TRUE(query.exec(QString::fromLatin1(sql))) << query.lastError().text().toStdString();
            }
            context = std::make_unique<Context>(db);
        }
        model = new SpeakerModel(context.get());
        model->loadAll();

        name = new QLineEdit(&form);
        label = new QLineEdit(&form);
        gain = new QDoubleSpinBox(&form);
        gain->setRange(-100, 100);
        gain->setKeyboardTracking(false);
        count = new QSpinBox(&form);
        mode = new QComboBox(&form);
        mode->addItem(QStringLiteral("Low"), 10);
        mode->addItem(QStringLiteral("Mid"), 20);
        mode->addItem(QStringLiteral("High"), 30);
        auto *layout = new QVBoxLayout(&form);
        for (QWidget *w : {static_cast<QWidget *>(name), static_cast<QWidget *>(label), static_cast<QWidget *>(gain),
                           static_cast<QWidget *>(count), static_cast<QWidget *>(mode)})
            layout->addWidget(w);

        connector.bindLineEdit(QStringLiteral("name"), name);
        connector.bindReadOnlyLineEdit(QStringLiteral("label"), label);
        connector.bindDoubleSpinBox(QStringLiteral("gain"), gain);
        connector.bindSpinBox(QStringLiteral("count"), count);
        connector.bindComboBox(QStringLiteral("mode"), mode);
    }

    void TearDown() override
    {
        context.reset();
        QSqlDatabase::database(mConnection, false).close();
        QSqlDatabase::removeDatabase(mConnection);
    }

    Speaker *speaker(int id) const { return static_cast<Speaker *>(model->objectAt(model->rowOfId(id))); }

    void show(Speaker *s, const QString &prefix = QString())
    {
        connector.setObject(s, prefix);
        connector.updateWidgets();
    }

    //! Shows the form as the active window, so focus is real.
    void activate()
    {
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    QVariant stored(const QString &sql)
    {
        context->flushChanges();
        QSqlQuery query(QSqlDatabase::database(mConnection));
        if (!query.exec(sql) || !query.next())
            return QVariant();
        return query.value(0);
    }

    QTemporaryDir mDir;
    QString mConnection;
    std::unique_ptr<Context> context;
    SpeakerModel *model = nullptr;
    // Declared after the form, so it is destroyed before the widgets.
    QWidget form;
    WidgetModelConnector connector;
    QLineEdit *name, *label;
    QDoubleSpinBox *gain;
    QSpinBox *count;
    QComboBox *mode;
};

} // namespace

TEST_F(WidgetModelConnectorTest, LoadingShowsTheColumnsAndNeverWrites)
{
    Speaker *one = speaker(1);
    QSignalSpy changes(one, &Tebil::AbstractPersistentObject::somethingChanged);
    show(one);
    EXPECT_EQ(name->text(), QStringLiteral("one"));
    EXPECT_EQ(label->text(), QStringLiteral("ONE"));
    EXPECT_TRUE(label->isReadOnly());
    EXPECT_DOUBLE_EQ(gain->value(), 2.0);
    EXPECT_EQ(count->value(), 3);
    EXPECT_EQ(mode->currentIndex(), 1);

    show(speaker(2));
    EXPECT_EQ(name->text(), QStringLiteral("two"));
    EXPECT_EQ(mode->currentIndex(), 2);
    connector.updateWidget(gain);
    EXPECT_DOUBLE_EQ(gain->value(), -4.0);

    EXPECT_EQ(one->setCalls + speaker(2)->setCalls, 0);
    EXPECT_EQ(changes.count(), 0);
    context->flushChanges();
    EXPECT_EQ(one->writes + speaker(2)->writes, 0);
}

TEST_F(WidgetModelConnectorTest, LineEditWritesWhenEditingFinishesSpinBoxOnEveryStep)
{
    Speaker *one = speaker(1);
    show(one);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("front"));
    EXPECT_EQ(one->setCalls, 0) << "typing alone writes nothing";
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(one->setCalls, 1);
    EXPECT_EQ(one->value(QStringLiteral("name")), QVariant(QStringLiteral("front")));
    EXPECT_EQ(label->text(), QStringLiteral("FRONT")) << "the dependent column reloads its widget";

    QTest::keyClick(count, Qt::Key_Up);
    QTest::keyClick(count, Qt::Key_Up);
    EXPECT_EQ(one->setCalls, 3);
    EXPECT_EQ(stored(QStringLiteral("SELECT name || '/' || count FROM speaker WHERE id=1")),
              QVariant(QStringLiteral("front/5")));
}

TEST_F(WidgetModelConnectorTest, AdjustedValueIsLoggedOnceAndEveryWidgetReloads)
{
    Speaker *one = speaker(1);
    show(one);
    name->setText(QStringLiteral("unfinished"));
    ZuvTest::LogCapture log;
    gain->selectAll();
    QTest::keyClicks(gain, QStringLiteral("25"));
    QTest::keyClick(gain, Qt::Key_Return);

    EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("Value cleaned after editing:")), 1) << log.lines().join('\n').toStdString();
    EXPECT_DOUBLE_EQ(gain->value(), 10.0);
    EXPECT_EQ(name->text(), QStringLiteral("one"));
    EXPECT_EQ(one->setCalls, 1) << "reloading after the clean-up writes nothing back";
    EXPECT_EQ(stored(QStringLiteral("SELECT gain FROM speaker WHERE id=1")).toDouble(), 10.0);
}

TEST_F(WidgetModelConnectorTest, TheFocusedWidgetIsNotReloadedByItsOwnWrite)
{
    activate();
    Speaker *one = speaker(1);
    show(one);
    for (const bool focused : {true, false}) {
        SCOPED_TRACE(focused ? "focused" : "not focused");
        if (focused)
            name->setFocus();
        else
            count->setFocus();
        ASSERT_EQ(QApplication::focusWidget() == name, focused);
        name->selectAll();
        QTest::keyClicks(name, focused ? QStringLiteral("left") : QStringLiteral("right"));
        // editingFinished of a line edit without focus comes from Return as well.
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_EQ(label->text(), focused ? QStringLiteral("LEFT") : QStringLiteral("RIGHT"));
        // Loading a line edit clears its undo history: the typed text survives only unloaded.
        EXPECT_EQ(name->isUndoAvailable(), focused);
    }

    // A change from elsewhere reaches the focused widget.
    name->setFocus();
    one->setValue(QStringLiteral("name"), QStringLiteral("centre"));
    EXPECT_EQ(name->text(), QStringLiteral("centre"));
}

TEST_F(WidgetModelConnectorTest, SameObjectOnlyChangesThePrefix)
{
    Speaker *one = speaker(1);
    QDoubleSpinBox level;
    level.setRange(-100, 100);
    int loads = 0;
    connector.bind<QDoubleSpinBox>(
        QStringLiteral("gain"), &level, QOverload<double>::of(&QDoubleSpinBox::valueChanged),
        [](QDoubleSpinBox *b) { return QVariant(b->value()); },
        [&loads](QWidget *w, const QVariant &v) {
            ++loads;
            static_cast<QDoubleSpinBox *>(w)->setValue(v.toDouble());
        });
    show(one);
    EXPECT_DOUBLE_EQ(level.value(), 2.0);
    loads = 0;

    connector.setObject(one, QStringLiteral("geo."));
    EXPECT_EQ(connector.prefix(), QStringLiteral("geo."));
    EXPECT_EQ(loads, 0) << "no reload";
    EXPECT_DOUBLE_EQ(level.value(), 2.0);

    one->setValue(QStringLiteral("gain"), 5.0);
    EXPECT_EQ(loads, 0) << "a column outside the prefix";
    one->setValue(QStringLiteral("geo.gain"), 4.0);
    EXPECT_EQ(loads, 1) << "connected once";
    EXPECT_DOUBLE_EQ(level.value(), 4.0);

    level.setValue(-2.5);
    EXPECT_EQ(one->value(QStringLiteral("geo.gain")), QVariant(-2.5));
    EXPECT_EQ(one->value(QStringLiteral("gain")), QVariant(5.0));
}

TEST_F(WidgetModelConnectorTest, SwitchingObjectsKeepsTheBindings)
{
    Speaker *one = speaker(1);
    Speaker *two = speaker(2);
    show(one);
    show(two);
    one->setValue(QStringLiteral("count"), 42);
    EXPECT_EQ(count->value(), 7) << "the old object is no longer watched";
    QTest::keyClick(count, Qt::Key_Up);
    EXPECT_EQ(two->value(QStringLiteral("count")).toInt(), 8);
    EXPECT_EQ(one->value(QStringLiteral("count")).toInt(), 42);
}

TEST_F(WidgetModelConnectorTest, ComboBoxShowsAndWritesItemData)
{
    Speaker *one = speaker(1);
    show(one);
    EXPECT_TRUE(mode->property("use_data").toBool());
    EXPECT_EQ(mode->currentText(), QStringLiteral("Mid"));
    one->setValue(QStringLiteral("mode"), 10);
    EXPECT_EQ(mode->currentText(), QStringLiteral("Low"));

    mode->setCurrentIndex(2);
    EXPECT_EQ(one->value(QStringLiteral("mode")).toInt(), 30);
    EXPECT_EQ(stored(QStringLiteral("SELECT mode FROM speaker WHERE id=1")).toInt(), 30);
}

TEST_F(WidgetModelConnectorTest, DeletedWidgetsAreLeftAlone)
{
    Speaker *one = speaker(1);
    auto *level = new QDoubleSpinBox;
    int loads = 0;
    connector.bind<QDoubleSpinBox>(
        QStringLiteral("geo.gain"), level, QOverload<double>::of(&QDoubleSpinBox::valueChanged),
        [](QDoubleSpinBox *b) { return QVariant(b->value()); }, [&loads](QWidget *, const QVariant &) { ++loads; });
    show(one);
    EXPECT_EQ(loads, 1);

    delete level;
    delete label; // read-only: stays in the connector
    connector.updateWidgets();
    one->setValue(QStringLiteral("geo.gain"), 6.0);
    one->setValue(QStringLiteral("name"), QStringLiteral("still"));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(name->text(), QStringLiteral("still"));

    // A new widget for the column is bound afresh.
    QDoubleSpinBox again;
    again.setRange(-100, 100);
    connector.bindDoubleSpinBox(QStringLiteral("geo.gain"), &again);
    connector.updateWidget(&again);
    EXPECT_DOUBLE_EQ(again.value(), 6.0);
}

TEST_F(WidgetModelConnectorTest, EditsDuringAModelReloadAreDropped)
{
    Speaker *one = speaker(1);
    show(one);
    ZuvTest::LogCapture log;
    context->setReloadingModels(true);
    QTest::keyClick(count, Qt::Key_Up);
    EXPECT_EQ(one->setCalls, 0);
    EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("Omitting reaction to UI signal during model reload:")), 1);

    context->setReloadingModels(false);
    QTest::keyClick(count, Qt::Key_Up);
    EXPECT_EQ(one->setCalls, 1);
    EXPECT_EQ(one->value(QStringLiteral("count")).toInt(), 5);
}

TEST_F(WidgetModelConnectorTest, NothingHappensAfterTheObjectIsGone)
{
    Speaker *one = speaker(1);
    show(one);
    one->markRemoved();
    QTest::keyClick(count, Qt::Key_Up);
    EXPECT_EQ(one->setCalls, 0);

    // The row leaves the model, which deletes its object.
    QSqlQuery(QSqlDatabase::database(mConnection)).exec(QStringLiteral("DELETE FROM speaker WHERE id=1"));
    model->reload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(connector.object(), nullptr);
    connector.updateWidgets();
    QTest::keyClick(count, Qt::Key_Up);
    EXPECT_EQ(count->value(), 5);
}
