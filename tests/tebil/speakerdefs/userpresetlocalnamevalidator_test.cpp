/*
 * Checks the validator for user preset names against rows in a real SQLite table. The fixture
 * opens a database in a temporary folder, fills user_preset and loads a model whose objects turn
 * column 3 into specifications that the fixture owns. A test then sets a device or an edited
 * preset on the validator and reads the state it returns for a text. A text can fail on the
 * pattern, which depends on the device type, or because another preset for an equal device
 * identity has that name. Tests that change rows by SQL reload the model before they check again.
 */
#include "tebil/speakerdefs/presetlibs/userpresetlocalnamevalidator.h"

#include "tebil/db/persistence/abstractpersistentobject.h"
#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"
#include "tebil/db/persistence/changescheduler.h"
#include "tebil/db/rowfunctions.h"
#include "tebil/db/persistence/scenariodbcontext.h"
#include "tebil/speakerdefs/systems/scenarioobjectinterfaces.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMap>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using Tebil::DeviceIdentity;
using Tebil::UserPresetLocalNameValidator;

namespace {

// A small scenario: user presets in a real SQLite table whose column 3 names
// one of the test's device specifications.

class Context : public Tebil::ScenarioDbContext
{
    Q_OBJECT

public:
    explicit Context(const QSqlDatabase &db)
        : mDb(db)
        , mScheduler(new Tebil::ChangeScheduler(db, this))
    {
    }
    QSqlDatabase database() const override { return mDb; }
    Tebil::ChangeScheduler *changeScheduler() const override { return mScheduler; }
    int fileVersion() const override { return 1; }

private:
    QSqlDatabase mDb;
    Tebil::ChangeScheduler *mScheduler;
};

// Plays two parts: the instances in mSpecs are what presets refer to, and the instances made
// inside the tests are the devices handed to setDevice(). The type id is held apart from the
// identity: the specifications made in SetUp() have type id 0 although their identity says 176.
class Specification : public QObject, public Tebil::DeviceObjectInterface
{
    Q_OBJECT

public:
    Specification(const DeviceIdentity &identity, int typeId = 0)
        : mIdentity(identity)
        , mTypeId(typeId)
    {
    }
    DeviceIdentity deviceIdentity() const override { return mIdentity; }
    int deviceTypeId() const override { return mTypeId; }

    DeviceIdentity mIdentity;
    int mTypeId;
};

class PresetModel;

class Preset : public Tebil::AbstractPersistentObject, public Tebil::PresetObjectInterface
{
    Q_OBJECT

public:
    Preset(Tebil::AbstractPersistentObjectsModel *model, const QSqlRecord &record)
        : AbstractPersistentObject(model, record)
    {
    }
    const Tebil::DeviceSpecificationInterface *referencedSpecification() const override;

protected:
    // The tests change rows with SQL of their own, so writing and deleting through the object do
    // nothing.
    void deleteFromDb() override {}
    void writeToDb() override {}
    // The argument is ignored and the row is read by id(). The columns stand in the order of
    // columnList(), because values are read by number: 1 is the name and 3 the specification.
    QSqlRecord loadRecord(const QString &) override
    {
        return Tebil::selectRecord(database(), QStringLiteral("user_preset"),
                                   {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("note"),
                                    QStringLiteral("spec_id")},
                                   id());
    }
    QStringList dependentColumns(const QString &) override { return {}; }
};

//! Rows named "other" become objects that are no user presets.
class Other : public Tebil::AbstractPersistentObject
{
    Q_OBJECT

public:
    using AbstractPersistentObject::AbstractPersistentObject;

protected:
    void deleteFromDb() override {}
    void writeToDb() override {}
    QSqlRecord loadRecord(const QString &) override { return {}; }
    QStringList dependentColumns(const QString &) override { return {}; }
};

class PresetModel : public Tebil::AbstractPersistentObjectsModel
{
    Q_OBJECT

public:
    using AbstractPersistentObjectsModel::AbstractPersistentObjectsModel;
    int columnCount(const QModelIndex & = QModelIndex()) const override { return 4; }
    QString tableName() const override { return QStringLiteral("user_preset"); }
    QStringList columnList() const override
    {
        return {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("note"), QStringLiteral("spec_id")};
    }

