/*
 * Checks how excitation spectra are found by id, decoded and shared. Ids 0 to 5 name built-in
 * spectra read from a folder, and a user spectrum has the id 1000 plus its row id in the
 * scenario's table. The repository reaches that table through a list model, keeps what it has
 * decoded, and decodes again after clearCache(), which the tests connect to the model's reset.
 * Names of unknown ids come back empty, unknown spectra throw, and a damaged built-in ends the
 * program.
 */
#include "tebil/db/models/measurementlistmodel.h"
#include "tebil/speakerdefs/components/excitationrepo.h"

#include "spkfixture.h"
#include "testutil.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The scenario's table of user spectra, with rows 3 and 7.
class UserSpectra
{
public:
    // Uses EXPECT rather than ASSERT throughout, because a fatal GoogleTest assertion returns from
    // the function and can't be used in a constructor.
    UserSpectra()
    {
        mDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("excitation-test"));
        mDb.setDatabaseName(mDir.filePath(QStringLiteral("scenario")));
        EXPECT_TRUE(mDb.open());
        QSqlQuery q(mDb);
        EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE excitation_spectra(id INTEGER PRIMARY KEY, name TEXT, "
                                          "spk BLOB, offset_ms REAL)")));
        // Inserted as 7 and then 3, while ids() must list 1003 before 1007, so the expected order
        // is not that of insertion.
        for (int id : {7, 3}) {
            q.prepare(QStringLiteral("INSERT INTO excitation_spectra(id, name, spk, offset_ms) VALUES (?, ?, ?, 0)"));
            q.addBindValue(id);
            q.addBindValue(QStringLiteral("User %1").arg(id));
            // The curve's value equals the row id, so a decoded spectrum shows which row it came
            // from.
            q.addBindValue(SpkFixture::constantSpk(float(id)));
            EXPECT_TRUE(q.exec());
        }
        model = std::make_unique<Tebil::MeasurementListModel>(QStringLiteral("excitation_spectra"), mDb);
    }
    // The order matters: the model uses the connection and goes first, then the member handle is
    // emptied, because Qt warns that a connection is still in use if removeDatabase() is called
    // while a handle exists. Removing the name lets the next test add it again.
    ~UserSpectra()
    {
        model.reset();
        mDb.close();
        mDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("excitation-test"));
    }

    // Writes straight to the table behind the model's back; the model announces nothing until
    // refresh() is called.
    void setCurve(int id, float v)
    {
        QSqlQuery q(mDb);
        q.prepare(QStringLiteral("UPDATE excitation_spectra SET spk=? WHERE id=?"));
        q.addBindValue(SpkFixture::constantSpk(v));
        q.addBindValue(id);
        EXPECT_TRUE(q.exec());
    }

    // Declared before the directory and the database, so by default it would be destroyed after
    // them; the destructor therefore resets it explicitly.
    std::unique_ptr<Tebil::MeasurementListModel> model;

private:
    QTemporaryDir mDir;
    QSqlDatabase mDb;
};

TEST(ExcitationRepo, OffersTheBuiltInsThenTheUserSpectra)
{
    UserSpectra user;
    Tebil::ExcitationRepo repo(Tebil::builtInExcitationSpectraDir(), user.model.get());
    // The listing order is not the id order: 5 comes before 4, which puts the speaker spectrum
    // next to the other IEC ones and pink noise last. Rows 3 and 7 follow as 1003 and 1007.
    EXPECT_EQ(repo.ids(), (QList<int>{0, 1, 2, 3, 5, 4, 1003, 1007}));
    EXPECT_EQ(Tebil::ExcitationRepo(Tebil::builtInExcitationSpectraDir(), nullptr).ids(),
              (QList<int>{0, 1, 2, 3, 5, 4}));

    const QStringList names{"EIA 426b", "IEC 268-1 program", "IEC 268-16:2003 female", "IEC 268-16:2003 male",
                            "Pink Noise", "IEC 268-16:2020 speaker"};
    for (int id = 0; id < 6; ++id)
        EXPECT_EQ(repo.name(id), names.at(id));
    EXPECT_EQ(repo.name(1007), QStringLiteral("User 7"));
    // 1004 is in the user range, but the table has no row 4; the name is empty and nothing is
    // thrown.
    EXPECT_EQ(repo.name(1004), QString());
    // Ids below 1000 that name no built-in spectrum name nothing.
    EXPECT_EQ(repo.name(6), QString());
    EXPECT_EQ(repo.name(-1), QString());
}

TEST(ExcitationRepo, EveryBuiltInSpectrumHasTheFullGrid)
{
    Tebil::ExcitationRepo repo(Tebil::builtInExcitationSpectraDir(), nullptr);
    QList<double> powers;
    for (int id = 0; id < 6; ++id) {
        const auto spectrum = repo.spectrum(id);
        ASSERT_NE(spectrum, nullptr);
        EXPECT_EQ(spectrum->values.size(), 131073u) << id;
        EXPECT_EQ(spectrum->meta.nSamples, 131073u) << id;
        EXPECT_EQ(spectrum->meta.sr, 48000.0) << id;
        EXPECT_TRUE(std::isfinite(spectrum->power) && spectrum->power > 0.0) << id;
        // Two ids that led to the same data would have equal power, so distinct powers show that
        // each id has its own spectrum.
        EXPECT_FALSE(powers.contains(spectrum->power)) << "spectrum " << id << " repeats another";
        powers.append(spectrum->power);
        // Built-ins are shared, not read again.
        EXPECT_EQ(repo.spectrum(id), spectrum);
    }
}

