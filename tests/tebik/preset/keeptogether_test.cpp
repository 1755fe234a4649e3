// Where a wrapping line may break a text that keeps its last words
// together: never between them, nor after a hyphen inside the last one (a
// name), as the line breaking rules the layouts follow find the places.
#include "tebik/preset/util/keeptogether.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace {

//! The places a line may break \a text before its end, as a layout finds them.
QList<int> breaksOf(const QString &text)
{
    QList<int> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (int at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary())
        breaks << at;
    return breaks;
}

struct KeptCase
{
    const char *what;
    QString text;
    //! Where the last line may start at the latest: before the last two words.
    QString lastLine;
};

void PrintTo(const KeptCase &c, std::ostream *os)
{
    *os << c.what;
}

class LastWordsKeptTogether : public ::testing::TestWithParam<KeptCase>
{
};

TEST_P(LastWordsKeptTogether, NoLineBreaksBetweenOrInsideThem)
{
    const KeptCase &c = GetParam();
    const QString kept = Tebik::lastWordsKeptTogether(c.text);
    const QList<int> breaks = breaksOf(kept);
    ASSERT_FALSE(breaks.isEmpty()) << c.what;
    const QString last = kept.mid(breaks.last());
    EXPECT_EQ(last.trimmed(), c.lastLine) << c.what << ": the last line may start at \"" << last.toStdString() << "\"";
    // What shows is the text as it was: the joining characters paint nothing.
    QString shown = kept;
    shown.remove(QChar(0x2060)).replace(QChar(0x00a0), QLatin1Char(' '));
    EXPECT_EQ(shown, c.text) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LastWordsKeptTogether,
    ::testing::Values(
        KeptCase{"plain words", QStringLiteral("Limiter threshold on Out 1 exceeds the maximum power"),
                 QStringLiteral("maximum\u00a0power")},
        KeptCase{"a name with hyphens last",
                 QStringLiteral("What would you like to do with the current project \"speaker-module-two\"?"),
                 QStringLiteral("project\u00a0\"speaker-\u2060module-\u2060two\"?")},
        KeptCase{"a hyphen in the word before the last stays a place to break",
                 QStringLiteral("Made by the two-way system"), QStringLiteral("way\u00a0system")},
        KeptCase{"trailing spaces", QStringLiteral("Remove it now  "), QStringLiteral("it\u00a0now")}),
    [](const ::testing::TestParamInfo<KeptCase> &info) {
        std::string name = info.param.what;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// A path last (an item's address in a report, a file) is data that a user reads and copies as it is: its hyphens
// get no joiner.
TEST(LastWordsKeptTogether, APathLastKeepsItsCharacters)
{
    for (const char *path : {"/device[0]/output[0]/fir-latency[0]", "C:\\Projects\\speaker-module.zpr",
                             "presets/two-way.xml"}) {
        const QString text = QStringLiteral("Preset Error Code 7: ") + QString::fromUtf8(path);
        const QString kept = QStringLiteral("Preset Error Code 7:\u00a0") + QString::fromUtf8(path);
        EXPECT_EQ(Tebik::lastWordsKeptTogether(text), kept) << path;
    }
}

// A blank between two parts of a path is the path's own: a copied path must not come with a non-breaking space.
TEST(LastWordsKeptTogether, APathWithABlankOfItsOwnLastComesBackAsItIs)
{
    for (const char *text : {"Could not read /tmp/my presets/two-way.xml", "Saved to C:\\My Projects\\hall.zpr"})
        EXPECT_EQ(Tebik::lastWordsKeptTogether(QString::fromUtf8(text)), QString::fromUtf8(text)) << text;
}

TEST(LastWordsKeptTogether, AWordAloneComesBackAsItIs)
{
    for (const QString &text : {QStringLiteral("speaker-module"), QStringLiteral(" speaker-module"), QString()})
        EXPECT_EQ(Tebik::lastWordsKeptTogether(text), text) << text.toStdString();
}

} // namespace
