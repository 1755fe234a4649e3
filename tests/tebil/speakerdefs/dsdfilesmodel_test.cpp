// The list of installed speaker definitions behind the definition manager.

#include "tebil/speakerdefs/libraries/dsdfilesmodel.h"
#include "tebil/speakerdefs/archive/dsdid.h"
#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"
#include "tebik/style/liststyle.h"
#include "tebik/config/dcruniversal.h"

#include "archivefixture.h"
#include "installeddefinitions.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFont>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPixmap>
#include <QSet>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>

#include <memory>

using namespace ArchiveFixture;
using Tebil::DsdFilesModel;

namespace {

//! The scenario's loudspeakers as a list of the component ids they use.
class FakeDevices : public QStringListModel, public Tebil::DefinitionUsage
{
public:
    // Looks the id up in the set at the time of the call. Assigning presetDsds or systems sends no
    // signal, so a test that changes them must ask the model again itself.
    bool usesDsdPresets(const QString &dsdId) const override { return presetDsds.contains(dsdId); }
    bool usesSystem(const QString &systemId) const override { return systems.contains(systemId); }
    bool usesComponent(const QString &componentId) const override { return stringList().contains(componentId); }
    // The fake is its own signal source: inserting, removing or resetting rows of the string list
    // is what tells the model under test that usage may have changed.
    const QAbstractItemModel *usageSignals() const override { return this; }

    QSet<QString> presetDsds;
    QSet<QString> systems;
};

//! One icon per name, so that tests can tell them apart.
QIcon namedIcon(const QString &name)
{
    // The cache is needed because two icons built separately have different cache keys even when
    // their pixels match. Handing out the stored icon again is what makes a comparison by name
    // possible.
    static QMap<QString, QIcon> icons;
    if (!icons.contains(name)) {
        QPixmap pixmap(4, 4);
        pixmap.fill(QColor::fromRgb(qHash(name) & 0xffffff));
        icons.insert(name, QIcon(pixmap));
    }
    return icons.value(name);
}

// Copies of one icon share the cache key, so equal keys mean that the model returned the very icon
// that namedIcon keeps. An invalid value gives a null icon with key 0, which matches none of them.
qint64 iconKey(const QVariant &value)
{
    return value.value<QIcon>().cacheKey();
}

// Works on real archives in two temporary directories, one for the user's definitions and one for
// the built-in ones. A test writes its archives first and calls makeModel afterwards, because the
// library is read when that model is made.
class DsdFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Replaces the source of themed icons for the whole process, so TearDown has to take it
        // back before another test runs.
        Tebil::setThemedListIconSource(namedIcon);
        // User archives go into this subdirectory, which a fresh temporary directory does not
        // have.
        QDir(appData.path()).mkpath("speaker_library");
    }
    void TearDown() override { Tebil::setThemedListIconSource(nullptr); }

    void installUser(const QString &name, const QJsonObject &descriptor)
    {
        writeArchive(appData.filePath("speaker_library/" + name + ".tvsd"), descriptor);
    }
    void installBuiltIn(const QString &name, const QJsonObject &descriptor)
    {
        writeArchive(builtIn.filePath(name + ".tvsd"), descriptor);
    }

    //! The model over the library loaded now.
    std::unique_ptr<DsdFilesModel> makeModel()
    {
        // The library model and the devices belong to the fixture and the returned model only to
        // the test body, so the model goes away before the objects it points to.
        libraryModel = std::make_unique<Tebil::SpeakerLibraryModel>(
            QDir(appData.path()), &repository(), nullptr, Tebil::SpeakerLibraryModel::TestPresetBuilder(),
            builtIn.path());
        auto model = std::make_unique<DsdFilesModel>(libraryModel.get(), &devices);
        // The tester keeps checking the model's structure and signals during the test. In warning
        // mode an inconsistency is logged and does not end the run.
        tester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                            QAbstractItemModelTester::FailureReportingMode::Warning);
        return model;
    }

    // A null name removes the key from the descriptor, whereas an empty but non-null name stays in
    // it as an empty text. Pass QString() to get a definition without a name.
    static QJsonObject named(const QString &dsdId, const QString &name)
    {
        QJsonObject descriptor = minimalDescriptor(dsdId);
        if (name.isNull())
            descriptor.remove("name");
        else
            descriptor["name"] = name;
        return descriptor;
    }

    //! A definition with the components and one system per (id, name) placing the first of them.
    static QJsonObject withParts(const QString &dsdId, const QString &name, const QStringList &componentIds,
                                 const QList<QPair<QString, QString>> &systems)
    {
        QJsonObject descriptor = InstalledDefinitions::definition(dsdId);
        if (name.isNull())
            descriptor.remove("name");
        else
            descriptor["name"] = name;
        QJsonArray components;
        for (const QString &id : componentIds)
            components.append(InstalledDefinitions::speakerComponent(id));
        descriptor["speaker_components"] = components;
        QJsonArray list;
        for (const auto &system : systems) {
            // The setup id derives from the system id, so "d1.sys" gets "d1.sys.setup". The
            // component list must not be empty when systems are given, since its first entry is
            // read here.
            const QJsonArray setups{InstalledDefinitions::setup(
                system.first + ".setup", QJsonArray{InstalledDefinitions::element(componentIds.first())})};
            list.append(InstalledDefinitions::system(system.first, system.second, 1, setups, componentIds));
        }
        descriptor["speaker_systems"] = list;
        return descriptor;
    }

    void installUserParts(const QString &name, const QJsonObject &descriptor)
    {
        InstalledDefinitions::writeDefinition(appData.filePath("speaker_library/" + name + ".tvsd"), descriptor);
    }

    // Members are destroyed from the bottom up: the tester and the library model go before the
    // devices, and the directories with the archives go last.
    QTemporaryDir appData;
    QTemporaryDir builtIn;
    FakeDevices devices;
    std::unique_ptr<Tebil::SpeakerLibraryModel> libraryModel;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// An invalid value reads as an empty text here, so tests that must tell "no value" from "empty"