    // Keyed by the value of spec_id. The pointers are borrowed; the fixture owns the
    // specifications.
    QMap<int, Specification *> specifications;

protected:
    // The name decides the class. Row 4 of the fixture is named "other" and has spec_id 1, the
    // same as "Loud", so the class alone is what keeps its name from counting as taken.
    ObjectHandle createObjectFromRecord(const QSqlRecord &row) override
    {
        if (row.value(1).toString() == QLatin1String("other"))
            return makeHandle(new Other(this, row));
        return makeHandle(new Preset(this, row));
    }
};

// A null column gives null and a known number gives its entry. A number without an entry gives
// null as well, since QMap::value() then returns a default pointer. In the fixture, row 3 takes
// the first path and row 1 the second.
const Tebil::DeviceSpecificationInterface *Preset::referencedSpecification() const
{
    // The cast is not checked at run time. It holds because Preset objects are created in
    // PresetModel::createObjectFromRecord(), which passes itself as the model.
    const auto *presets = static_cast<const PresetModel *>(model());
    const QVariant spec = const_cast<Preset *>(this)->valueAt(3);
    return spec.isNull() ? nullptr : presets->specifications.value(spec.toInt());
}

// Only the system and the angle vary, all else is fixed. Two calls with "A" therefore give equal
// identities, and "B" gives a different one.
DeviceIdentity speaker(const QString &system, double angle = 0.0)
{
    DeviceIdentity identity;
    identity.category = DeviceIdentity::SpeakerSystem;
    identity.vendorId = 4;
    identity.deviceTypeId = 176;
    identity.modelId = 2;
    identity.systemType = system;
    identity.clusterSetup = QStringLiteral("flown");
    identity.components = {{QStringLiteral("top"), angle}};
    return identity;
}

class NameValidator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The connection has a name of its own, which keeps it apart from the default connection.
        // TearDown() removes that name again so that the next test can add it.
        mDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("namevalidator"));
        mDb.setDatabaseName(mDir.filePath(QStringLiteral("scenario.db")));
        // A failed ASSERT in SetUp() makes GoogleTest skip the test body, so the tests can count
        // on an open database and a loaded model.
        ASSERT_TRUE(mDb.open());
        QSqlQuery q(mDb);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE user_preset (id INTEGER PRIMARY KEY, name TEXT, note TEXT, "
                                          "spec_id INTEGER)")));
        // Specification 1 and 2 are equal kinds, 3 another system, 4 has a NaN angle.
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (const auto &row : {std::make_pair(1, speaker("A")), std::make_pair(2, speaker("A")),
                                std::make_pair(3, speaker("B")), std::make_pair(4, speaker("A", nan))})
            mSpecs.insert(row.first, new Specification(row.second));
        // "Loud" refers to system A and "Soft" to system B, "Orphan" has no specification and
        // "Odd" refers to the NaN angle. No row uses specification 2 yet; two tests add "Twin" for
        // it later.
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO user_preset VALUES (1, 'Loud', NULL, 1), (2, 'Soft', NULL, 3), "
                                          "(3, 'Orphan', NULL, NULL), (4, 'other', NULL, 1), (5, 'Odd', NULL, 4)")));
        mContext = std::make_unique<Context>(mDb);
        mModel = new PresetModel(mContext.get());
        for (auto it = mSpecs.cbegin(); it != mSpecs.cend(); ++it)
            mModel->specifications.insert(it.key(), it.value());
        // Reads the table, so the rows must be in it by now.
        mModel->loadAll();
        ASSERT_EQ(mModel->rowCount(), 5);
    }

    // The order matters. The context goes first because it holds a copy of the connection handle.
    // Then the database is closed and mDb is replaced by an empty handle, since removeDatabase()
    // expects that no handle to the connection is left in use.
    void TearDown() override
    {
        mContext.reset();
        qDeleteAll(mSpecs);
        mDb.close();
        mDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("namevalidator"));
    }

    // Gives null when the object is no Preset, as for id 4. The pointer can die when the model is
    // reloaded after its row was deleted, so keep it no longer than that.
    Preset *preset(int id) const { return dynamic_cast<Preset *>(mModel->objectAt(mModel->rowOfId(id))); }

    // validate() takes the text and the cursor by reference and may change both. The text is a
    // copy and the cursor is a local placed at its end, so the caller sees just the state.
    static QValidator::State check(const QValidator &validator, QString text)
    {
        int pos = text.size();
        return validator.validate(text, pos);
    }

    // Removes its folder when the fixture is destroyed, which is after TearDown() has closed the
    // database file inside it.
    QTemporaryDir mDir;
    QSqlDatabase mDb;
    std::unique_ptr<Context> mContext;
    PresetModel *mModel = nullptr;
    // Specifications by the number that spec_id holds. The fixture owns them and TearDown()
    // deletes them.
    QMap<int, Specification *> mSpecs;
};

} // namespace

