// The checks themselves, on small windows whose faults are known: a text
// narrower than it needs is found with its widget, a text cut on purpose
// (ellipsis and a tool tip with the whole text) is not, a text or icon its
// widget's padding or its ancestors leave no room for is, a text too faint
// on what lies around it is, a cell its view paints cut or whose widget its
// cell cuts is, a status line cut short is, a table that shows too few rows
// beside spare room is, and a window larger than the screen is.
#include "screenshots.h"
#include "textfit.h"
#include "waituntil.h"

#include "tebik/widgets/tables/richtextdelegate.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QDoubleSpinBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStringListModel>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_legenditem.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_picker.h>
#include <qwt_text.h>

#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using ScreenTest::clippedTexts;

/*!
 * As many problems as expected, each starting as the one expected at its
 * place.
 */
void expectProblemsStartingAs(const QStringList &lines, const std::vector<const char *> &expected, const char *what)
{
    ASSERT_EQ(lines.size(), int(expected.size())) << what << ":\n" << lines.join('\n').toStdString();
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines.at(i).startsWith(QString::fromUtf8(expected.at(i)))) << what << ": " << lines.at(i).toStdString();
}

//! A case's description as a test name: letters and digits, the rest underscores.
std::string caseName(std::string what)
{
    for (char &ch : what)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return what;
}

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

/*!
 * A page judged on its own, as a test judges one page of a window: its texts
 * are judged as those of a window judged whole, and those of a window of its
 * own that it holds are not (that window is judged by itself).
 */
TEST(TextFit, APageJudgedOnItsOwnHasItsTextsJudged)
{
    QWidget window;
    window.resize(400, 200);
    auto *page = new QWidget(&window);
    page->setGeometry(0, 0, 400, 200);
    auto *label = new QLabel(QStringLiteral("Target SPL @ 0 dBu analog"), page);
    label->setObjectName(QStringLiteral("probe"));
    label->setGeometry(0, 0, 40, 40);
    auto *tool = new QWidget(page, Qt::Tool);
    tool->resize(200, 100);
    auto *toolLabel = new QLabel(QStringLiteral("Delay Alignment Analyser"), tool);
    toolLabel->setObjectName(QStringLiteral("inTool"));
    toolLabel->setGeometry(0, 0, 40, 40);
    window.show();
    tool->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tool));
    const struct
    {
        const char *what;
        QWidget *judged;
        const char *found;
    } cases[] = {{"the window", &window, "probe QLabel: \"Target SPL @ 0 dBu analog\" needs "},
                 {"its page", page, "probe QLabel: \"Target SPL @ 0 dBu analog\" needs "},
                 {"the tool window", tool, "inTool QLabel: \"Delay Alignment Analyser\" needs "}};
    for (const auto &c : cases)
        expectProblemsStartingAs(found(*c.judged), {c.found}, c.what);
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

/*!
 * A name longer than its field: set by the program, the field scrolls to its
 * end and cuts its start, which is found; shown from its start, or in a field
 * wide enough, it is not; an editable combo box's field is judged alike.
 */
