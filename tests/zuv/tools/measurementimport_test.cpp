/*
 * Exercises curve import end to end: files are written to a temporary directory, imported, and
 * checked through the returned row id, the SQLite table and the recorded user interaction. A
 * scripted prompt stands in for the file dialog, message boxes and text import dialog, so the
 * tests run without user input. The fixture gives each test its own settings location, database
 * and prompt, which must be in place before an import starts. Most tests enter through choose(),
 * which also covers the remembered path; the suffix test passes paths straight to the importer
 * instead.
 */
#include "measurementfiles.h"

#include "zuv/tools/measurementimport.h"
#include "zuv/tools/textfilecurveimportdialog.h"

#include "tebik/curves/spkwriter.h"
#include "tebik/preset/util/exception.h"
#include "tebik/widgets/prompt.h"
#include "tebil/db/models/measurementlistmodel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace MF = MeasurementFiles;

namespace {

const char *const kKey = "measurementPath";

//! Answers the file dialog with a chosen path, records boxes and runs the
//! text import dialog by pressing Ok when it can (or cancels it).
class ScriptedPrompt : public Tebik::Prompt
{
public:
    struct Box
    {
        QString title, text;
    };
    // Returned as the chosen file; an empty string plays the part of a cancelled file dialog.
    QString answer;
    bool acceptDialog = true;
    int dialogs = 0;
    // Holds the label text of the latest dialog and is not reset between imports.
    QString dialogStatus;
    QString askedDirectory, askedCaption, askedFilter;
    QList<Box> boxes;

    // Installation is global, so only one instance may be alive at a time; the destructor takes it
    // out again before the next test builds its own.
    ScriptedPrompt() { Tebik::Prompt::install(this); }
    ~ScriptedPrompt() override { Tebik::Prompt::install(nullptr); }

    QString getOpenFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter) override
    {
        askedCaption = caption;
        askedDirectory = directory;
        askedFilter = filter;
        return answer;
    }
    void critical(QWidget *, const QString &title, const QString &text, Qt::TextFormat) override { boxes.append({title, text}); }
    int execDialog(QDialog &dialog) override
    {
        // The status is read before a button is pressed, so it shows the state in which the dialog
        // opened. The dialog must contain a label named statusLabel and a button box with an Ok
        // button, because the lookups are dereferenced directly.
        ++dialogs;
        dialogStatus = dialog.findChild<QLabel *>(QStringLiteral("statusLabel"))->text();
        QPushButton *ok = dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        // A disabled Ok button leads to rejection even when acceptDialog is true, which lets a
        // test prove that unusable data cannot be accepted.
        if (acceptDialog && ok->isEnabled())
            ok->click();
        else
            dialog.reject();
        return dialog.result();
    }
};

float one(int) { return 1.0f; }
float zero(int) { return 0.0f; }

class MeasurementImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Default-constructed QSettings objects take their names, format and location from these
        // calls, so they come before the first QSettings() and keep the tests out of the user's
        // real settings.
        QCoreApplication::setOrganizationName(QStringLiteral("zuv-tests"));
        QCoreApplication::setApplicationName(QStringLiteral("measurementimport"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
        QSettings().clear();

        // Qt connection names are process-wide, and adding one under an existing name replaces the
        // old connection, hence a new number for each test.
        connection = QStringLiteral("measurementimport%1").arg(++sConnection);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(dir.filePath(QStringLiteral("project.db")));
            ASSERT_TRUE(db.open());
            QSqlQuery(db).exec(QStringLiteral(
                "CREATE TABLE measurements (id INTEGER PRIMARY KEY, name TEXT NOT NULL, spk BLOB NOT NULL, "
                "offset_ms REAL NOT NULL, measurement_voltage REAL NOT NULL DEFAULT 2.83, "
                "measurement_mic_distance REAL, metadata TEXT)"));
        }
        list = std::make_unique<Tebil::MeasurementListModel>(QStringLiteral("measurements"),
                                                             QSqlDatabase::database(connection));
    }
    void TearDown() override
    {
        // The model goes first because it was built on this connection, and Qt wants no users left
        // when a connection is removed.
        list.reset();
        QSqlDatabase::removeDatabase(connection);
    }

    QString put(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString storedName(int id) const
    {
        QSqlQuery query(QSqlDatabase::database(connection));
        query.prepare(QStringLiteral("SELECT name FROM measurements WHERE id=?"));
        query.addBindValue(id);
        // The marker keeps a missing row or failed query distinct from a row whose name is empty.
        return query.exec() && query.next() ? query.value(0).toString() : QStringLiteral("<none>");
    }
    int choose(const QString &path)
    {
        prompt.answer = path;
        return Zuv::Sui::importCurveFiles(QStringLiteral("Import Measurement"), list.get(), nullptr,
                                          QString::fromLatin1(kKey));
    }
    // Spreads n rows evenly from 0 to 24, both ends included: n = 17 gives steps of 24/16 = 1.5,
    // so row 3 reads "4.5,0.5,0". Needs n of at least 2, since n - 1 is the divisor.
    static QByteArray textRows(int n)
    {
        QByteArray out;
        for (int i = 0; i < n; ++i)
            out += QByteArray::number(24.0 * i / (n - 1)) + ",0.5,0\n";
        return out;
    }
    // Spacing is chosen so that the last bin lands on 24: 17 bins give 1.5, which the suffix test
    // expects back as a 48000 rate. One bin would divide by zero, so that case calls MF::frq
    // directly.
    static QByteArray frq(qint32 bins) { return MF::frq(24.0f / float(bins - 1), bins, {{1000.0f, 0.0f}}); }

    static int sConnection;
    QTemporaryDir dir;
    QString connection;
    std::unique_ptr<Tebil::MeasurementListModel> list;
    ScriptedPrompt prompt;
};

int MeasurementImport::sConnection = 0;

TEST_F(MeasurementImport, SuffixChoosesTheReaderIgnoringCase)
{
    {
        // The inner scope destroys the writer before the import opens its file.
        Tebik::SpkWriter writer(dir.filePath(QStringLiteral("Curve.SPK")).toStdString(),
                                Tebik::SamplingMetaData(48000.0, 17), 1);
        writer.writeData(std::vector<std::complex<float>>(17, {1.0f, 0.0f}));
    }
    // A single 1 followed by zeros has a flat spectrum of 1+0i, and 32 samples give 32/2 + 1 = 17
    // bins, matching the other formats.
    std::vector<float> samples(32, 0.0f);
    samples[0] = 1.0f;
    const struct
    {
        QString path;
        const char *name;
        double rate;
    } cases[] = {
        {dir.filePath(QStringLiteral("Curve.SPK")), "Curve", 48000.0},
        {put(QStringLiteral("room.Frq"), frq(17)), "room", 48000.0},
        {put(QStringLiteral("box.MLS"), MF::mls(627, 32, 44100, one, zero)), "box", 44100.0},
        {put(QStringLiteral("pocket.crp"), MF::crp(32, 96000, 0, 0, 32, samples)), "pocket", 96000.0},
    };
    for (const auto &c : cases) {
        const int id = Zuv::Sui::importCurveFile(c.path, list.get(), nullptr);
        ASSERT_GE(id, 0) << c.name;
        EXPECT_EQ(storedName(id), c.name);
        const Tebik::ComplexCurve curve = list->curve(id);
        EXPECT_EQ(curve.samplingData.sr, c.rate) << c.name;
        EXPECT_EQ(curve.samplingData.nSamples, 17u) << c.name;
        EXPECT_EQ(curve.values[0], std::complex<float>(1.0f, 0.0f)) << c.name;
    }
    EXPECT_EQ(prompt.dialogs, 0);
}

