/*
 * Supplies the curve tests with presets, a temporary project database and a way to compute a curve
 * synchronously. The preset repository is built once per test suite and shared through sRepo, so
 * load() works only between SetUpTestSuite() and TearDownTestSuite(). Failures are reported as
 * test failures rather than thrown.
 */
#include "curvefixture.h"

#include "tebil/devpresets/defaultdeveloperpresets.h"
#include "tebil/devpresets/developerpresetdescription.h"

#include "tebil/db/dbmanager.h"

#include "tebik/config/presetxmlreader.h"
#include "tebik/curves/spkwriter.h"
#include "tebik/preset/tree/treeitem.h"

#include "waituntil.h"

#include <QSqlError>
#include <QSqlQuery>
#include <sstream>

namespace CurveTest {

Tebik::TIAddr addr(const char *text)
{
    return Tebik::TIAddr::fromString(QString::fromLatin1(text));
}

ProjectFile::ProjectFile()
{
    // Qt keeps connections by name for the whole process, so each project needs its own name to
    // live beside another.
    static int counter = 0;
    mConnection = QStringLiteral("curves-project-%1").arg(++counter);
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), mConnection);
    db.setDatabaseName(mDir.filePath(QStringLiteral("project.tdp")));
    if (!db.open())
        ADD_FAILURE() << db.lastError().text().toStdString();
    QSqlQuery q(db);
    for (const QString &sql : Tebil::DbManager::tableStatements())
        if (!q.exec(sql))
            ADD_FAILURE() << q.lastError().text().toStdString();
}

ProjectFile::~ProjectFile()
{
    db.close();
    // removeDatabase() requires that no handle to the connection is left, so the member is
    // replaced by an empty one first.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(mConnection);
}

void ProjectFile::insert(const char *table, int id, float value, double offsetMs, const QVariant &distance)
{
    auto out = std::make_shared<std::ostringstream>();
    Tebik::SpkWriter writer(out, Tebik::SamplingMetaData(48000.0, 1025), 1);
    writer.writeData(std::vector<std::complex<float>>(1025, std::complex<float>(value, 0.0f)));
    const std::string s = out->str();
    QSqlQuery q(db);
    // A table name cannot be a bound value, hence the arg(); the values themselves are bound.
    q.prepare(QStringLiteral("INSERT INTO %1(id, name, spk, offset_ms, measurement_mic_distance) VALUES (?, 'M', ?, ?, ?)")
                  .arg(QLatin1String(table)));
    q.addBindValue(id);
    // The size is passed because binary data may contain zero bytes. An invalid distance below is
    // stored as NULL.
    q.addBindValue(QByteArray(s.data(), int(s.size())));
    q.addBindValue(offsetMs);
    q.addBindValue(distance);
    if (!q.exec())
        ADD_FAILURE() << q.lastError().text().toStdString();
}

void computeNow(Tebil::CurveCalculator &c)
{
    c.request();
    // A fatal failure here leaves this helper only; the calling test carries on.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return c.stateId() == 2; }, 2000)) << qPrintable(c.curveId().toString());
}

Tebil::DCRUniversal *CurvePresets::sRepo = nullptr;

void CurvePresets::SetUpTestSuite()
{
    Tebil::registerDeveloperPresetDescriptions();
    Tebil::initDeveloperPresetResources();
    sRepo = new Tebil::DCRUniversal();
}

void CurvePresets::TearDownTestSuite()
{
    delete sRepo;
    sRepo = nullptr;
}

std::unique_ptr<Tebik::DPreset> CurvePresets::load(const char *file)
{
    auto p = Tebik::readPresetXmlFile(QStringLiteral(":/hmxdeveloper/presets/") + QString::fromLatin1(file), sRepo);
    if (!p)
        ADD_FAILURE() << "cannot read " << file;
    return p;
}

void CurvePresets::set(Tebik::DPreset &preset, const char *address, const QVariant &value)
{
    // The address must exist in the preset, as the item is used without a check.
    preset.item(addr(address))->setValue(value);
}

} // namespace CurveTest