TEST_F(NameValidator, PatternOfTheDeviceType)
{
    // Built from its code point, so the test does not depend on the encoding of this source file.
    const QString uUmlaut = QString(QChar(0xFC));
    // The longest name has 22 characters. The type decides the characters: U+00FC passes without a
    // device and for 154 but not for 140 or 176, and the asterisk passes for 177 but not for 176.
    // None of the texts is a name in the fixture's table, so the pattern alone decides each case.
    const struct
    {
        int deviceType; // 0: no device set
        const char *name;
        QString text;
        bool acceptable;
    } cases[] = {
        {0, "one character", QStringLiteral("A"), true},
        {0, "empty", QString(), false},
        {0, "22 characters", QString(22, QLatin1Char('x')), true},
        {0, "23 characters", QString(23, QLatin1Char('x')), false},
        {0, "leading blank", QStringLiteral(" A"), false},
        {0, "trailing blank", QStringLiteral("A "), false},
        {0, "inner blank", QStringLiteral("A B"), true},
        {0, "latin letter", QStringLiteral("K") + uUmlaut, true},
        {154, "latin letter", QStringLiteral("K") + uUmlaut, true},
        {176, "asterisk", QStringLiteral("A*B"), false},
        {176, "latin letter", QStringLiteral("K") + uUmlaut, false},
        {177, "asterisk", QStringLiteral("A*B"), true},
        {140, "latin letter on an ASCII-only type", QStringLiteral("K") + uUmlaut, false},
        {140, "ASCII", QStringLiteral("Kue"), true},
    };
    // The devices live until the end of the test and so outlive the validator that points to them.
    std::vector<std::unique_ptr<Specification>> devices;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + std::to_string(c.deviceType));
        UserPresetLocalNameValidator v(mModel);
        if (c.deviceType) {
            devices.push_back(std::make_unique<Specification>(DeviceIdentity(), c.deviceType));
            v.setDevice(devices.back().get());
        }
        // Only Acceptable is told apart from the rest, so a refused text may be Intermediate or
        // Invalid here.
        EXPECT_EQ(check(v, c.text) == QValidator::Acceptable, c.acceptable);
    }
}

TEST_F(NameValidator, ABlankTypedAtTheLastPlaceStaysAndIsDroppedFromTheNameTaken)
{
    UserPresetLocalNameValidator v(mModel);
    const QString letters21(21, QLatin1Char('x'));
    // 21 letters and one blank make 22 characters, which still fits, so the blank may stay while
    // the user types. A second blank makes 23 and is refused outright.
    EXPECT_EQ(check(v, letters21 + " "), QValidator::Intermediate);
    EXPECT_EQ(check(v, letters21 + "  "), QValidator::Invalid);
    QString typed = letters21 + " ";
    v.fixup(typed);
    EXPECT_EQ(typed, letters21);
}

TEST_F(NameValidator, NamesTakenForTheSameKindOfDeviceAreIntermediate)
{
    UserPresetLocalNameValidator validator(mModel);
    // Created before setDevice(), otherwise the signal sent there would not be counted.
    QSignalSpy changed(&validator, &QValidator::changed);
    // A different object from specification 1 but with an equal identity: the validator compares
    // identities by value and not by pointer.
    Specification sameKind(speaker("A"), 176);
    validator.setDevice(&sameKind);
    EXPECT_EQ(changed.count(), 1);
    // Preset 1 has this name for system A. The comparison respects case, so "loud" is still free.
    EXPECT_EQ(check(validator, QStringLiteral("Loud")), QValidator::Intermediate);
    EXPECT_EQ(check(validator, QStringLiteral("loud")), QValidator::Acceptable);
    // "Soft" belongs to another system, "Orphan" to no specification, "other" is no user preset.
    EXPECT_EQ(check(validator, QStringLiteral("Soft")), QValidator::Acceptable);
    EXPECT_EQ(check(validator, QStringLiteral("Orphan")), QValidator::Acceptable);
    EXPECT_EQ(check(validator, QStringLiteral("other")), QValidator::Acceptable);
    // A NaN angle never equals, not even itself.
    EXPECT_EQ(check(validator, QStringLiteral("Odd")), QValidator::Acceptable);
    Specification odd(speaker("A", std::numeric_limits<double>::quiet_NaN()), 176);
    validator.setDevice(&odd);
    EXPECT_EQ(check(validator, QStringLiteral("Odd")), QValidator::Acceptable);

    // Switching to system B turns the results round: "Soft", which refers to specification 3, is
    // now taken and "Loud" is free.
    Specification other(speaker("B"), 176);
    validator.setDevice(&other);
    EXPECT_EQ(check(validator, QStringLiteral("Soft")), QValidator::Intermediate);
    EXPECT_EQ(check(validator, QStringLiteral("Loud")), QValidator::Acceptable);
}

