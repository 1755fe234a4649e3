// What a plot draws on its canvas only while the pointer rests there: the
// readout beside the pointer, the label of the item under it and the readout
// of an EQ band's marker. The window sweep judges its pages with the pointer
// away from every canvas, so none of these was ever judged: here the pointer
// rests on each plot the demo content shows, as the window system moves it,
// and the window as rendered then is judged for the contrast of the plot's
// texts and for what is plotted through them. Each test names the plots it
// judged and what each showed, against the list of what it must judge.
#include "demowindows.h"
#include "legendground.h"
#include "pointerrig.h"
#include "screenshots.h"
#include "textfit.h"
#include "waituntil.h"

#include "tebik/widgets/eq/eqgui.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"
#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "zuv/dadui/autoeq/autoeqdialog.h"
#include "zuv/dadui/autoeq/autoeqeditor.h"
#include "zuv/dadui/delayalignment/delayalignmentplot.h"
#include "zuv/dadui/delayalignment/delayalignmentwidget.h"
#include "zuv/dadui/deviceeditor/deviceeditor.h"
#include "zuv/dadui/deviceeditor/deviceeditorpane.h"
#include "zuv/dadui/mainwindow/dadmainwindow.h"
#include "zuv/dadui/mappingprogressindicator.h"
#include "zuv/dadui/plotitemlabel.h"
#include "zuv/dadui/rigging/riggingplot.h"
#include "zuv/dadui/topviewplotcontrol.h"
#include "zuv/dadui/topviewwidget.h"
#include "zuv/designer/plots/plotgroup.h"
#include "zuv/designer/window/hmxdeveloperwindow.h"
#include "zuv/zlinecon/controllerwindow.h"

#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/file/scenariodbmanager.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QGroupBox>
#include <QHash>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTextDocument>
#include <QTest>

#include <qwt_picker.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_map.h>
#include <qwt_widget_overlay.h>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace {

using ScreenTest::expectNoProblems;
using ScreenTest::mainWindow;

//! The pointer to a place of \a window; where the cursor is said to be follows, as on a screen.
void pointerTo(QWidget *window, const QPoint &inWindow)
{
    QCursor::setPos(window->mapToGlobal(inWindow));
    QTest::mouseMove(window->windowHandle(), inWindow);
}

/*!
 * The pointer off the plot, onto a place of its window beside it: the next
 * move onto the canvas enters it, as a pointer coming from elsewhere does.
 */
void pointerBeside(QWidget *window, const QwtPlot *plot)
{
    const QRect inWindow(plot->mapTo(window, QPoint(0, 0)), plot->size());
    for (const QPoint &at : {inWindow.topLeft() - QPoint(3, 3), inWindow.bottomRight() + QPoint(3, 3),
                             inWindow.bottomLeft() + QPoint(-3, 3), inWindow.topRight() + QPoint(3, -3)})
        if (window->rect().contains(at)) {
            pointerTo(window, at);
            return;
        }
    // A plot that fills its window: onto its left axis, off the canvas.
    pointerTo(window, plot->axisWidget(QwtPlot::yLeft)->mapTo(window, QPoint(1, 1)));
}

