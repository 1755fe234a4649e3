// Curve and VX4 FIR exports survive a kill of the writer at any instant: each
// file on disk is a whole one, never cut short.
#include "presetmanagerfixture.h"

#include "tebil/curves/signalflowsim.h"
#include "tebil/designer/curvewriter.h"
#include "tebil/designer/vx4firexporter.h"

#include "tebik/curves/spkreader.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/appdatadir.h"
#include "tebik/preset/util/exception.h"

#include "killsave.h"
#include "waituntil.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSignalSpy>

#include <cstdlib>
#include <fstream>

using namespace DesignerTest;

namespace {

// The child and the two parent tests share this fixture: the parents pass the child's test name to
// KillSaveRun and judge the files it leaves in their callbacks.
class ExportSaveKill : public PresetManagerTest
{
protected:
    //! A new project of the VX4 type: three curve files per save, and a FIR on the first output for the VX4 file.
    void openProject()
    {
        open(134);
        mFirsComplete = true;
        manager().clearProject();
        quiesce();
        Tebik::DPreset *p = manager().workingPreset();
        const QString base = QStringLiteral("/device/output[0]/");
        p->setValue(Tebik::TIAddr::fromString(base + "crossover-fir/active"), true);
        p->setValue(Tebik::TIAddr::fromString(base + "crossover-fir/algorithm-id"), 1);
        p->setValue(Tebik::TIAddr::fromString(base + "fir"), QVariant::fromValue(Tebik::FloatVector{0.0f, 1.0f}));
        // Entry 0 gets 0 and entries 1 to 3 get -1, so a single entry refers to output[0]. The VX4
        // test relies on this when it expects exactly one channel-data element.
        for (int k = 0; k < 4; ++k)
            p->setValue(Tebik::TIAddr::fromString(QStringLiteral("/device/output-map[%1]").arg(k)), k == 0 ? 0 : -1);
        quiesce();
    }

    //! Whole SPK files: every announced channel reads in full and nothing follows.
    static void expectWholeSpk(const QString &file)
    {
        auto stream = std::make_unique<std::ifstream>(Tebik::toStdPath(file).toStdString(), std::ios::binary);
        try {
            Tebik::SpkReader reader(std::move(stream));
            // Without this check a header announcing no channels would skip the loop and pass.
            ASSERT_GT(reader.channels, 0);
            for (int c = 0; c < reader.channels; ++c)
                ASSERT_EQ(reader.readChannel().size(), reader.sampling.nSamples) << file.toStdString();
        } catch (const std::exception &e) {
            // A throw while the file is opened or read becomes a failure that names the file,
            // instead of ending the test with an anonymous exception.
            FAIL() << file.toStdString() << ": " << e.what();
        }
    }
};

} // namespace

// The DISABLED_ prefix keeps googletest from running this in an ordinary run. Even when disabled
// tests are enabled it skips itself unless a child directory is set.
TEST_F(ExportSaveKill, DISABLED_Child)
{
    const QString dir = ZuvTest::killSaveChildDir();
    if (dir.isEmpty())
        GTEST_SKIP();
    openProject();
    if (ZuvTest::killSaveChildKind() == QLatin1String("curves")) {
        CurveWriter writer(manager().signalFlowSim());
        QSignalSpy finished(&writer, &CurveWriter::finishedSavingCurves);
        const QString curves = QDir(dir).filePath(QStringLiteral("curves"));
        ZuvTest::saveUntilKilled([&](int n) {
            writer.saveCurves(curves, [] {}, [](const QString &) {});
            // A save is over only when its signal has arrived, so saves never overlap: round n = 0
            // waits for a count of 1, round n = 5 for a count of 6. A save that takes over a
            // minute aborts the process.
            if (!ZuvTest::waitUntil([&] { return finished.count() == n + 1; }, 60000))
                std::abort();
        });
    } else {
        const QString path = QDir(dir).filePath(QStringLiteral("vx4.xml"));
        ZuvTest::saveUntilKilled([&](int) {
            try {
                Vx4FirExporter::exportToFile(*manager().workingPreset(), path, manager().signalFlowSim(), false);
            } catch (...) {
                // Aborting makes a failed export end the child at once, instead of letting the
                // loop go on with an old file in place.
                std::abort();
            }
        });
    }
}

TEST_F(ExportSaveKill, CurveFilesAreAlwaysWhole)
{
    ZuvTest::KillSaveRun run;
    run.run(QStringLiteral("ExportSaveKill.DISABLED_Child"), {8, 203, 150, QStringLiteral("curves")}, [&](int) {
        const QStringList files = QDir(run.filePath(QStringLiteral("curves"))).entryList({QStringLiteral("*.spk")});
        // One save yields three curve files, so fewer would mean that no complete set reached the
        // disk and the loop below would prove little.
        ASSERT_GE(files.size(), 3);
        for (const QString &name : files)
            expectWholeSpk(run.filePath(QStringLiteral("curves/") + name));
    });
}

TEST_F(ExportSaveKill, Vx4FirFileIsAlwaysWhole)
{
    ZuvTest::KillSaveRun run;
    run.run(QStringLiteral("ExportSaveKill.DISABLED_Child"), {8, 204, 40, QStringLiteral("vx4")}, [&](int) {
        QFile file(run.filePath(QStringLiteral("vx4.xml")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QDomDocument document;
        QString error;
        // XML cut short leaves its root element open and fails to parse, so parsing alone detects
        // truncation; the element count then shows that the FIR is really in it.
        ASSERT_TRUE(document.setContent(file.readAll(), &error)) << error.toStdString();
        EXPECT_EQ(document.elementsByTagName(QStringLiteral("channel-data")).size(), 1);
    });
}
