// The holder of the default developer presets with a real project's context.
#include "tebil/devpresets/defaultdeveloperpresets.h"

#include "tebil/db/dbmanager.h"
#include "tebil/db/presetcontextdbman.h"

#include "tebik/config/presetxmlreader.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/config/presettreefunctions.h"

#include "devpresetfixture.h"
#include "testutil.h"

using namespace DevPresetTest;

namespace {

// Sets up a working project in a temporary directory and puts the preset holder on that project's
// context. The asserts in SetUp() end it at the first failure and GoogleTest then skips the test
// body, so the tests may use mProject and mHolder without checking them for null.
class DefaultPresetHolder : public DevPresets
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        mProject = Tebil::DbManager::createWorkingProject(sRepo, nullptr, mDir.filePath(QStringLiteral("project")));
        ASSERT_TRUE(mProject);
        mHolder = std::make_unique<Tebil::DefaultDeveloperPresets>(mProject->presetContext(), sRepo);
    }

    // Members are destroyed in reverse order: the holder goes first, then the project, and the
    // directory is removed last, once nothing in the fixture uses the files in it. Keep this
    // order.
    QTemporaryDir mDir;
    std::unique_ptr<Tebil::DbManager> mProject;
    std::unique_ptr<Tebil::DefaultDeveloperPresets> mHolder;
};

} // namespace

TEST_F(DefaultPresetHolder, ChoosesLikeTheFileTableRowForRow)
{
    struct Row
    {
        int deviceType, ways;
        const char *file;
    };
    // Types 64 and 65 keep their file whatever the ways are. Types 177 and 141 follow the ways: 0
    // falls to the 1-way file, while 9 and -1 both end at the 4-way file.
    const QList<Row> rows{
        {64, 2, "default-mfdw.xml"},       {64, 0, "default-mfdw.xml"},       {65, 1, "default-hmx-4way.xml"},
        {65, 7, "default-hmx-4way.xml"},   {134, 2, "default-vx4.xml"},       {154, 1, "default-zline.xml"},
        {176, 3, "default-xover.xml"},     {177, 2, "default-hmx-2way.xml"},  {177, 9, "default-hmx-4way.xml"},
        {141, 0, "default-hmx-1way.xml"},  {141, 1, "default-hmx-1way.xml"},  {141, 2, "default-hmx-2way.xml"},
        {141, 3, "default-hmx-3way.xml"},  {141, 4, "default-hmx-4way.xml"},  {141, -1, "default-hmx-4way.xml"},
        {0, 2, "default-hmx-2way.xml"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(QStringLiteral("%1, %2").arg(row.deviceType).arg(row.ways).toStdString());
        const QString file = QStringLiteral(":/hmxdeveloper/presets/") + QString::fromLatin1(row.file);
        EXPECT_EQ(Tebil::defaultDeveloperPresetFile(row.deviceType, row.ways), file);
        const std::unique_ptr<Tebik::DPreset> copy = mHolder->defaultPreset(row.deviceType, row.ways);
        // A direct read of the same file is the reference, so the holder's copy has to match it in
        // configuration type and in its complete XML text.
        const std::unique_ptr<Tebik::DPreset> read = Tebik::readPresetXmlFile(file, sRepo);
        ASSERT_TRUE(copy && read);
        EXPECT_EQ(copy->configTypeId(), read->configTypeId());
        EXPECT_EQ(Tebik::presetToXml(*copy), Tebik::presetToXml(*read));
    }
}

TEST_F(DefaultPresetHolder, CopiesShareTheContextButNotTheTree)
{
    const std::unique_ptr<Tebik::DPreset> first = mHolder->defaultPreset(141, 2);
    const std::unique_ptr<Tebik::DPreset> second = mHolder->defaultPreset(141, 2);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(first->root(), second->root());
    EXPECT_EQ(first->description(), second->description());
    EXPECT_EQ(first->context(), std::shared_ptr<Tebik::PresetContext>(mProject->presetContext()));
    EXPECT_EQ(second->context(), first->context());
    EXPECT_EQ(first->parent(), nullptr);

    // Both edits touch only the first copy. The second was taken before them and the third comes
    // after them, so a tree shared between copies and an altered source inside the holder would
    // both show up here.
    first->setValue(addr("/device/name"), QStringLiteral("Changed"));
    first->setChildCount(addr("/device"), QStringLiteral("output"), 1);
    EXPECT_EQ(get(*second, "/device/name").toString(), QStringLiteral("<Unnamed Preset>"));
    const std::unique_ptr<Tebik::DPreset> third = mHolder->defaultPreset(141, 2);
    EXPECT_EQ(get(*third, "/device/name").toString(), QStringLiteral("<Unnamed Preset>"));
    // Still 2, although the first copy was cut down to one output above.
    EXPECT_EQ(Tebik::deviceOutputCount(*third), 2);
    // The project's context answers for the copy: its device type is the project's.
    EXPECT_EQ(third->deviceTypeId(), mProject->presetContext()->deviceTypeId());
}