//! The overlay that draws the plot's readout, while it is shown; null otherwise.
QWidget *readoutOverlayOf(const QwtPlot *plot)
{
    for (QWidget *child : plot->canvas()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (dynamic_cast<QwtWidgetOverlay *>(child) && child->isVisible() && !child->mask().isEmpty())
            return child;
    return nullptr;
}

QString readoutText(const QwtPlot *plot)
{
    const QwtPicker *picker = ZuvTest::readoutPickerOf(plot);
    return picker ? picker->trackerText(picker->trackerPosition()).text().simplified() : QString();
}

/*!
 * Canvas pixels where the pointer may rest on one of the plot's items: the
 * anchors of its hover labels (an owner may place its label only once it is
 * hovered), then the middle of each other item and a point of each curve.
 */
QList<QPoint> itemPlaces(const QwtPlot *plot)
{
    QList<QPoint> places;
    const auto add = [&](const QwtPlotItem *item, const QPointF &at) {
        if (!qIsFinite(at.x()) || !qIsFinite(at.y()))
            return;
        const QPoint pixel(qRound(plot->canvasMap(item->xAxis()).transform(at.x())),
                           qRound(plot->canvasMap(item->yAxis()).transform(at.y())));
        if (!places.contains(pixel) && ZuvTest::isBareCanvas(plot, QRect(pixel, QSize(1, 1))))
            places << pixel;
    };
    QList<const QwtPlotItem *> others;
    for (const QwtPlotItem *item : plot->itemList()) {
        if (const auto *label = dynamic_cast<const Zuv::Dad::PlotItemLabel *>(item))
            add(label, label->mode() == Zuv::Dad::PlotItemLabel::AroundAnchor ? label->anchor()
                                                                               : label->rect().center());
        else if (item->isVisible() && item->rtti() != QwtPlotItem::Rtti_PlotGrid
                 && item->rtti() != QwtPlotItem::Rtti_PlotLegend)
            others << item;
    }
    for (const QwtPlotItem *item : qAsConst(others)) {
        if (const auto *curve = dynamic_cast<const QwtPlotCurve *>(item)) {
            for (size_t i = curve->dataSize() / 2; i < curve->dataSize(); ++i)
                if (qIsFinite(curve->sample(int(i)).x()) && qIsFinite(curve->sample(int(i)).y())) {
                    add(curve, curve->sample(int(i)));
                    break;
                }
        } else if (item->boundingRect().isValid()) {
            add(item, item->boundingRect().center());
        }
    }
    return places;
}

QList<const Zuv::Dad::PlotItemLabel *> labelsOf(const QwtPlot *plot)
{
    QList<const Zuv::Dad::PlotItemLabel *> labels;
    for (const QwtPlotItem *item : plot->itemList())
        if (const auto *label = dynamic_cast<const Zuv::Dad::PlotItemLabel *>(item))
            labels << label;
    return labels;
}

const Zuv::Dad::PlotItemLabel *shownLabelOf(const QwtPlot *plot)
{
    for (const Zuv::Dad::PlotItemLabel *label : labelsOf(plot)) {
        const QwtScaleMap x = plot->canvasMap(label->xAxis());
        const QwtScaleMap y = plot->canvasMap(label->yAxis());
        if (label->isVisible() && !label->labelBox(x, y, plot->canvas()->font()).isEmpty())
            return label;
    }
    return nullptr;
}

//! The plot's readout is drawn now.
bool readoutShown(const QwtPlot *plot)
{
    return readoutOverlayOf(plot) && !ZuvTest::drawnReadoutRect(plot).isEmpty();
}

//! No map of the window is still being computed: the canvases show what they will show.
bool mapsDrawn(const QWidget *window)
{
    if (!window->isEnabled())
        return false;
    for (const Tebik::ExtendedBusyAnimation *busy : window->findChildren<Tebik::ExtendedBusyAnimation *>())
        if (busy->isBusy())
            return false;
    for (const auto *mapping : window->findChildren<Zuv::Dad::MappingProgressIndicator *>())
        if (mapping->isVisible())
            return false;
    return true;
}

/*!
 * The plots a test rests the pointer on, each once, by the names "window
 * class: what showed" (a readout, an item's label, a band's readout, or
 * only the canvas where the plot draws none of them), against the list the
 * test must judge: a listed one not judged fails ("not judged"), and so does
 * one judged that the list lacks.
 */
class CanvasWalk
{
public:
    CanvasWalk(QString window, QStringList expected)
        : mWindow(std::move(window))
        , mExpected(std::move(expected))
    {
    }
    ~CanvasWalk()
    {
        for (const QString &entry : qAsConst(mExpected))
            if (!mJudged.contains(entry))
                mProblems << QStringLiteral("not judged: ") + entry;
        for (const QString &entry : qAsConst(mJudged))
            if (!mExpected.contains(entry))
                mProblems << QStringLiteral("judged, but not in the list: ") + entry;
        expectNoProblems(mProblems);
    }
    CanvasWalk(const CanvasWalk &) = delete;
    CanvasWalk &operator=(const CanvasWalk &) = delete;

    //! Every plot shown in \a window now that was not judged before.
    void judgeShownPlots(QWidget *window)
    {
        QList<QwtPlot *> plots = window->findChildren<QwtPlot *>();
        for (QwtPlot *plot : qAsConst(plots))
            if (plot->isVisible() && plot->canvas()->isVisible())
                judgePlot(window, plot);
    }

    //! The plot as it stands, unless it was judged before.
    void judgePlot(QWidget *window, QwtPlot *plot)
    {
        if (mDone.contains(plot))
            return;
        mDone.insert(plot);
        judgePlotOnce(window, plot);
    }

    //! Each page of each tab widget of \a window in turn, the plots shown on it judged; the pages after as before.
    void judgeEveryTab(QWidget *window)
    {
        judgeShownPlots(window);
        for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
            if (!tabs->isVisible())
                continue;
            const int current = tabs->currentIndex();
            for (int page = 0; page < tabs->count(); ++page) {
                if (!tabs->isTabEnabled(page) || !tabs->isTabVisible(page))
                    continue;
                tabs->setCurrentIndex(page);
                ScreenTest::awaitLaidOut(window);
                if (!ZuvTest::waitUntil([window] { return mapsDrawn(window); }, 60000))
                    mProblems << QStringLiteral("%1, page \"%2\": still computing its maps after a minute")
                                     .arg(mWindow, tabs->tabText(page));
                judgeShownPlots(window);
            }
            tabs->setCurrentIndex(current);
        }
    }

    /*!
     * The label \a plot shows of an item while the pointer rests on \a over
     * at \a at (the item's row in a table beside the plot); a failure where
     * it shows none.
     */
    void judgeLabelShownFrom(QWidget *window, QwtPlot *plot, QWidget *over, const QPoint &at)
    {
        pointerBeside(window, plot);
        pointerTo(window, over->mapTo(window, at));
        QCoreApplication::processEvents();
        if (!judgeShownLabel(window, plot))
            mProblems << QStringLiteral("%1 %2: no label with the pointer on %3 at %4,%5")
                             .arg(mWindow, nameOf(plot), QString::fromLatin1(over->metaObject()->className()))
                             .arg(at.x())
                             .arg(at.y());
        pointerBeside(window, plot);
    }

private:
    //! The plot's class; a second plot of a class is told apart by its object name, or else by its number.
    QString nameOf(const QwtPlot *plot)
    {
        auto it = mNames.find(plot);
        if (it != mNames.end())
            return *it;
        const QString kind = QString::fromLatin1(plot->metaObject()->className());
        const QStringList taken = mNames.values();
        QString name = kind;
        if (taken.contains(name) && !plot->objectName().isEmpty())
            name = QStringLiteral("%1 \"%2\"").arg(kind, plot->objectName());
        for (int n = 2; taken.contains(name); ++n)
            name = QStringLiteral("%1 #%2").arg(kind).arg(n);
        return *mNames.insert(plot, name);
    }

    void judged(const QString &what, QWidget *window, QwtPlot *plot, const QString &text)
    {
        const QString name = QStringLiteral("%1 %2: %3").arg(mWindow, nameOf(plot), what);
        qInfo().noquote() << "judged:" << name << (text.isEmpty() ? QString() : QStringLiteral("\"%1\"").arg(text));
        mJudged << name;
        for (const ScreenTest::Clipped &problem : ScreenTest::unreadableTexts(window, 4.5, plot))
            mProblems << name + QStringLiteral(": ") + problem.describe();
        // Read over a curve or a map only where nothing plotted runs through it.
        for (const QString &plotted : ScreenTest::plottedInCanvasTexts(plot))
            mProblems << name + QStringLiteral(": ") + plotted;
        QString file = name;
        file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
        const QDir folder(ScreenTest::shots->folder());
        plot->grab().save(folder.filePath(QStringLiteral("canvas-texts-%1.png").arg(file)));
    }

    //! The pointer on the bare canvas, with the readout shown where the plot has one.
    void judgeBareCanvas(QWidget *window, QwtPlot *plot)
    {
        const QString plotName = nameOf(plot);
        if (!ZuvTest::readoutPickerOf(plot)) {
            pointerBeside(window, plot);
            pointerTo(window, plot->canvas()->mapTo(window, plot->canvas()->contentsRect().center()));
            judged(QStringLiteral("canvas"), window, plot, QString());
            return;
        }
        // Over some items a readout gives way to the item's label: other places of the bare canvas then.
        QList<QPoint> tried;
        const auto untried = [&tried](const QPoint &pixel) {
            for (const QPoint &other : qAsConst(tried))
                if ((other - pixel).manhattanLength() < 40)
                    return false;
            return true;
        };
        for (int attempt = 0; attempt < 5; ++attempt) {
            QPoint at = ZuvTest::readoutPlace(plot, untried);
            // A canvas with no room for the search's reach (the rigging plot): places from its middle on.
            if (at == QPoint(-1, -1))
                at = plot->canvas()->contentsRect().center() + QPoint(attempt * 40, attempt * 20);
            tried << at;
            pointerBeside(window, plot);
            pointerTo(window, plot->canvas()->mapTo(window, at));
            QCoreApplication::processEvents();
            if (!readoutShown(plot))
                continue;
            // The judge must see the readout as a text, or it would pass whatever its colours.
            if (ScreenTest::paintedBy(readoutOverlayOf(plot)).texts.isEmpty())
                mProblems << QStringLiteral("%1 %2: the readout \"%3\" is not painted as a text")
                                 .arg(mWindow, plotName, readoutText(plot));
            judged(QStringLiteral("readout"), window, plot, readoutText(plot));
            return;
        }
        mProblems << QStringLiteral("%1 %2: no readout at any of %3 places of its canvas")
                         .arg(mWindow, plotName)
                         .arg(tried.size());
    }

    //! The pointer on the first of the plot's items that shows its label there.
    void judgeAnItem(QWidget *window, QwtPlot *plot)
    {
        if (labelsOf(plot).isEmpty())
            return;
        for (const QPoint &at : itemPlaces(plot)) {
            pointerBeside(window, plot);
            pointerTo(window, plot->canvas()->mapTo(window, at));
            QCoreApplication::processEvents();
            if (judgeShownLabel(window, plot))
                return;
        }
    }

    //! The label the plot shows, where it shows one.
    bool judgeShownLabel(QWidget *window, QwtPlot *plot)
    {
        const Zuv::Dad::PlotItemLabel *shown = shownLabelOf(plot);
        if (!shown)
            return false;
        QTextDocument text;
        text.setHtml(shown->text().text());
        judged(QStringLiteral("label"), window, plot, text.toPlainText().simplified());
        return true;
    }

    //! The pointer on the first band's marker of an EQ plot, with the band's readout shown.
    void judgeABand(QWidget *window, QwtPlot *plot)
    {
        const auto markers = plot->canvas()->findChildren<Tebik::EqMarker *>(QString(), Qt::FindDirectChildrenOnly);
        for (Tebik::EqMarker *marker : markers) {
            if (!marker->isVisible())
                continue;
            // From the canvas beside it, as a user comes onto a marker: the readout follows the pointer onto it.
            pointerBeside(window, plot);
            const QPoint beside = marker->geometry().center() + QPoint(marker->width(), 0);
            pointerTo(window, plot->canvas()->mapTo(window, beside));
            pointerTo(window, marker->mapTo(window, marker->rect().center()));
            QCoreApplication::processEvents();
            if (readoutShown(plot)) {
                judged(QStringLiteral("band readout"), window, plot, readoutText(plot));
                return;
            }
        }
    }

    void judgePlotOnce(QWidget *window, QwtPlot *plot)
    {
        judgeBareCanvas(window, plot);
        judgeAnItem(window, plot);
        judgeABand(window, plot);
        pointerBeside(window, plot);
    }

    QString mWindow;
    QStringList mExpected;
    QStringList mJudged;
    QStringList mProblems;
    QSet<const QwtPlot *> mDone;
    QHash<const QwtPlot *, QString> mNames;
};

