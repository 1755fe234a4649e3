#include "presetmanagerfixture.h"

#include "tebil/curves/signalflowsim.h"
#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/devconfig/presetlistservices.h"
#include "tebil/devpresets/defaultdeveloperpresets.h"
#include "tebil/devpresets/developerpresetdescription.h"

#include "waituntil.h"

#include <QThreadPool>

namespace DesignerTest {

Tebik::TIAddr addr(const char *text)
{
    return Tebik::TIAddr::fromString(QString::fromLatin1(text));
}

Tebil::DCRUniversal *PresetManagerTest::sRepo = nullptr;

void PresetManagerTest::SetUpTestSuite()
{
    Tebil::registerDeveloperPresetDescriptions();
    Tebil::registerDeveloperPresetListChecks();
    sRepo = new Tebil::DCRUniversal();
}

void PresetManagerTest::TearDownTestSuite()
{
    delete sRepo;
    sRepo = nullptr;
}

void PresetManagerTest::SetUp()
{
    ASSERT_TRUE(mDir.isValid());
}

void PresetManagerTest::TearDown()
{
    settle();
    mManager.reset();
    mDefaults.reset();
    mDb.reset();
}

void PresetManagerTest::open(int deviceType, const char *file)
{
    mDb = Tebil::DbManager::createWorkingProject(sRepo, nullptr, path(file));
    ASSERT_TRUE(mDb);
    mDb->setDeviceTypeId(deviceType);
    mManager = std::make_unique<PresetManager>(sRepo, mDb.get(), 16);
    quiesce();
    mManager->setFirCompletionCheck([this] { return mFirsComplete; });
}

void PresetManagerTest::openDefaultsOnly()
{
    mDb = Tebil::DbManager::createWorkingProject(sRepo, nullptr, path("project"));
    ASSERT_TRUE(mDb);
    mDefaults = std::make_unique<Tebil::DefaultDeveloperPresets>(mDb->presetContext(), sRepo);
}

std::unique_ptr<Tebik::DPreset> PresetManagerTest::defaultPreset(int deviceType, int ways) const
{
    return mDefaults->defaultPreset(deviceType, ways);
}

int PresetManagerTest::appendPreset(const QString &name)
{
    Tebil::HmxpPresetListSqlModel *list = mManager->presetListModel();
    list->appendRow();
    EXPECT_TRUE(list->addPreset(name, *mManager->workingPreset()));
    return list->rowCount() - 1;
}

void PresetManagerTest::select(int row)
{
    ASSERT_FALSE(mManager->isWorkingPresetDirty());
    mManager->setWorkingPresetAddr(Hmx::PresetAddr{nullptr, row});
    ASSERT_EQ(mManager->workingPresetAddr().row, row);
}

void PresetManagerTest::touch(const QString &name)
{
    mManager->workingPreset()->setValue(addr("/device/name"), name);
}

QVariant PresetManagerTest::stored(int row, const char *address) const
{
    const Tebik::DPreset *preset = mManager->presetListModel()->parsedPreset(row);
    return preset ? preset->value(addr(address)) : QVariant();
}

QVariant PresetManagerTest::working(const char *address) const
{
    return mManager->workingPreset()->value(addr(address));
}

void PresetManagerTest::quiesce()
{
    // A completion may start further designs (stored FIRs change the preset):
    // wait until a round ends with nothing left to do.
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(ZuvTest::waitUntil([this] { return mManager->signalFlowSim()->allFirsComplete(); }, 30000));
        settle();
        if (mManager->signalFlowSim()->allFirsComplete() && QThreadPool::globalInstance()->activeThreadCount() == 0)
            return;
    }
}

void PresetManagerTest::settle()
{
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

} // namespace DesignerTest
