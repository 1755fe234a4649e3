// Designer projects (".hmxp") and definition data (".ddd") opened by menu,
// drop or command line: a bad file is refused with a status the windows word
// as a message, and nothing is written.
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/defaultflatmeasurementlistmodel.h"
#include "tebil/db/projectsettings.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/curves/spkwriter.h"

#include "badfiles.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sstream>

using Tebil::DbManager;
using ZuvTest::BadFile;

namespace {

// Builds the repository on first use and keeps it until the program ends. The two registrations
// run once, ahead of the constructor.
const Tebil::DCRUniversal &repository()
{
    static const std::unique_ptr<Tebil::DCRUniversal> repo = [] {
        Tebik::registerXwBinaryMappers();
        Tebik::registerPresetConversion();
        return std::make_unique<Tebil::DCRUniversal>();
    }();
    return *repo;
}

// A file that can't be opened gives the same empty result as an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

//! One channel of 8193 bins, as the measurement lists take them.
QByteArray validSpk()
{
    auto stream = std::make_shared<std::ostringstream>();
    {
        // The inner scope destroys the writer before the stream is read, so anything it writes on
        // destruction is in the bytes. The shared pointer keeps the stream alive past that point.
        Tebik::SpkWriter writer(stream, Tebik::SamplingMetaData(48000.0, 8193), 1);
        writer.writeData(std::vector<std::complex<float>>(8193, {1.0f, 0.0f}));
    }
    const std::string bytes = stream->str();
    return QByteArray(bytes.data(), int(bytes.size()));
}

//! A saved project, or its definition data export, with a measurement that gives the file some pages.
QByteArray validFile(bool ddd)
{
    // Declared first so that it is destroyed last: the query and the manager are gone before the
    // folder is deleted.
    QTemporaryDir dir;
    const std::unique_ptr<DbManager> manager =
        DbManager::createWorkingProject(&repository(), nullptr, dir.filePath(QStringLiteral("project")));
    QSqlQuery query(manager->connection());
    query.exec(QStringLiteral("UPDATE project_settings SET device_type_id=160, vendor_id=4, model_id=3, model_name='Tower';"));
    for (int id = 1; id <= 3; ++id) {
        query.prepare(QStringLiteral("INSERT INTO measurements(id, name, spk, offset_ms) VALUES (?, 'm', ?, 0);"));
        query.addBindValue(id);
        query.addBindValue(validSpk());
        EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }
    // The SQL above went past the settings object, so cached values are dropped before the export
    // or save.
    manager->projectSettings()->clearCache();
    const QString path = dir.filePath(QStringLiteral("valid"));
    // exportDdd() reports success as 0, save() as true.
    if (ddd)
        EXPECT_EQ(manager->exportDdd(path, false, false, false), 0);
    else
        EXPECT_TRUE(manager->save(path));
    return readAll(path);
}

// Empty, but a type of its own, since a TEST_P suite is instantiated by its fixture's name.
class MeasurementBadFile : public ::testing::TestWithParam<BadFile>
{
};

class DesignerProjectBadFile : public ::testing::TestWithParam<BadFile>
{
};

class DefinitionDataBadFile : public ::testing::TestWithParam<BadFile>
{
};

} // namespace

TEST_P(DesignerProjectBadFile, IsRefusedWithAStatusTextAndWritesNothing)
{
    ZUV_SKIP_UNREADABLE_AS_ROOT(GetParam());
    const ZuvTest::BadFileFolder folder(GetParam(), QStringLiteral("project.hmxp"), validFile(false));
    const auto before = folder.snapshot();
    // Read after the valid file is built, so that the cost of building it is not charged to the
    // probe.
    const qint64 memory = ZuvTest::peakMemory();

    const Tebil::ProjectFileInfo info = DbManager::probeProjectFile(&repository(), folder.path());

    // Okay and DemoVersion are both ruled out; any other status counts as a refusal, provided it
    // has a text.
    EXPECT_NE(info.status, DbManager::Okay);
    EXPECT_NE(info.status, DbManager::DemoVersion);
    EXPECT_FALSE(DbManager::statusText(info.status).isEmpty()) << info.status;
    EXPECT_EQ(folder.snapshot(), before);
    EXPECT_LT(ZuvTest::peakMemory() - memory, ZuvTest::badFileMemoryAllowance);
}

TEST_P(DefinitionDataBadFile, IsRefusedAndWritesNothing)
{
    ZUV_SKIP_UNREADABLE_AS_ROOT(GetParam());
    const ZuvTest::BadFileFolder folder(GetParam(), QStringLiteral("device.ddd"), validFile(true));
    const auto before = folder.snapshot();
    const qint64 memory = ZuvTest::peakMemory();

    // As the window opens it: a file that throws, has another status or fails its signature is refused.
    bool accepted = false;
    try {
        // The manager lives only inside the try block, so it is destroyed before the folder is
        // compared, and a write made while closing would show too. The checks stop at the first
        // that fails, which keeps a null manager from being used.
        const std::unique_ptr<DbManager> db = DbManager::openReadOnly(&repository(), folder.path());
        accepted = db && db->projectStatus() == DbManager::Okay && db->checkDddSignature();
    } catch (const std::exception &) {
    }

    EXPECT_FALSE(accepted);
    EXPECT_EQ(folder.snapshot(), before);
    EXPECT_LT(ZuvTest::peakMemory() - memory, ZuvTest::badFileMemoryAllowance);
}

TEST_P(MeasurementBadFile, ImportThrowsAddsNoRowAndWritesNothing)
{
    ZUV_SKIP_UNREADABLE_AS_ROOT(GetParam());
    QTemporaryDir dir;
    // The project sits in a temporary folder of its own, so its own writes don't disturb the
    // snapshot of the folder with the bad file.
    const std::unique_ptr<DbManager> manager =
        DbManager::createWorkingProject(&repository(), nullptr, dir.filePath(QStringLiteral("project")));
    Tebil::MeasurementListModel *measurements = manager->measurementsModel();
    const int rows = measurements->rowCount();
    const ZuvTest::BadFileFolder folder(GetParam(), QStringLiteral("measured.spk"), validSpk());
    const auto before = folder.snapshot();
    const qint64 memory = ZuvTest::peakMemory();

    // The window words each of the readers' errors as its message.
    EXPECT_THROW(measurements->importSpkFile(folder.path()), std::exception);

    // The exception alone isn't enough: a row added before the throw would still be in the list.
    EXPECT_EQ(measurements->rowCount(), rows);
    EXPECT_EQ(folder.snapshot(), before);
    EXPECT_LT(ZuvTest::peakMemory() - memory, ZuvTest::badFileMemoryAllowance);
}

// All three suites take the same list of bad files; the prefix can repeat because the suite names
// differ.
INSTANTIATE_TEST_SUITE_P(EveryKind, MeasurementBadFile, ::testing::ValuesIn(ZuvTest::allBadFiles),
                         ZuvTest::badFileTestName);
INSTANTIATE_TEST_SUITE_P(EveryKind, DesignerProjectBadFile, ::testing::ValuesIn(ZuvTest::allBadFiles),
                         ZuvTest::badFileTestName);
INSTANTIATE_TEST_SUITE_P(EveryKind, DefinitionDataBadFile, ::testing::ValuesIn(ZuvTest::allBadFiles),
                         ZuvTest::badFileTestName);