//! "window Class: what" for each of \a whats.
QStringList entries(const QString &window, const char *plotClass, std::initializer_list<const char *> whats)
{
    QStringList names;
    for (const char *what : whats)
        names << QStringLiteral("%1 %2: %3").arg(window, QLatin1String(plotClass), QLatin1String(what));
    return names;
}

//! Runs what it is given when it goes.
class Restored
{
public:
    explicit Restored(std::function<void()> restore)
        : mRestore(std::move(restore))
    {
    }
    ~Restored() { mRestore(); }
    Restored(const Restored &) = delete;
    Restored &operator=(const Restored &) = delete;

private:
    std::function<void()> mRestore;
};

//! Puts the pointer back where it is now when it goes: the tests that follow judge their windows without it.
Restored pointerKept()
{
    return Restored([at = QCursor::pos()] { QCursor::setPos(at); });
}

} // namespace

/*!
 * The array designer with the demo hall, a listener position added for the
 * delay alignment, and its line array in the Device tab: the plan view, the
 * rigging plot, and the side view, spectrum and delay alignment of the
 * views' tabs, with every page of the editors' tabs. The hall is opened
 * afresh afterwards for the tests that follow.
 */
TEST(CanvasTexts, ArrayDesignerViewsWithTheDemoHall)
{
    const Restored pointer = pointerKept();
    Zuv::Dad::DadMainWindow *dad = ScreenTest::arrayDesignerWithAFreshDemoHall();
    ASSERT_TRUE(dad);
    dad->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dad));
    EXPECT_TRUE(ZuvTest::waitUntil([dad] { return !dad->loadingOverlay()->isBusy(); }, 30000));
    auto *signal = dad->topView()->plotControl()->findChild<QComboBox *>(QStringLiteral("signalBox"));
    ASSERT_TRUE(signal);
    const int signalBefore = signal->currentIndex();
    const int editorBefore = dad->editorTabs()->currentIndex();
    const int viewBefore = dad->viewTabs()->currentIndex();
    // The window as the tests that follow expect it, however this one ends: its hall without the added
    // position, the simulation and the tabs as they were.
    const Restored restored([=] {
        signal->setCurrentIndex(signalBefore);
        dad->viewTabs()->setCurrentIndex(viewBefore);
        ScreenTest::arrayDesignerWithAFreshDemoHall();
        dad->editorTabs()->setCurrentIndex(editorBefore);
        dad->hide();
    });
    const QString window = QStringLiteral("array-designer");
    {
        CanvasWalk walk(window, QStringList{}
                                    << entries(window, "Zuv::Dad::TopViewWidget", {"readout", "label"})
                                    << entries(window, "Zuv::Dad::RiggingPlot", {"readout"})
                                    << entries(window, "Zuv::Dad::SideViewWidget", {"canvas", "label"})
                                    << entries(window, "Zuv::Dad::Spectrum", {"readout"})
                                    << entries(window, "Zuv::Dad::DelayAlignmentPlot", {"readout", "label"}));
        dad->showDeviceObject(ScreenTest::hallDevice(QStringLiteral("Main Array")));
        Zuv::Dad::RiggingPlot *rigging = dad->riggingPlot();
        ASSERT_TRUE(rigging->isVisible());
        // At its first width, beside the plan view.
        ScreenTest::awaitLaidOut(dad);
        walk.judgePlot(dad, rigging);

        // A listener position, without which the delay alignment shows only how to add one; and the
        // simulation on: the plan view shows its maps, and the delay alignment the arrivals at the position.
        const QList<QAction *> &adds = dad->audienceAddActions();
        const auto listener = std::find_if(adds.cbegin(), adds.cend(), [](const QAction *add) {
            return add->text().endsWith(QLatin1String("Listener Position"));
        });
        ASSERT_NE(listener, adds.cend());
        (*listener)->trigger();
        signal->setCurrentIndex(signal->findData(2));
        EXPECT_TRUE(ScreenTest::awaitSimulatedLevels(dad));
        dad->showDeviceObject(ScreenTest::hallDevice(QStringLiteral("Main Array")));
        ScreenTest::awaitLaidOut(dad);
        walk.judgeEveryTab(dad);
        // The delay alignment labels the source whose row the pointer rests on.
        Zuv::Dad::DelayAlignmentWidget *delays = dad->delayAlignment();
        dad->viewTabs()->setCurrentWidget(delays);
        QAbstractItemView *table = delays->table();
        ASSERT_TRUE(table->model()->rowCount() > 0);
        walk.judgeLabelShownFrom(dad, delays->plot(), table->viewport(),
                                 table->visualRect(table->model()->index(0, 0)).center());
    }
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * "Steer Beams..." of the demo hall's beam column, with its advanced
 * settings shown: the views of its mapping, the SPL distribution and the
 * directivity, once their maps are drawn.
 */
