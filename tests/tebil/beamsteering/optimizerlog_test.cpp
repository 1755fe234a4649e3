// The MOM log: the directory switch, the record a stage fills through its
// generation handler, and the files as written, read back with QJsonDocument.

#include "tebil/beamsteering/optimizerlog.h"

#include "logcapture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>


using namespace Tebil::Mom;

namespace {

//! Captures messages and leaves logging off behind it.
class MomLog : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without a usable
    // directory.
    void SetUp() override { ASSERT_TRUE(mDir.isValid()); }
    // The log directory is state shared by the whole process. GoogleTest calls this after a failed
    // test too, so the setting does not leak into the next one.
    void TearDown() override { setMomLogDirectory(QString()); }

    QTemporaryDir mDir;
    ZuvTest::LogCapture mLog;
};

// A file that cannot be opened or parsed gives an empty object. Callers therefore check for an
// expected key, which also proves that the file exists.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Month, day, hour, minute and second have one digit each, so the file names show whether the
// fields are padded with zeros. The stamp falls on a whole second.
const QDateTime kStamp(QDate(2024, 2, 5), QTime(9, 3, 1));

} // namespace

TEST_F(MomLog, NothingIsCollectedOrWrittenWithoutADirectory)
{
    const QString before = QDir::currentPath();
    for (const QString &value : {QString(), QStringLiteral("")}) {
        setMomLogDirectory(value);
        JsonDELogger log(OptimizerParams(), kStamp);
        EXPECT_FALSE(log.collecting());
        // The handler has two overloads, one for Armadillo types and one for nested standard
        // vectors, and both must drop their entries while nothing is collected.
        log(1, arma::mat(2, 3, arma::fill::ones), arma::vec{1.0, 2.0});
        log(2, std::vector<std::vector<double>>{{1.0}}, std::vector<double>{0.5});
        EXPECT_TRUE(log.data->isEmpty());
        // A writer that took a bare file name would put the file into the current directory.
        // Moving that to the empty temporary directory makes such a file visible to the check
        // below.
        QDir::setCurrent(mDir.path());
        log.writeToFile(QStringLiteral("DE-pop-BB-%1.json"));
        EXPECT_TRUE(QDir(mDir.path()).entryList(QDir::Files).isEmpty());
    }
    // The current directory belongs to the process, and this one is deleted with the fixture.
    QDir::setCurrent(before);
    EXPECT_EQ(mLog.count(QtCriticalMsg, QString()), 0);
}

TEST_F(MomLog, SettingTheDirectoryAnnouncesIt)
{
    setMomLogDirectory(mDir.path());
    EXPECT_EQ(momLogDirectory(), mDir.path());
    EXPECT_EQ(mLog.count(QtDebugMsg, QStringLiteral("Writing MOM Log output to \"%1\"").arg(mDir.path())), 1);
}

