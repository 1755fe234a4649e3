/*
 * Checks the table of amplifier libraries found in two folders, and the facade that merges their
 * presets into one tree of product lines. A test describes its libraries, has them written as
 * signed files into the built-in or the installed folder, and then opens the table, so the files
 * must exist before open() is called. The table lists built-in libraries first and leaves out
 * files whose signature no longer fits. The facade collects from the table when created and again
 * when the table is reset, while single presets and pictures are looked up by library id and row.
 */
#include "presetlistfixture.h"

#include "tebil/db/padd/padddbmanager.h"
#include "tebil/db/models/paddpresetlistsqlmodel.h"
#include "tebil/db/padd/paddprojectsettings.h"
#include "tebil/devpresets/lists/poweramppresetlistmodel.h"
#include "tebil/presetlibs/paddfacadebuiltinlib.h"
#include "tebil/presetlibs/poweramplibrary.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include "logcapture.h"
#include "testutil.h"

#include <QBuffer>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Library
{
    QString libId = QStringLiteral("LIB");
    QString name = QStringLiteral("Library");
    int revision = 1;
    //! Preset name and amp-id ("group.amp") per preset.
    QList<QPair<QString, QString>> presets;
    // Product line key to display name, such as "g1" to "Old". The key is the part of the amp-id
    // before the dot.
    QMap<QString, QString> productLines;
    bool withPicture = false;
    bool tamper = false;
};

