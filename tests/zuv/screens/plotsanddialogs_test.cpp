// What the introspection of shown widgets cannot see: controls cut at a plot
// canvas's edge, the Designer's plots all shown at once (their axes judged as
// every page's are), the columns of the real file dialogs
// and where a file dialog opens. Windows come from the shared main window,
// as in the other screen tests.
#include "demowindows.h"
#include "screenshots.h"
#include "textfit.h"
#include "waituntil.h"

#include "tebik/widgets/prompt.h"
#include "zuv/app/logging.h"
#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "zuv/dadui/beamsteering/beamsteeringdialog.h"
#include "zuv/dadui/beamsteering/directivityplot.h"
#include "zuv/dadui/mainwindow/dadmainwindow.h"
#include "zuv/designer/plots/fircoeffplot.h"
#include "zuv/designer/plots/logfrequencyplots.h"
#include "zuv/designer/plots/phaseplot.h"
#include "zuv/designer/plots/plotgroup.h"
#include "zuv/designer/project/projectmanagementui.h"
#include "zuv/designer/window/hmxdeveloperwindow.h"

#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>

#include <functional>

#include <gtest/gtest.h>

namespace {

using ScreenTest::designerWithTheSpeakerModule;
using ScreenTest::expectNoProblems;
using ScreenTest::mainWindow;
using ScreenTest::shots;

QString rectText(const QRectF &rect)
{
    return ScreenTest::geometryText(rect.toAlignedRect());
}

//! Every shown widget on the canvas of \a plot lies wholly on it.
QStringList canvasProblems(const QString &name, QwtPlot *plot)
{
    QStringList problems;
    QWidget *canvas = plot->canvas();
    for (QWidget *child : canvas->findChildren<QWidget *>()) {
        if (!child->isVisibleTo(canvas))
            continue;
        const QRect rect(child->mapTo(canvas, QPoint(0, 0)), child->size());
        if (!canvas->rect().contains(rect))
            problems << QStringLiteral("%1: %2 \"%3\" %4 reaches past the canvas %5")
                            .arg(name, QString::fromLatin1(child->metaObject()->className()), child->objectName(),
                                 rectText(rect), rectText(canvas->rect()));
    }
    return problems;
}

TEST(ScreensPlots, DesignerWithEveryPlotShownKeepsItsAxesReadable)
{
    HmxDeveloperWindow *designer = designerWithTheSpeakerModule();
    ASSERT_TRUE(designer);
    PlotGroup *plots = designer->plotGroup();
    for (QGroupBox *box : plots->plotBoxes())
        box->setChecked(true);
    EXPECT_TRUE(ZuvTest::waitUntil([plots] { return plots->allCurvesComplete(); }, 20000));
    // The judge reads every shown plot's axes (plotaxes.h): here each of the Designer's plots shares the height.
    expectNoProblems(shots->inspect(QStringLiteral("designer-every-plot"), designer));

    const QList<QPair<QString, QwtPlot *>> shown{{QStringLiteral("Amplitude"), plots->amplitudePlot()},
                                                {QStringLiteral("Phase"), plots->phasePlot()},
                                                {QStringLiteral("Group Delay"), plots->groupDelayPlot()},
                                                {QStringLiteral("FIR Coeffs"), plots->firPlot()}};
    for (const auto &plot : shown) {
        ASSERT_TRUE(plot.second->isVisible()) << plot.first.toStdString();
        qInfo().noquote() << plot.first << "plot" << plot.second->size() << "canvas" << plot.second->canvas()->size();
        expectNoProblems(canvasProblems(plot.first, plot.second));
    }
    // Phase and FIR coefficients hidden again, as a new window has them.
    plots->plotBoxes().at(1)->setChecked(false);
    plots->plotBoxes().at(3)->setChecked(false);
    designer->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The beam column's steering dialog over the demo hall with its advanced
 * settings shown, on the Directivity page: those settings take the plot's
 * width, and the strip on its colour map still lies whole on the canvas.
 */
TEST(ScreensPlots, BeamSteeringDirectivityStripStaysOnItsCanvasWithTheAdvancedSettings)
{
    auto *dad = qobject_cast<Zuv::Dad::DadMainWindow *>(mainWindow->openHmxSystem());
    ASSERT_TRUE(dad);
    dad->openProjectFile(ScreenTest::demoFolder() + QStringLiteral("/demo-hall.tvp"), false);
    Tebil::ScenarioDbManager *scenario = mainWindow->scenarioDatabase();
    ASSERT_TRUE(scenario);
    ASSERT_TRUE(ZuvTest::waitUntil([scenario] { return scenario->devicesModel()->rowCount() > 0; }, 20000));
    Tebil::BeamLoudspeakerSystemObject *beam = nullptr;
    for (Tebil::DeviceObject *device : scenario->devicesModel()->deviceObjects())
        if (auto *found = qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(device))
            beam = found;
    ASSERT_TRUE(beam);

    Zuv::Dad::BeamsteeringDialog steering(scenario, dad);
    steering.setStyleSheet(dad->styleSheet());
    steering.openFor(beam);
    auto *advanced = steering.findChild<QPushButton *>(QStringLiteral("advancedButton"));
    auto *tabs = steering.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    auto *plot = steering.findChild<Zuv::Dad::DirectivityPlot *>();
    ASSERT_TRUE(advanced && tabs && plot);
    advanced->setChecked(true);
    tabs->setCurrentWidget(plot->parentWidget());
    expectNoProblems(shots->inspect(QStringLiteral("beam-steering-advanced"), &steering));
    ASSERT_TRUE(plot->isVisible());
    qInfo().noquote() << "Directivity plot" << plot->size() << "canvas" << plot->canvas()->size() << "strip"
                      << plot->control()->geometry();
    expectNoProblems(canvasProblems(QStringLiteral("Directivity"), plot));
    steering.hide();
    dad->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The dialog-showing prompt for file dialogs, also those inside a dialog of
 * their own: each is handed to a look once it is on the screen and then
 * cancelled. Boxes and other dialogs still go to the screenshot prompt.
 */
class RealFileDialogs : public Tebik::Prompt
{
public:
    using Look = std::function<void(QFileDialog *)>;

    explicit RealFileDialogs(Look look)
        : mLook(std::move(look))
    {
        Tebik::Prompt::install(this);
    }
    ~RealFileDialogs() override { Tebik::Prompt::install(shots); }

    int looked() const { return mLooked; }

    QString getSaveFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
                            QString *selectedFilter) override
    {
        lookWhenShown();
        return Tebik::Prompt::getSaveFileName(parent, caption, directory, filter, selectedFilter);
    }
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                            const QString &filter) override
    {
        lookWhenShown();
        return Tebik::Prompt::getOpenFileName(parent, caption, directory, filter);
    }
    int execDialog(QDialog &dialog) override
    {
        if (!fileDialogIn(&dialog))
            return shots->execDialog(dialog);
        lookWhenShown();
        return Tebik::Prompt::execDialog(dialog);
    }
    void critical(QWidget *parent, const QString &title, const QString &text, Qt::TextFormat format) override
    {
        shots->critical(parent, title, text, format);
    }
    void warning(QWidget *parent, const QString &title, const QString &text, Qt::TextFormat format) override
    {
        shots->warning(parent, title, text, format);
    }
    QAbstractButton *exec(QMessageBox &box) override { return shots->exec(box); }

private:
    static QFileDialog *fileDialogIn(QWidget *dialog)
    {
        if (!dialog)
            return nullptr;
        if (auto *file = qobject_cast<QFileDialog *>(dialog))
            return file;
        return dialog->findChild<QFileDialog *>();
    }

    //! The look runs inside the dialog's own event loop, once the dialog is exposed.
    void lookWhenShown()
    {
        QTimer::singleShot(0, [this] {
            QWidget *modal = nullptr;
            const bool exposed = ZuvTest::waitUntil(
                [&modal] {
                    modal = QApplication::activeModalWidget();
                    return fileDialogIn(modal) && QTest::qWaitForWindowExposed(modal, 1);
                },
                20000);
            if (!exposed) {
                ADD_FAILURE() << "no file dialog came up";
                return;
            }
            ++mLooked;
            mLook(fileDialogIn(modal));
            qobject_cast<QDialog *>(modal)->reject();
        });
    }

    Look mLook;
    int mLooked = 0;
};

QAction *menuAction(QWidget *window, const QString &text)
{
    for (QAction *action : window->findChildren<QAction *>())
        if (action->text().remove(QLatin1Char('&')) == text)
            return action;
    return nullptr;
}

/*!
 * The detail view of a file dialog, once its folder is listed: every cell
 * and header section as wide as its text, no sideways scroll bar.
 */
QStringList fileColumnProblems(const QString &name, QFileDialog *dialog, int entries)
{
    auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view || !view->isVisible())
        return {name + QStringLiteral(": no detail view of the files")};
    QStringList problems;
    if (!ZuvTest::waitUntil([view, entries] { return view->model()->rowCount(view->rootIndex()) >= entries; },
                            20000))
        problems << name + QStringLiteral(": the folder lists %1 entries, not %2")
                               .arg(view->model()->rowCount(view->rootIndex()))
                               .arg(entries);
    // The picture, after the listing's layout requests. Of the checks of every widget in it only those of the
    // header count (the file list's is the dialog's only one): the folder's path in Qt's own "Look in" box
    // is as long as the build's, and only printed.
    for (const QString &other : shots->inspect(name, dialog->window())) {
        if (other.contains(QLatin1String(" QHeaderView section ")))
            problems << other;
        else
            qInfo().noquote() << "also:" << other;
    }
    for (const ScreenTest::Clipped &clipped : ScreenTest::clippedCells(view))
        problems << name + QStringLiteral(": ") + clipped.describe();
    const QHeaderView *header = view->header();
    for (int column = 0; column < header->count(); ++column)
        qInfo().noquote() << name << "column" << view->model()->headerData(column, Qt::Horizontal).toString()
                          << header->sectionSize(column) << "px";
    if (view->horizontalScrollBar()->isVisible())
        problems << name + QStringLiteral(": the files scroll sideways, %1 px of columns in a view %2 px wide")
                               .arg(header->length())
                               .arg(view->viewport()->width());
    return problems;
}