TEST(CanvasTexts, BeamSteeringViews)
{
    const Restored pointer = pointerKept();
    Zuv::Dad::DadMainWindow *dad = ScreenTest::arrayDesignerWithTheDemoHall();
    ASSERT_TRUE(dad);
    dad->show();
    const int editorBefore = dad->editorTabs()->currentIndex();
    dad->showDeviceObject(ScreenTest::hallDevice(QStringLiteral("Side Column")));
    const auto [steer, advanced] = ScreenTest::beamSteeringButtons(dad);
    ASSERT_TRUE(steer && advanced);
    const bool wasAdvanced = advanced->isChecked();
    advanced->setChecked(true);
    QWidget *dialog = ScreenTest::windowOpenedBy([steer] { steer->click(); });
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(ZuvTest::waitUntil([dialog] { return mapsDrawn(dialog); }, 60000));
    {
        const QString window = QStringLiteral("steer-beams");
        CanvasWalk walk(window, QStringList{}
                                    << entries(window, "Zuv::Dad::BeamsteeringSideView", {"canvas", "label"})
                                    << entries(window, "Zuv::Dad::BsdAreaDistributionPlot", {"readout"})
                                    << entries(window, "Zuv::Dad::DirectivityPlot", {"readout"}));
        walk.judgeEveryTab(dialog);
    }
    // The optimiser's analyser, which the advanced settings offer: its rating, amplitudes, coefficients and phases.
    {
        const QString window = QStringLiteral("steer-beams-analyser");
        CanvasWalk walk(window, QStringList{} << entries(window, "QwtPlot", {"canvas"})
                                              << entries(window, "QwtPlot \"gaussAmpliPlot\"", {"canvas"})
                                              << entries(window, "QwtPlot \"firCoeffPlot\"", {"canvas"})
                                              << entries(window, "QwtPlot \"phaseShiftPlot\"", {"canvas"}));
        auto *analyse = dialog->findChild<QPushButton *>(QStringLiteral("analyserButton"));
        ASSERT_TRUE(analyse && analyse->isVisible());
        QWidget *analyser = ScreenTest::windowOpenedBy([analyse] { analyse->click(); });
        ASSERT_TRUE(analyser);
        walk.judgeEveryTab(analyser);
        analyser->hide();
    }
    advanced->setChecked(wasAdvanced);
    dialog->hide();
    dad->editorTabs()->setCurrentIndex(editorBefore);
    dad->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

//! The demo hall's subsystem's "Auto EQ...": its model curve and the plot of its result, after a recompute.
TEST(CanvasTexts, AutomaticEqPlots)
{
    const Restored pointer = pointerKept();
    Zuv::Dad::DadMainWindow *dad = ScreenTest::arrayDesignerWithTheDemoHall();
    ASSERT_TRUE(dad);
    dad->show();
    Tebil::AutoEqObject *autoEq = mainWindow->scenarioDatabase()->autoEqsModel()->autoEqAt(0);
    ASSERT_TRUE(autoEq);
    const int editorBefore = dad->editorTabs()->currentIndex();
    dad->showAutoEqObject(autoEq);
    Zuv::Dad::AutoEqDialog *dialog = ScreenTest::openedAutoEqDialog(dad, autoEq);
    ASSERT_TRUE(dialog);
    {
        const QString window = QStringLiteral("auto-eq-dialog");
        CanvasWalk walk(window, QStringList{} << entries(window, "Zuv::Dad::ModelCurvePlot", {"canvas"})
                                              << entries(window, "Zuv::Dad::ApplyAutoEqPlot", {"canvas"}));
        walk.judgeEveryTab(dialog);
    }
    dialog->hide();
    dad->editorTabs()->setCurrentIndex(editorBefore);
    dad->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

//! The Designer with the demo speaker module and every plot of its plot group shown, on each of its tabs.
TEST(CanvasTexts, DesignerPlots)
{
    const Restored pointer = pointerKept();
    HmxDeveloperWindow *designer = ScreenTest::designerWithTheSpeakerModule();
    ASSERT_TRUE(designer);
    PlotGroup *plots = designer->plotGroup();
    QList<bool> shown;
    for (QGroupBox *box : plots->plotBoxes()) {
        shown << box->isChecked();
        box->setChecked(true);
    }
    EXPECT_TRUE(ZuvTest::waitUntil([plots] { return plots->allCurvesComplete(); }, 20000));
    ScreenTest::awaitLaidOut(designer);
    {
        const QString window = QStringLiteral("designer");
        CanvasWalk walk(window, QStringList{} << entries(window, "EqPlot", {"readout"})
                                              << entries(window, "PhasePlot", {"readout"})
                                              << entries(window, "GroupDelayPlot", {"readout"})
                                              << entries(window, "FirCoeffPlot", {"readout"})
                                              << entries(window, "Tebik::EqGui", {"canvas"})
                                              << entries(window, "Tebik::EqGui \"eqGui\"", {"canvas"})
                                              << entries(window, "Tebik::EqGui #2", {"canvas"}));
        walk.judgeEveryTab(designer);
    }
    for (int i = 0; i < shown.size(); ++i)
        plots->plotBoxes().at(i)->setChecked(shown.at(i));
    designer->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

//! The demo amplifier's line controller: the EQ plot of its first channel in use.
TEST(CanvasTexts, LineControllerEqPlot)
{
    const Restored pointer = pointerKept();
    ZlineCon::ControllerWindow *controller = ScreenTest::lineControllerOf(QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(controller);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller));
    QTabWidget *tabs = controller->tabWidget();
    const int current = tabs->currentIndex();
    // The first channel in use: the window keeps a page for each channel the preset may hold.
    const QList<ZlineCon::ChannelPage *> &pages = controller->channelTabs();
    const auto inUse = std::find_if(pages.cbegin(), pages.cend(), [tabs](ZlineCon::ChannelPage *page) {
        return tabs->indexOf(page) >= 0 && tabs->isTabVisible(tabs->indexOf(page));
    });
    ASSERT_NE(inUse, pages.cend());
    tabs->setCurrentWidget(*inUse);
    ScreenTest::awaitLaidOut(controller);
    {
        const QString window = QStringLiteral("line-controller-DEMO Amp");
        CanvasWalk walk(window, entries(window, "ZlineCon::YurelEqGui", {"readout", "band readout"}));
        walk.judgeShownPlots(controller);
    }
    tabs->setCurrentIndex(current);
    controller->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}
