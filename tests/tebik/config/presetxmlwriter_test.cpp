/*
 * Pins the XML that presetToXml produces for a preset and the way writePresetXmlFile and
 * DPreset::save bring it to disk. The layout tests compare the bytes with a golden file or look
 * for fragments around the routing matrix. The file tests then take presetToXml as the reference
 * and compare what they read back from a temporary directory. Failure is provoked once by a
 * missing directory and once by a file size limit, and in the second case the old content must
 * stay.
 */
#include "tebik/config/presetxmlwriter.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/signal/routingmatrix.h"
#include "tebik/preset/tree/treeitem.h"

#include "presetxmlfixture.h"
#include "testutil.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

using namespace Tebik;

namespace {

TIAddr addr(const char *text)
{
    return TIAddr::fromString(QString::fromLatin1(text));
}

// The marker text keeps a file that cannot be opened from comparing equal to an empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

//! A preset with a value of every written kind and a few non-zero routing entries.
void fillGoldenPreset(DPreset &p)
{
    p.setConfigTypeId(6500);
    // The name holds characters that have a special meaning in XML, so the golden file also covers
    // their escaping.
    p.setValue(addr("/device/name"), QStringLiteral("Main <A&B> \"x\""));
    p.setValue(addr("/device/mode"), 2);
    p.setValue(addr("/device/rate"), QStringLiteral("96000"));
    p.setValue(addr("/device/count"), 1000000);
    p.setValue(addr("/device/level"), 0.125);
    p.setValue(addr("/device/enabled"), true);
    p.setValue(addr("/device/colour"), ZuvTest::colourVariant(QStringLiteral("#12ab34")));
    p.setChildCount(addr("/device"), QStringLiteral("coeffs"), 1);
    p.setValue(addr("/device/coeffs"), QVariant::fromValue(FloatVector{1.0f, 2.5f, -0.001f}));
    p.setChildCount(addr("/device"), QStringLiteral("marker"), 1);
    p.setChildCount(addr("/device"), QStringLiteral("input"), 3);
    p.setValue(addr("/device/input[1]/gain"), -3.5);
    p.setValue(addr("/device/input[1]/mute"), true);
    p.setValue(addr("/device/output[0]/name"), QStringLiteral(" spaced "));
    p.setChildCount(addr("/device/output[1]"), QStringLiteral("eq"), 1);
    p.setValue(addr("/device/output[1]/eq/eqtype"), 7);
    p.setValue(addr("/device/output[1]/eq/gain"), 1.25);
    // The matrix takes its size from the tree, so the input count of 3 set above must come first:
    // entry (2, 0) below needs the third input. A failed ASSERT leaves only this function; the
    // calling test goes on.
    ASSERT_EQ(p.matrix()->inputCount(), 3);
    ASSERT_EQ(p.matrix()->outputCount(), 2);
    p.matrix()->setEntry(0, 1, -6.02059991, 1.5e-7, true, false);
    p.matrix()->setEntry(2, 0, 123456789.0, 2.0, false, true);
}

class PresetXmlWriterTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(ZuvTest::loadGuiTypes()); }

    // Owned by the fixture, so it outlives the presets that the test bodies build from a raw
    // pointer to it.
    std::unique_ptr<PresetDescription> mDescription = ZuvTest::makeXmlTestDescription();
};

} // namespace

TEST_F(PresetXmlWriterTest, WritesTheGoldenLayoutByteForByte)
{
    DPreset p(mDescription.get());
    fillGoldenPreset(p);
    const QByteArray golden = readAll(QStringLiteral(ZUV_TEST_DATA_DIR "/presetxml_golden.xml"));
    const QByteArray written = presetToXml(p);
    EXPECT_EQ(written, golden);
    // These three checks do not depend on the golden file, so they still hold the header, the
    // closing line and the plain line feeds in place if that file is replaced.
    EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"));
    EXPECT_TRUE(written.endsWith("</configuration>\n"));
    EXPECT_FALSE(written.contains('\r'));
}

