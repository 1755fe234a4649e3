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
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVector>

#include <gtest/gtest.h>

using Zuv::Dad::AudienceDistributionHead;
using Zuv::Dad::ExportAudienceDistributionDialog;

namespace {

TEST(AudienceDistributionText, HeadThenAnEmptyLineThenColumnsAndOneLinePerPoint)
{
    AudienceDistributionHead head{QStringLiteral("Hall"), QStringLiteral("Floor"), QStringLiteral("octave"),
                                  Tebik::Din::Octave, 1.0};
    const QList<QVector3D> points{{1.0f, -2.5f, 1.2f}, {0.125f, 3.0f, 0.0f}};
    const QList<QList<double>> levels{QVector<double>(10, 93.456).toList(), QVector<double>(10, -1.0).toList()};
    const QStringList lines = Zuv::Dad::audienceDistributionText(head, points, levels).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines.mid(0, 5), (QStringList{QStringLiteral("Scenario: Hall"), QStringLiteral("Area: Floor"),
                                            QStringLiteral("Band Type: octave"),
                                            QStringLiteral("Samples per m (hint): 1.0"), QString()}));
    EXPECT_EQ(lines.at(5), QStringLiteral("x\ty\tz\t31.5Hz\t63Hz\t125Hz\t250Hz\t500Hz\t1kHz\t2kHz\t4kHz\t8kHz\t16kHz"));
    EXPECT_EQ(lines.at(6), QStringLiteral("1.00\t-2.50\t1.20") + QStringLiteral("\t93.46").repeated(10));
    EXPECT_EQ(lines.at(7), QStringLiteral("0.13\t3.00\t0.00") + QStringLiteral("\t-1.00").repeated(10));
    EXPECT_TRUE(lines.at(8).isEmpty());

    head.bandType = Tebik::Din::Broadband;
    const QString broadband = Zuv::Dad::audienceDistributionText(head, {}, {});
    EXPECT_TRUE(broadband.endsWith(QStringLiteral("x\ty\tz\t20Hz-20kHz\n")));
}

TEST(AudienceDistributionText, AFailedWriteLeavesTheOlderFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("floor.csv"));
    AudienceDistributionHead head{QStringLiteral("Hall"), QStringLiteral("Floor"), QStringLiteral("octave"),
                                  Tebik::Din::Octave, 1.0};
    ASSERT_TRUE(Zuv::Dad::writeAudienceDistributionFile(path, head, {{0, 0, 0}}, {QVector<double>(10, 1.0).toList()}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    EXPECT_TRUE(before.startsWith("\xEF\xBB\xBFScenario: Hall\n"));
    // A folder that does not exist cannot take the file.
    EXPECT_FALSE(Zuv::Dad::writeAudienceDistributionFile(dir.filePath(QStringLiteral("none/x.csv")), head, {}, {}));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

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
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        QSettings().clear();
        placeManaged();
        auto *simulation = qobject_cast<Tebil::Simulation *>(manager->simulation());
        QSignalSpy built(simulation, &Tebil::Simulation::audioSystemChanged);
        simulation->setActive(true);
        EXPECT_TRUE(built.wait(10000) || built.count() > 0);
        Tebil::ListenerObjectsModel *model = manager->listenerObjectsModel();
        model->createObject(Tebil::ListenerObject::Position);
        const int id = model->createObject(Tebil::ListenerObject::RectangleArea);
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
    ExportAudienceDistributionDialog dialog(manager.get());
    dialog.openForArea(area);
    EXPECT_EQ(dialog.areaComboBox()->currentText(), QStringLiteral("Main Floor"));
    EXPECT_EQ(dialog.bandTypeBox()->currentText(), QStringLiteral("octave"));
    const QString target = out.filePath(QStringLiteral("floor.csv"));
    prompt.answers = QStringList{target};
    dialog.accept();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !dialog.isComputing() && dialog.isEnabled(); }, 30000));
    EXPECT_TRUE(prompt.boxes.isEmpty()) << qPrintable(prompt.boxes.join(QLatin1Char('|')));
    EXPECT_EQ(prompt.captions, QStringList{QStringLiteral("Export Distribution to CSV...")});

    const QList<QVector3D> grid = area->mappingGrid(1.0);
    const QStringList lines = fileLines(target);
    ASSERT_EQ(lines.size(), 6 + grid.size() + 1);
    EXPECT_EQ(lines.at(0), QStringLiteral("Scenario: Arena"));
    EXPECT_EQ(lines.at(1), QStringLiteral("Area: Main Floor"));
    EXPECT_EQ(lines.at(3), QStringLiteral("Samples per m (hint): 1.0"));
    EXPECT_EQ(lines.at(5).split(QLatin1Char('\t')).size(), 3 + 10);
    for (int i = 0; i < grid.size(); ++i) {
        const QStringList cells = lines.at(6 + i).split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), 13) << i;
        EXPECT_EQ(cells.at(0), QString::number(grid.at(i).x(), 'f', 2));
        EXPECT_EQ(cells.at(1), QString::number(grid.at(i).y(), 'f', 2));
        EXPECT_EQ(cells.at(2), QString::number(grid.at(i).z(), 'f', 2));
    }
    EXPECT_EQ(QSettings().value(QStringLiteral("exportAudienceDistributionPath")).toString(), target);

    // The next export proposes the area's name in that folder; cancelling writes and remembers nothing.
    dialog.openForArea(area);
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
    prompt.answers = QStringList{out.filePath(QStringLiteral("none/x.csv"))};
    dialog.accept();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !prompt.boxes.isEmpty(); }, 30000));
    EXPECT_EQ(prompt.boxes, QStringList{QStringLiteral("Failed Exporting Distribution: The file \"%1\" could not be "
                                                       "opened for writing.")
                                            .arg(out.filePath(QStringLiteral("none/x.csv")))});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.isEnabled());
    EXPECT_FALSE(QSettings().contains(QStringLiteral("exportAudienceDistributionPath")));

    prompt.boxes.clear();
    area->setValue(QStringLiteral("rect.pos_x"), 1000.0);
    area->setValue(QStringLiteral("rect.pos_y"), 1000.0);
    ASSERT_GT(area->surfaceArea(), 200.0);
    dialog.samplesPerMBox()->setValue(99.99);
    const int asked = prompt.captions.size();
    dialog.accept();
    EXPECT_EQ(prompt.captions.size(), asked);
    EXPECT_EQ(prompt.boxes, QStringList{QStringLiteral("Failed Exporting Distribution: An error occured while "
                                                       "computing the distribution.")});
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
