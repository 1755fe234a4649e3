/*
 * Checks how a text file becomes complex samples with a sampling rate, and which status stands for
 * each way this can fail. The constructor reads and parses at once, so a status is there without
 * further calls; the setters for separator, decimal mark, layout, header and footer change the
 * outcome afterwards. Most files have 17 rows at a step of 1.5, which end at 24 kHz and pass as 48
 * kHz, so a test spoils just the one property it is about.
 */
#include "zuv/tools/textfilecurveimporter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>

using Zuv::Sui::TextFileCurveImporter;

namespace {

class TextImport : public ::testing::Test
{
protected:
    // The file is closed when this returns, so the importer finds the complete content. Numbered
    // names keep several files of one test apart.
    QString file(const QByteArray &content)
    {
        const QString path = dir.filePath(QStringLiteral("t%1.txt").arg(++count));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    //! n rows "f,re,im" with frequencies step * i.
    static QByteArray rows(int n, double step, const char *separator = ",")
    {
        QByteArray out;
        for (int i = 0; i < n; ++i)
            out += QByteArray::number(step * i) + separator + QByteArray::number(0.5 * i) + separator + "0\n";
        return out;
    }

    QTemporaryDir dir;
    int count = 0;
};

// The last two cases differ only in the line end: without it the single row counts as a failed
// read, with it the row is read and there are merely too few.
TEST_F(TextImport, ReadFailuresAreStatuses)
{
    const struct
    {
        QString path;
        int status;
        const char *error;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.txt")), TextFileCurveImporter::FileOpenFailed, "File open failed."},
        {file(""), TextFileCurveImporter::FileReadFailed, "File read failed."},
        {file("0,1,0"), TextFileCurveImporter::FileReadFailed, "File read failed."},
        {file("0,1,0\n"), TextFileCurveImporter::TooFewSamples, ""},
    };
    for (const auto &c : cases) {
        TextFileCurveImporter importer(c.path);
        EXPECT_EQ(importer.status(), c.status) << c.error;
        // This depends on the order of the status values: the two reading failures must stay below
        // all those that a readable file can end with.
        EXPECT_EQ(importer.isRead(), c.status > TextFileCurveImporter::FileReadFailed);
        EXPECT_EQ(importer.errorString(), QString::fromLatin1(c.error));
    }
}

TEST_F(TextImport, SeparatorsAndDecimalMarks)
{
    TextFileCurveImporter semicolons(file("0;1.0;0.0\n1;2;3\n"));
    // A semicolon isn't the separator at the start, so each line stays one column.
    EXPECT_EQ(semicolons.status(), TextFileCurveImporter::ColumnsMissing);
    EXPECT_EQ(semicolons.tableModel()->columnCount(), 1);

    // mid(6) cuts the generated first row "0;0;0" and its line end, which the row with decimal
    // commas replaces. The first spacing becomes 1.0 against 1.5 at the end, a difference the
    // importer still accepts.
    TextFileCurveImporter german(file("0,5;1,0;0,0\n" + rows(17, 1.5, ";").mid(6).replace('.', ',')));
    german.setColumnSeparator(QRegularExpression(QStringLiteral("\\;")));
    // The columns are right by now, but "0,5" isn't a number until the decimal mark changes too.
    EXPECT_EQ(german.status(), TextFileCurveImporter::NotANumber);
    german.setDecimalMark(QLocale(QLocale::German));
    // The table shows the text as it stands in the file, not the converted number.
    EXPECT_EQ(german.tableModel()->index(0, 0).data().toString(), "0,5");
    ASSERT_EQ(german.status(), TextFileCurveImporter::Ready);
    EXPECT_EQ(german.result().values[0], std::complex<float>(1.0f, 0.0f));
    // Row 2 comes from the generator: 0.5 * 2 = 1.
    EXPECT_EQ(german.result().values[2], std::complex<float>(1.0f, 0.0f));
}

TEST_F(TextImport, RateFromTheLastFrequency)
{
    const struct
    {
        double step;
        double rate;
    } cases[] = {{1.5, 48000.0}, {1500.0, 48000.0}, {23.0 / 16, 48000.0}, {22.8 / 16, 44100.0}};
    for (const auto &c : cases) {
        TextFileCurveImporter importer(file(rows(17, c.step)));
        ASSERT_EQ(importer.status(), TextFileCurveImporter::Ready) << c.step;
        EXPECT_DOUBLE_EQ(importer.samplingMetaData().sr, c.rate);
        EXPECT_EQ(importer.samplingMetaData().nSamples, 17u);
        EXPECT_EQ(importer.result().values.size(), 17);
        // The second column is 0.5 * i, so sample 4 is 2.
        EXPECT_EQ(importer.result().values[4], std::complex<float>(2.0f, 0.0f));
    }
    // The last frequency 40 asks for a rate of 80 kHz, which is near no known one.
    TextFileCurveImporter none(file(rows(17, 40.0 / 16)));
    EXPECT_EQ(none.status(), TextFileCurveImporter::SampleRateNotFound);
    EXPECT_EQ(none.samplingMetaData().sr, -1.0);
    // Without a rate the metadata holds this count rather than the 17 rows of the file.
    EXPECT_EQ(none.samplingMetaData().nSamples, 8193u);
    EXPECT_TRUE(none.result().values.isEmpty());
}

TEST_F(TextImport, RowCountsAndSpacing)
{
    const struct
    {
        int rows;
        int status;
    } cases[] = {{8, TextFileCurveImporter::TooFewSamples},
                 {16, TextFileCurveImporter::BadSampleCount},
                 {18, TextFileCurveImporter::BadSampleCount},
                 {33, TextFileCurveImporter::Ready}};
    // Accepted counts here are a power of two plus one, such as 33 = 32 + 1. The step keeps the
    // last frequency at 24, so only the count decides.
    for (const auto &c : cases)
        EXPECT_EQ(TextFileCurveImporter(file(rows(c.rows, 24.0 / (c.rows - 1)))).status(), c.status) << c.rows;
    // Only the first and the last spacing are compared.
    QByteArray bent = "0,0,0\n1,0,0\n";
    // Fifteen rows from 10 to 24 make 17 in all. The jump from 1 to 10 goes unnoticed, as the
    // first and the last spacing are both 1.
    for (int i = 0; i < 15; ++i)
        bent += QByteArray::number(10 + i) + ",0,0\n";
    EXPECT_EQ(TextFileCurveImporter(file(bent)).status(), TextFileCurveImporter::Ready);
    // Sixteen rows end at 22.5 and the last is 30, so a last spacing of 7.5 meets a first one of
    // 1.5.
    QByteArray curved = rows(16, 1.5) + "30,0,0\n";
    EXPECT_EQ(TextFileCurveImporter(file(curved)).status(), TextFileCurveImporter::NonLinearFrequencies);
}

TEST_F(TextImport, LayoutsConvertToPascal)
{
    QByteArray content;
    // Row 1 alone has a phase of 90 degrees, which must move its whole magnitude into the
    // imaginary part.
    for (int i = 0; i < 17; ++i)
        content += QByteArray::number(1.5 * i) + (i == 1 ? ",94,90\n" : ",94,0\n");
    TextFileCurveImporter importer(file(content));
    importer.setColumnLayout(TextFileCurveImporter::FrequencyMagnitudeDbPhase);
    ASSERT_EQ(importer.status(), TextFileCurveImporter::Ready);
    // 94 dB relative to 20 µPa is 10^(94 / 20) * 0.00002, about 1.0024 Pa.
    EXPECT_NEAR(importer.result().values[0].real(), 1.0024, 1e-4);
    EXPECT_EQ(importer.result().values[0].imag(), 0.0f);
    EXPECT_NEAR(importer.result().values[1].imag(), 1.0024, 1e-4);
    EXPECT_NEAR(importer.result().values[1].real(), 0.0, 1e-6);
    // The same rows are read anew under the other layout, and 94 is now the pressure itself.
    importer.setColumnLayout(TextFileCurveImporter::FrequencyMagnitudePaPhase);
    EXPECT_NEAR(importer.result().values[0].real(), 94.0, 1e-4);
    EXPECT_EQ(importer.tableModel()->headerData(1, Qt::Horizontal).toString(), "Magnitude [Pa]");
    EXPECT_EQ(importer.tableModel()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Phase [°]"));
    EXPECT_FALSE(importer.tableModel()->headerData(3, Qt::Horizontal).isValid());
}

TEST_F(TextImport, HeaderFooterAndEmptyLines)
{
    const QByteArray data = rows(17, 1.5);
    TextFileCurveImporter importer(file("Freq,Re,Im\n" + data + "END\nchecksum 5"));
    EXPECT_EQ(importer.status(), TextFileCurveImporter::NotANumber);
    QSignalSpy headers(&importer, &TextFileCurveImporter::headerChanged);
    QSignalSpy footers(&importer, &TextFileCurveImporter::footerChanged);
    QSignalSpy results(&importer, &TextFileCurveImporter::resultChanged);
    importer.setHeaderLines(1);
    EXPECT_EQ(headers.value(0).value(0).toString(), "Freq,Re,Im");
    // The result is announced even though parsing still fails, now at the "END" line instead of
    // the heading.
    EXPECT_EQ(results.count(), 1);
    EXPECT_EQ(importer.status(), TextFileCurveImporter::NotANumber);
    importer.setIgnoreFooter(true);
    EXPECT_EQ(importer.status(), TextFileCurveImporter::Ready);
    EXPECT_EQ(footers.last().value(0).toString(), "END\nchecksum 5");
    // Neither the header line nor the two footer lines get a row in the table.
    EXPECT_EQ(importer.tableModel()->rowCount(), 17);

    // An empty line ends the data; what follows is not footer either.
    TextFileCurveImporter gap(file(data + "\n99,oops,1\n"));
    // The spy misses what the constructor did, so the signal it sees comes from the setter below.
    QSignalSpy gapFooters(&gap, &TextFileCurveImporter::footerChanged);
    gap.setIgnoreFooter(true);
    EXPECT_EQ(gap.status(), TextFileCurveImporter::Ready);
    EXPECT_EQ(gapFooters.last().value(0).toString(), QString());
    // Two fields fail like a word; a fourth field is ignored.
    EXPECT_EQ(TextFileCurveImporter(file(data.left(data.size() - 3) + "\n")).status(),
              TextFileCurveImporter::NotANumber);
    // mid(6) swaps the first row for one with four fields. In the first row a fourth field is an
    // error; in a later row, as in the next file, it is ignored.
    TextFileCurveImporter wide(file("0,0,0,7\n" + rows(17, 1.5).mid(6)));
    EXPECT_EQ(wide.status(), TextFileCurveImporter::ColumnsMissing);
    TextFileCurveImporter wideLater(file(rows(16, 1.5) + "24,1,1,7\n"));
    EXPECT_EQ(wideLater.status(), TextFileCurveImporter::Ready);
}

TEST_F(TextImport, NanAndInfinityAreRefusedNamingTheLine)
{
    const QByteArray data = rows(17, 1.5);
    for (const QByteArray &bad : {QByteArray("nan"), QByteArray("inf"), QByteArray("-inf"), QByteArray("NaN")}) {
        SCOPED_TRACE(bad.constData());
        // Line 6 of the file: a header line and four data rows before it.
        QByteArray content = "Freq,Re,Im\n";
        const QList<QByteArray> lines = data.split('\n');
        // Row 4 keeps its proper frequency, 4 * 1.5 = 6, so the bad value is the only thing wrong
        // with the file.
        for (int i = 0; i < 17; ++i)
            content += (i == 4 ? QByteArray("6,") + bad + ",0" : lines.at(i)) + '\n';
        TextFileCurveImporter importer(file(content));
        importer.setHeaderLines(1);
        EXPECT_EQ(importer.status(), TextFileCurveImporter::NotANumber);
        EXPECT_EQ(importer.errorLine(), 6);
        EXPECT_EQ(importer.errorString(), QStringLiteral("Line 6 holds a value that is not a finite number."));
        // Not a footer either: what follows it would be lost silently.
        importer.setIgnoreFooter(true);
        EXPECT_EQ(importer.status(), TextFileCurveImporter::NotANumber);
        // A refused file leaves no rate behind, although its frequencies alone would have given
        // one.
        EXPECT_EQ(importer.samplingMetaData().sr, -1.0);
    }
    TextFileCurveImporter clean(file(data));
    EXPECT_EQ(clean.status(), TextFileCurveImporter::Ready);
    // Lines count from 1, so 0 means that no line is at fault.
    EXPECT_EQ(clean.errorLine(), 0);
}

TEST(IdentifySampleRate, NearestWithinFivePercent)
{
    EXPECT_EQ(Zuv::Sui::identifySampleRate(46.0), 48.0);
    // 45.6 is 1.5 away from 44.1 and 2.4 away from 48, so the nearer rate wins. Rates here are in
    // kHz, and -1 stands for no match.
    EXPECT_EQ(Zuv::Sui::identifySampleRate(45.6), 44.1);
    EXPECT_EQ(Zuv::Sui::identifySampleRate(80.0), -1.0);
    EXPECT_EQ(Zuv::Sui::identifySampleRate(192.0), 192.0);
}

} // namespace