// call data() themselves and check isValid().
QString text(const DsdFilesModel &model, int row, int column, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, column), role).toString();
}

} // namespace

TEST_F(DsdFiles, RowsAreTheDefinitionsInIdOrderWithoutThePresetLibrary)
{
    installBuiltIn("generic.preset_lib", minimalDescriptor("generic.preset_lib"));
    // The file is called "zz" but carries the id of the preset library. It must be left out all
    // the same, which shows that the id counts and not the file name.
    installUser("zz", minimalDescriptor("generic.preset_lib"));
    installUser("b", minimalDescriptor("b"));
    // Installed last and in the other directory, yet expected in row 0: the rows of both origins
    // are sorted together by id.
    installBuiltIn("a", minimalDescriptor("a"));
    const auto model = makeModel();

    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->columnCount(), 6);
    EXPECT_EQ(model->data(model->index(0, 3), Qt::UserRole + 1), "a");
    EXPECT_EQ(model->data(model->index(1, 0), Qt::UserRole + 1), "b");
    EXPECT_EQ(model->entryAt(1).dsdId, "b");
    // A row past the end gives an entry with an empty id, so callers can test the id in place of
    // the range.
    EXPECT_TRUE(model->entryAt(7).dsdId.isEmpty());

    QStringList headers;
    for (int section = 0; section < 6; ++section)
        headers << model->headerData(section, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"TVSD Name", "Rev.", "Systems", "Components", "Origin", "Uninstall"}));
    EXPECT_FALSE(model->headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

    // An installed definition appears with the model's next reset.
    QTemporaryDir elsewhere;
    writeArchive(elsewhere.filePath("c.tvsd"), minimalDescriptor("c"));
    ASSERT_TRUE(libraryModel->install(elsewhere.filePath("c.tvsd"), DsdId::Dsd("c")));
    EXPECT_EQ(model->rowCount(), 3);
}

TEST_F(DsdFiles, CellsShowTheDefinitionsNamesAndParts)
{
    // The second system has an empty name on purpose: its place in the joined Systems cell is kept
    // by the placeholder instead of being dropped.
    installUserParts("named", withParts("d1", "Full", {"d1.woofer", "d1.horn"}, {{"d1.sys", "Stack"}, {"d1.bare", ""}}));
    installUserParts("unnamed-system", withParts("d2", QString(), {"d2.c"}, {{"d2.sys", ""}}));
    installUser("unnamed", named("d3", QString()));
    const auto model = makeModel();
    ASSERT_EQ(model->rowCount(), 3);

    EXPECT_EQ(text(*model, 0, 0), "Full");
    EXPECT_EQ(model->data(model->index(0, 1)), QVariant(3));
    EXPECT_EQ(text(*model, 0, 2), "Stack, -- unknown --");
    EXPECT_EQ(text(*model, 0, 3), "Component d1.woofer, Component d1.horn");
    // Neither d2 nor d3 has a name. The one with a system shows the placeholder, while d3, whose
    // Systems cell is empty, shows its id.
    EXPECT_EQ(text(*model, 1, 0), "-- unknown --");
    EXPECT_EQ(text(*model, 2, 0), "d3");
    EXPECT_TRUE(text(*model, 2, 2).isEmpty());

    const QFont font = model->data(model->index(0, 0), Qt::FontRole).value<QFont>();
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_EQ(font.pointSize(), 14);
    EXPECT_FALSE(model->data(model->index(0, 1), Qt::FontRole).isValid());
    // This role marks the uninstall column as a button; the Origin column next to it returns
    // nothing for the role.
    EXPECT_EQ(text(*model, 0, 5, Qt::UserRole), "button");
    EXPECT_FALSE(model->data(model->index(0, 4), Qt::UserRole).isValid());
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::DecorationRole).isValid()) << "loaded whole";
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::EditRole).isValid());
}