TEST_F(MeasurementImport, SettingsFollowOnlySuccess)
{
    EXPECT_EQ(choose(QString()), -1);
    EXPECT_FALSE(QSettings().contains(QString::fromLatin1(kKey)));
    EXPECT_EQ(prompt.askedCaption, "Import Measurement");
    EXPECT_TRUE(prompt.askedFilter.startsWith("SPK files (*.spk);;MLSSA frequency domain files (*.frq);;"));
    EXPECT_TRUE(prompt.boxes.isEmpty());

    const QString bad = put(QStringLiteral("bad.frq"), QByteArray("nope"));
    EXPECT_EQ(choose(bad), -1);
    EXPECT_FALSE(QSettings().contains(QString::fromLatin1(kKey)));

    const QString good = put(QStringLiteral("good.frq"), frq(17));
    EXPECT_GE(choose(good), 0);
    EXPECT_EQ(QSettings().value(QString::fromLatin1(kKey)).toString(), good);
    // Only the starting directory matters here: the path stored by the successful import is
    // offered to the next file dialog.
    choose(QString());
    EXPECT_EQ(prompt.askedDirectory, good);
}

TEST_F(MeasurementImport, EveryFailureShowsItsBox)
{
    const QString p = dir.path() + QLatin1Char('/');
    const struct
    {
        QString path;
        QString text;
    } cases[] = {
        {put(QStringLiteral("a.spk"), "short"), "The measurements in " + p + "a.spk could not be read."},
        {put(QStringLiteral("b.frq"), "nope"), "The MLSSA file " + p + "b.frq could not be read."},
        {put(QStringLiteral("c.mls"), "nope"), "The CLIO file " + p + "c.mls could not be read."},
        {put(QStringLiteral("d.crp"), "nope"), "The CLIO Pocket file " + p + "d.crp could not be read."},
        {p + "missing.txt", "The file " + p + "missing.txt could not be read: File open failed."},
        {put(QStringLiteral("e.frq"), frq(16)),
         "The file " + p + "e.frq could not be imported due to an unsupported frequency vector size."},
        // One bin has no spacing: refused, not stored.
        {put(QStringLiteral("f.frq"), MF::frq(1.0f, 1, {{1000.0f, 0.0f}})),
         "The file " + p + "f.frq could not be imported due to an unsupported frequency vector size."},
    };
    for (const auto &c : cases) {
        prompt.boxes.clear();
        EXPECT_EQ(choose(c.path), -1);
        ASSERT_EQ(prompt.boxes.size(), 1) << qPrintable(c.path);
        EXPECT_EQ(prompt.boxes[0].title, "Import Error");
        EXPECT_EQ(prompt.boxes[0].text, c.text);
    }
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(prompt.dialogs, 0);

    // The trigger makes each insert fail, so a readable 17-bin file gets as far as storage and
    // reaches the last error message. It is created after the row count check and lives only in
    // this test's database.
    QSqlQuery(QSqlDatabase::database(connection))
        .exec(QStringLiteral("CREATE TRIGGER no_rows BEFORE INSERT ON measurements BEGIN SELECT RAISE(FAIL, 'x'); END"));
    prompt.boxes.clear();
    EXPECT_EQ(choose(put(QStringLiteral("g.frq"), frq(17))), -1);
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes[0].text, "The measurements could not be imported into our project.");
}

TEST_F(MeasurementImport, TextFilesGoThroughTheDialog)
{
    const QString path = put(QStringLiteral("room.txt"), textRows(17));
    prompt.acceptDialog = false;
    EXPECT_EQ(choose(path), -1);
    EXPECT_EQ(prompt.dialogs, 1);
    // Cancelling is no error: the result is -1, but no box appears and no row is stored.
    EXPECT_TRUE(prompt.boxes.isEmpty());
    EXPECT_EQ(list->rowCount(), 0);

    prompt.acceptDialog = true;
    const int id = choose(path);
    ASSERT_GE(id, 0);
    EXPECT_EQ(prompt.dialogStatus, "Ready for import");
    // Text imports keep the suffix in the stored name, unlike the binary formats, where "room.Frq"
    // becomes "room".
    EXPECT_EQ(storedName(id), "room.txt");
    EXPECT_EQ(list->curve(id).values[3], std::complex<float>(0.5f, 0.0f));

    // A table that is not ready cannot be accepted.
    EXPECT_EQ(choose(put(QStringLiteral("short.csv"), textRows(16))), -1);
    EXPECT_EQ(prompt.dialogStatus, "Number of samples needs to be 16*N+1");
    EXPECT_TRUE(prompt.boxes.isEmpty());
}

} // namespace
