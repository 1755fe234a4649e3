/*
 * Runs the audience distribution export dialog against a simulated world with one placed system
 * and one rectangular area, and checks the CSV it writes, the remembered path and the error boxes.
 * The fixture activates the simulation and creates the area; a scripted prompt stands in for the
 * file question and records what the dialog asks and reports. Since accepting starts a computation
 * that finishes later, a test waits before it reads the file or a write error.
 */
#include "simulationworld.h"
#include "testutil.h"
#include "waituntil.h"

#include "zuv/dad/export/audiencedistributionfile.h"
#include "zuv/dadui/audience/exportaudiencedistributiondialog.h"

#include "tebik/preset/signal/din.h"
#include "tebik/widgets/prompt.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/simulation/simulation.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMainWindow>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QVector>

#include <gtest/gtest.h>

using Zuv::Dad::AudienceDistributionHead;
using Zuv::Dad::ExportAudienceDistributionDialog;

namespace {

// Installs itself as the program-wide prompt for its lifetime, so no native dialog blocks the
// test. The destructor puts back null, which means two of these must not overlap.
class ExportPrompt : public Tebik::Prompt
{
public:
    ExportPrompt() { Tebik::Prompt::install(this); }
    ~ExportPrompt() override { Tebik::Prompt::install(nullptr); }
    QString getSaveFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter,
                            QString *selectedFilter) override
    {
        captions << caption;
        directories << directory;
        if (selectedFilter)
            *selectedFilter = filter;
        // Answers are used up in order. An empty queue returns an empty name, which is how a
        // cancelled file question looks to the dialog.
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    void critical(QWidget *, const QString &title, const QString &text, Qt::TextFormat) override
    {
        boxes << title + QStringLiteral(": ") + text;
    }
    QStringList answers, captions, directories, boxes;
};

class ExportDistributionTest : public SimulationWorld::World
{
protected:
    ExportDistributionTest()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("zuv-tests"));
        QCoreApplication::setApplicationName(QStringLiteral("dadui-distribution"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        // The path must be set before a QSettings object is created, as existing objects are not
        // affected. Together with the clear below, it keeps one test's remembered folder out of
        // the next and out of the user's own settings.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        QSettings().clear();
        placeManaged();
        auto *simulation = qobject_cast<Tebil::Simulation *>(manager->simulation());
        QSignalSpy built(simulation, &Tebil::Simulation::audioSystemChanged);
        simulation->setActive(true);
        // The spy is created before activation so that an early signal is still counted. wait()
        // reports only signals that arrive while it waits, so the count covers one emitted during
        // setActive() itself.
        EXPECT_TRUE(built.wait(10000) || built.count() > 0);
        Tebil::ListenerObjectsModel *model = manager->listenerObjectsModel();
        model->createObject(Tebil::ListenerObject::Position);
        const int id = model->createObject(Tebil::ListenerObject::RectangleArea);
        // The position was created first, so the area is looked up through its id and not by an
        // assumed row. The tests assert the pointer before they use it.
        area = qobject_cast<Tebil::ListenerAreaObject *>(model->listenerObjectAt(model->rowOfId(id)));
        area->setValue(QStringLiteral("name"), QStringLiteral("Main Floor"));
        area->setValue(QStringLiteral("pos_x"), 6.0);
        manager->scenario()->setName(QStringLiteral("Arena"));
    }

    static QStringList fileLines(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        // Skips the three bytes of the byte order mark. split() keeps empty pieces, so a file that
        // ends in a newline yields one empty last entry.
        return QString::fromUtf8(bytes.mid(3)).split(QLatin1Char('\n'));
    }

    QTemporaryDir settingsDir;
    QTemporaryDir out;
    ExportPrompt prompt;
    Tebil::ListenerAreaObject *area = nullptr;
};

TEST_F(ExportDistributionTest, EveryGridPointBecomesOneLineAndTheFolderIsRemembered)
{
    ASSERT_TRUE(area);
    QMainWindow window;
    ExportAudienceDistributionDialog dialog(manager.get(), &window);
    dialog.openForArea(area);
    EXPECT_EQ(dialog.areaComboBox()->currentText(), QStringLiteral("Main Floor"));
    EXPECT_EQ(dialog.bandTypeBox()->currentText(), QStringLiteral("octave"));
    const QString target = out.filePath(QStringLiteral("floor.csv"));
    prompt.answers = QStringList{target};
    dialog.accept();
    // The levels are computed after accept() has returned; the file may be read once the
    // computation is over and the dialog accepts input again.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !dialog.isComputing() && dialog.isEnabled(); }, 30000));
    EXPECT_TRUE(prompt.boxes.isEmpty()) << qPrintable(prompt.boxes.join(QLatin1Char('|')));
    EXPECT_EQ(prompt.captions, QStringList{QStringLiteral("Export Distribution to CSV...")});

    const QList<QVector3D> grid = area->mappingGrid(1.0);
    const QStringList lines = fileLines(target);
    // Six lines come before the points, and the last entry is what follows the final newline. A
    // grid of 20 points thus gives 27 entries.
    ASSERT_EQ(lines.size(), 6 + grid.size() + 1);
    EXPECT_EQ(lines.at(0), QStringLiteral("Scenario: Arena"));
    EXPECT_EQ(lines.at(1), QStringLiteral("Area: Main Floor"));
    EXPECT_EQ(lines.at(3), QStringLiteral("Samples per m (hint): 1.0"));
    // Three coordinates and ten octave bands make 13 tab-separated columns.
    EXPECT_EQ(lines.at(5).split(QLatin1Char('\t')).size(), 3 + 10);
    for (int i = 0; i < grid.size(); ++i) {
        const QStringList cells = lines.at(6 + i).split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), 13) << i;
        EXPECT_EQ(cells.at(0), QString::number(grid.at(i).x(), 'f', 2));
        EXPECT_EQ(cells.at(1), QString::number(grid.at(i).y(), 'f', 2));
        EXPECT_EQ(cells.at(2), QString::number(grid.at(i).z(), 'f', 2));
    }
    EXPECT_EQ(QSettings().value(QStringLiteral("exportAudienceDistributionPath")).toString(), target);
    EXPECT_EQ(window.statusBar()->currentMessage(),
              QStringLiteral("Distribution over \"Main Floor\" exported to %1.").arg(QDir::toNativeSeparators(target)));

    // The next export proposes the area's name in that folder; cancelling writes and remembers nothing.
    dialog.openForArea(area);
    // No answer is queued now, so the file question counts as cancelled.
    dialog.accept();
    EXPECT_EQ(prompt.directories.last(), QDir(out.path()).filePath(QStringLiteral("Main Floor.csv")));
    EXPECT_EQ(QSettings().value(QStringLiteral("exportAudienceDistributionPath")).toString(), target);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ExportDistributionTest, AnUnwritableFileOrAnOversizedGridShowsItsBox)
{
    ASSERT_TRUE(area);
    ExportAudienceDistributionDialog dialog(manager.get());
    dialog.openForArea(area);
    // The folder "none" does not exist in the temporary directory, so opening the file fails
    // although its name is valid.
    prompt.answers = QStringList{out.filePath(QStringLiteral("none/x.csv"))};
    dialog.accept();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !prompt.boxes.isEmpty(); }, 30000));
    EXPECT_EQ(prompt.boxes, QStringList{QStringLiteral("Failed Exporting Distribution: The file \"%1\" could not be "
                                                       "opened for writing.")
                                            .arg(out.filePath(QStringLiteral("none/x.csv")))});
    // After a failed write the dialog stays open and usable, and the path is not remembered.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_FALSE(QSettings().contains(QStringLiteral("exportAudienceDistributionPath")));

    prompt.boxes.clear();
    area->setValue(QStringLiteral("rect.pos_x"), 1000.0);
    area->setValue(QStringLiteral("rect.pos_y"), 1000.0);
    ASSERT_GT(area->surfaceArea(), 200.0);
    // A square of 1000 m by 1000 m has a million square metres; with close to 100 samples per
    // metre the grid is far too large to compute.
    dialog.samplesPerMBox()->setValue(99.99);
    const int asked = prompt.captions.size();
    dialog.accept();
    // The oversized grid is refused before a file name is asked for, so the count of questions
    // stays the same. Unlike the failed write, this closes the dialog.
    EXPECT_EQ(prompt.captions.size(), asked);
    EXPECT_EQ(prompt.boxes, QStringList{QStringLiteral("Failed Exporting Distribution: An error occured while "
                                                       "computing the distribution.")});
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
