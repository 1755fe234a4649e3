// The application's style sheet gives each kind of text a ground it reads
// on: the buttons of each role, a progress bar's percentage over its chunk,
// weak text on the window and on a selected row, headers, tabs, a channel
// slider's sum sign, a number in a plot's translucent strip, the progress of
// a map being computed over the brightest map; selected text in windows the
// application's style sheet does not style; the standard icons of a dialog's
// buttons on those buttons, in a window of the dark sheet and in the Designer.
#include "buttonicons.h"
#include "demowindows.h"
#include "screenshots.h"
#include "textfit.h"

#include "tebik/widgets/editors/fancyslider.h"
#include "tebik/widgets/plots/plotcontrol.h"
#include "tebik/widgets/tables/twolineitemdelegate.h"
#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "zuv/dadui/mappingprogressindicator.h"
#include "zuv/designer/window/hmxdeveloperwindow.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

enum Lines { FirstLine = Qt::UserRole + 1, SecondLine };

} // namespace

TEST(AppStyleContrast, EveryKindOfTextReadsOnTheGroundTheStyleGivesIt)
{
    ASSERT_TRUE(ScreenTest::mainWindow);
    QWidget window;
    window.setStyleSheet(ScreenTest::mainWindow->styleSheet());
    auto *layout = new QVBoxLayout(&window);
    for (const char *role : {"", "accent", "destructive", "text"}) {
        auto *button = new QPushButton(QStringLiteral("Save %1").arg(QString::fromLatin1(role)), &window);
        button->setObjectName(QStringLiteral("button-%1").arg(QString::fromLatin1(role)));
        button->setProperty("ziz4_style", QString::fromLatin1(role));
        layout->addWidget(button);
    }
    auto *weak = new QLabel(QStringLiteral("Secondary"), &window);
    weak->setProperty("ziz4_style", QStringLiteral("secondary"));
    layout->addWidget(weak);
    // The percentage lies over the chunk past the middle, over the groove before.
    for (int value : {20, 81}) {
        auto *progress = new QProgressBar(&window);
        progress->setObjectName(QStringLiteral("progress-%1").arg(value));
        progress->setValue(value);
        layout->addWidget(progress);
    }
    auto *tabs = new QTabWidget(&window);
    tabs->addTab(new QWidget, QStringLiteral("Selected tab"));
    tabs->addTab(new QWidget, QStringLiteral("Other tab"));
    layout->addWidget(tabs);

    // Rows selected and not, with a weak second line, as the speaker preset lists have them.
    QStandardItemModel presets(2, 1);
    for (int row = 0; row < 2; ++row) {
        presets.setData(presets.index(row, 0), QStringLiteral("Demo Line Element %1").arg(row), FirstLine);
        presets.setData(presets.index(row, 0), QStringLiteral("Morvenhal"), SecondLine);
    }
    auto *list = new QListView(&window);
    list->setObjectName(QStringLiteral("presets"));
    list->setModel(&presets);
    list->setItemDelegate(new Tebik::TwoLineItemDelegate(FirstLine, SecondLine, list));
    list->setCurrentIndex(presets.index(0, 0));
    layout->addWidget(list);
    QStandardItemModel bands(2, 2);
    bands.setHorizontalHeaderLabels({QStringLiteral("EQ-Type"), QStringLiteral("Gain")});
    for (int row = 0; row < 2; ++row) {
        bands.setData(bands.index(row, 0), QStringLiteral("Bell"));
        bands.setData(bands.index(row, 1), QStringLiteral("-3.0 dB"));
    }
    auto *table = new QTableView(&window);
    table->setObjectName(QStringLiteral("bands"));
    table->setProperty("hasHeader", true);
    table->setModel(&bands);
    table->selectRow(0);
    layout->addWidget(table);

    // A channel slider's sum sign beside its marker.
    auto *slider = new Tebik::FancySlider(Qt::Vertical, &window);
    slider->setObjectName(QStringLiteral("gain"));
    slider->setRange(0, 100);
    slider->setMarker(60);
    slider->setSumMarkerVisible(true);
    slider->setMinimumHeight(80);
    layout->addWidget(slider);
    // A plot's translucent strip over the brightest a map gets, with a number in it.
    auto *canvas = new QWidget(&window);
    canvas->setObjectName(QStringLiteral("canvas"));
    canvas->setStyleSheet(QStringLiteral("QWidget#canvas { background: rgb(255, 255, 0); }"));
    canvas->setMinimumHeight(60);
    auto *strip = new Tebik::PlotControl(canvas);
    auto *stripLayout = new QHBoxLayout(strip);
    auto *radius = new QDoubleSpinBox(strip);
    radius->setObjectName(QStringLiteral("radius"));
    radius->setSuffix(QStringLiteral(" m"));
    radius->setValue(14);
    stripLayout->addWidget(radius);
    layout->addWidget(canvas);

    window.resize(500, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ScreenTest::awaitLaidOut(&window);
    // The views paint their selection as the focused window does.
    window.activateWindow();
    list->setFocus();
    QStringList problems;
    for (const ScreenTest::Clipped &problem : ScreenTest::unreadableTexts(&window))
        problems << problem.describe();
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

TEST(AppStyleContrast, APlotsProgressReadsOverTheBrightestMap)
{
    ASSERT_TRUE(ScreenTest::mainWindow);
    QWidget window;
    window.setStyleSheet(ScreenTest::mainWindow->styleSheet());
    window.resize(400, 200);
    auto *canvas = new QWidget(&window);
    canvas->setObjectName(QStringLiteral("canvas"));
    canvas->setStyleSheet(QStringLiteral("QWidget#canvas { background: white; }"));
    canvas->setGeometry(window.rect());
    auto *indicator = new Zuv::Dad::MappingProgressIndicator(canvas);
    // Shown as while a map is computed, the percentage over the bar's chunk.
    indicator->progressBar()->setValue(78);
    indicator->show();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ScreenTest::awaitLaidOut(&window);
    ASSERT_TRUE(indicator->isVisible());
    QStringList problems;
    for (const ScreenTest::Clipped &problem : ScreenTest::unreadableTexts(&window))
        problems << problem.describe();
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

/*!
 * Selected text where the application's style sheet gives no selection
 * colour: a window without a sheet, as Qt's own file dialogs are, and one
 * with the Designer's sheet, which styles its tables but not their
 * selection. Each reads on the selection the application's palette gives.
 */
TEST(AppStyleContrast, SelectedTextReadsInWindowsTheStyleSheetLeavesAlone)
{
    HmxDeveloperWindow *designer = ScreenTest::designerWithTheSpeakerModule();
    ASSERT_TRUE(designer);
    const struct
    {
        const char *name;
        QString styleSheet;
    } windows[] = {{"no style sheet", QString()}, {"the Designer's", designer->styleSheet()}};
    designer->hide();
    for (const auto &kind : windows) {
        QWidget window;
        window.setStyleSheet(kind.styleSheet);
        auto *layout = new QVBoxLayout(&window);
        auto *name = new QLineEdit(QStringLiteral("speaker-module.hmxp"), &window);
        name->setObjectName(QStringLiteral("fileName"));
        layout->addWidget(name);
        QStandardItemModel files(2, 1);
        files.setData(files.index(0, 0), QStringLiteral("speaker-module.hmxp"));
        files.setData(files.index(1, 0), QStringLiteral("demo-hall.tvp"));
        auto *list = new QListView(&window);
        list->setObjectName(QStringLiteral("files"));
        list->setModel(&files);
        list->setCurrentIndex(files.index(0, 0));
        layout->addWidget(list);
        window.resize(400, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ScreenTest::awaitLaidOut(&window);
        window.activateWindow();
        name->setFocus();
        name->selectAll();
        QStringList problems;
        for (const ScreenTest::Clipped &problem : ScreenTest::unreadableTexts(&window))
            problems << problem.describe();
        EXPECT_TRUE(problems.isEmpty()) << kind.name << ":\n" << problems.join('\n').toStdString();
    }
}

/*!
 * The icons the style gives a dialog's standard buttons stand out from the
 * buttons' face and differ where the buttons do, as the window judge's icon
 * rule measures them on the dialog as shown: in a dialog of the dark sheet,
 * and in one of the Designer's light sheet; the box made under its dialog,
 * or made first and laid in the dialog's layout after, as the array
 * designer's Auto Splay builds its form.
 */
TEST(AppStyleContrast, TheStandardIconsOfADialogsButtonsStandOutFromTheirFace)
{
    ASSERT_TRUE(ScreenTest::mainWindow);
    HmxDeveloperWindow *designer = ScreenTest::designerWithTheSpeakerModule();
    ASSERT_TRUE(designer);
    QWidget dark;
    dark.setStyleSheet(ScreenTest::mainWindow->styleSheet());
    const struct
    {
        const char *name;
        QWidget *parent;
        bool boxFirst;
    } windows[] = {{"the dark sheet", &dark, false},
                   {"the Designer's", designer, false},
                   {"the dark sheet, box made first", &dark, true},
                   {"the Designer's, box made first", designer, true}};
    std::map<std::pair<QWidget *, QDialogButtonBox::StandardButton>, QImage> pictures;
    for (const auto &kind : windows) {
        // Made under the styled window, as the device rows' and the Designer's dialogs are: the box makes its
        // buttons' icons then, where it knows its window already.
        QDialog dialog(kind.parent);
        auto *layout = new QVBoxLayout(&dialog);
        auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close
                                             | QDialogButtonBox::Save | QDialogButtonBox::Apply
                                             | QDialogButtonBox::Reset | QDialogButtonBox::Help
                                             | QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Open,
                                         Qt::Vertical, kind.boxFirst ? nullptr : &dialog);
        layout->addWidget(box);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ScreenTest::awaitLaidOut(&dialog);
        int judged = 0;
        for (QAbstractButton *button : box->buttons()) {
            judged += button->icon().isNull() ? 0 : 1;
            // One role, one picture in every dialog of a window: the box made first shows what the other shows.
            const QImage shown = button->icon().pixmap(button->iconSize()).toImage();
            const auto [earlier, added] = pictures.insert({{kind.parent, box->standardButton(button)}, shown});
            EXPECT_TRUE(added || earlier->second == shown)
                << kind.name << ": \"" << button->text().remove(QLatin1Char('&')).toStdString()
                << "\" shows another picture than in the other dialog";
        }
        EXPECT_GT(judged, 0) << kind.name << ": no button showed an icon";
        const QStringList problems = ScreenTest::buttonIconProblems(&dialog);
        EXPECT_TRUE(problems.isEmpty()) << kind.name << ":\n" << problems.join('\n').toStdString();
    }
    designer->hide();
}