TEST(ExcitationRepo, RepositoriesShareOneReadingOfTheCompiledInSpectraOnly)
{
    // Every open scenario, and every file only probed for its summary, makes a repository.
    const Tebil::ExcitationRepo first(Tebil::builtInExcitationSpectraDir(), nullptr);
    const Tebil::ExcitationRepo second(Tebil::builtInExcitationSpectraDir(), nullptr);
    // Compares the pointers, not the values: both repositories must hand out the same object.
    for (int id = 0; id < 6; ++id)
        EXPECT_EQ(first.spectrum(id), second.spectrum(id)) << id;

    // A folder on disk may change between two repositories.
    QTemporaryDir dir;
    const QStringList files = Tebil::ExcitationRepo::builtInFileNames();
    // All six files get the same curve, so the inequality below can only come from separate
    // objects, not from different content.
    for (const QString &file : files)
        ZuvTest::writeFile(dir, file, SpkFixture::constantSpk(1.0f));
    const Tebil::ExcitationRepo before(QDir(dir.path()), nullptr);
    const Tebil::ExcitationRepo after(QDir(dir.path()), nullptr);
    for (int id = 0; id < 6; ++id)
        EXPECT_NE(before.spectrum(id), after.spectrum(id)) << id;
}

TEST(ExcitationRepo, UnknownIdsThrowWithTheIdUnsigned)
{
    Tebil::ExcitationRepo repo(Tebil::builtInExcitationSpectraDir(), nullptr);
    // The message prints the id as a 32-bit unsigned number, so -1 becomes 4294967295, which is
    // 2^32 - 1. 6 is the first id after the built-ins and 999 the last before the user range.
    const QList<QPair<int, QString>> cases{{6, "6"}, {999, "999"}, {-1, "4294967295"}};
    for (const auto &c : cases) {
        try {
            repo.spectrum(c.first);
            // Reached only if spectrum() returned; without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << c.first << " did not throw";
        } catch (const Tebil::UnknownExcitationId &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Unknown excitation spectrum id ") + c.second);
        }
    }
}

TEST(ExcitationRepo, DecodesAUserSpectrumOnceUntilTheModelResets)
{
    UserSpectra user;
    Tebil::ExcitationRepo repo(Tebil::builtInExcitationSpectraDir(), user.model.get());
    // As the scenario does it.
    QObject::connect(user.model.get(), &QAbstractItemModel::modelReset, [&repo] { repo.clearCache(); });

    const auto first = repo.spectrum(1003);
    ASSERT_EQ(first->values.size(), 17u);
    EXPECT_EQ(first->values.front(), std::complex<float>(3.0f, 0.0f));
    user.setCurve(3, 5.0f);
    // The table already holds 5, but the cached object is returned because the model has not been
    // reset.
    EXPECT_EQ(repo.spectrum(1003), first);

    // Resets the model, which clears the repository's cache through the connection above; the next
    // request decodes the row again and sees 5.
    user.model->refresh();
    const auto again = repo.spectrum(1003);
    EXPECT_NE(again, first);
    EXPECT_EQ(again->values.front(), std::complex<float>(5.0f, 0.0f));
    // A spectrum handed out stays valid after the cache is cleared.
    EXPECT_EQ(first->values.front(), std::complex<float>(3.0f, 0.0f));
    // Row 7 was never changed, so its curve still has the value 7 after the reset.
    EXPECT_EQ(repo.spectrum(1007)->values.front(), std::complex<float>(7.0f, 0.0f));
}

TEST(ExcitationRepo, UserIdsAreRowIdsAboveAThousand)
{
    // 1000 is the first user id and maps to row 0; below it there is no row at all, which an empty
    // optional tells apart from row 0.
    EXPECT_FALSE(Tebil::ExcitationRepo::userRowId(999).has_value());
    EXPECT_EQ(Tebil::ExcitationRepo::userRowId(1000), 0);
    EXPECT_EQ(Tebil::ExcitationRepo::userRowId(1007), 7);
    EXPECT_EQ(Tebil::ExcitationRepo::idOfUserRow(7), 1007);
}

TEST(ExcitationRepoDeathTest, AnUnreadableBuiltInEndsTheProgram)
{
    QTemporaryDir dir;
    const QByteArray good = SpkFixture::constantSpk(1.0f);
    const QStringList files = Tebil::ExcitationRepo::builtInFileNames();
    // Writes six valid files first, so the one replaced afterwards is the only reason for the
    // failure.
    for (const QString &file : files)
        ZuvTest::writeFile(dir, file, good);
    // The fourth one is cut inside its channel data.
    ZuvTest::writeFile(dir, files.at(3), good.left(good.size() - 8));
    // Constructing the repository is enough to fail: built-ins are read there, not at the first
    // spectrum() call.
    EXPECT_DEATH(Tebil::ExcitationRepo(QDir(dir.path()), nullptr), "Failed reading SPK for Excitation Spectrum");
}

} // namespace
