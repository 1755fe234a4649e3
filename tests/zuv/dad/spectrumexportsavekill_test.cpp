// Spectrum exports of the array designer (SPK and CSV) survive a kill of the
// writer at any instant: each file on disk is one whole version.
#include "zuv/dad/spectrumexport.h"

#include "tebik/curves/spkreader.h"
#include "tebik/preset/util/appdatadir.h"

#include "killsave.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <fstream>

namespace {

//! Version n: eight spectra whose levels carry n.
QList<QVector<QPointF>> spectra(int n)
{
    // Levels repeat after 50 versions: for n = 53 and s = 2 they are 3 - 2 = 1 dB at all 400
    // frequencies, 20 Hz to 8 kHz.
    QList<QVector<QPointF>> all;
    for (int s = 0; s < 8; ++s) {
        QVector<QPointF> points;
        for (int i = 1; i <= 400; ++i)
            points.append(QPointF(20.0 * i, double(n % 50) - double(s)));
        all.append(points);
    }
    return all;
}

QList<Zuv::Dad::NamedSpectrum> namedSpectra(int n)
{
    QList<Zuv::Dad::NamedSpectrum> named;
    const QList<QVector<QPointF>> all = spectra(n);
    for (int s = 0; s < all.size(); ++s)
        named.append({QStringLiteral("s%1").arg(s), all.at(s)});
    return named;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Disabled so that a normal run passes over it; the test below names it as its child. Without a
// directory from the parent it skips itself.
TEST(SpectrumExportSaveKill, DISABLED_Child)
{
    const QString dir = ZuvTest::killSaveChildDir();
    if (dir.isEmpty())
        GTEST_SKIP();
    ZuvTest::saveUntilKilled([&](int n) {
        // A failed save aborts the child at once instead of going on to the next version.
        try {
            Zuv::Dad::writeSpectraSpk(QDir(dir).filePath(QStringLiteral("spectra.spk")), spectra(n));
        } catch (...) {
            std::abort();
        }
        if (!Zuv::Dad::writeSpectraCsv(QDir(dir).filePath(QStringLiteral("spectra.csv")), namedSpectra(n)))
            std::abort();
    });
}

TEST(SpectrumExportSaveKill, EachFileIsOneWholeVersion)
{
    ZuvTest::KillSaveRun run;
    QTemporaryDir reference;
    // The name has to match the suite and test above. An ASSERT inside the lambda leaves only the
    // lambda, not the test.
    run.run(QStringLiteral("SpectrumExportSaveKill.DISABLED_Child"), {8, 203, 40}, [&](int) {
        // The two files are judged separately, as a kill between the two saves leaves them at
        // different versions.
        auto stream = std::make_unique<std::ifstream>(
            Tebik::toStdPath(run.filePath(QStringLiteral("spectra.spk"))).toStdString(), std::ios::binary);
        try {
            Tebik::SpkReader reader(std::move(stream));
            ASSERT_EQ(reader.channels, 8);
            // Reads all channels, so that an exception anywhere in the data fails the test.
            for (int c = 0; c < reader.channels; ++c)
                reader.readChannel();
        } catch (const std::exception &e) {
            FAIL() << e.what();
        }
        // The CSV names no version: it is one of those written, byte for byte.
        const QByteArray csv = readAll(run.filePath(QStringLiteral("spectra.csv")));
        ASSERT_FALSE(csv.isEmpty());
        bool known = false;
        // Fifty candidates cover all versions, because the levels depend on n % 50 only. They are
        // written to a directory of their own.
        for (int n = 0; n < 50 && !known; ++n) {
            ASSERT_TRUE(Zuv::Dad::writeSpectraCsv(reference.filePath(QStringLiteral("v.csv")), namedSpectra(n)));
            known = readAll(reference.filePath(QStringLiteral("v.csv"))) == csv;
        }
        EXPECT_TRUE(known) << "the CSV is no whole version";
    });
}
