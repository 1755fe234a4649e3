// The checks themselves, on small windows whose faults are known: a text
// narrower than it needs is found with its widget, a text cut on purpose
// (ellipsis and a tool tip with the whole text) is not, a text or icon its
// widget's padding leaves no room for is, a table that shows too few rows
// beside spare room is, and a window larger than the screen is.
#include "screenshots.h"
#include "textfit.h"
#include "waituntil.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <cctype>
#include <vector>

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
    const QStringList lines = found(window);
    ASSERT_EQ(lines.size(), int(c.expected.size())) << c.what << ":\n" << lines.join('\n').toStdString();
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines.at(i).startsWith(QString::fromUtf8(c.expected.at(i))))
            << c.what << ": " << lines.at(i).toStdString();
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
    [](const ::testing::TestParamInfo<PaddedCase> &info) {
        std::string name = info.param.what;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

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
    [](const ::testing::TestParamInfo<RowsCase> &info) {
        std::string name = info.param.what;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace

