// The rule on wrapped labels, on labels as narrow as a form's label column
// or a status box: a short word left alone on a line where a balanced wrap
// would keep it with others is found, the part of a hyphenated name after
// its hyphen included; a text that wraps at sensible places, one that fits
// its line and one that cannot wrap otherwise are not. A text box that
// wraps its text is judged by its document's lines.
#include "lonelywords.h"
#include "judgecases.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QChar nbsp(0x00a0);

struct WrapCase
{
    const char *what;
    QString text;
    //! On one line; else a pixel short of that, so that its last word wraps.
    bool oneLine;
    //! Where the problem starts and what it says; "" where there is none.
    const char *start;
    const char *says;
};

void PrintTo(const WrapCase &c, std::ostream *os)
{
    *os << c.what;
}

class LonelyWords : public ::testing::TestWithParam<WrapCase>
{
};

TEST_P(LonelyWords, AWrappedLabelLeavesNoShortWordAloneWhereABalancedWrapWouldNot)
{
    const WrapCase &c = GetParam();
    QWidget window;
    window.resize(600, 200);
    auto *label = new QLabel(c.text, &window);
    label->setObjectName(QStringLiteral("probe"));
    label->setWordWrap(true);
    // The narrowest width that holds the text on one line.
    const int oneLine = label->heightForWidth(2000);
    int narrow = 1;
    int wide = 2000;
    while (wide - narrow > 1) {
        const int middle = (narrow + wide) / 2;
        (label->heightForWidth(middle) > oneLine ? narrow : wide) = middle;
    }
    label->setFixedWidth(c.oneLine ? wide : narrow);
    label->setFixedHeight(label->heightForWidth(label->width()));
    label->move(10, 10);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList lines;
    for (const ScreenTest::Clipped &problem : ScreenTest::lonelyWords(&window))
        lines << problem.describe();
    ScreenTest::expectTheProblem(lines, c.start, c.says, c.what);
}

const QString spl = QStringLiteral("Target SPL @ 0 dBu analog/-22.9 dBFS digital");
const QString limiter = QStringLiteral("Limiter threshold on Out 1 exceeds the maximum power");
//! A question that keeps its last two words together, the last a name with a hyphen.
const QString savePrompt =
    QStringLiteral("What would you like to do with the current project\u00a0\"speaker-module\"?");
//! A row of the preset's status: a warning sign beside the sentence.
const QString statusRow =
    QStringLiteral("<table><tr><td><img src=\":/hmxdeveloper/warning_16x14.png\"/></td><td>%1</td></tr></table>");

INSTANTIATE_TEST_SUITE_P(
    TextFit, LonelyWords,
    ::testing::Values(
        WrapCase{"the last word of a plain label alone", spl, false,
                 "probe QLabel (a word alone): \"Target SPL @ 0 dBu analog/-22.9 dBFS digital\" leaves \"digital\" "
                 "alone on line 2 of 2, where \"",
                 ""},
        WrapCase{"the last word of a rich table cell alone", statusRow.arg(limiter), false,
                 "probe QLabel (a word alone): \"Limiter threshold on Out 1 exceeds the maximum power\" leaves "
                 "\"power\" alone on line 2 of 2",
                 ""},
        WrapCase{"measures kept whole by non-breaking spaces",
                 QStringLiteral("Target SPL @ 0%1dBu%1analog / -22.9%1dBFS%1digital").arg(nbsp), false, "", ""},
        WrapCase{"the last two words kept together",
                 statusRow.arg(QString(limiter).replace(QStringLiteral(" power"), nbsp + QStringLiteral("power"))),
                 false, "", ""},
        WrapCase{"a short word kept with the one before it",
                 QStringLiteral("Brenholt Tarvos is made possible by the following pieces of%1software:").arg(nbsp),
                 false, "", ""},
        WrapCase{"a text on one line", spl, true, "", ""},
        WrapCase{"two words, which no wrap keeps together", QStringLiteral("Relative Phase"), false, "", ""},
        WrapCase{"a word on a line of its own by a line break", QStringLiteral("Channel\nEQ + Delay"), false, "", ""},
        WrapCase{"the part of a name after its hyphen alone", savePrompt, false,
                 "probe QLabel (a word alone): \"What would you like to do with the current project\u00a0"
                 "\"speaker-module\"?\" leaves \"module\"?\" alone on line 2 of 2",
                 ""},
        WrapCase{"a name kept whole after its hyphen",
                 QString(savePrompt).replace(QStringLiteral("-"), QStringLiteral("-\u2060")), false, "", ""}),
    [](const ::testing::TestParamInfo<WrapCase> &info) { return ScreenTest::caseName(info.param.what); });

struct BoxCase
{
    const char *what;
    QString text;
    const char *start;
    const char *says;
};

void PrintTo(const BoxCase &c, std::ostream *os)
{
    *os << c.what;
}

class LonelyWordsInATextBox : public ::testing::TestWithParam<BoxCase>
{
};

//! A box as wide as the sentence less its last word, which its document then wraps to the next line.
TEST_P(LonelyWordsInATextBox, ItsDocumentLeavesNoShortWordAloneWhereABalancedWrapWouldNot)
{
    const BoxCase &c = GetParam();
    QWidget window;
    window.resize(700, 200);
    auto *box = new QPlainTextEdit(c.text, &window);
    box->setObjectName(QStringLiteral("probe"));
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QString all = QString(c.text).replace(QChar(0x00a0), QLatin1Char(' '));
    const int room = box->fontMetrics().horizontalAdvance(all.left(all.lastIndexOf(QLatin1Char(' ')))) + 8;
    const int frame = 2 * (box->frameWidth() + qRound(box->document()->documentMargin()));
    box->setGeometry(10, 10, room + frame, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(box->document()->firstBlock().layout()->lineCount(), 2) << c.what;
    QStringList lines;
    for (const ScreenTest::Clipped &problem : ScreenTest::lonelyWords(&window))
        lines << problem.describe();
    ScreenTest::expectTheProblem(lines, c.start, c.says, c.what);
}

const QString hall = QStringLiteral("A flown line array covers the stalls and the balcony, a beam column on the side "
                                    "wall steers towards the stalls.");

INSTANTIATE_TEST_SUITE_P(
    TextFit, LonelyWordsInATextBox,
    ::testing::Values(BoxCase{"the last word alone", hall,
                              "probe QPlainTextEdit (a word alone): \"A flown line array covers the stalls and the "
                              "balcony, a beam column on the side wall steers towards the stalls.\" leaves "
                              "\"stalls.\" alone on line 2 of 2",
                              ""},
                      BoxCase{"the last two words kept together",
                              QString(hall).replace(QStringLiteral(" stalls."), QStringLiteral("\u00a0stalls.")), "",
                              ""}),
    [](const ::testing::TestParamInfo<BoxCase> &info) { return ScreenTest::caseName(info.param.what); });

} // namespace
