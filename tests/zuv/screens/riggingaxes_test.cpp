// The rigging plot fits its scales to the room it has whenever that
// changes: a user drags the splitters beside it and a window manager sizes
// the window, so the plot shows at widths and heights the windows' first
// sizes never reach. Its axes are judged as the window's are, at each of
// them.
#include "demowindows.h"
#include "plotaxes.h"
#include "screenshots.h"
#include "waituntil.h"

#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "zuv/dadui/mainwindow/dadmainwindow.h"
#include "zuv/dadui/rigging/riggingplot.h"
#include "zuv/dadui/scenariodialogs/addspeakersystemdialog.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ScreenTest::hallDevice;

//! The demo two-way system, added alone as the Add menu's dialog adds it; null (and a failure) where not.
Tebil::DeviceObject *addedSingleSpeaker(Zuv::Dad::DadMainWindow *dad)
{
    QAction *add = nullptr;
    for (QAction *action : dad->deviceAddActions())
        if (action->text() == QLatin1String("... Speaker System"))
            add = action;
    auto *dialog = dad->findChild<Zuv::Dad::AddSpeakerSystemDialog *>();
    if (!add || !dialog) {
        ADD_FAILURE() << "no Add Speaker System";
        return nullptr;
    }
    add->trigger();
    QAbstractItemView *systems = dialog->systemLibraryList();
    const QModelIndexList offered = systems->model()->match(systems->model()->index(0, 0), Qt::DisplayRole,
                                                            QStringLiteral("Demo Two-Way 12"), 1, Qt::MatchExactly);
    if (offered.isEmpty()) {
        ADD_FAILURE() << "the dialog does not offer the demo two-way system";
        return nullptr;
    }
    systems->selectionModel()->select(offered.first(), QItemSelectionModel::ClearAndSelect);
    dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
    Tebil::DeviceObject *added = nullptr;
    ZuvTest::waitUntil([&added] { return (added = hallDevice(QStringLiteral("My Demo Two-Way 12"))) != nullptr; },
                       10000);
    EXPECT_TRUE(added) << "no system added";
    return added;
}

} // namespace

/*!
 * A single speaker, the demo hall's line array and its column, each in
 * every perspective, on a plot of every size from the narrowest it takes
 * up to 700 x 700 px, step by step: every tick label of both axes lies
 * apart from the next.
 */
TEST(Screens, RiggingPlotTickLabelsStayApartAtEverySize)
{
    Zuv::Dad::DadMainWindow *dad = ScreenTest::arrayDesignerWithAFreshDemoHall();
    ASSERT_TRUE(dad);
    Tebil::DeviceObject *single = addedSingleSpeaker(dad);
    ASSERT_TRUE(single);
    QStringList problems;
    for (Tebil::DeviceObject *device :
         {single, hallDevice(QStringLiteral("Main Array")), hallDevice(QStringLiteral("Side Column"))}) {
        auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(device);
        ASSERT_TRUE(system);
        // The plot as the window has it, with its perspective strip, in the style of the application.
        Zuv::Dad::RiggingPlot plot;
        auto *strip = new Zuv::Dad::RiggingPlotControl(&plot);
        plot.setObject(system);
        plot.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
        for (int view = 0; view < strip->perspectiveBox()->count(); ++view) {
            strip->perspectiveBox()->setCurrentIndex(view);
            for (int height = 150; height <= 700; height += 40)
                for (int width = plot.minimumWidth(); width <= 700; width += 5) {
                    plot.resize(width, height);
                    ScreenTest::awaitLaidOut(&plot);
                    const QString name = QStringLiteral("%1 %2 at %3x%4")
                                             .arg(device->name(), strip->perspectiveBox()->currentText())
                                             .arg(plot.width())
                                             .arg(plot.height());
                    problems << ScreenTest::axisProblems(name, &plot, QwtPlot::xBottom)
                             << ScreenTest::axisProblems(name, &plot, QwtPlot::yLeft);
                }
        }
    }
    // The hall as it was, for the tests that follow.
    ScreenTest::arrayDesignerWithAFreshDemoHall();
    ScreenTest::expectNoProblems(problems);
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}
