// Importing FIR taps: the text file importer on files in a temporary folder,
// and the channel list of a project preset from which taps are copied.
#include "presetmanagerfixture.h"

#include "tebil/designer/presetfirchannelmodel.h"
#include "tebil/designer/textfilefirimporter.h"
#include "tebil/devpresets/defaultdeveloperpresets.h"

#include "tebik/dsp/filters/firfilter.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include "testutil.h"

#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using Tebil::TextFileFirImporter;

namespace {

//! The grid the Designer gives a 48 kHz preset.
const Tebik::FrequencyGrid grid48k(48000.0);

// Gives an empty vector both for a missing filter and for a filter without taps, so callers need
// the status as well to tell a refused text from an empty one.
std::vector<float> tapsOf(const TextFileFirImporter &importer)
{
    return importer.firFilter() ? importer.firFilter()->taps() : std::vector<float>{};
}

class FirTextImport : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Each call writes to the same name, taps.txt, in the temporary folder of the running test, so
    // a test works with one text at a time.
    QString file(const QByteArray &content) { return ZuvTest::writeFile(dir, QStringLiteral("taps.txt"), content); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(FirTextImport, ReadsTheTextAsTheChosenSeparatorAndDecimalMarkSay)
{
    // German swaps the roles of the marks: the comma is the decimal mark and the dot separates
    // groups. "1,5" must therefore read as 1.5, while "1.5" has to be refused rather than read
    // with its dot dropped.
    const QLocale german(QLocale::German, QLocale::Germany);
    // Entries are what the separator cuts out; empty ones are dropped, while blank ones are listed
    // but give no tap. One entry that is no number refuses the whole text, yet the list still
    // shows all entries. An odd number of taps gets a zero appended and the fixed-up status:
    // "1;2;3;" lists 1, 2, 3 and gives the taps 1, 2, 3, 0.
    const struct
    {
        const char *name;
        QByteArray text;
        QChar separator;
        QLocale locale;
        TextFileFirImporter::Status status;
        std::vector<float> taps;
        QStringList entries;
    } cases[] = {
        {"one number per line, odd count padded", "0.5\n-0.25\n1e-3\n", '\n', QLocale::c(),
         TextFileFirImporter::ReadyForImportFixedUp, {0.5f, -0.25f, 1e-3f, 0.f}, {"0.5", "-0.25", "1e-3"}},
        {"even count as it stands", "1\n2\n", '\n', QLocale::c(), TextFileFirImporter::ReadyForImport, {1.f, 2.f},
         {"1", "2"}},
        {"empty file", "", '\n', QLocale::c(), TextFileFirImporter::ReadyForImport, {}, {}},
        {"only blank lines", "\n  \n\t\n", '\n', QLocale::c(), TextFileFirImporter::ReadyForImport, {}, {"  ", "\t"}},
        {"a heading word", "taps\n1\n2\n", '\n', QLocale::c(), TextFileFirImporter::NonNumericData, {},
         {"taps", "1", "2"}},
        {"decimal comma read with a dot", "1,5\n2\n", '\n', QLocale::c(), TextFileFirImporter::NonNumericData, {},
         {"1,5", "2"}},
        {"decimal comma read with a comma", "1,5\n2\n", '\n', german, TextFileFirImporter::ReadyForImport,
         {1.5f, 2.f}, {"1,5", "2"}},
        {"a dot is no group separator under a decimal comma", "1.5\n2\n", '\n', german,
         TextFileFirImporter::NonNumericData, {}, {"1.5", "2"}},
        {"semicolons with a trailing one", "1;2;3;", ';', QLocale::c(), TextFileFirImporter::ReadyForImportFixedUp,
         {1.f, 2.f, 3.f, 0.f}, {"1", "2", "3"}},
        {"commas across two lines join the line ends", "1,2\n3,4\n", ',', QLocale::c(),
         TextFileFirImporter::NonNumericData, {}, {"1", "2\n3", "4\n"}},
        {"blank line between numbers is listed, not a tap", "1\n   \n2\n", '\n', QLocale::c(),
         TextFileFirImporter::ReadyForImport, {1.f, 2.f}, {"1", "   ", "2"}},
        {"CR LF reads like LF", "0.25\r\n0.75\r\n", '\n', QLocale::c(), TextFileFirImporter::ReadyForImport,
         {0.25f, 0.75f}, {"0.25", "0.75"}},
        {"white space around entries", "  1 \t\n\t-2  \n", '\n', QLocale::c(), TextFileFirImporter::ReadyForImport,
         {1.f, -2.f}, {"  1 \t", "\t-2  "}},
        {"Latin-1 text is read, its letters are no numbers", "1\n\xb5s\n", '\n', QLocale::c(),
         TextFileFirImporter::NonNumericData, {}, {"1", QString::fromUtf8("µs")}},
    };
    for (const auto &c : cases) {
        TextFileFirImporter importer(file(c.text), grid48k);
        importer.setSeparator(c.separator);
        // Both setters parse the text again, so only the result after the second one belongs to
        // the case; between the two calls the status may well be a different one.
        importer.setLocale(c.locale);
        EXPECT_EQ(importer.status(), c.status) << c.name;
        EXPECT_EQ(tapsOf(importer), c.taps) << c.name;
        // The list keeps the white space that the number parser ignores: "  1 \t" stays as it is
        // in the list and still gives the tap 1.
        EXPECT_EQ(importer.linesModel()->stringList(), c.entries) << c.name;
        EXPECT_TRUE(importer.isFileRead()) << c.name;
        // Being ready and holding a filter must go together, because callers dereference
        // firFilter() on the strength of isReadyForImport().
        EXPECT_EQ(importer.isReadyForImport(), bool(importer.firFilter())) << c.name;
        // Even NonNumericData comes without a status text; a file that cannot be opened does have
        // one.
        EXPECT_TRUE(importer.statusText().isEmpty()) << c.name;
    }
}

TEST_F(FirTextImport, TheFilterHasLatencyZeroOnTheCallersGrid)
{
    // Four taps are an even count, so none is appended and the filter is exactly this impulse.
    TextFileFirImporter importer(file("1\n0\n0\n0\n"), grid48k);
    ASSERT_TRUE(importer.firFilter());
    // The impulse sits on the first tap, so a latency of zero means that the taps are taken as
    // they stand, with no delay assumed for a centred peak.
    EXPECT_EQ(importer.firFilter()->latencySamples(), 0);
    EXPECT_EQ(importer.firFilter()->latency(), 0.0);
    EXPECT_EQ(importer.firFilter()->grid().nSamples, grid48k.points);
    // The grid has to be the one passed in, in its number of points as well as in its step.
    EXPECT_DOUBLE_EQ(importer.firFilter()->grid().angularStep, grid48k.angularStep);
    // A unit impulse passes everything unchanged.
    EXPECT_NEAR(std::abs(importer.firFilter()->response(2 * M_PI * 1000)), 1.0, 1e-6);
}

TEST_F(FirTextImport, EveryReparseIsAnnouncedAndTheFileIsReadOnlyOnce)
{
    const QString path = file("1;2\n");
    TextFileFirImporter importer(path, grid48k);
    QSignalSpy changes(&importer, &TextFileFirImporter::resultChanged);
    // The initial separator is not the semicolon, so "1;2" stays one entry, which is no number.
    EXPECT_EQ(importer.status(), TextFileFirImporter::NonNumericData);

    // With the file gone, a setter that went back to the disk would end in FileOpenFailed instead
    // of giving the taps 1 and 2.
    ASSERT_TRUE(QFile::remove(path));
    importer.setSeparator(QLatin1Char(';'));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(importer.status(), TextFileFirImporter::ReadyForImport);
    EXPECT_EQ(tapsOf(importer), (std::vector<float>{1.f, 2.f}));
    // Whole numbers read the same with either decimal mark, so status and taps stay as they were;
    // the signal is still expected, since it announces the parse and not a difference.
    importer.setLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(importer.status(), TextFileFirImporter::ReadyForImport);
}

TEST_F(FirTextImport, AFileThatDoesNotOpenStaysFailedWhateverIsChosen)
{
    TextFileFirImporter importer(dir.filePath(QStringLiteral("missing.txt")), grid48k);
    QSignalSpy changes(&importer, &TextFileFirImporter::resultChanged);
    EXPECT_EQ(importer.status(), TextFileFirImporter::FileOpenFailed);
    EXPECT_FALSE(importer.isFileRead());
    EXPECT_EQ(importer.statusText(), "File open failed.");
    EXPECT_EQ(importer.linesModel()->rowCount(), 0);

    // Offering an empty FIR for a file that was never read would pass a failure off as success.
    importer.setSeparator(QLatin1Char(','));
    importer.setLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(importer.status(), TextFileFirImporter::FileOpenFailed);
    EXPECT_FALSE(importer.isReadyForImport());
    EXPECT_EQ(importer.firFilter(), nullptr);
    // The setters find no text to parse, so they neither change the status nor announce a result.
    EXPECT_EQ(changes.count(), 0);
}

namespace {

using DesignerTest::addr;

//! A three-output preset of the project's context whose second output has a generated FIR.
class FirChannels : public DesignerTest::PresetManagerTest
{
protected:
    void SetUp() override
    {
        PresetManagerTest::SetUp();
        // The project has to exist first, because the preset is made from its preset context.
        mDb = Tebil::DbManager::createWorkingProject(sRepo, nullptr, path("project"));
        ASSERT_TRUE(mDb);
        preset = Tebil::DefaultDeveloperPresets(mDb->presetContext(), sRepo).defaultPreset(141, 3);
        ASSERT_TRUE(preset);
        // All outputs are switched off before one is set up, so the tests don't depend on which
        // FIRs the default preset has active.
        for (int i = 0; i < 3; ++i)
            preset->setValue(addr(QStringLiteral("/device/output[%1]/crossover-fir/active").arg(i).toLatin1()), false);
        setFir(1, true, 4, 6);
    }

    // Writes the three values the channel list judges an output by: the active flag, the algorithm
    // id and the taps. The taps are just 0, 1, 2 and so on, as only their number matters here; 0
    // taps stores an empty vector.
    void setFir(int output, bool active, int algorithm, int taps)
    {
        const QString base = QStringLiteral("/device/output[%1]/").arg(output);
        preset->setValue(addr((base + "crossover-fir/active").toLatin1()), active);
        preset->setValue(addr((base + "crossover-fir/algorithm-id").toLatin1()), algorithm);
        Tebik::FloatVector values;
        for (int i = 0; i < taps; ++i)
            values << float(i);
        preset->setValue(addr((base + "fir").toLatin1()), QVariant::fromValue(values));
    }

    std::unique_ptr<Tebik::DPreset> preset;
};

} // namespace

TEST_F(FirChannels, OnlyActiveFirsWithTapsAndAValidStateCanBeChosen)
{
    PresetFirChannelModel model;
    EXPECT_EQ(model.rowCount(), 0);
    model.setPreset(preset.get());
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(0)).toString(), "Out 1\n(No FIR)");
    // Outputs count from 0 in the addresses and from 1 in the text, so the FIR set on output 1
    // appears as "Out 2".
    EXPECT_EQ(model.data(model.index(1)).toString(), "Out 2\nGenerated (6 Taps)");
    EXPECT_EQ(model.data(model.index(2)).toString(), "Out 3\n(No FIR)");
    EXPECT_FALSE(model.data(model.index(1), Qt::EditRole).isValid());
    EXPECT_EQ(model.flags(model.index(0)), Qt::NoItemFlags);
    EXPECT_EQ(model.flags(model.index(1)), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    EXPECT_EQ(model.flags(model.index(2)), Qt::NoItemFlags);
    EXPECT_EQ(PresetFirChannelModel::firAddress(1), addr("/device/output[1]/fir"));

    // A channel can be chosen if it is active, has at least one tap and its algorithm id is not
    // the invalid 0. Each of the last three cases breaks exactly one of these conditions. An
    // inactive FIR hides its taps altogether, whereas an invalid one still shows their number.
    const struct
    {
        const char *name;
        bool active;
        int algorithm;
        int taps;
        const char *text;
        bool importable;
    } cases[] = {
        {"imported", true, 254, 4, "Out 3\nImported (4 Taps)", true},
        {"older version", true, 2, 4, "Out 3\nGenerated by older version (4 Taps)", true},
        {"invalid state", true, 0, 4, "Out 3\nFIR invalid (4 Taps)", false},
        {"no taps", true, 4, 0, "Out 3\nGenerated (0 Taps)", false},
        {"inactive", false, 4, 4, "Out 3\n(No FIR)", false},
    };
    for (const auto &c : cases) {
        // The preset is changed without calling setPreset() again, so the model has to look the
        // values up whenever it is asked.
        setFir(2, c.active, c.algorithm, c.taps);
        EXPECT_EQ(model.channelText(2), c.text) << c.name;
        EXPECT_EQ(model.isImportable(2), c.importable) << c.name;
        // The flags a view obeys must agree with isImportable(), otherwise a user could select a
        // channel whose taps cannot be taken.
        EXPECT_EQ(model.flags(model.index(2)) != Qt::NoItemFlags, c.importable) << c.name;
    }

    // The spy is attached after the first setPreset(), so the one reset it counts comes from
    // taking the preset away.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setPreset(nullptr);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
}