TEST_F(MomLog, RecordsAreWrittenSortedIndentedAndSharedBetweenCopies)
{
    setMomLogDirectory(mDir.path());
    OptimizerParams params;
    params.n_beams = 2;
    const JsonDELogger log(params, kStamp);
    EXPECT_TRUE(log.summary.isEmpty());
    EXPECT_EQ(log.meta, params.toJson());

    // The handler a search receives is a copy; its entries land in the stage's record.
    const JsonDELogger handler = log;
    // Each row of the matrix is one candidate and the vector holds one value per row: three
    // candidates of two values here.
    handler(1, arma::mat{{0.5, -1.25}, {2.0, 3.0}, {0.0, 1e-9}}, arma::vec{3.5, 1.0, 2.0});
    handler(2, std::vector<std::vector<double>>{{0.25, 0.75}}, std::vector<double>{0.125});
    // This copy refers to the same record but has its own enabled flag. Its call adds nothing, and
    // the other two loggers are unaffected.
    JsonDELogger disabled = log;
    disabled.enabled = false;
    disabled(3, arma::mat(1, 2, arma::fill::zeros), arma::vec{9.0});
    ASSERT_EQ(log.data->size(), 2);

    log.writeToFile(QStringLiteral("DE-pop-BB-%1.json"));
    const QString path = QDir(mDir.path()).filePath(QStringLiteral("DE-pop-BB-2024-02-05T09_03_01.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray text = file.readAll();
    // The bytes are compared as written, so line ends must be plain newlines on Windows as well.
    EXPECT_FALSE(text.contains('\r'));
    // The keys come out in alphabetical order with four spaces per level, so data stands first
    // although it is by far the longest part.
    EXPECT_TRUE(text.startsWith("{\n    \"data\": [\n        {\n            \"gen\": 1,\n"));
    const int data = text.indexOf("\"data\"");
    const int meta = text.indexOf("\"meta\"");
    const int summary = text.indexOf("\"summary\"");
    EXPECT_LT(data, meta);
    EXPECT_LT(meta, summary);
    // Even an empty summary is written, with its braces on two lines, and the file ends with a
    // newline.
    EXPECT_TRUE(text.contains("    \"summary\": {\n    }\n}\n"));

    const QJsonObject doc = QJsonDocument::fromJson(text).object();
    EXPECT_EQ(doc.keys(), (QStringList{"data", "meta", "summary"}));
    EXPECT_EQ(doc.value("meta").toObject(), params.toJson());
    const QJsonArray entries = doc.value("data").toArray();
    ASSERT_EQ(entries.size(), 2);
    const QJsonObject first = entries[0].toObject();
    EXPECT_EQ(first.keys(), (QStringList{"gen", "vals", "xs"}));
    EXPECT_EQ(first.value("gen").toInt(), 1);
    // The values keep the order in which the handler received them; only object keys are sorted.
    // Sorting them would break their link to the rows of xs.
    EXPECT_EQ(first.value("vals").toArray(), (QJsonArray{3.5, 1.0, 2.0}));
    const QJsonArray xs = first.value("xs").toArray();
    ASSERT_EQ(xs.size(), 3);
    EXPECT_EQ(xs[0].toArray(), (QJsonArray{0.5, -1.25}));
    // The small value has to come back exactly, so numbers are not rounded to a fixed count of
    // decimals.
    EXPECT_EQ(xs[2].toArray(), (QJsonArray{0.0, 1e-9}));
    EXPECT_EQ(entries[1].toObject().value("xs").toArray()[0].toArray(), (QJsonArray{0.25, 0.75}));
}

TEST_F(MomLog, FileNamesAndTheLaterOfTwoStagesInOneSecond)
{
    setMomLogDirectory(mDir.path());
    struct Case
    {
        QString name;
        // Zero or less means that the stage has no frequency and its name only a place for the
        // time.
        double frequency;
        const char *expected;
    };
    const Case cases[] = {
        {QStringLiteral("DE-pop-fs-%2-%1.json"), 80.0, "DE-pop-fs-2024-02-05T09_03_01-00080.json"},
        {QStringLiteral("DE-pop-fs-%2-%1.json"), 125.4, "DE-pop-fs-2024-02-05T09_03_01-00125.json"},
        {QStringLiteral("DE-pop-fs-%2-%1.json"), 20000.0, "DE-pop-fs-2024-02-05T09_03_01-20000.json"},
        {QStringLiteral("DE-pop-basefreq-%1.json"), -1.0, "DE-pop-basefreq-2024-02-05T09_03_01.json"},
    };
    for (const Case &c : cases) {
        const JsonDELogger log(OptimizerParams(), kStamp);
        // QString::arg replaces the lowest numbered marker left. The frequency therefore goes into
        // %1 here, padded to five digits, and %2 remains for the time that writeToFile fills in:
        // 80 Hz ends up behind the time as 00080.
        log.writeToFile(c.frequency > 0 ? c.name.arg(momLogFrequency(c.frequency)) : c.name);
        const QJsonObject doc = readJson(QDir(mDir.path()).filePath(c.expected));
        EXPECT_TRUE(doc.contains("data")) << c.expected;
        // No generation was recorded, yet the file is written, with an empty array.
        EXPECT_TRUE(doc.value("data").toArray().isEmpty()) << c.expected;
    }

    // Two stages started in the same second: the later file replaces the earlier.
    OptimizerParams first;
    // The two population sizes serve as marks that tell which stage's parameters are in the file.
    first.go_population = 11;
    OptimizerParams second;
    second.go_population = 22;
    // 100 ms and 900 ms after a whole second are still the same second, and the name goes no
    // finer, so both stages write to one file.
    const JsonDELogger a(first, kStamp.addMSecs(100));
    a(1, arma::mat(4, 2, arma::fill::ones), arma::vec(4, arma::fill::ones));
    a.writeToFile(QStringLiteral("DE-pop-BB-%1.json"));
    const JsonDELogger b(second, kStamp.addMSecs(900));
    b.writeToFile(QStringLiteral("DE-pop-BB-%1.json"));
    const QJsonObject doc = readJson(QDir(mDir.path()).filePath("DE-pop-BB-2024-02-05T09_03_01.json"));
    EXPECT_EQ(doc.value("meta").toObject().value("go_population").toInt(), 22);
    // The first stage had recorded a generation. The empty array shows that its file was replaced
    // as a whole and not merged.
    EXPECT_TRUE(doc.value("data").toArray().isEmpty());
    EXPECT_EQ(mLog.count(QtCriticalMsg, QString()), 0);
}

TEST_F(MomLog, AMissingDirectoryIsReportedPerStageAndNotCreated)
{
    // A path inside the temporary directory that is deliberately not created.
    const QString missing = QDir(mDir.path()).filePath(QStringLiteral("not-there"));
    setMomLogDirectory(missing);
    const JsonDELogger log(OptimizerParams(), kStamp);
    log(1, arma::mat(1, 1, arma::fill::zeros), arma::vec{0.0});
    log.writeToFile(QStringLiteral("DE-pop-BB-%1.json"));
    log.writeToFile(QStringLiteral("DE-pop-basefreq-%1.json"));
    EXPECT_FALSE(QDir(missing).exists());
    // One message per attempted write: the second stage reports again and is not silenced by the
    // first.
    EXPECT_EQ(mLog.count(QtCriticalMsg, QStringLiteral("Cannot write to")), 2);
    // The message names the absolute path of the file, so a wrong setting can be traced from the
    // message alone.
    EXPECT_EQ(mLog.count(QtCriticalMsg, QStringLiteral("Cannot write to \"%1\"")
                                            .arg(QDir(missing).absoluteFilePath("DE-pop-BB-2024-02-05T09_03_01.json"))),
              1);
}

TEST_F(MomLog, ARelativeDirectoryResolvesAgainstTheCurrentDirectory)
{
    QDir(mDir.path()).mkdir(QStringLiteral("logs"));
    const QString before = QDir::currentPath();
    QDir::setCurrent(mDir.path());
    setMomLogDirectory(QStringLiteral("logs"));
    JsonDELogger(OptimizerParams(), kStamp).writeToFile(QStringLiteral("DE-pop-BB-%1.json"));
    // Restored before the check, which uses an absolute path. A failure then leaves the process
    // where it was.
    QDir::setCurrent(before);
    EXPECT_TRUE(QFile::exists(QDir(mDir.path()).filePath("logs/DE-pop-BB-2024-02-05T09_03_01.json")));
}
