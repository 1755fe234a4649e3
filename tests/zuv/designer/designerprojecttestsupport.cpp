/*
 * Prepares inputs for Designer tests: a flat curve file, a saved project altered by SQL, and a
 * renamed first preset.
 */
#include "designerprojecttestsupport.h"

#include "../../tebil/db/projectfixtures.h"

#include "tebil/db/models/hmxppresetlistsqlmodel.h"

#include "tebik/curves/spkwriter.h"

#include <QSqlError>

namespace DesignerTest {

QString writeFlatSpk(const QString &path)
{
    const Tebik::SamplingMetaData grid(48000.0, 17);
    Tebik::SpkWriter writer(path.toStdString(), grid, 1);
    // One value per grid point, 17 in both places, each 0.5 with zero phase.
    writer.writeData(std::vector<std::complex<float>>(17, std::complex<float>(0.5f, 0.0f)));
    return path;
}

QString ProjectManagementFixture::projectFile(const char *name, const QStringList &statements)
{
    const QString file = path(name);
    // A failed save is recorded without stopping: the statements are still tried on that path.
    EXPECT_TRUE(db().save(file)) << name;
    for (const QString &sql : statements)
        ProjectFixture::execOn(file, sql);
    return file;
}

void ProjectManagementFixture::renameFirst(const QString &name)
{
    mManager->presetListModel()->setName(0, name);
    EXPECT_TRUE(mManager->presetListModel()->submitAll())
        << mManager->presetListModel()->lastError().text().toStdString();
}

} // namespace DesignerTest
