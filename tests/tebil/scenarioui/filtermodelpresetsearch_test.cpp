/*
 * Checks the text search over the scenario's presets: which presets a text finds, how its rows map
 * back to the model behind it, and what deletion does. fill() inserts four presets with their
 * device specs into a scenario file, from which a working database is then made; its presets model
 * has a fifth row, the virtual matrix preset, that the search leaves out. The search is put either
 * directly on that model or on a recording library that notes the deletions it receives. Most
 * tests keep a model tester attached, which aborts on inconsistent row signals while the filter
 * changes.
 */
#include "definitionfiles.h"
#include "scenariomodelfixture.h"
#include "speakersystemfixture.h"

#include "tebil/devpresets/userpresets/pup.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/scenariofiltermodels.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/scenarioui/filtermodelpresetsearch.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/dpreset.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QIdentityProxyModel>

namespace {

using ScenarioDbTest::NewScenarioDb;

//! The local library as the search sees it: the scenario's presets, recording what it is asked to delete.
class RecordingLibrary : public QIdentityProxyModel, public Tebil::AbstractUserPresetLibItf
{
public:
    // An identity proxy keeps the row numbers of the presets model, so the recorded rows can be
    // compared with rowOfId() directly.
    explicit RecordingLibrary(QAbstractItemModel *presets) { setSourceModel(presets); }

    // Only notes the request and removes nothing, so the rows stay valid for later checks.
    void deletePresets(const QList<int> &rows) override { deleted << rows; }
    QString libraryTitle() const override { return QStringLiteral("Local Preset Library"); }
    // Agrees to a non-empty selection, so a refusal from the search must be its own and not one
    // passed on from here.
    bool canDeletePresets(const QModelIndexList &selection) const override { return !selection.isEmpty(); }

    // One inner list per call, so the number of calls is checked along with the rows.
    QList<QList<int>> deleted;
};

class PresetSearchTest : public ScenarioDbTest::ScenarioModelTest
{
protected:
    PresetSearchTest()
    {
        // The amplifier definition names the base presets "One" and "Two".
        DefinitionFiles::writeDefinition(QDir(installation.path()).filePath(QStringLiteral("demo-projects/amp.ddd")),
                                         DefinitionFiles::Definition{});
        configuration = std::make_unique<Tebil::ScenarioConfiguration>(
            &ScenarioDbTest::repository(), QDir(appData.path()), QDir(installation.path()));
        const QString target = QDir(appData.path()).filePath(QStringLiteral("speaker_library/systems.tvsd"));
        // QFile::copy() creates no folders and does not overwrite, so speaker_library must exist
        // by now and hold no such file. The reload follows because the archive arrives after the
        // configuration was built.
        EXPECT_TRUE(QFile::copy(speakers.archivePath(), target));
        configuration->speakerLibraryModel()->reload();
    }

    //! A scenario with the presets: id 2 "My front fill", 3 an amplifier user preset on base "Two",
    //! 4 a preset of the line array "Line" of a "Box", 5 one of a system the library does not know.
    void fill()
    {
        // The ids 1, 2 and 3 are what the last argument of the addPreset() calls below refers to:
        // the amplifier, the known line array and the system that the library lacks.
        file.exec(QStringLiteral("INSERT INTO preset_device_spec(id, category, vendor_id, device_type_id, model_id, "
                                 "system_type) VALUES (1, 0, 4, 42, 7, NULL), (2, 1, 255, 0, 0, 'sd.line'), "
                                 "(3, 1, 255, 0, 0, 'sd.gone')"));
        file.exec(QStringLiteral("INSERT INTO preset_device_spec_component(device_spec_id, component_type, "
                                 "mount_angle) VALUES (2, 'sd.fly', 0), (2, 'sd.box', 0), (3, 'sd.fixed', 0)"));
        std::unique_ptr<Tebik::DPreset> user = ScenarioDbTest::repository().createOwnedPreset(6501);
        // Name and index disagree on purpose: the preset stores "Stale" with index 1, while the
        // definition calls its second base preset "Two". Finding this preset by "two" shows that
        // the name is taken from the definition through the index.
        Tebil::Pup::setBasePresetName(*user, QStringLiteral("Stale"), 1);
        const QByteArray plain = presetXml(6502, QStringLiteral("Plain"));
        addPreset(file, 2, QStringLiteral("My front fill"), plain);
        addPreset(file, 3, QStringLiteral("Amp user"), Tebik::presetToXml(*user), 1);
        addPreset(file, 4, QStringLiteral("Speaker known"), plain, 2);
        addPreset(file, 5, QStringLiteral("Speaker gone"), plain, 3);
        // Comes last, because the working database is made from the file with the rows inserted
        // above.
        manager = workingDbWith(file);
    }

    QStringList shown(const Tebil::FilterModelPresetSearch &search) const
    {
        QStringList names;
        for (int row = 0; row < search.rowCount(); ++row)
            names << Tebil::presetObjectAt(search.index(row, 0))->name();
        return names;
    }
    Tebil::PresetsSystemModel *presets() const { return manager->presetsModel(); }