TEST_F(PresetXmlWriterTest, WritesNoRoutingWithoutTheMatrixFlag)
{
    auto noMatrix = ZuvTest::makeXmlTestDescription(false);
    DPreset p(noMatrix.get());
    const QByteArray written = presetToXml(p);
    EXPECT_FALSE(written.contains("routing"));
    EXPECT_TRUE(written.contains("<configuration preset-type-id=\"-3\">\n    <device>\n        <name/>\n"))
        << written.constData();
    EXPECT_TRUE(written.endsWith("    </device>\n</configuration>\n"));
}

TEST_F(PresetXmlWriterTest, WritesEveryMatrixEntryInInputThenOutputOrder)
{
    DPreset p(mDescription.get());
    p.setChildCount(addr("/device"), QStringLiteral("output"), 3);
    const QByteArray written = presetToXml(p);
    // Entries that were never set are written too: 2 inputs times 3 outputs give 6 connections.
    EXPECT_EQ(written.count("<routing-connection>"), 2 * 3);
    // Numbers in the file start at 1. Input 1 with output 3 must come before input 2 with output
    // 1; writing output by output would reverse the two. A fragment that is not found gives -1 and
    // fails the checks below.
    const int first = written.indexOf("<routing-input>1</routing-input>\n        <routing-output>3</routing-output>");
    const int second = written.indexOf("<routing-input>2</routing-input>\n        <routing-output>1</routing-output>");
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
}

TEST_F(PresetXmlWriterTest, FileHoldsTheDocumentAndSaveUsesIt)
{
    QTemporaryDir dir;
    DPreset p(mDescription.get());
    fillGoldenPreset(p);
    const QString path = dir.filePath(QStringLiteral("preset.xml"));
    PresetXmlWriter writer(p);
    ASSERT_TRUE(writePresetXmlFile(writer, path));
    EXPECT_EQ(readAll(path), presetToXml(p));

    // The changed count makes this document differ from the one in preset.xml.
    p.setValue(addr("/device/count"), 5);
    const QString saved = dir.filePath(QStringLiteral("saved.xml"));
    ZuvTest::writeFile(dir, QStringLiteral("saved.xml"), QByteArray(5000, 'x'));
    p.save(saved);
    EXPECT_EQ(readAll(saved), presetToXml(p)) << "an existing longer file is replaced completely";
}

TEST_F(PresetXmlWriterTest, FileThatCannotBeCreatedGivesFalseAndTheMessage)
{
    QTemporaryDir dir;
    DPreset p(mDescription.get());
    const QString path = dir.filePath(QStringLiteral("missing/preset.xml"));
    ZuvTest::LogCapture log;
    PresetXmlWriter writer(p);
    EXPECT_FALSE(writePresetXmlFile(writer, path));
    EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("Error while creating file %1: ").arg(path)), 1) << log.all().toStdString();
    EXPECT_FALSE(QFile::exists(path));
    // save() reports by exception what writePresetXmlFile reports by returning false.
    EXPECT_THROW(p.save(path), PresetSaveFailed);
}

TEST_F(PresetXmlWriterTest, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QByteArray old("old content that must survive");
    const QString path = ZuvTest::writeFile(dir, QStringLiteral("preset.xml"), old);
    DPreset p(mDescription.get());
    fillGoldenPreset(p);

    // A file size limit below the document makes the write itself fail.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write call fails with an error instead, and the writer has to deal with it.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ZuvTest::LogCapture log;
    PresetXmlWriter writer(p);
    const bool ok = writePresetXmlFile(writer, path);
    // The limit and the handler apply to the whole process, so both are restored before the
    // checks, which may themselves write output or stop the test.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("Error while creating file %1: ").arg(path)), 1) << log.all().toStdString();
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("preset.xml")})
        << "no temporary file is left behind";
}
