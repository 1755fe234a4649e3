// Automatic-EQ parameter files: the document written byte for byte, read
// back member by member, and a table of files that must or must not read.

#include "logcapture.h"

#include "zuv/dad/autoeq/autoeqparameterfile.h"
#include "zuv/dad/autoeq/transformedlist.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using Tebik::AutoEqConfig;
using Zuv::Dad::readAutoEqParameterFile;
using Zuv::Dad::writeAutoEqParameterFile;

namespace {

//! The set a new automatic EQ starts with: the defaults but 1/10-octave smoothing.
AutoEqConfig newAutoEq()
{
    AutoEqConfig p;
    p.logSmoothBWOctFraction = 10.0;
    return p;
}

// The whole expected file. Member order, four-space indentation and the missing newline at the end
// all count, because the test compares bytes.
const char *const NewAutoEqText = R"({
    "AutoEqConfig": {
        "cereal_class_version": 0,
        "lowCutOffFilterChar": 2,
        "lowCutOffFreq": 100.0,
        "lowCutOffOrder": 4,
        "highCutOffFilterChar": 2,
        "highCutOffFreq": 20000.0,
        "highCutOffOrder": 4,
        "slopeDbOctave": 0.0,
        "logSmoothBWOctFraction": 10.0,
        "maxBoost_dB": 20.0,
        "nTaps": 1024,
        "biquads": []
    }
})";

//! The members before "biquads" of a file, for texts that vary the rest.
QByteArray membersBefore(const char *root = "AutoEqConfig")
{
    // The text stops after a comma with two objects still open, so the caller must append the
    // "biquads" member and both closing braces. Whole numbers stand for some double members (100
    // and 6), which the reader has to accept. Tests that replace parts of this text depend on its
    // exact spelling and spacing.
    return QByteArray(R"({ ")") + root + R"(": { "cereal_class_version": 0, "lowCutOffFilterChar": 3,
        "lowCutOffFreq": 100, "lowCutOffOrder": 3, "highCutOffFilterChar": 1, "highCutOffFreq": 16000.5,
        "highCutOffOrder": 10, "slopeDbOctave": -1.5, "logSmoothBWOctFraction": 6, "maxBoost_dB": 12.0,
        "nTaps": 512, )";
}

// Completes the text of membersBefore() and closes both of its objects. Only the first band has a
// class version, as in a written file, and the second gives its frequency as an integer.
const QByteArray TwoBands = R"("biquads": [
    {"first": {"cereal_class_version": 0, "freq": 250.0, "type": 4, "q": 1.5, "gain": -3.5}, "second": true},
    {"first": {"freq": 8000, "type": 8, "q": 0.7, "gain": 2.0}, "second": false}] } })";

// Gives each test its own temporary folder, which is removed with the fixture.
class AutoEqParameterFile : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }

    // Writes the bytes unchanged and returns the full path. An existing file of that name is
    // truncated, so a loop can reuse the default name. The file is closed when the local QFile
    // goes out of scope, before the caller reads it.
    QString writeText(const QByteArray &text, const QString &name = QStringLiteral("in.aeq")) const
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    }

    // A file that cannot be opened gives empty bytes, which then fail the comparison with the
    // expected text.
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(AutoEqParameterFile, ANewAutoEqIsWrittenByteForByte)
{
    const QString out = path(QStringLiteral("new.aeq"));
    writeAutoEqParameterFile(newAutoEq(), out);
    EXPECT_EQ(contents(out), QByteArray(NewAutoEqText));

    // Only the first band carries the band's class version; doubles keep a decimal point.
    AutoEqConfig p = newAutoEq();
    // The type of this band is left at its default, which the expected text below shows as 4.
    Tebik::BiquadParam low;
    low.frequency = 250.0;
    low.quality = 1.5;
    low.gain = -3.5;
    Tebik::BiquadParam high;
    high.frequency = 8000.0;
    high.eqtype = 8;
    high.quality = 0.7;
    high.gain = 2.0;
    p.biquads = {{low, true}, {high, false}};
    // Writes over the file from the first half of the test, so an existing file must be replaced
    // completely.
    writeAutoEqParameterFile(p, out);
    const QByteArray text = contents(out);
    // Only the tail is compared, because the members before the bands are covered above. The eight
    // leading spaces belong to the expected text.
    const QByteArray bands = R"(        "biquads": [
            {
                "first": {
                    "cereal_class_version": 0,
                    "freq": 250.0,
                    "type": 4,
                    "q": 1.5,
                    "gain": -3.5
                },
                "second": true
            },
            {
                "first": {
                    "freq": 8000.0,
                    "type": 8,
                    "q": 0.7,
                    "gain": 2.0
                },
                "second": false
            }
        ]
    }
})";
    EXPECT_TRUE(text.endsWith(bands)) << text.toStdString();
    // One version belongs to the set and one to the first band; a third would mean that the second
    // band repeats it.
    EXPECT_EQ(text.count("cereal_class_version"), 2);
}