TEST_F(DsdFiles, ADefinitionThatFailedWhileLoadingShowsAWarningAndWhatItRead)
{
    QJsonObject broken = named("bad", "Half");
    broken["speaker_components"] = minimalComponents({"bad.c"});
    // The only system has nothing but its id. The definition must still get a row, flagged as
    // incomplete, with the name that could be read.
    broken["speaker_systems"] = QJsonArray{QJsonObject{{"speaker_system_id", "bad.sys"}}};
    installUser("bad", broken);
    const auto model = makeModel();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_FALSE(model->entryAt(0).complete);
    EXPECT_EQ(iconKey(model->data(model->index(0, 0), Qt::DecorationRole)), namedIcon("warning").cacheKey());
    EXPECT_EQ(text(*model, 0, 0), "Half");
}

TEST_F(DsdFiles, BuiltInDefinitionsCannotBeUninstalled)
{
    // The ids also fix the rows: "app" sorts before "user", so row 0 is built in and row 1 is the
    // user's.
    installBuiltIn("app", minimalDescriptor("app"));
    installUser("user", minimalDescriptor("user"));
    const auto model = makeModel();
    ASSERT_EQ(model->rowCount(), 2);

    EXPECT_TRUE(model->isBuiltIn(0));
    EXPECT_EQ(text(*model, 0, 4), "App");
    EXPECT_EQ(iconKey(model->data(model->index(0, 4), Qt::DecorationRole)), namedIcon("building-factory-2").cacheKey());
    EXPECT_EQ(text(*model, 0, 4, Qt::ToolTipRole), "Speaker Definition belongs to application package");
    EXPECT_EQ(text(*model, 0, 5, Qt::ToolTipRole), "Speaker Definition belongs to application package");
    // Only the uninstall cell is disabled. The Origin cell of the same row stays enabled.
    EXPECT_EQ(model->flags(model->index(0, 5)), Qt::NoItemFlags);
    EXPECT_EQ(model->flags(model->index(0, 4)), Qt::ItemIsEnabled);

    EXPECT_FALSE(model->isBuiltIn(1));
    EXPECT_EQ(text(*model, 1, 4), "User");
    EXPECT_EQ(iconKey(model->data(model->index(1, 4), Qt::DecorationRole)), namedIcon("user").cacheKey());
    EXPECT_EQ(text(*model, 1, 4, Qt::ToolTipRole), "Speaker Definition has been installed by user");
    EXPECT_EQ(text(*model, 1, 5, Qt::ToolTipRole), "Click to uninstall");
    EXPECT_EQ(model->flags(model->index(1, 5)), Qt::ItemIsEnabled);
}

TEST_F(DsdFiles, ADefinitionInUseIsLockedUntilTheScenarioLetsGoOfIt)
{
    installUserParts("user", withParts("u", "User", {"u.c"}, {{"u.sys", "System"}}));
    // The component of the definition stands in row 1, behind one that no installed definition
    // has, so that removing row 1 later frees exactly this definition.
    devices.setStringList({"other.c", "u.c"});
    const auto model = makeModel();
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_TRUE(model->isInUse(0));
    EXPECT_EQ(text(*model, 0, 5, Qt::ToolTipRole), "Speaker Definition is currently in use");
    EXPECT_EQ(model->flags(model->index(0, 5)), Qt::NoItemFlags);

    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // Leaves just "other.c" in the list. The model must answer with one dataChanged that spans the
    // uninstall column, here the single cell (0, 5).
    devices.removeRows(1, 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model->index(0, 5));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model->index(0, 5));
    // Only the tooltip role is announced, although the flags of the cell change as well.
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{Qt::ToolTipRole});
    EXPECT_FALSE(model->isInUse(0));
    EXPECT_EQ(text(*model, 0, 5, Qt::ToolTipRole), "Click to uninstall");
    EXPECT_EQ(model->flags(model->index(0, 5)), Qt::ItemIsEnabled);

    // Its presets or one of its systems in use lock it as well.
    devices.presetDsds = {"u"};
    EXPECT_TRUE(model->isInUse(0));
    devices.presetDsds.clear();
    devices.systems = {"u.sys"};
    EXPECT_TRUE(model->isInUse(0));
    // The inserted row is blank and matches no component, but the model refreshes the column for a
    // change of rows without looking at what changed: one signal before, two now.
    devices.insertRows(0, 1);
    EXPECT_EQ(changed.count(), 2);
    devices.setStringList({});
    EXPECT_EQ(changed.count(), 3) << "a reset of the devices refreshes the column too";
}