QByteArray pngOf(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // QImage::save() needs a device that is open for writing; the buffer then fills bytes
    // directly.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A signed library file written by the library builder; tamper changes it after signing.
void writeLibrary(const QString &path, const Library &library)
{
    // The library is put together in a temporary database and reaches path only through
    // exportPadd() below.
    auto padd = Tebil::PaddDbManager::createTemporary(&PresetListTest::repository());
    padd->paddSettings()->setValue(QStringLiteral("lib_id"), library.libId);
    padd->paddSettings()->setValue(QStringLiteral("lib_name"), library.name);
    padd->paddSettings()->setValue(QStringLiteral("revision"), library.revision);
    QJsonObject lines;
    for (auto it = library.productLines.cbegin(); it != library.productLines.cend(); ++it)
        lines.insert(it.key(), it.value());
    padd->paddSettings()->setBrandMapping(QJsonObject{{QStringLiteral("product_lines"), lines}});
    const PresetListTest::AmpModes modes{{QStringLiteral("stereo"), {QStringLiteral("A"), QStringLiteral("B")}}};
    for (const auto &preset : library.presets) {
        const auto tree = PresetListTest::ampPreset(preset.second, modes);
        // A failing ASSERT leaves this function but not the calling test, which would go on with
        // an incomplete library or none.
        ASSERT_TRUE(padd->paddPresetModel()->addPreset(preset.first, *tree,
                                                       library.withPicture ? pngOf(3) : QByteArray(),
                                                       library.withPicture ? QStringLiteral("PNG") : QString()));
    }
    ASSERT_EQ(padd->exportPadd(path), 0);
    if (library.tamper) {
        // A connection name of its own keeps this apart from other open databases. The inner block
        // matters: the database handle and the query must be gone before removeDatabase(), or Qt
        // warns that the connection is still in use. The changed name no longer matches the
        // signature, which the loader later reports as state 5.
        const QString connection = QStringLiteral("tamper-library");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            EXPECT_TRUE(QSqlQuery(db).exec(QStringLiteral("UPDATE project_settings SET lib_name = 'changed'")));
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
}

Library library(const QString &libId, const QList<QPair<QString, QString>> &presets)
{
    Library l;
    l.libId = libId;
    // A derived name, so that tests can tell the name column from the id: "A" becomes "Name of A".
    // The revision stays at 1 and there is no picture unless the test sets them.
    l.name = QStringLiteral("Name of ") + libId;
    l.presets = presets;
    return l;
}

// beginResetModel() and endResetModel() are protected, so a subclass is needed to send a reset
// from a test. The content does not change.
class ResettableLibrary : public Tebil::PowerAmpLibrary
{
public:
    using PowerAmpLibrary::PowerAmpLibrary;
    void reset()
    {
        beginResetModel();
        endResetModel();
    }
};

// Built-in libraries in the installation folder, installed ones in the application data.
class PowerAmpLibraryTest : public ::testing::Test
{
protected:
    // The subfolder must exist before addInstalled() writes into it, since creating a file does
    // not create its folder.
    void SetUp() override { QDir(data.path()).mkpath(QStringLiteral("power_amp_library")); }

    void addBuiltIn(const char *file, const Library &l) { writeLibrary(builtIn.filePath(QString::fromLatin1(file)), l); }
    void addInstalled(const char *file, const Library &l)
    {
        writeLibrary(data.filePath(QStringLiteral("power_amp_library/") + QString::fromLatin1(file)), l);
    }
    std::unique_ptr<ResettableLibrary> open()
    {
        return std::make_unique<ResettableLibrary>(&PresetListTest::repository(), QDir(builtIn.path()),
                                                   QDir(data.path()));
    }
    // Reads the top level of the tree only; the amplifiers below the product lines are not
    // visited.
    static QStringList productLineKeys(const Tebil::PowerAmpPresetListModel &model)
    {
        QStringList keys;
        for (int row = 0; row < model.rowCount(); ++row)
            keys.append(model.index(row, 0).data(Tebil::PowerAmpPresetListModel::ProductLineRole).toString());
        return keys;
    }

    // Both folders are removed with the fixture, after the local variables of the test, so an open
    // library is closed before its file goes.
    QTemporaryDir builtIn;
    QTemporaryDir data;
};

TEST_F(PowerAmpLibraryTest, BuiltInLibrariesCannotBeUninstalled)
{
    addBuiltIn("a.padd", library("A", {{"First", "g1.amp1"}, {"Second", "g1.amp2"}}));
    addBuiltIn("b.padd", library("B", {}));
    ZuvTest::writeFile(builtIn, QStringLiteral("notes.txt"), "not a library");
    auto lib = open();
    ASSERT_EQ(lib->rowCount(), 2);
    EXPECT_EQ(lib->columnCount(), 4);
    for (int row = 0; row < 2; ++row) {
        // Selectable but not enabled, so the uninstall button of a built-in library cannot be
        // pressed.
        EXPECT_EQ(lib->flags(lib->index(row, 3)), Qt::ItemFlags(Qt::ItemIsSelectable));
        // 33 is ItemIsSelectable (1) plus ItemIsEnabled (32).
        EXPECT_EQ(int(lib->flags(lib->index(row, 2))), 33);
        EXPECT_EQ(lib->index(row, 3).data(Qt::ToolTipRole).toString(),
                  QStringLiteral("This amp library belongs to this software packet and cannot be uninstalled"));
        EXPECT_EQ(lib->index(row, 3).data(Qt::UserRole).toString(), QStringLiteral("button"));
        EXPECT_FALSE(lib->index(row, 3).data().isValid());
    }
    EXPECT_EQ(lib->index(0, 0).data().toString(), QStringLiteral("Name of A"));
    EXPECT_EQ(lib->index(0, 1).data().toInt(), 1);
    EXPECT_EQ(lib->index(0, 2).data().toString(), QStringLiteral("First, Second"));
    // A library without presets lists no amplifiers.
    EXPECT_EQ(lib->index(1, 2).data().toString(), QString());
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(lib->index(1, column).data(Tebil::PowerAmpLibrary::LibIdRole).toString(), QStringLiteral("B"));
    const QFont font = lib->index(0, 0).data(Qt::FontRole).value<QFont>();
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(font.pointSize(), 14);
    EXPECT_FALSE(lib->index(0, 1).data(Qt::FontRole).isValid());
    EXPECT_FALSE(lib->index(0, 0).data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(lib->index(0, 0).data(Qt::UserRole).isValid());
    // There are two rows, so index(2, 0) is invalid and data() has to answer with an empty
    // variant.
    EXPECT_FALSE(lib->data(lib->index(2, 0), Tebil::PowerAmpLibrary::LibIdRole).isValid());

    // Five labels for four columns: section 4 lies past the last column and still answers
    // "Uninstall".
    const QStringList headers{"Name", "Rev.", "Amps", "Uninstall", "Uninstall"};
    for (int section = 0; section < headers.size(); ++section)
        EXPECT_EQ(lib->headerData(section, Qt::Horizontal).toString(), headers.at(section));
    EXPECT_FALSE(lib->headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(lib->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

TEST_F(PowerAmpLibraryTest, InstalledLibrariesFollowAndUnsignedOnesAreLeftOut)
{
    addBuiltIn("a.padd", library("A", {{"First", "g1.amp1"}}));
    // Installed files load without the .padd ending that the built-in ones have here.
    addInstalled("c", library("C", {{"Third", "g3.amp1"}}));
    Library tampered = library("T", {{"Bad", "g9.amp1"}});
    tampered.tamper = true;
    addInstalled("t", tampered);

    ZuvTest::LogCapture log;
    auto lib = open();
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Can't add")));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("state = 5")));
    // Row 0 is the built-in A and row 1 the installed C; T takes no row.
    ASSERT_EQ(lib->rowCount(), 2);
    EXPECT_EQ(lib->index(1, 3).data(Qt::ToolTipRole).toString(), QStringLiteral("Click to uninstall"));
    EXPECT_EQ(int(lib->flags(lib->index(1, 3))), 33);

    const auto facade = Tebil::PaddFacadeBuiltInLib::create(lib.get());
    // The line g9 of the rejected library is missing here too, and the lookups by its id below
    // give null pointers.
    EXPECT_EQ(productLineKeys(*facade->presetListModel()), (QStringList{"g1", "g3"}));
    EXPECT_EQ(lib->presetModelFor(QStringLiteral("T"), 0), nullptr);
    EXPECT_EQ(facade->preset(QStringLiteral("T"), 0), nullptr);
}

TEST_F(PowerAmpLibraryTest, TheFacadeKeepsTheLaterListOfOneLibraryId)
{
    Library first = library("SAME", {{"Early", "g1.amp1"}});
    first.productLines = {{"g1", "Old"}, {"g2", "Two"}};
    first.withPicture = true;
    addBuiltIn("a.padd", first);
    Library second = library("SAME", {{"Late", "g2.amp1"}, {"Later", "g2.amp2"}});
    second.productLines = {{"g1", "New"}};
    addInstalled("b", second);
    addInstalled("c", library("EMPTY", {}));

    auto lib = open();
    const auto facade = Tebil::PaddFacadeBuiltInLib::create(lib.get());
    Tebil::PowerAmpPresetListModel *model = facade->presetListModel();
    // Qualified because the item model's own parent(QModelIndex) hides the one of QObject. The
    // facade is the parent, so the model is deleted with it and must not be used afterwards.
    EXPECT_EQ(model->QObject::parent(), facade.get());
    // The preset list of the second SAME library replaces that of the first, so g1 is gone. The
    // display names are merged instead: g2 is called "Two", a name that only the first library
    // gives.
    EXPECT_EQ(productLineKeys(*model), QStringList{"g2"});
    EXPECT_EQ(model->index(0, 0).data(Tebil::PowerAmpPresetListModel::NameRole).toString(), QStringLiteral("Two"));

    // Rows are answered by the first library that has them.
    EXPECT_EQ(lib->presetModelFor(QStringLiteral("SAME"), 0), lib->libraryAt(0)->paddPresetModel());
    // The first library has a single preset and so no row 1, while the second has two. The row
    // number is not shifted by the rows of earlier libraries: row 1 is "Later", the second preset
    // of that library, as the check on preset() below confirms.
    EXPECT_EQ(lib->presetModelFor(QStringLiteral("SAME"), 1), lib->libraryAt(1)->paddPresetModel());
    EXPECT_EQ(lib->presetModelFor(QStringLiteral("SAME"), 2), nullptr);
    EXPECT_EQ(lib->presetModelFor(QStringLiteral("SAME"), -1), nullptr);
    EXPECT_EQ(lib->presetModelFor(QStringLiteral("EMPTY"), 0), nullptr);

    const auto later = facade->preset(QStringLiteral("SAME"), 1);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->value(Tebik::TIAddr::fromString(QStringLiteral("/device/name"))).toString(),
              QStringLiteral("Later"));
    // Row 0 is answered by the first library, which was written with 3 by 3 pictures; row 1 comes
    // from the second, which has none.
    EXPECT_EQ(facade->picture(QStringLiteral("SAME"), 0).size(), QSize(3, 3));
    EXPECT_TRUE(facade->picture(QStringLiteral("SAME"), 1).isNull());
    EXPECT_EQ(facade->preset(QStringLiteral("NONE"), 0), nullptr);
    EXPECT_TRUE(facade->picture(QStringLiteral("NONE"), 0).isNull());
}

TEST_F(PowerAmpLibraryTest, TheFacadeAnswersForAllLibrariesAndFollowsResets)
{
    addBuiltIn("a.padd", library("A", {{"First", "g1.amp1"}}));
    auto lib = open();
    const auto facade = Tebil::PaddFacadeBuiltInLib::create(lib.get());
    EXPECT_EQ(facade->parent(), nullptr);
    EXPECT_EQ(facade->vendorId(), 255);
    EXPECT_EQ(facade->version(), 0);
    EXPECT_EQ(facade->presetDb(), nullptr);
    EXPECT_EQ(facade->name(), QStringLiteral("Local Power Amp Preset Library"));

    // Connected after create(), so the first build of the tree is not counted and a single reset
    // of the table must give exactly one rebuild.
    QSignalSpy rebuilt(facade->presetListModel(), &QAbstractItemModel::modelReset);
    lib->reset();
    EXPECT_EQ(rebuilt.count(), 1);
    EXPECT_EQ(productLineKeys(*facade->presetListModel()), QStringList{"g1"});
}

TEST_F(PowerAmpLibraryTest, AFailureWhileCollectingEmptiesTheTree)
{
    addBuiltIn("a.padd", library("A", {{"First", "g1.amp1"}}));
    // Two presets of one amplifier cannot both be listed.
    addBuiltIn("b.padd", library("B", {{"One", "g2.amp1"}, {"Two", "g2.amp1"}}));
    auto lib = open();
    ZuvTest::LogCapture log;
    const auto facade = Tebil::PaddFacadeBuiltInLib::create(lib.get());
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("An unexpected error occurred in updatePapilModel")));
    // Library A has no conflict, yet its line g1 is missing as well: one failure clears the whole
    // tree. create() logs the error and still returns a usable facade.
    EXPECT_EQ(facade->presetListModel()->rowCount(), 0);
    // The libraries themselves stay listed.
    EXPECT_EQ(lib->rowCount(), 2);
}

} // namespace