TEST_F(NameValidator, TheEditedPresetKeepsItsOwnName)
{
    UserPresetLocalNameValidator validator(mModel);
    QSignalSpy changed(&validator, &QValidator::changed);
    // Without a device or edited preset the key is the identity of nothing.
    EXPECT_EQ(check(validator, QStringLiteral("Loud")), QValidator::Acceptable);

    // The row goes in behind the model's back, so reload() is needed to bring it in. It refers to
    // specification 2, a different object from 1 with an equal identity.
    QSqlQuery(mDb).exec(QStringLiteral("INSERT INTO user_preset VALUES (6, 'Twin', NULL, 2)"));
    mModel->reload();
    validator.setEditedPreset(preset(1));
    EXPECT_EQ(changed.count(), 1);
    // The edited preset is left out of the search, so its own name does not clash with itself.
    EXPECT_EQ(check(validator, QStringLiteral("Loud")), QValidator::Acceptable);
    // Specification 2 is of the same kind as the edited preset's 1.
    EXPECT_EQ(check(validator, QStringLiteral("Twin")), QValidator::Intermediate);

    // The edited preset wins over the device; clearing it gives the device back its say.
    Specification other(speaker("B"), 176);
    // The device is of system B, yet "Twin" of system A stays taken because the edited preset
    // still supplies the identity.
    validator.setDevice(&other);
    EXPECT_EQ(check(validator, QStringLiteral("Twin")), QValidator::Intermediate);
    // From here the device's system B counts, so "Twin" becomes free and "Soft" is taken.
    validator.setEditedPreset(nullptr);
    EXPECT_EQ(check(validator, QStringLiteral("Twin")), QValidator::Acceptable);
    EXPECT_EQ(check(validator, QStringLiteral("Soft")), QValidator::Intermediate);
}

TEST_F(NameValidator, DeletedObjectsCountAsNotSet)
{
    UserPresetLocalNameValidator validator(mModel);
    // Held by a pointer so that the test can delete it while the validator is still alive.
    auto device = std::make_unique<Specification>(speaker("A"), 176);
    validator.setDevice(device.get());
    EXPECT_EQ(check(validator, QStringLiteral("Loud")), QValidator::Intermediate);
    // The validator must notice the deletion by itself, as nobody calls setDevice() again. With no
    // identity left to compare, "Loud" passes.
    device.reset();
    EXPECT_EQ(check(validator, QStringLiteral("Loud")), QValidator::Acceptable);
    // The pattern of the device's type stays.
    EXPECT_NE(check(validator, QStringLiteral("A*B")), QValidator::Acceptable);

    // The edited preset's specification is the key while the preset lives.
    QSqlQuery(mDb).exec(QStringLiteral("INSERT INTO user_preset VALUES (6, 'Twin', NULL, 2)"));
    mModel->reload();
    validator.setEditedPreset(preset(1));
    EXPECT_EQ(check(validator, QStringLiteral("Twin")), QValidator::Intermediate);
    // A QPointer turns null when its object is destroyed, which lets the test prove that the
    // preset is really gone before the last check.
    QPointer<QObject> edited = preset(1);
    QSqlQuery(mDb).exec(QStringLiteral("DELETE FROM user_preset WHERE id = 1"));
    mModel->reload();
    // A deletion put off with deleteLater() waits for an event loop, which this test does not run.
    // Sending the pending events here carries it out at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(edited.isNull());
    // "Twin" is still in the table, but both the device and the edited preset are gone, so there
    // is no kind of device left for which it could be taken.
    EXPECT_EQ(check(validator, QStringLiteral("Twin")), QValidator::Acceptable);
}

#include "userpresetlocalnamevalidator_test.moc"