// The comparisons are exact, not within a tolerance. Values such as -0.1 and 0.1 have no exact
// binary form, so the file must hold enough digits to give back the very same double.
TEST_F(AutoEqParameterFile, EveryMemberReadsBackAndWritesTheSameText)
{
    AutoEqConfig p;
    p.lowCutOffFilterChar = 1;
    p.lowCutOffFreq = 37.25;
    p.lowCutOffOrder = 7;
    p.highCutOffFilterChar = 3;
    p.highCutOffFreq = 15999.875;
    // 16 is the highest order the reader takes; the table of malformed files has 17 refused.
    p.highCutOffOrder = 16;
    p.slopeDbOctave = -0.1;
    p.logSmoothBWOctFraction = 48.0;
    p.maxBoost_dB = 0.0;
    p.nTaps = 4096;
    Tebik::BiquadParam band;
    band.frequency = 1234.5;
    band.eqtype = 6;
    band.quality = 0.1;
    band.gain = -20.0;
    p.biquads = {{band, false}};
    const QString out = path(QStringLiteral("all.aeq"));
    writeAutoEqParameterFile(p, out);
    const std::optional<AutoEqConfig> back = readAutoEqParameterFile(out);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->lowCutOffFilterChar, 1);
    EXPECT_EQ(back->lowCutOffFreq, 37.25);
    EXPECT_EQ(back->lowCutOffOrder, 7);
    EXPECT_EQ(back->highCutOffFilterChar, 3);
    EXPECT_EQ(back->highCutOffFreq, 15999.875);
    EXPECT_EQ(back->highCutOffOrder, 16);
    EXPECT_EQ(back->slopeDbOctave, -0.1);
    EXPECT_EQ(back->logSmoothBWOctFraction, 48.0);
    EXPECT_EQ(back->maxBoost_dB, 0.0);
    EXPECT_EQ(back->nTaps, 4096);
    ASSERT_EQ(back->biquads.size(), 1);
    EXPECT_EQ(back->biquads.first().first.frequency, 1234.5);
    EXPECT_EQ(back->biquads.first().first.eqtype, 6);
    EXPECT_EQ(back->biquads.first().first.quality, 0.1);
    EXPECT_EQ(back->biquads.first().first.gain, -20.0);
    EXPECT_FALSE(back->biquads.first().second);

    // Writing what was read must give the same bytes, which also covers a member that the list of
    // comparisons above might lack.
    const QString again = path(QStringLiteral("again.aeq"));
    writeAutoEqParameterFile(*back, again);
    EXPECT_EQ(contents(again), contents(out));
}

TEST_F(AutoEqParameterFile, FilesAreTakenAsTheyAreWhateverTheRootKeyAndOrder)
{
    struct Case
    {
        const char *what;
        QByteArray text;
    };
    // The texts differ in form but hold the same values, so one set of expectations serves them
    // all. A new case has to keep those values.
    const Case cases[] = {
        {"two bands, integers for numbers", membersBefore() + TwoBands},
        {"another root key", membersBefore("Settings") + TwoBands},
        {"members in another order, unknown ones ignored",
         R"({"AutoEqConfig": {"biquads": [
            {"second": true, "first": {"gain": -3.5, "q": 1.5, "type": 4, "freq": 250.0, "cereal_class_version": 0}},
            {"first": {"freq": 8000, "type": 8, "q": 0.7, "gain": 2.0, "colour": "red"}, "second": false}],
            "nTaps": 512, "maxBoost_dB": 12.0, "logSmoothBWOctFraction": 6, "slopeDbOctave": -1.5,
            "highCutOffOrder": 10, "highCutOffFreq": 16000.5, "highCutOffFilterChar": 1, "lowCutOffOrder": 3,
            "lowCutOffFreq": 100, "lowCutOffFilterChar": 3, "cereal_class_version": 0, "name": "x"}})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<AutoEqConfig> p = readAutoEqParameterFile(writeText(c.text));
        // Stops the test here on a failed read, since the lines below dereference the optional.
        ASSERT_TRUE(p);
        // Linkwitz-Riley of order 3 is no filter, but the file holds it.
        EXPECT_EQ(p->lowCutOffFilterChar, 3);
        EXPECT_EQ(p->lowCutOffOrder, 3);
        EXPECT_EQ(p->lowCutOffFreq, 100.0);
        EXPECT_EQ(p->highCutOffFilterChar, 1);
        EXPECT_EQ(p->highCutOffFreq, 16000.5);
        EXPECT_EQ(p->highCutOffOrder, 10);
        EXPECT_EQ(p->slopeDbOctave, -1.5);
        EXPECT_EQ(p->logSmoothBWOctFraction, 6.0);
        EXPECT_EQ(p->maxBoost_dB, 12.0);
        EXPECT_EQ(p->nTaps, 512);
        ASSERT_EQ(p->biquads.size(), 2);
        EXPECT_EQ(p->biquads.at(0).first.gain, -3.5);
        EXPECT_TRUE(p->biquads.at(0).second);
        EXPECT_EQ(p->biquads.at(1).first.frequency, 8000.0);
        EXPECT_EQ(p->biquads.at(1).first.eqtype, 8);
        EXPECT_FALSE(p->biquads.at(1).second);
    }
    // An empty band list is valid and differs from a missing member, which makes the file
    // unreadable.
    const std::optional<AutoEqConfig> none = readAutoEqParameterFile(writeText(membersBefore() + R"("biquads": [] } })"));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->biquads.isEmpty());
}

// Each case damages one thing in a text that otherwise reads well, so a refusal can be traced to
// that one change.
TEST_F(AutoEqParameterFile, MalformedFilesReadAsNothingWithAWarning)
{
    struct Case
    {
        const char *what;
        QByteArray text;
        const char *reason;
    };
    // The replacements below search for exact text. If the wording in membersBefore() or TwoBands
    // changes, a replacement finds nothing, the file stays valid and its case fails because the
    // read succeeds.
    QByteArray noTaps = membersBefore() + TwoBands;
    noTaps.replace(R"("nTaps": 512,)", "");
    QByteArray noVersion = membersBefore() + TwoBands;
    // The pattern includes the frequency so that it hits the version of the first band and not the
    // one of the set.
    noVersion.replace(R"("cereal_class_version": 0, "freq": 250.0)", R"("freq": 250.0)");
    QByteArray noSetVersion = membersBefore() + TwoBands;
    noSetVersion.replace(R"({ "cereal_class_version": 0, "lowCutOffFilterChar")", R"({ "lowCutOffFilterChar")");
    QByteArray orderAsDouble = membersBefore() + TwoBands;
    // 4.0 is a whole number and a permitted order, yet it is refused because it is written as a
    // double. The other direction, an integer for a double member, is accepted.
    orderAsDouble.replace(R"("lowCutOffOrder": 3)", R"("lowCutOffOrder": 4.0)");
    QByteArray flagAsNumber = membersBefore() + TwoBands;
    flagAsNumber.replace(R"("second": true)", R"("second": 1)");
    QByteArray textForNumber = membersBefore() + TwoBands;
    textForNumber.replace(R"("maxBoost_dB": 12.0)", R"("maxBoost_dB": "12")");
    QByteArray hugeOrder = membersBefore() + TwoBands;
    // The order has to be checked when the file is read, before anything is sized by it. 17 below
    // is the smallest value refused and shows where the limit lies.
    hugeOrder.replace(R"("highCutOffOrder": 10)", R"("highCutOffOrder": 1000000000)");
    QByteArray order17 = membersBefore() + TwoBands;
    order17.replace(R"("lowCutOffOrder": 3)", R"("lowCutOffOrder": 17)");
    QByteArray tooLargeNumber = membersBefore() + TwoBands;
    // 1e999 is valid JSON syntax but exceeds the largest double, about 1.8e308. It must be refused
    // rather than become infinity.
    tooLargeNumber.replace(R"("slopeDbOctave": -1.5)", R"("slopeDbOctave": 1e999)");
    // The cut-off text ends after 200 bytes, before the bands, with both objects still open. The
    // last case nests 100000 arrays, which could exhaust the stack of a parser that calls itself
    // for each level.
    const Case cases[] = {
        {"empty", QByteArray(), ""},
        {"not JSON", "AutoEqConfig = 3", ""},
        {"cut off", (membersBefore() + TwoBands).left(200), "Failed parsing JSON:\n"},
        {"a root that is no object", "[1, 2]", ""},
        {"an empty root", "{}", ""},
        {"no taps", noTaps, "nTaps"},
        {"no class version in the first band", noVersion, "cereal_class_version"},
        {"no class version of the set", noSetVersion, "cereal_class_version"},
        {"an integer member as a double", orderAsDouble, ""},
        {"a flag as a number", flagAsNumber, ""},
        {"a number as text", textForNumber, ""},
        {"an order that would exhaust memory", hugeOrder, "cut-off order above 16"},
        {"an order the page does not offer", order17, "cut-off order above 16"},
        {"a number beyond double", tooLargeNumber, ""},
        {"nesting deeper than any file", QByteArray(100000, '[') + QByteArray(100000, ']'), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = writeText(c.text);
        // A fresh capture for each case, so that the warning of an earlier one cannot satisfy the
        // checks.
        ZuvTest::LogCapture log;
        EXPECT_FALSE(readAutoEqParameterFile(file));
        const QString expected = QStringLiteral("Auto EQ config %1 not readable: ").arg(file);
        EXPECT_TRUE(log.contains(QtWarningMsg, expected)) << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log.contains(QtWarningMsg, QString::fromLatin1(c.reason)))
            << log.lines().join(QLatin1Char('\n')).toStdString();
    }
    ZuvTest::LogCapture log;
    EXPECT_FALSE(readAutoEqParameterFile(path(QStringLiteral("missing.aeq"))));
    // A file that is not there gets the same warning as a malformed one, and gets it exactly once.
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("not readable:")), 1);
}

TEST_F(AutoEqParameterFile, AFileThatCannotBeWrittenThrowsAndLeavesTheOldOne)
{
    // A plain file used as a parent folder makes the path below it impossible to create, whatever
    // rights the test runs with.
    const QString blocker = writeText("not a folder", QStringLiteral("blocker"));
    EXPECT_THROW(writeAutoEqParameterFile(newAutoEq(), blocker + QStringLiteral("/x.aeq")), std::runtime_error);
    // A folder where the file should be: the folder stays as it was.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.aeq")));
    EXPECT_THROW(writeAutoEqParameterFile(newAutoEq(), path(QStringLiteral("taken.aeq"))), std::runtime_error);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("taken.aeq"))).isDir());
    // The folder "taken.aeq" is not listed because only files are asked for. A temporary file left
    // behind by either failed write would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("blocker")}) << "no leftovers";
}

TEST(TransformedList, AppliesTheFunctionInOrder)
{
    // The inputs are not sorted, so the results 0, 20, -20 and 60 also show that each one keeps
    // its place.
    const QList<double> db =
        Zuv::Dad::transformedList({1.0, 10.0, 0.1, 1000.0}, [](double v) { return 20.0 * std::log10(v); });
    ASSERT_EQ(db.size(), 4);
    EXPECT_DOUBLE_EQ(db.at(0), 0.0);
    EXPECT_DOUBLE_EQ(db.at(1), 20.0);
    EXPECT_DOUBLE_EQ(db.at(2), -20.0);
    EXPECT_DOUBLE_EQ(db.at(3), 60.0);
    EXPECT_TRUE(Zuv::Dad::transformedList({}, [](double v) { return v; }).isEmpty());
}

} // namespace