TEST(TextFit, ALineEditNobodyTypesInShowsTheStartOfItsText)
{
    const QString name = QStringLiteral("CusCon 2026-12-30T23:26:38");
    const struct
    {
        const char *what;
        int width;
        bool fromStart;
        bool cut;
    } cases[] = {
        {"narrow, at its end", 90, false, true},
        {"narrow, from its start", 90, true, false},
        {"wide enough", 400, false, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.what);
        OneWidget<QLineEdit> edit(row.width);
        // Not typed in: where the window is made active, the focus would go to the only field.
        edit.widget->setFocusPolicy(Qt::NoFocus);
        edit.widget->setText(name);
        if (row.fromStart)
            edit.widget->home(false);
        const QStringList problems = edit.check();
        if (row.cut)
            expectProblemsStartingAs(problems, {"probe QLineEdit (start cut): \"CusCon 2026-12-30T23:26:38\" needs"},
                                     row.what);
        else
            EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
    OneWidget<QComboBox> combo(90);
    combo.widget->setEditable(true);
    combo.widget->setFocusPolicy(Qt::NoFocus);
    combo.widget->lineEdit()->setFocusPolicy(Qt::NoFocus);
    combo.widget->addItem(name);
    combo.widget->lineEdit()->setText(name);
    expectProblemsStartingAs(combo.check(), {"probe QComboBox (start cut)"}, "an editable combo box");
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

TEST(TextFit, ARichTextCellIsMeasuredByItsWidestLaidOutLine)
{
    // Three short lines that a list 200 px wide shows whole, and one line wider than the list.
    QStringListModel model({QStringLiteral("My Speaker Line<br/><b>Two Way Box</b><br/><i>Default</i>"),
                            QStringLiteral("<b>A speaker preset name long enough to run past the list</b>")});
    QListView view;
    view.setObjectName(QStringLiteral("list"));
    view.setModel(&model);
    view.setItemDelegate(new Tebik::RichTextDelegate(0, &view));
    view.resize(200, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QList<ScreenTest::Clipped> cut = ScreenTest::clippedCells(&view);
    ASSERT_EQ(cut.size(), 1) << found(view).join('\n').toStdString();
    EXPECT_EQ(cut.first().widget, QStringLiteral("list QListView cell 1,0"));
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

//! A table whose cells the judge looks at as the table paints them, and what it finds.
struct CellCase
{
    const char *what;
    enum Kind {
        //! "-18.7 dB" in a cell its model's size hint keeps as narrow as the view's font needs, padded by a style sheet.
        PaddedText,
        //! The same with a tool tip that holds the whole text.
        PaddedTextWithToolTip,
        //! An icon button in the second cell, its column 200 px.
        Button,
        //! The button in a column wider than its icon, narrower than the button.
        ButtonInNarrowColumn,
        //! The button's column reaching past the viewport of a table that does not scroll sideways.
        ButtonPastTheViewport,
        //! The same in a table that scrolls sideways.
        ButtonPastTheViewportScrolled,
        //! A text in the second cell, its column reaching past the viewport of a table that does not scroll sideways.
        TextPastTheViewport
    } kind;
    //! Where the problems of clippedTexts() and of clippedCells() start; "" where there is none.
    const char *found;
    const char *strict;
};

void PrintTo(const CellCase &c, std::ostream *os)
{
    *os << c.what;
}

class PaintedCells : public ::testing::TestWithParam<CellCase>
{
};

TEST_P(PaintedCells, ACellIsJudgedByWhatItsViewPaintsAndItsWidgetByItsCell)
{
    const CellCase &c = GetParam();
    QStandardItemModel model(1, 2);
    QTableView view;
    view.setObjectName(QStringLiteral("table"));
    view.setModel(&model);
    const QString gain = QStringLiteral("-18.7 dB");
    model.setData(model.index(0, 0), gain);
    const bool padded = c.kind == CellCase::PaddedText || c.kind == CellCase::PaddedTextWithToolTip;
    if (padded) {
        // Enough for the text with the margins a plain view keeps, not with the padding the style sheet adds.
        const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
        const int designed = view.fontMetrics().horizontalAdvance(gain) + 2 * margin + 2;
        model.setData(model.index(0, 0), QSize(designed, 24), Qt::SizeHintRole);
        view.setStyleSheet(QStringLiteral("QTableView::item { border: 1px solid transparent; padding: 0 8px; }"));
        if (c.kind == CellCase::PaddedTextWithToolTip)
            model.setData(model.index(0, 0), gain, Qt::ToolTipRole);
    } else if (c.kind == CellCase::TextPastTheViewport) {
        model.setData(model.index(0, 1), QStringLiteral("Low Shelf 2nd order"));
    } else {
        auto *remove = new QPushButton;
        remove->setObjectName(QStringLiteral("remove"));
        remove->setToolTip(QStringLiteral("Remove band"));
        QPixmap icon(16, 16);
        icon.fill(Qt::red);
        remove->setIcon(QIcon(icon));
        view.setIndexWidget(model.index(0, 1), remove);
    }
    view.resize(400, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    if (padded)
        view.resizeColumnToContents(0);
    else
        view.setColumnWidth(0, 100);
    const int removeWidth = view.indexWidget(model.index(0, 1)) ? view.indexWidget(model.index(0, 1))->sizeHint().width()
                                                                : view.fontMetrics().horizontalAdvance(
                                                                      model.index(0, 1).data().toString());
    switch (c.kind) {
    case CellCase::ButtonInNarrowColumn:
        view.horizontalHeader()->setMinimumSectionSize(1);
        view.setColumnWidth(1, 20);
        break;
    case CellCase::ButtonPastTheViewport:
    case CellCase::ButtonPastTheViewportScrolled:
    case CellCase::TextPastTheViewport:
        view.setHorizontalScrollBarPolicy(c.kind == CellCase::ButtonPastTheViewportScrolled ? Qt::ScrollBarAlwaysOn
                                                                                             : Qt::ScrollBarAlwaysOff);
        view.setColumnWidth(0, view.viewport()->width() - removeWidth / 2);
        view.setColumnWidth(1, removeWidth + 10);
        break;
    default:
        view.setColumnWidth(1, 200);
        break;
    }
    // The header, the cell widgets and the sideways range follow the columns in posted events.
    const bool past = c.kind == CellCase::ButtonPastTheViewport || c.kind == CellCase::ButtonPastTheViewportScrolled
                      || c.kind == CellCase::TextPastTheViewport;
    ASSERT_TRUE(ZuvTest::waitUntil(
        [&] {
            QWidget *remove = view.indexWidget(model.index(0, 1));
            return view.viewport()->geometry().top() > view.horizontalHeader()->geometry().top()
                   && (!remove || remove->geometry() == view.visualRect(model.index(0, 1)))
                   && (!past || view.horizontalScrollBar()->maximum() > 0);
        },
        5000));
    const auto describe = [](const QList<ScreenTest::Clipped> &problems) {
        QStringList lines;
        for (const ScreenTest::Clipped &problem : problems)
            lines << problem.describe();
        return lines;
    };
    const struct
    {
        const char *judge;
        QStringList lines;
        const char *start;
    } judged[] = {{"clippedTexts", describe(clippedTexts(&view)), c.found},
                  {"clippedCells", describe(ScreenTest::clippedCells(&view)), c.strict}};
    for (const auto &j : judged) {
        if (*j.start == 0) {
            EXPECT_TRUE(j.lines.isEmpty()) << j.judge << ":\n" << j.lines.join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(j.lines.size(), 1) << j.judge << ":\n" << j.lines.join('\n').toStdString();
        EXPECT_TRUE(j.lines.first().startsWith(QString::fromUtf8(j.start))) << j.judge << ": "
                                                                             << j.lines.first().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    TextFit, PaintedCells,
    ::testing::Values(
        CellCase{"long text in a cell its size hint keeps narrow", CellCase::PaddedText,
                 "table QTableView cell 0,0 (painted cut): \"-18.", "table QTableView cell 0,0 (painted cut): \"-18."},
        CellCase{"long text in a narrow cell with the whole text as tool tip", CellCase::PaddedTextWithToolTip, "",
                 "table QTableView cell 0,0 (painted cut): \"-18."},
        CellCase{"button whole in its cell", CellCase::Button, "", ""},
        CellCase{"button in a column narrower than it", CellCase::ButtonInNarrowColumn,
                 "table QTableView cell 0,1 (remove QPushButton): \"Remove band\" needs ",
                 "table QTableView cell 0,1 (remove QPushButton): \"Remove band\" needs "},
        CellCase{"button past the viewport of a table that does not scroll sideways",
                 CellCase::ButtonPastTheViewport,
                 "table QTableView cell 0,1 (remove QPushButton, cut by table QTableView): \"Remove band\" needs ",
                 "table QTableView cell 0,1 (remove QPushButton, cut by table QTableView): \"Remove band\" needs "},
        CellCase{"button past the viewport of a table that scrolls sideways", CellCase::ButtonPastTheViewportScrolled,
                 "", ""},
        CellCase{"text past the viewport of a table that does not scroll sideways", CellCase::TextPastTheViewport,
                 "table QTableView cell 0,1 (cut by table QTableView): \"Low Shelf 2nd order\" needs ",
                 "table QTableView cell 0,1 (cut by table QTableView): \"Low Shelf 2nd order\" needs "}),
    [](const ::testing::TestParamInfo<CellCase> &info) { return caseName(info.param.what); });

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

/*!
 * A widget alone in a window under a style sheet that pads buttons as the
 * program's does: what the judge finds in it.
 */
struct PaddedCase
{
    const char *what;
    enum Kind { Tool, Push, Label } kind;
    const char *text;
    int width;
    int height;
    int iconSize; //!< 0: no icon
    //! The start of each problem expected, in order; none for a widget that holds its content.
    std::vector<const char *> expected;
};

void PrintTo(const PaddedCase &c, std::ostream *os)
{
    *os << c.what;
}

class PaddedContent : public ::testing::TestWithParam<PaddedCase>
{
};

TEST_P(PaddedContent, TextAndIconAreJudgedInTheRoomPaddingAndBorderLeave)
{
    const PaddedCase &c = GetParam();
    QWidget window;
    window.setStyleSheet(QStringLiteral("QPushButton, QToolButton { padding: 4px 12px; border: 1px solid gray; "
                                        "min-height: 18px; }"));
    QWidget *probe = nullptr;
    const QString text = QString::fromUtf8(c.text);
    QIcon icon;
    if (c.iconSize > 0) {
        QPixmap square(c.iconSize, c.iconSize);
        square.fill(Qt::red);
        icon = QIcon(square);
    }
    switch (c.kind) {
    case PaddedCase::Tool: {
        auto *button = new QToolButton(&window);
        button->setText(text);
        button->setToolTip(QStringLiteral("Toggle Mute"));
        if (!icon.isNull()) {
            button->setIcon(icon);
            button->setIconSize(QSize(c.iconSize, c.iconSize));
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        probe = button;
        break;
    }
    case PaddedCase::Push: {
        auto *button = new QPushButton(text, &window);
        if (!icon.isNull()) {
            button->setIcon(icon);
            button->setIconSize(QSize(c.iconSize, c.iconSize));
        }
        probe = button;
        break;
    }
    case PaddedCase::Label:
        probe = new QLabel(text, &window);
        break;
    }
    probe->setObjectName(QStringLiteral("probe"));
    // The sheet's minimum height comes with the polish: a size set before it would give way.
    probe->ensurePolished();
    probe->setFixedSize(c.width, c.height);
    window.resize(300, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    expectProblemsStartingAs(found(window), c.expected, c.what);
}

INSTANTIATE_TEST_SUITE_P(
    TextFit, PaddedContent,
    ::testing::Values(
        // 26 px less 2 x 12 px padding and 2 x 1 px border leaves nothing for the letter.
        PaddedCase{"tool button too narrow", PaddedCase::Tool, "M", 26, 32, 0, {"probe QToolButton: \"M\" needs "}},
        PaddedCase{"tool button wide enough", PaddedCase::Tool, "M", 48, 32, 0, {}},
        PaddedCase{"tool button too short", PaddedCase::Tool, "Mute", 80, 14, 0,
                   {"probe QToolButton (height): \"Mute\" needs "}},
        PaddedCase{"push button too narrow", PaddedCase::Push, "Solo", 40, 32, 0, {"probe QPushButton: \"Solo\" needs "}},
        PaddedCase{"push button too short", PaddedCase::Push, "Solo", 90, 14, 0,
                   {"probe QPushButton (height): \"Solo\" needs "}},
        PaddedCase{"push button too narrow and too short", PaddedCase::Push, "Solo", 40, 14, 0,
                   {"probe QPushButton: \"Solo\" needs ", "probe QPushButton (height): \"Solo\" needs "}},
        PaddedCase{"push button large enough", PaddedCase::Push, "Solo", 90, 32, 0, {}},
        PaddedCase{"icon wider than the button", PaddedCase::Tool, "M", 28, 60, 32,
                   {"probe QToolButton (icon): \"M\" needs 32 px, has "}},
        PaddedCase{"icon taller than the button", PaddedCase::Tool, "M", 60, 24, 32,
                   {"probe QToolButton (icon, height): \"M\" needs 32 px, has "}},
        PaddedCase{"icon that fits", PaddedCase::Tool, "M", 60, 60, 32, {}},
        PaddedCase{"label too short for its text", PaddedCase::Label, "Target SPL", 200, 6, 0,
                   {"probe QLabel (height): \"Target SPL\" needs "}},
        PaddedCase{"label high enough", PaddedCase::Label, "Target SPL", 200, 30, 0, {}}),
    [](const ::testing::TestParamInfo<PaddedCase> &info) { return caseName(info.param.what); });

//! A table of bands and what lies beside it in its window, and whether the judge finds it short.
struct RowsCase
{
    const char *what;
    int rows;
    double rowsShown; //!< the table's viewport in rows; 0: as high as its window leaves it
    enum Beside { Stretch, EmptyList, ScrollingPage, Nothing } beside;
    //! What the problem says, "" where there is none.
    const char *expected;
};

void PrintTo(const RowsCase &c, std::ostream *os)
{
    *os << c.what;
}

class ShortViews : public ::testing::TestWithParam<RowsCase>
{
};

TEST_P(ShortViews, ATableShowsItsRowsWhereItsWindowHasRoomForThem)
{
    const RowsCase &c = GetParam();
    QStandardItemModel bands(c.rows, 2);
    for (int row = 0; row < c.rows; ++row) {
        bands.setData(bands.index(row, 0), QStringLiteral("Bell"));
        bands.setData(bands.index(row, 1), QStringLiteral("%1 Hz").arg(100 * (row + 1)));
    }
    QStringListModel speakers({QStringLiteral("Main Array"), QStringLiteral("Side Column")});

    QWidget window;
    window.resize(400, 420);
    auto *layout = new QVBoxLayout(&window);
    QWidget *holder = &window;
    QVBoxLayout *column = layout;
    if (c.beside == RowsCase::ScrollingPage) {
        // A page taller than its scroll area, as a form with many fields is.
        auto *page = new QScrollArea(&window);
        page->setObjectName(QStringLiteral("page"));
        page->setWidgetResizable(true);
        auto *form = new QWidget;
        column = new QVBoxLayout(form);
        auto *fields = new QLabel(QStringLiteral("Fields"), form);
        fields->setMinimumHeight(600);
        column->addWidget(fields);
        page->setWidget(form);
        layout->addWidget(page);
        holder = form;
    }
    if (c.beside == RowsCase::EmptyList) {
        auto *list = new QListView(holder);
        list->setObjectName(QStringLiteral("speakers"));
        list->setModel(&speakers);
        column->addWidget(list, 1);
    }
    auto *table = new QTableView(holder);
    table->setObjectName(QStringLiteral("bands"));
    table->setModel(&bands);
    column->insertWidget(c.beside == RowsCase::ScrollingPage ? 0 : column->count(), table);
    if (c.rowsShown > 0)
        table->setFixedHeight(table->horizontalHeader()->sizeHint().height()
                              + qRound(c.rowsShown * table->verticalHeader()->defaultSectionSize())
                              + 2 * table->frameWidth());
    if (c.beside == RowsCase::Stretch)
        column->addStretch();
    if (c.beside == RowsCase::Nothing && c.rowsShown > 0) {
        // The window holds the table and nothing more.
        layout->setContentsMargins(0, 0, 0, 0);
        window.setFixedHeight(table->height());
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ScreenTest::awaitLaidOut(&window);
    QStringList lines;
    for (const ScreenTest::Clipped &clipped : ScreenTest::shortViews(&window))
        lines << clipped.describe();
    const QString expected = QString::fromUtf8(c.expected);
    if (expected.isEmpty()) {
        EXPECT_TRUE(lines.isEmpty()) << c.what << ":\n" << lines.join('\n').toStdString();
        return;
    }
    ASSERT_EQ(lines.size(), 1) << c.what << ":\n" << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("bands QTableView (rows): \"")))
        << c.what << ": " << lines.first().toStdString();
    EXPECT_TRUE(lines.first().contains(expected)) << c.what << ": " << lines.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    TextFit, ShortViews,
    ::testing::Values(
        RowsCase{"one and a half of five bands above an empty stretch", 5, 1.5, RowsCase::Stretch,
                 "1 of 5 rows shown whole; room: "},
        RowsCase{"all five bands above a stretch", 5, 5.2, RowsCase::Stretch, ""},
        RowsCase{"five bands taking the window's height", 5, 0, RowsCase::Nothing, ""},
        RowsCase{"a cut table below a list with spare height", 5, 2.5, RowsCase::EmptyList,
                 "2 of 5 rows shown whole; room: "},
        RowsCase{"a cut table below a list with spare height names the list", 5, 2.5, RowsCase::EmptyList,
                 "px below the 2 rows of speakers QListView"},
        RowsCase{"a cut table in a window without room", 5, 1.5, RowsCase::Nothing, ""},
        RowsCase{"a long list meant to scroll showing four rows", 40, 4.5, RowsCase::Stretch, ""},
        RowsCase{"a long list showing two rows above a stretch", 40, 2.5, RowsCase::Stretch,
                 "2 of 40 rows shown whole; room: "},
        RowsCase{"a table in a box of its own inside a page that scrolls", 5, 1.5, RowsCase::ScrollingPage,
                 "room: the page page QScrollArea around it scrolls"}),
    [](const ::testing::TestParamInfo<RowsCase> &info) { return caseName(info.param.what); });

//! Where a probe lies in its window, and what the judge finds in it: what its ancestors leave of it is what it shows.
struct AncestorCase
{
    const char *what;
    enum Kind { Label, LabelInStrip, LabelInScrollArea, IconButton, Combo, Number } kind;
    //! Where the probe (or the strip holding it) lies on its canvas, 160 x 60 px.
    QPoint at;
    //! The probe's height; 0: as its size hint asks.
    int height;
    std::vector<const char *> expected;
};

void PrintTo(const AncestorCase &c, std::ostream *os)
{
    *os << c.what;
}

class ClippedByAncestors : public ::testing::TestWithParam<AncestorCase>
{
};

TEST_P(ClippedByAncestors, TextsAndIconsAreJudgedInThePartTheirAncestorsLeaveVisible)
{
    const AncestorCase &c = GetParam();
    QWidget window;
    window.resize(400, 200);
    auto *canvas = new QWidget(&window);
    canvas->setObjectName(QStringLiteral("canvas"));
    canvas->setGeometry(0, 0, 160, 60);
    QWidget *holder = canvas;
    QPoint at = c.at;
    if (c.kind == AncestorCase::LabelInStrip) {
        // A strip of controls on a plot, large enough for its label, that the plot cuts.
        auto *strip = new QWidget(canvas);
        strip->setObjectName(QStringLiteral("strip"));
        strip->setGeometry(QRect(c.at, QSize(150, 30)));
        holder = strip;
        at = QPoint(5, 5);
    } else if (c.kind == AncestorCase::LabelInScrollArea) {
        // A form larger than its scroll area, which scrolls both ways.
        auto *area = new QScrollArea(canvas);
        area->setObjectName(QStringLiteral("area"));
        area->setGeometry(canvas->rect());
        auto *form = new QWidget;
        form->setObjectName(QStringLiteral("form"));
        form->setFixedSize(600, 300);
        area->setWidget(form);
        holder = form;
    }
    QWidget *probe = nullptr;
    switch (c.kind) {
    case AncestorCase::Label:
    case AncestorCase::LabelInStrip:
    case AncestorCase::LabelInScrollArea:
        probe = new QLabel(QStringLiteral("Target SPL"), holder);
        break;
    case AncestorCase::IconButton: {
        auto *button = new QToolButton(holder);
        QPixmap square(32, 32);
        square.fill(Qt::red);
        button->setIcon(QIcon(square));
        button->setIconSize(QSize(32, 32));
        button->setToolTip(QStringLiteral("Toggle Mute"));
        probe = button;
        break;
    }
    case AncestorCase::Combo: {
        auto *combo = new QComboBox(holder);
        combo->addItems({QStringLiteral("Octave bands"), QStringLiteral("Third octaves")});
        probe = combo;
        break;
    }
    case AncestorCase::Number: {
        auto *box = new QDoubleSpinBox(holder);
        box->setRange(-20, 20);
        box->setDecimals(1);
        box->setSuffix(QStringLiteral(" dB"));
        box->setValue(-9.9);
        probe = box;
        break;
    }
    }
    probe->setObjectName(QStringLiteral("probe"));
    // At the size it asks for: only what lies around it can cut it.
    probe->setGeometry(QRect(at, QSize(probe->sizeHint().width(), c.height > 0 ? c.height : probe->sizeHint().height())));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    expectProblemsStartingAs(found(window), c.expected, c.what);
}

INSTANTIATE_TEST_SUITE_P(
    TextFit, ClippedByAncestors,
    ::testing::Values(
        AncestorCase{"label on its canvas", AncestorCase::Label, {10, 10}, 0, {}},
        AncestorCase{"label past its canvas's right edge", AncestorCase::Label, {120, 10}, 0,
                     {"probe QLabel (cut by canvas QWidget): \"Target SPL\" needs "}},
        AncestorCase{"label past its canvas's bottom edge", AncestorCase::Label, {10, 50}, 0,
                     {"probe QLabel (height, cut by canvas QWidget): \"Target SPL\" needs "}},
        AncestorCase{"label in a strip forced past its canvas", AncestorCase::LabelInStrip, {100, 10}, 0,
                     {"probe QLabel (cut by canvas QWidget): \"Target SPL\" needs "}},
        AncestorCase{"label in a strip on its canvas", AncestorCase::LabelInStrip, {5, 10}, 0, {}},
        AncestorCase{"label half scrolled out of a scroll area", AncestorCase::LabelInScrollArea, {110, 15}, 0, {}},
        AncestorCase{"icon past its canvas", AncestorCase::IconButton, {140, 10}, 0,
                     {"probe QToolButton (icon, cut by canvas QWidget): \"Toggle Mute\" needs 32 px, has "}},
        AncestorCase{"combo box on its canvas", AncestorCase::Combo, {5, 10}, 0, {}},
        AncestorCase{"combo box past its canvas", AncestorCase::Combo, {100, 10}, 0,
                     {"probe QComboBox (cut by canvas QWidget): \"Octave bands\" needs "}},
        AncestorCase{"combo box too low for its text", AncestorCase::Combo, {5, 10}, 9,
                     {"probe QComboBox (height): \"Octave bands\" needs "}},
        AncestorCase{"number box on its canvas", AncestorCase::Number, {5, 10}, 0, {}},
        AncestorCase{"number box past its canvas", AncestorCase::Number, {120, 10}, 0,
                     {"probe QDoubleSpinBox (cut by canvas QWidget): \"-9.9 dB\" needs "}},
        AncestorCase{"number box too low for its number", AncestorCase::Number, {5, 10}, 9,
                     {"probe QDoubleSpinBox (height): \"-9.9 dB\" needs "}}),
    [](const ::testing::TestParamInfo<AncestorCase> &info) { return caseName(info.param.what); });

//! A text of a known colour on a known ground, and what the contrast rule finds in it.
struct ContrastCase
{
    const char *what;
    enum Kind {
        Label,
        HeavyLabel,
        DisabledLabel,
        LabelInTheDisabledColour,
        RowThatCannotBeChosen,
        LegendOverCurves,
        MarkerLabel,
        StripOverLightCanvas,
        StripOverBlackCanvas,
        ReadoutOnCanvas,
        MarkerBesideReadout
    } kind;
    const char *text;       //!< a style sheet colour
    const char *background; //!< a style sheet colour
    double opacity;         //!< a translucent strip's; 1 elsewhere
    //! Where the problem starts and what it says; "" where there is none.
    const char *start;
    const char *says;
};

void PrintTo(const ContrastCase &c, std::ostream *os)
{
    *os << c.what;
}

class Contrast : public ::testing::TestWithParam<ContrastCase>
{
};

TEST_P(Contrast, EveryPaintedTextReadsOnThePixelsAroundIt)
{
    const ContrastCase &c = GetParam();
    const QString text = QString::fromLatin1(c.text);
    const QString background = QString::fromLatin1(c.background);
    QWidget window;
    window.resize(420, 320);
    // A plot's own texts (its scales) in a colour that reads: only the item's text is the one judged.
    const bool onPlot = c.kind == ContrastCase::LegendOverCurves || c.kind == ContrastCase::MarkerLabel
                        || c.kind == ContrastCase::ReadoutOnCanvas || c.kind == ContrastCase::MarkerBesideReadout;
    window.setStyleSheet(QStringLiteral("QWidget { background: %1; color: %2; } "
                                        "QwtPlotCanvas { background: %1; border: 0; }")
                             .arg(background, onPlot ? QStringLiteral("#ececec") : text));
    switch (c.kind) {
    case ContrastCase::Label:
    case ContrastCase::HeavyLabel:
    case ContrastCase::DisabledLabel: {
        auto *label = new QLabel(QStringLiteral("Stalls"), &window);
        label->setObjectName(QStringLiteral("probe"));
        label->move(20, 20);
        label->setEnabled(c.kind != ContrastCase::DisabledLabel);
        if (c.kind == ContrastCase::HeavyLabel) {
            // Glyphs so heavy that their ink outweighs the ground between them.
            label->setText(QStringLiteral("MWM"));
            label->setStyleSheet(QStringLiteral("font: 900 72px;"));
            label->adjustSize();
        }
        break;
    }
    case ContrastCase::LabelInTheDisabledColour: {
        // A label that can be used, its text grey as the palette's disabled text is: it must read all the same.
        window.setStyleSheet(QString());
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(background));
        palette.setColor(QPalette::WindowText, QColor(0xec, 0xec, 0xec));
        palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(text));
        window.setPalette(palette);
        auto *label = new QLabel(QStringLiteral("Stalls"), &window);
        label->setObjectName(QStringLiteral("probe"));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(text));
        label->move(20, 20);
        break;
    }
    case ContrastCase::RowThatCannotBeChosen: {
        // A list that can be used, with a row that cannot: the row is drawn in the palette's disabled text.
        window.setStyleSheet(QString());
        QPalette palette = window.palette();
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
            palette.setColor(role, QColor(background));
        palette.setColor(QPalette::Text, QColor(text));
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x55, 0x55, 0x55));
        window.setPalette(palette);
        auto *list = new QListWidget(&window);
        list->setObjectName(QStringLiteral("probe"));
        list->setGeometry(10, 10, 200, 100);
        list->addItem(QStringLiteral("DEMO Amp"));
        auto *offline = new QListWidgetItem(QStringLiteral("DEMO Module"), list);
        offline->setFlags(offline->flags() & ~Qt::ItemIsEnabled);
        break;
    }
    case ContrastCase::StripOverLightCanvas:
    case ContrastCase::StripOverBlackCanvas: {
        // A plot's strip of controls, translucent over the plot's canvas, as the plots' strips are.
        auto *canvas = new QWidget(&window);
        canvas->setObjectName(QStringLiteral("canvas"));
        canvas->setStyleSheet(c.kind == ContrastCase::StripOverLightCanvas ? QStringLiteral("background: rgb(240, 240, 240);")
                                                                           : QStringLiteral("background: black;"));
        canvas->setGeometry(0, 0, 420, 320);
        auto *strip = new QWidget(canvas);
        strip->setObjectName(QStringLiteral("strip"));
        strip->setAttribute(Qt::WA_StyledBackground);
        strip->setStyleSheet(QStringLiteral("QWidget#strip { background: %1; }").arg(background));
        strip->setGeometry(10, 10, 200, 40);
        auto *effect = new QGraphicsOpacityEffect(strip);
        effect->setOpacity(c.opacity);
        strip->setGraphicsEffect(effect);
        auto *label = new QLabel(QStringLiteral("Normalise to"), strip);
        label->setObjectName(QStringLiteral("probe"));
        label->setStyleSheet(QStringLiteral("background: transparent;"));
        label->move(10, 10);
        break;
    }
    case ContrastCase::LegendOverCurves:
    case ContrastCase::MarkerLabel:
    case ContrastCase::ReadoutOnCanvas:
    case ContrastCase::MarkerBesideReadout: {
        auto *plot = new QwtPlot(&window);
        plot->setGeometry(window.rect());
        plot->setAxisScale(QwtPlot::xBottom, 0, 10);
        plot->setAxisScale(QwtPlot::yLeft, 0, 10);
        // Curves in light colours crossing where the legend lies.
        for (int i = 0; i < 3; ++i) {
            auto *curve = new QwtPlotCurve(QStringList{"Stalls", "Balcony", "Position"}.at(i));
            curve->setPen(QPen(QColor(i == 0 ? Qt::white : i == 1 ? Qt::yellow : Qt::cyan), 2));
            curve->setRenderHint(QwtPlotItem::RenderAntialiased);
            curve->setSamples(QVector<double>{0, 10}, QVector<double>{0.5 * i, 10 - 0.5 * i});
            curve->attach(plot);
        }
        if (c.kind == ContrastCase::LegendOverCurves) {
            auto *legend = new QwtPlotLegendItem;
            legend->setAlignment(Qt::AlignBottom | Qt::AlignLeft);
            legend->setTextPen(QPen(QColor(text)));
            legend->attach(plot);
        } else if (c.kind != ContrastCase::ReadoutOnCanvas) {
            auto *marker = new QwtPlotMarker;
            QwtText label(QStringLiteral("63 Hz"));
            label.setColor(QColor(text));
            marker->setLabel(label);
            marker->setValue(5, 5);
            marker->attach(plot);
        }
        if (c.kind == ContrastCase::ReadoutOnCanvas || c.kind == ContrastCase::MarkerBesideReadout) {
            // A readout beside the pointer, drawn in an overlay as large as the canvas and masked to the readout.
            auto *picker = new QwtPlotPicker(plot->canvas());
            picker->setTrackerMode(QwtPicker::AlwaysOn);
            const QString readout = c.kind == ContrastCase::ReadoutOnCanvas ? text : QStringLiteral("#ececec");
            picker->setTrackerPen(QPen(QColor(readout)));
        }
        plot->replot();
        break;
    }
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    if (auto *picker = window.findChild<QwtPlotPicker *>()) {
        // The pointer low on the canvas, away from the marker in its middle.
        QWidget *canvas = picker->parentWidget();
        const QPoint at(30, canvas->height() - 40);
        QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        ASSERT_FALSE(picker->trackerRect(canvas->font()).isEmpty()) << "no readout";
    }
    QStringList lines;
    for (const ScreenTest::Clipped &problem : ScreenTest::unreadableTexts(&window))
        lines << problem.describe();
    if (*c.start == 0) {
        EXPECT_TRUE(lines.isEmpty()) << c.what << ":\n" << lines.join('\n').toStdString();
        return;
    }
    ASSERT_FALSE(lines.isEmpty()) << c.what;
    for (const QString &line : lines) {
        EXPECT_TRUE(line.startsWith(QString::fromUtf8(c.start))) << c.what << ": " << line.toStdString();
        EXPECT_TRUE(line.contains(QString::fromUtf8(c.says))) << c.what << ": " << line.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    TextFit, Contrast,
    ::testing::Values(
        ContrastCase{"black label on a dark window", ContrastCase::Label, "#000000", "#03151b", 1,
                     "probe QLabel (contrast): \"Stalls\" is #000000 on #03151b: a contrast of 1.",
                     ", needs 4.5:1"},
        ContrastCase{"light label on a dark window", ContrastCase::Label, "#ececec", "#262626", 1, "", ""},
        ContrastCase{"heavy light label on a dark window", ContrastCase::HeavyLabel, "#ececec", "#262626", 1, "", ""},
        ContrastCase{"grey label on a mid grey", ContrastCase::Label, "#777777", "#333333", 1,
                     "probe QLabel (contrast): \"Stalls\" is #777777 on #333333: a contrast of 2.8", ""},
        ContrastCase{"faint label on a dark window", ContrastCase::Label, "rgba(236, 236, 236, 50)", "#262626", 1,
                     "probe QLabel (contrast): \"Stalls\" is #", "on #262626"},
        ContrastCase{"black label that cannot be used", ContrastCase::DisabledLabel, "#000000", "#03151b", 1, "",
                     ""},
        ContrastCase{"label that can be used in the palette's disabled colour", ContrastCase::LabelInTheDisabledColour,
                     "#747474", "#262626", 1,
                     "probe QLabel (contrast): \"Stalls\" is #747474 on #262626: a contrast of 3.2", ""},
        ContrastCase{"row that cannot be chosen in a list that can be used", ContrastCase::RowThatCannotBeChosen,
                     "#ececec", "#262626", 1, "", ""},
        ContrastCase{"black legend on a dark canvas with curves through it", ContrastCase::LegendOverCurves,
                     "#000000", "#262626", 1, "QwtPlotCanvas QwtPlotCanvas (contrast): \"",
                     "is #000000 on #262626: a contrast of 1.39:1"},
        ContrastCase{"light legend on a dark canvas with curves through it", ContrastCase::LegendOverCurves,
                     "#ececec", "#262626", 1, "", ""},
        ContrastCase{"black marker label on a dark canvas", ContrastCase::MarkerLabel, "#000000", "#262626", 1,
                     "QwtPlotCanvas QwtPlotCanvas (contrast): \"63 Hz\" is #000000 on #262626", ""},
        ContrastCase{"black readout on a dark canvas", ContrastCase::ReadoutOnCanvas, "#000000", "#262626", 1,
                     "PickerTracker QWidget (contrast): \"", "is #000000 on #262626: a contrast of 1.39:1"},
        ContrastCase{"light readout on a dark canvas", ContrastCase::ReadoutOnCanvas, "#ececec", "#262626", 1, "", ""},
        // The readout's overlay covers the canvas only where it draws the readout.
        ContrastCase{"black marker label beside a light readout on a dark canvas", ContrastCase::MarkerBesideReadout,
                     "#000000", "#262626", 1,
                     "QwtPlotCanvas QwtPlotCanvas (contrast): \"63 Hz\" is #000000 on #262626", ""},
        ContrastCase{"light label in a translucent dark strip over a light canvas",
                     ContrastCase::StripOverLightCanvas, "#ececec", "#262626", 0.3,
                     "probe QLabel (contrast): \"Normalise to\" is #", ", needs 4.5:1"},
        ContrastCase{"light label in a nearly opaque dark strip over a light canvas",
                     ContrastCase::StripOverLightCanvas, "#ececec", "#262626", 0.9, "", ""},
        // What shows through dims the text too, not only its ground.
        ContrastCase{"light label in a half transparent dark strip over a black canvas",
                     ContrastCase::StripOverBlackCanvas, "#ececec", "#262626", 0.5,
                     "probe QLabel (contrast): \"Normalise to\" is #767676 on #131313", ""}),
    [](const ::testing::TestParamInfo<ContrastCase> &info) { return caseName(info.param.what); });

/*!
 * A line edit with its whole text selected draws the text twice: around the
 * selection in its normal colour, which need not read on the selection, and
 * within it in the selection's text colour, which must.
 */
TEST(TextFit, SelectedTextIsJudgedInTheColoursItShowsIn)
{
    const struct
    {
        const char *selectedText;
        const char *problem; //!< "" where there is none
    } cases[] = {{"#ffffff", ""},
                 {"#8fb3d9", "probe QLineEdit (contrast): \"speaker-module.hmxp\" is #8fb3d9 on #1f6fb2: a contrast of "}};
    for (const auto &c : cases) {
        QWidget window;
        QPalette palette = window.palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Base, Qt::white);
            // Black reads at 3.97:1 on the selection: only where it is not shown.
            palette.setColor(group, QPalette::Text, Qt::black);
            palette.setColor(group, QPalette::Highlight, QColor(0x1f, 0x6f, 0xb2));
            palette.setColor(group, QPalette::HighlightedText, QColor(c.selectedText));
        }
        window.setPalette(palette);
        auto *edit = new QLineEdit(QStringLiteral("speaker-module.hmxp"), &window);
        edit->setObjectName(QStringLiteral("probe"));
        edit->setGeometry(10, 10, 300, 30);
        window.resize(320, 50);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        edit->setFocus();
        edit->selectAll();
        QStringList lines;
        for (const ScreenTest::Clipped &problem : ScreenTest::unreadableTexts(&window))
            lines << problem.describe();
        if (*c.problem == 0) {
            EXPECT_TRUE(lines.isEmpty()) << c.selectedText << ":\n" << lines.join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(lines.size(), 1) << c.selectedText << ":\n" << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.first().startsWith(QString::fromUtf8(c.problem))) << lines.first().toStdString();
    }
}

//! A status bar's line beside a widget it keeps, in a window that cannot widen.
struct StatusCase
{
    const char *what;
    enum Kind { Message, Notice, ElidedNotice } kind;
    const char *text;
    //! The widget kept beside the line takes all the bar's spare width.
    bool stretchedBeside;
    //! The start of the problem found; "" where there is none.
    const char *expected;
};

void PrintTo(const StatusCase &c, std::ostream *os)
{
    *os << c.what;
}

class StatusLines : public ::testing::TestWithParam<StatusCase>
{
};

TEST_P(StatusLines, AStatusLineReadsWholeInItsWindow)
{
    const StatusCase &c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    auto *state = new QLabel(QStringLiteral("Online: 3 devices"));
    state->setObjectName(QStringLiteral("state"));
    window.statusBar()->addPermanentWidget(state, c.stretchedBeside ? 1 : 0);
    QLabel *notice = nullptr;
    if (c.kind != StatusCase::Message) {
        notice = new QLabel;
        notice->setObjectName(QStringLiteral("notice"));
        window.statusBar()->addWidget(notice);
    }
    window.setFixedWidth(420);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    switch (c.kind) {
    case StatusCase::Message:
        window.statusBar()->showMessage(text);
        break;
    case StatusCase::Notice:
        notice->setText(text);
        break;
    case StatusCase::ElidedNotice:
        notice->setText(notice->fontMetrics().elidedText(text, Qt::ElideRight, 150));
        notice->setToolTip(text);
        break;
    }
    ScreenTest::awaitLaidOut(&window);
    const QStringList lines = found(window);
    if (*c.expected == 0) {
        EXPECT_TRUE(lines.isEmpty()) << c.what << ":\n" << lines.join('\n').toStdString();
        return;
    }
    ASSERT_EQ(lines.size(), 1) << c.what << ":\n" << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.first().startsWith(QString::fromUtf8(c.expected))) << c.what << ": " << lines.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    TextFit, StatusLines,
    ::testing::Values(
        StatusCase{"short message", StatusCase::Message, "Saved.", false, ""},
        StatusCase{"message running under the widget beside it", StatusCase::Message,
                   "Channel \"My Demo Subwoofer 18\" starts with its outputs muted. Unmute it to hear it.", false,
                   "(unnamed) QStatusBar (message, under state QLabel): \"Channel \"My Demo Subwoofer 18\" "},
        StatusCase{"short message under a widget that takes the bar's width", StatusCase::Message, "Saved.", true,
                   "(unnamed) QStatusBar (message, under state QLabel): \"Saved.\" needs "},
        StatusCase{"short notice", StatusCase::Notice, "Channel \"Sub\" starts muted.", true, ""},
        StatusCase{"notice wider than its window", StatusCase::Notice,
                   "Channel \"My Demo Subwoofer 18\" starts with its outputs muted. Unmute it to hear it.", true,
                   "notice QLabel"},
        StatusCase{"notice cut short with the whole text as its tool tip", StatusCase::ElidedNotice,
                   "Channel \"My Demo Subwoofer 18\" starts with its outputs muted. Unmute it to hear it.", true,
                   "notice QLabel (status line cut short): \"Channel \"My Demo Subwoofer 18\" starts with its "
                   "outputs muted. Unmute it to hear it.\" needs "}),
    [](const ::testing::TestParamInfo<StatusCase> &info) { return caseName(info.param.what); });

} // namespace