    SpeakerSystemFixture::Library speakers;
    const NewScenarioDb file;
    Tebil::ScenarioDbManagerPtr manager;
};

TEST_F(PresetSearchTest, TheTextFindsPresetsByNameBasePresetSystemOrComponent)
{
    fill();
    ASSERT_EQ(presets()->rowCount(), 5);
    Tebil::FilterModelPresetSearch search(presets());
    QAbstractItemModelTester tester(&search, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // "FRONT" shows that case is ignored, and "line", "box" and "fly" reach the same preset
    // through its system and its components. "-- UNKNOWN" matches the label shown for a system
    // that the library lacks. "Virtual" finds nothing, as the virtual matrix preset is not
    // searched, and the empty text shows the other four.
    const struct
    {
        const char *text;
        QStringList found;
    } cases[] = {
        {"", {"My front fill", "Amp user", "Speaker known", "Speaker gone"}},
        {"FRONT", {"My front fill"}},
        {"two", {"Amp user"}},
        {"line", {"Speaker known"}},
        {"box", {"Speaker known"}},
        {"fly", {"Speaker known"}},
        {"-- UNKNOWN", {"Speaker gone"}},
        {"speaker", {"Speaker known", "Speaker gone"}},
        {"Virtual", {}},
        {"nowhere", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        search.setSearchText(QString::fromLatin1(c.text));
        EXPECT_EQ(search.searchText(), QString::fromLatin1(c.text));
        EXPECT_EQ(shown(search), c.found);
        EXPECT_EQ(search.presetCount(), 4) << "the count is the library's, not the search's";
    }
    // No sort column is set, so hits keep the order of the source model, as the expected lists
    // above assume.
    EXPECT_EQ(search.sortColumn(), -1);
}

TEST_F(PresetSearchTest, OnlyTheVirtualMatrixPresetMakesAnEmptyLibrary)
{
    // Skips fill(), so the virtual matrix preset is the sole row. It is neither counted nor shown,
    // and asking for its row gives -1.
    manager = workingDbWith(file);
    ASSERT_EQ(presets()->rowCount(), 1);
    Tebil::FilterModelPresetSearch search(presets());
    QAbstractItemModelTester tester(&search, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(search.presetCount(), 0);
    EXPECT_EQ(search.rowCount(), 0);
    EXPECT_EQ(search.rowOfPreset(presets()->presetObjectAt(0)), -1);
}

TEST_F(PresetSearchTest, RowsMapToTheLibraryAndRemovalIsNeverOffered)
{
    fill();
    RecordingLibrary library(presets());
    Tebil::FilterModelPresetSearch search(&library);
    QAbstractItemModelTester tester(&search, QAbstractItemModelTester::FailureReportingMode::Fatal);
    search.setSearchText(QStringLiteral("speaker"));
    ASSERT_EQ(search.rowCount(), 2);

    // With "speaker" as the text, the presets with ids 4 and 5 are shown as rows 0 and 1, so id 5
    // is expected at row 1 although it lies further down in the library.
    Tebil::PresetObject *gone = presets()->presetObjectAt(presets()->rowOfId(5));
    EXPECT_EQ(search.rowOfPreset(gone), 1);
    EXPECT_EQ(search.rowOfPreset(presets()->presetObjectAt(presets()->rowOfId(2))), -1) << "filtered out";
    EXPECT_EQ(search.rowOfPreset(nullptr), -1);

    // Search rows 1 and 0 belong to ids 5 and 4. The library must get its own row numbers in a
    // single call, in ascending order although they were passed in descending order.
    search.deletePresets({1, 0});
    EXPECT_EQ(library.deleted, QList<QList<int>>({{presets()->rowOfId(4), presets()->rowOfId(5)}}));

    const QModelIndexList all{search.index(0, 0), search.index(1, 0)};
    EXPECT_TRUE(library.canDeletePresets(all));
    EXPECT_FALSE(search.canDeletePresets(all));
    EXPECT_FALSE(search.canDeletePresets({}));
    EXPECT_EQ(search.libraryTitle(), QStringLiteral("Local Preset Library"));
    // The view finds the interface through the model's meta-object.
    EXPECT_EQ(qobject_cast<Tebil::AbstractUserPresetLibItf *>(static_cast<QObject *>(&search)),
              static_cast<Tebil::AbstractUserPresetLibItf *>(&search));
}

TEST_F(PresetSearchTest, DeletingWithoutALibraryBehindTheSearchDoesNothing)
{
    fill();
    Tebil::FilterModelPresetSearch search(presets());
    // The source here is the plain presets model, which does not offer the library interface, so
    // there is nothing to pass the rows on to. All five rows remain: the four inserted ones and
    // the virtual matrix preset.
    search.deletePresets({0, 1});
    EXPECT_EQ(presets()->rowCount(), 5);
}

} // namespace
