// The filter-set list of a system description from the
// speaker-system fixture's library, given filter sets here, and the warning
// list of a loudspeaker system of a working scenario.

#include "amplifierworld.h"
#include "speakersystemfixture.h"

#include "zuv/dad/deviceeditor/deviceeditormodels.h"

#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>

namespace {

TEST(FiltersetSelectorModel, ListsTheDescriptionsFiltersetsWithTheirIds)
{
    // Both filter sets go into the library, but only the second system's entry names them; the
    // empty list for sd.line at the end relies on that.
    SpeakerSystemFixture::Library speakers([](QJsonObject &d) {
        d["filtersets"] = QJsonArray{
            QJsonObject{{"filterset_id", "~.fs1"}, {"name", "One"}, {"filtermap", QJsonObject()}},
            QJsonObject{{"filterset_id", "~.fs2"}, {"name", ""}, {"filtermap", QJsonObject()}}};
        // toArray() and toObject() return copies, so the changed system must go back into the
        // array and the array back into the document, or the edit is lost.
        QJsonArray systems = d["speaker_systems"].toArray();
        QJsonObject dspLine = systems.at(1).toObject();
        dspLine["filterset_ids"] = QJsonArray{"~.fs1", "~.fs2"};
        systems[1] = dspLine;
        d["speaker_systems"] = systems;
    });
    Zuv::Dad::FiltersetSelectorModel model;
    model.setSystemDescription(speakers.library().systemDescription(QStringLiteral("sd.dspline")));
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("One"));
    // The "~" of the stored id comes out as the library's own prefix: "~.fs1" is listed as
    // "sd.fs1".
    EXPECT_EQ(model.index(0).data(Qt::UserRole).toString(), QStringLiteral("sd.fs1"));
    EXPECT_EQ(model.index(1).data().toString(), QStringLiteral("?"));
    EXPECT_FALSE(model.index(0).data(Qt::DecorationRole).isValid());

    model.setSystemDescription(speakers.library().systemDescription(QStringLiteral("sd.line")));
    EXPECT_EQ(model.rowCount(), 0);
}

class DeviceWarningListModelTest : public AmplifierWorld::World
{
};

TEST_F(DeviceWarningListModelTest, ReloadsOnTheWarningsColumnOnly)
{
    SpeakerSystemFixture::Library speakers;
    // The archive has to be in the application data folder and the library reloaded before a
    // system can be added by its id sd.line.
    QFile::copy(speakers.archivePath(), QDir(appData.path()).filePath(QStringLiteral("speaker_library/systems.tvsd")));
    configuration->speakerLibraryModel()->reload();
    const int id = devices->addSpeakerSystem(QStringLiteral("sd.line"), QStringLiteral("Line"));
    auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
    ASSERT_TRUE(system);

    Zuv::Dad::DeviceWarningListModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setObject(system);
    EXPECT_EQ(model.rowCount(), system->diagnostics().size());
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(model.index(row).data().toString(), system->diagnostics().at(row).text);
    // Setting the object may reset the model too, so the count restarts here and covers only the
    // signals below.
    resets.clear();

    // Both signals are emitted by hand with the diagnostics untouched, so the column name alone
    // decides whether the model resets.
    Q_EMIT system->somethingChanged(QStringLiteral("ls.gain"));
    EXPECT_EQ(resets.count(), 0);
    Q_EMIT system->somethingChanged(QStringLiteral("calc.warnings"));
    EXPECT_EQ(resets.count(), 1);

    model.setObject(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    resets.clear();
    // The system still exists and emits, so a count of zero shows that the model no longer reacts
    // to its former object.
    Q_EMIT system->somethingChanged(QStringLiteral("calc.warnings"));
    EXPECT_EQ(resets.count(), 0);
}

} // namespace
