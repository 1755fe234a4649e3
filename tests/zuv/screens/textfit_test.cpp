// The checks themselves, on small windows whose faults are known: a text
// narrower than it needs is found with its widget, a text cut on purpose
// (ellipsis and a tool tip with the whole text) is not, and a window larger
// than the screen is.
#include "textfit.h"
#include "waituntil.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using ScreenTest::clippedTexts;

QStringList found(QWidget &window)
{
    QStringList lines;
    for (const ScreenTest::Clipped &clipped : clippedTexts(&window))
        lines << clipped.describe();
    return lines;
}

//! A table named "table" shown with its first column at a width and its second at 200 px; false when never exposed.
bool showTable(QTableView &view, QAbstractItemModel &model, int firstWidth, int height)
{
    view.setObjectName(QStringLiteral("table"));
    view.setModel(&model);
    view.setColumnWidth(0, firstWidth);
    view.setColumnWidth(1, 200);
    view.resize(400, height);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return false;
    // The header lays itself out in a posted event, which moves the viewport below it.
    return ZuvTest::waitUntil(
        [&] { return view.viewport()->geometry().top() > view.horizontalHeader()->geometry().top(); }, 5000);
}

//! A window holding one widget at a fixed width.
template<class W>
struct OneWidget
{
    QWidget window;
    W *widget = new W(&window);

    explicit OneWidget(int width)
    {
        widget->setObjectName(QStringLiteral("probe"));
        widget->move(0, 0);
        window.resize(400, 100);
        widget->setFixedWidth(width);
        widget->setFixedHeight(40);
    }
    QStringList check()
    {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return found(window);
    }
};

TEST(TextFit, LabelsAndButtonsNarrowerThanTheirTextAreFoundAndWideOnesAreNot)
{
    struct Case
    {
        const char *what;
        int width;
        bool clipped;
    };
    const QString text = QStringLiteral("Target SPL @ 0 dBu analog");
    for (const Case &c : {Case{"narrow", 40, true}, Case{"wide", 390, false}}) {
        OneWidget<QLabel> label(c.width);
        label.widget->setText(text);
        EXPECT_EQ(!label.check().isEmpty(), c.clipped) << "label " << c.what << label.check().join('\n').toStdString();
        OneWidget<QPushButton> button(c.width);
        button.widget->setText(QStringLiteral("&Synchronize"));
        EXPECT_EQ(!button.check().isEmpty(), c.clipped) << "button " << c.what;
        OneWidget<QCheckBox> box(c.width);
        box.widget->setText(QStringLiteral("show inactive"));
        EXPECT_EQ(!box.check().isEmpty(), c.clipped) << "check box " << c.what;
    }
    OneWidget<QLabel> label(40);
    label.widget->setText(text);
    const QStringList lines = label.check();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("probe QLabel: \"Target SPL @ 0 dBu analog\" needs ")))
        << lines.first().toStdString();
}

TEST(TextFit, ANumberBoxMustShowItsWholeNumber)
{
    OneWidget<QDoubleSpinBox> box(40);
    box.widget->setRange(-20, 20);
    box.widget->setDecimals(1);
    box.widget->setSuffix(QStringLiteral(" dB"));
    box.widget->setValue(-9.9);
    EXPECT_FALSE(box.check().isEmpty());
    box.widget->setFixedWidth(box.widget->sizeHint().width());
    EXPECT_TRUE(box.check().isEmpty()) << box.check().join('\n').toStdString();
}

TEST(TextFit, AnEllipsisIsAllowedOnlyWithTheWholeTextAsToolTip)
{
    OneWidget<QLabel> label(60);
    label.widget->setText(QStringLiteral("Demo Beam Col…"));
    EXPECT_FALSE(label.check().isEmpty());
    label.widget->setToolTip(QStringLiteral("Demo Beam Column 16"));
    EXPECT_TRUE(label.check().isEmpty());
}

TEST(TextFit, AToolTipExcusesACutTextOnlyWhenItHoldsWhatIsShown)
{
    struct Case
    {
        const char *shown;
        const char *toolTip;
        bool excused;
    };
    const Case cases[] = {
        {"1/2: Example Chan…", "1/2: Example Channel For The Stage", true},
        {"1/2: Exa…Stage", "1/2: Example Channel For The Stage", true},
        {"…Channel For The Stage", "1/2: Example Channel For The Stage", true},
        {"1/2: Example Chan…", "Channel is Inactive", false},
        {"1/2: Exa…Stage", "Stage: 1/2: Example Channel", false},
        {"1/2: Example Chan…", "", false},
    };
    for (const Case &c : cases) {
        for (bool button : {false, true}) {
            QStringList lines;
            if (button) {
                OneWidget<QPushButton> probe(60);
                probe.widget->setText(QString::fromUtf8(c.shown));
                probe.widget->setToolTip(QString::fromUtf8(c.toolTip));
                lines = probe.check();
            } else {
                OneWidget<QLabel> probe(60);
                probe.widget->setText(QString::fromUtf8(c.shown));
                probe.widget->setToolTip(QString::fromUtf8(c.toolTip));
                lines = probe.check();
            }
            EXPECT_EQ(lines.isEmpty(), c.excused)
                << (button ? "button " : "label ") << c.shown << " / " << c.toolTip;
        }
    }
}