/*!
 * A dialog opened over a window has the centre of its frame in the middle
 * third of that window's frame, both ways. Not closer: without a window
 * manager, Qt still moves a dialog up and left by the frame it expects one
 * to draw.
 */
QString placementProblem(const QString &name, const QWidget *dialog, const QWidget *over)
{
    const QRect frame = dialog->geometry().marginsAdded(ScreenTest::frameMargins(dialog));
    const QRect under = over->geometry().marginsAdded(ScreenTest::frameMargins(over));
    const QRect middle(under.x() + under.width() / 3, under.y() + under.height() / 3, under.width() / 3,
                       under.height() / 3);
    qInfo().noquote() << name << "frame" << frame << "over" << under;
    if (middle.contains(frame.center()))
        return QString();
    return QStringLiteral("%1: opens %2, its centre (%3,%4) outside the middle third %5 of the main window %6")
        .arg(name, rectText(frame))
        .arg(frame.center().x())
        .arg(frame.center().y())
        .arg(rectText(middle), rectText(under));
}

/*!
 * Qt's own file dialog (the platform here has none) in the Designer's
 * folder of the demo projects: the files' sizes, types and dates.
 */
TEST(ScreensDialogs, FileDialogsShowTheirColumnsWhole)
{
    HmxDeveloperWindow *designer = designerWithTheSpeakerModule();
    ASSERT_TRUE(designer);
    const struct
    {
        const char *name;
        const char *action;
    } cases[] = {{"designer-open-project", "Open Project..."},
                 {"designer-import-presets", "Import Presets from Project..."}};
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        QStringList problems;
        RealFileDialogs dialogs([&](QFileDialog *dialog) { problems << fileColumnProblems(name, dialog, 1); });
        QAction *action = menuAction(designer, QString::fromLatin1(c.action));
        ASSERT_TRUE(action) << c.action;
        action->trigger();
        EXPECT_EQ(dialogs.looked(), 1) << c.name;
        expectNoProblems(problems);
    }
    designer->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

//! The menu's export runs while the log window is hidden; its file dialog comes up over the main window.
TEST(ScreensDialogs, ExportApplicationLogsOpensOverTheMainWindow)
{
    // A log file of an earlier run: this run may log to the console.
    QFile earlier(Tebik::logSink().directory.filePath(QStringLiteral("earlier-run.log")));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier run\n");
    earlier.close();
    const QString name = QStringLiteral("export-application-logs");
    QStringList problems;
    {
        RealFileDialogs dialogs([&](QFileDialog *dialog) {
            problems << placementProblem(name, dialog, mainWindow);
            problems << fileColumnProblems(name, dialog, 0);
        });
        QAction *exportLogs = menuAction(mainWindow, QStringLiteral("Export application logs..."));
        ASSERT_TRUE(exportLogs);
        exportLogs->trigger();
        EXPECT_EQ(dialogs.looked(), 1);
    }
    earlier.remove();
    problems.removeAll(QString());
    expectNoProblems(problems);
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

} // namespace
