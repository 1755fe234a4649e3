// A custom-controller file survives a kill of the writer at any instant: the
// file on disk is always one whole document that reads back.
#include "tebil/cus/cusconfile.h"

#include "tebik/binpreset/cuscon/cusconvalue.h"
#include "tebik/device/cuscon/cuscondefinition.h"

#include "killsave.h"

#include <QColor>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

//! Version n: its name carries n; many controls make the write take a while.
Tebik::CusConDefinition definitionVersion(int n)
{
    // The name is the only way back to n: the parent test reads "v17", takes 17 and builds the
    // same definition again. Everything here must therefore depend on n alone.
    Tebik::CusConDefinition def(QStringLiteral("v%1").arg(n), QColor(10, 20, 30), QByteArray("abcdefghijklmnopqrstuv"));
    for (int i = 0; i < 400; ++i) {
        Tebik::CusConCtlDefinition c;
        c.name = QStringLiteral("Gain %1 of %2").arg(i).arg(n).toStdString();
        c.type = Tebik::CusConCtlType::Gain;
        // Spreads the connections over ids 1 to 5 and channels 0 to 7; control 13 gets id 4 and
        // channel 5.
        c.connections.push_back(
            {quint32(1 + i % 5), Tebik::TIAddr::fromString(QStringLiteral("/device[0]/channel[%1]/gain[0]").arg(i % 8))});
        def.addControl(std::move(c));
    }
    return def;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The writer process of the test below, which starts it by this name. The DISABLED_ prefix keeps
// it out of normal runs.
TEST(CusConFileSaveKill, DISABLED_Child)
{
    // Covers a run with disabled tests enabled but no parent: without a folder there is nothing to
    // write to.
    if (ZuvTest::killSaveChildDir().isEmpty())
        GTEST_SKIP();
    Tebik::registerCusConMetaTypes();
    const QString path = QDir(ZuvTest::killSaveChildDir()).filePath(QStringLiteral("controller.tvcd"));
    ZuvTest::saveUntilKilled([&](int n) {
        try {
            Tebil::Cus::writeCusConFile(definitionVersion(n), nullptr, path);
        } catch (...) {
            // A failed write ends the process at once, so it cannot pass for a version that was
            // saved.
            std::abort();
        }
    });
}

TEST(CusConFileSaveKill, FileIsAlwaysOneWholeVersion)
{
    Tebik::registerCusConMetaTypes();
    ZuvTest::KillSaveRun run;
    QTemporaryDir reference;
    const QString path = run.filePath(QStringLiteral("controller.tvcd"));
    // The callback checks the file left on disk: it must read back, and its bytes must equal a
    // fresh write of the version it names. This relies on the writer giving equal bytes for equal
    // definitions.
    run.run(QStringLiteral("CusConFileSaveKill.DISABLED_Child"), {8, 203, 40}, [&](int) {
        const Tebil::Cus::CusConFile file = Tebil::Cus::readCusConFile(path);
        // Leaves the callback alone, not the test, and guards the dereference below.
        ASSERT_TRUE(file.definition);
        const QString name = QString::fromStdString(file.definition->displayName);
        ASSERT_TRUE(name.startsWith(QLatin1Char('v')));
        const QString again = reference.filePath(QStringLiteral("again.tvcd"));
        Tebil::Cus::writeCusConFile(definitionVersion(name.mid(1).toInt()), nullptr, again);
        EXPECT_EQ(readAll(path), readAll(again));
    });
}