TEST(TextFit, CellsMeantToBeWholeAreCheckedDespiteATooltip)
{
    QStandardItemModel model(1, 2);
    model.setData(model.index(0, 0), QStringLiteral("Virtual Device"));
    model.setData(model.index(0, 0), QStringLiteral("Virtual Device"), Qt::ToolTipRole);
    model.setData(model.index(0, 1), QStringLiteral("Virtual"));
    QTableView view;
    ASSERT_TRUE(showTable(view, model, 40, 100));
    EXPECT_TRUE(clippedTexts(&view).isEmpty()) << "the tool tip holds the whole text";
    const QList<ScreenTest::Clipped> strict = ScreenTest::clippedCells(&view);
    ASSERT_EQ(strict.size(), 1);
    EXPECT_EQ(strict.first().widget, QStringLiteral("table QTableView cell 0,0"));
    EXPECT_EQ(strict.first().text, QStringLiteral("Virtual Device"));
    view.resizeColumnsToContents();
    EXPECT_TRUE(ScreenTest::clippedCells(&view).isEmpty());
}

TEST(TextFit, HeaderSectionsAndCellsAreMeasuredAgainstTheirColumnAndBooleansAreNoText)
{
    QStandardItemModel model(2, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Frequency"), QStringLiteral("Gain")});
    model.setData(model.index(0, 0), QStringLiteral("22500.0 Hz"));
    model.setData(model.index(1, 0), QStringLiteral("22500.0 Hz"));
    model.setData(model.index(1, 0), QStringLiteral("22500.0 Hz"), Qt::ToolTipRole);
    model.setData(model.index(0, 1), true);
    QTableView view;
    ASSERT_TRUE(showTable(view, model, 30, 200));
    QWidget *window = &view;
    QStringList lines;
    for (const ScreenTest::Clipped &clipped : clippedTexts(window))
        lines << clipped.widget + QLatin1Char('|') + clipped.text;
    lines.sort();
    EXPECT_EQ(lines.join('\n').toStdString(), "(unnamed) QHeaderView section 0|Frequency\n"
                                               "table QTableView cell 0,0|22500.0 Hz\n"
                                               "table QTableView cell 0,1 (a yes/no printed as a word)|true");
    view.resizeColumnsToContents();
    model.setData(model.index(0, 1), QStringLiteral("yes"));
    EXPECT_TRUE(clippedTexts(window).isEmpty()) << found(view).join('\n').toStdString();
}

TEST(TextFit, AFormWiderThanAScrollAreaThatCannotScrollSidewaysIsCut)
{
    QWidget window;
    auto *area = new QScrollArea(&window);
    area->setObjectName(QStringLiteral("area"));
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("form"));
    form->setMinimumSize(300, 50);
    area->setWidget(form);
    area->setGeometry(0, 0, 200, 100);
    window.resize(400, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList lines = found(window);
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("area QScrollArea (content cut at the right): \"form QWidget\"")))
        << lines.first().toStdString();

    // Sideways scrolling shows the rest; a wide enough area shows all of it.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    EXPECT_TRUE(found(window).isEmpty());
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setGeometry(0, 0, 330, 100);
    // The form follows through the area's pending layout request.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return found(window).isEmpty(); }, 5000))
        << found(window).join('\n').toStdString();
}

TEST(TextFit, AWindowMustLieWithinTheAvailableScreenWithItsTitleBar)
{
    QWidget window;
    window.setGeometry(0, 40, 1300, 700);
    EXPECT_TRUE(ScreenTest::windowFitProblem(&window, QRect(0, 0, 1366, 768)).isEmpty());
    window.setGeometry(0, 40, 1300, 740);
    EXPECT_FALSE(ScreenTest::windowFitProblem(&window, QRect(0, 0, 1366, 768)).isEmpty());
    window.setGeometry(100, 72, 1300, 700);
    EXPECT_FALSE(ScreenTest::windowFitProblem(&window, QRect(0, 0, 1366, 768)).isEmpty());
}

} // namespace
