// Flash images built with the real srec_cat from the project's presets, and
// flashing through a stand-in programmer.
#include "flashtoolsfixture.h"
#include "presetmanagerfixture.h"

#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/designer/flashtools.h"

#include "tebik/binpreset/binaryconverter.h"

#include "logcapture.h"
#include "testutil.h"
#include "waituntil.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QCoreApplication>

using namespace DesignerTest;

namespace {

// A test calls openFlashable() first and record() second, as record() connects to the manager that
// exists at that moment. The flash calls then report through the collected text and exit codes, or
// through the callbacks of an export.
class Flashing : public PresetManagerTest
{
protected:
    //! The model over a new project after the tool directories are in place.
    void openFlashable(int deviceType = 141, int flashSizeMbit = 16, const char *file = "project")
    {
        open(deviceType, file);
        mFirsComplete = true;
        // The manager made by open() serves for 16 MBit. Any other size is passed at construction,
        // so the manager is replaced by one over the same project database, once settle() has let
        // the old one finish.
        if (flashSizeMbit != 16) {
            settle();
            mManager = std::make_unique<PresetManager>(sRepo, mDb.get(), flashSizeMbit);
            // The check is set on the manager object, so the replacement needs it again. It
            // captures this and reads mFirsComplete whenever it is called, not its value at this
            // point.
            mManager->setFirCompletionCheck([this] { return mFirsComplete; });
        }
    }

    //! The texts of every logOutputAvailable, and the codes of flashProjectFinished.
    void record()
    {
        // mContext ends the connections when it is destroyed. As a member of the derived class it
        // goes before the base's mManager, so a manager that emits during its own destruction no
        // longer reaches the collected text.
        QObject::connect(mManager.get(), &PresetManager::logOutputAvailable, &mContext,
                         [this](const QString &text) { mOutput += text; });
        // Every code is kept, not just the last one, so comparing with a one-element list also
        // proves that the end was reported once.
        QObject::connect(mManager.get(), &PresetManager::flashProjectFinished, &mContext,
                         [this](int code) { mCodes << code; });
    }

    // Mirrors each byte, as srec_cat does for -bit-reverse: bit 0 goes to bit 7, bit 1 to bit 6
    // and so on, so 0x01 becomes 0x80 and 0x16 becomes 0x68. The argument is a copy, which leaves
    // the caller's bytes alone.
    static QByteArray bitReversed(QByteArray bytes)
    {
        for (char &c : bytes) {
            quint8 v = quint8(c);
            quint8 r = 0;
            for (int bit = 0; bit < 8; ++bit)
                r = quint8(r | (((v >> bit) & 1u) << (7 - bit)));
            c = char(r);
        }
        return bytes;
    }

    FlashTools mTools;
    QObject mContext;
    QString mOutput;
    QList<int> mCodes;
};

} // namespace

TEST(FlashImage, ArgumentsFollowTheLayoutOfTheDeviceAndHardware)
{
    const QStringList three{"T/0.preset", "T/1.preset", "T/2.preset"};
    // The slots start at 0x20000 and are 0x8000 apart, which gives 131072, 163840 and 196608. The
    // third one ends at 196608 + 32768 = 0x38000, where the fill begins; it runs to 0x200000, the
    // end of 16 MBit.
    EXPECT_EQ(Tebil::flashImageArguments(Tebil::flashLayoutFor(141, 1), three, Tebil::flashSizeBytes(16), "OUT"),
              (QStringList{"hmx_v4.0.ldr", "-intel",  "T/0.preset", "-binary", "-bit-reverse", "-offset",
                           "131072",       "T/1.preset", "-binary", "-bit-reverse", "-offset", "163840",
                           "T/2.preset",   "-binary", "-bit-reverse", "-offset", "196608", "-fill",
                           "0xff",         "0x38000", "0x200000", "-o", "OUT", "-binary"}));
    // The same device type on hardware 0 has another loader and smaller slots: the preset goes to
    // 0x10000, and the fill starts one slot of 0x4000 later, at 0x14000.
    const QStringList one = Tebil::flashImageArguments(Tebil::flashLayoutFor(141, 0), {"T/0.preset"},
                                                       Tebil::flashSizeBytes(16), "OUT");
    EXPECT_EQ(one.mid(0, 7), (QStringList{"hmx_v1.0.ldr", "-intel", "T/0.preset", "-binary", "-bit-reverse",
                                          "-offset", "65536"}));
    EXPECT_EQ(one.mid(7, 4), (QStringList{"-fill", "0xff", "0x14000", "0x200000"}));
    // Slots that reach the end of the flash leave no range behind them: the
    // fill covers the last slot, so the image still ends with the flash.
    const QStringList full = Tebil::flashImageArguments(Tebil::flashLayoutFor(141, 0), {"a", "b", "c", "d"},
                                                        Tebil::flashSizeBytes(1), "OUT");
    // The fourth preset starts at 0x10000 + 3 * 0x4000 = 0x1c000, or 114688, and its slot ends at
    // 0x20000, which is the whole 1 MBit. A fill from there would be an empty range, so it starts
    // at 0x1c000 instead.
    EXPECT_EQ(full.mid(full.size() - 12), (QStringList{"d", "-binary", "-bit-reverse", "-offset", "114688", "-fill",
                                                       "0xff", "0x1c000", "0x20000", "-o", "OUT", "-binary"}));

    struct Case
    {
        int type;
        int hardware;
        const char *loader;
        quint32 first;
        quint32 slot;
    };
    // The layout depends on the device type and the hardware together: 141 gives the v4 layout
    // here with hardware 1, but the v1 layout above with hardware 0.
    for (const Case &c : {Case{64, 1, "mfdw_v1.0.ldr", 0x10000, 0x4000}, Case{65, 0, "mfdw_v2.0.ldr", 0x20000, 0x8000},
                          Case{176, 0, "hmx_v1.0.ldr", 0x10000, 0x4000}, Case{141, 1, "hmx_v4.0.ldr", 0x20000, 0x8000}}) {
        const Tebil::FlashLayout layout = Tebil::flashLayoutFor(c.type, c.hardware);
        EXPECT_EQ(layout.loaderImage, QString::fromLatin1(c.loader)) << c.type;
        EXPECT_EQ(layout.firstOffset, c.first) << c.type;
        EXPECT_EQ(layout.slotSize, c.slot) << c.type;
    }
    // One MBit is 131072 bytes. Type 64 is held to 2 MBit, 0x40000 bytes, although 16 are asked
    // for; type 65 keeps its 32 MBit, 0x400000 bytes.
    EXPECT_EQ(Tebil::flashSizeBytes(Tebil::effectiveFlashSizeMbit(64, 16)), 0x40000u);
    EXPECT_EQ(Tebil::flashSizeBytes(Tebil::effectiveFlashSizeMbit(65, 32)), 0x400000u);
    EXPECT_EQ(Tebil::flashromArguments("img"),
              (QStringList{"-p", "ft2232_spi:type=2232H,divisor=8", "-f", "-w", "img"}));

    // The tool directory joins PATH as an entry of its own.
    const QString path = Tebil::flashToolEnvironment("/tools/dir").value("PATH");
    EXPECT_TRUE(path.endsWith(QDir::listSeparator() + QStringLiteral("/tools/dir"))) << path.toStdString();
    // The directory goes to the end of PATH, so a program found in an earlier entry still takes
    // precedence.
    EXPECT_TRUE(path.startsWith(qEnvironmentVariable("PATH")));
}

TEST(FlashImage, ProgramsAreFoundBesideTheApplicationElseOnTheSearchPath)
{
    const QString installed = QStandardPaths::findExecutable(QStringLiteral("srec_cat"));
    ASSERT_FALSE(installed.isEmpty()) << "srec_cat is needed by the flashing tests";
    // A copy beside the test program would be found before the search path and make the next
    // comparison fail for no fault of the lookup.
    ASSERT_FALSE(QFileInfo::exists(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("srec_cat"))));
    Tebil::setFlashToolDirectory(QString());
    EXPECT_EQ(Tebil::flashToolPath(QStringLiteral("srec_cat")), installed);
    // srec_cat is known to be installed at this point, so whether both tools are present depends
    // on flashrom alone.
    EXPECT_EQ(Tebil::flashToolsPresent(),
              !QStandardPaths::findExecutable(QStringLiteral("flashrom")).isEmpty());

    // A directory set by a test is the only place looked at.
    QTemporaryDir empty;
    Tebil::setFlashToolDirectory(empty.path());
    // The path is returned although nothing exists there; a missing program shows in
    // flashToolsPresent() or when it is started.
    EXPECT_EQ(Tebil::flashToolPath(QStringLiteral("srec_cat")), QDir(empty.path()).filePath(QStringLiteral("srec_cat")));
    EXPECT_FALSE(Tebil::flashToolsPresent());
    // The directory is kept outside any test object, so without this call later tests would go on
    // looking in a folder that is deleted with this test.
    Tebil::setFlashToolDirectory(QString());
}

TEST_F(Flashing, SrecCatWritesTheLoaderAndTheBitReversedPresetsAndFillsBehindTheSlots)
{
    openFlashable(141);
    EXPECT_TRUE(manager().flashToolsAvailable());
    appendPreset(QStringLiteral("Second"));
    const QString image = path("out.flash");
    bool succeeded = false;
    bool failed = false;
    ZuvTest::LogCapture log;
    // The callbacks are checked right after the call, so the export has to finish before it
    // returns. Hardware 0 puts the slots at 0x10000 and 0x14000.
    manager().exportFlashImage(image, 0, [&] { succeeded = true; }, [&] { failed = true; });
    ASSERT_TRUE(succeeded);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("File export output:")));

    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray flash = file.readAll();
    ASSERT_EQ(flash.size(), 0x200000);
    const QByteArray loader = FlashTools::loaderBytes();
    // The loader is expected byte for byte; only the presets are mirrored.
    EXPECT_EQ(flash.left(loader.size()), loader);
    Tebik::BinaryConverter converter(sRepo);
    for (int row = 0; row < 2; ++row) {
        // The expected bytes come from converting the model's preset directly, independently of
        // the files handed to the image tool.
        const QByteArray preset = bitReversed(converter.treeToBinary(*manager().presetListModel()->parsedPreset(row)));
        // A preset longer than its slot would run into the next one, and the comparison of that
        // row would then fail without showing the reason.
        ASSERT_LE(preset.size(), 0x4000);
        EXPECT_TRUE(flash.mid(0x10000 + row * 0x4000, preset.size()) == preset) << row;
    }
    // The fill starts behind the last slot; what lies between the images is
    // srec_cat's hole, not part of the fill.
    const int fillStart = 0x10000 + 2 * 0x4000;
    const QByteArray filled = flash.mid(fillStart);
    EXPECT_EQ(filled.count('\xff'), filled.size());
    // Not a single 0xff may lie between the loader and the first slot, which shows that the fill
    // doesn't start too early.
    EXPECT_EQ(flash.mid(loader.size(), 0x10000 - loader.size()).count('\xff'), 0);
}

TEST_F(Flashing, TheImageIsTheWholeFlashAlsoWhenThePresetsFillIt)
{
    // One MBit holds the loader area and four slots of the first hardware:
    // three presets leave a slot free, four fill the flash.
    for (int count : {3, 4}) {
        SCOPED_TRACE(count);
        // In the second round the first project is still open. The manager holds a plain pointer
        // to the database, so it has to settle and be destroyed before mDb is.
        if (mManager) {
            settle();
            mManager.reset();
            mDb.reset();
        }
        // Each round has a project name of its own, so the second doesn't meet the project left by
        // the first.
        openFlashable(141, 1, count == 3 ? "three" : "four");
        // The new project already holds one preset, so the loop starts at 1 and appends only the
        // missing ones.
        for (int row = 1; row < count; ++row)
            appendPreset(QStringLiteral("Preset %1").arg(row + 1));
        ASSERT_EQ(manager().presetListModel()->presetCount(), count);
        const QString image = path("full.flash");
        bool succeeded = false;
        ZuvTest::LogCapture log;
        manager().exportFlashImage(image, 0, [&] { succeeded = true; }, [] {});
        ASSERT_TRUE(succeeded);
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray flash = file.readAll();
        ASSERT_EQ(flash.size(), 0x20000);
        Tebik::BinaryConverter converter(sRepo);
        int end = 0;
        for (int row = 0; row < count; ++row) {
            const QByteArray preset =
                bitReversed(converter.treeToBinary(*manager().presetListModel()->parsedPreset(row)));
            EXPECT_TRUE(flash.mid(0x10000 + row * 0x4000, preset.size()) == preset) << row;
            // After the loop this is the end of the last preset's data, which is not the end of
            // its slot.
            end = 0x10000 + row * 0x4000 + preset.size();
        }
        // Behind the last preset: the rest of its slot is srec_cat's hole when
        // a free slot follows, else part of the fill; the free slots are filled.
        const int fillStart = count == 4 ? end : 0x10000 + count * 0x4000;
        EXPECT_EQ(flash.mid(end, fillStart - end).count('\0'), fillStart - end);
        EXPECT_EQ(flash.mid(fillStart).count('\xff'), 0x20000 - fillStart);
    }
}

TEST_F(Flashing, AnImageOfAnotherSizeThanTheFlashNeverReachesTheProgrammer)
{
    openFlashable(141);
    record();
    // An image tool that succeeds with an image of the loader's size.
    QTemporaryDir tools;
    QFile script(QDir(tools.path()).filePath(QStringLiteral("srec_cat")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script skips its arguments up to -o, writes 16 bytes to the file named next and exits
    // with 0, so only the size of the image can give the failure away.
    script.write("#!/bin/sh\nwhile [ \"$1\" != -o ]; do shift; done\nprintf 0123456789abcdef > \"$2\"\n");
    script.close();
    // Without the execute permission the script could not start, and the test would end in a
    // different failure than the one it is about.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    // The programmer is linked in beside the script, so that the -1 below can't come from a
    // missing flashrom.
    QFile::link(QDir(mTools.toolDirectory()).filePath(QStringLiteral("flashrom")),
                QDir(tools.path()).filePath(QStringLiteral("flashrom")));
    Tebil::setFlashToolDirectory(tools.path());

    ZuvTest::LogCapture log;
    manager().flashProject(0);
    EXPECT_EQ(mCodes, QList<int>{-1});
    EXPECT_EQ(mOutput, QStringLiteral("The flash image has 16 bytes where the flash holds 2097152 bytes.\n"
                                      "Generating the flash image failed; the device was not flashed.\n"));
    EXPECT_FALSE(mOutput.contains(QStringLiteral("Starting to flash device...")));
}

TEST_F(Flashing, AMfdwOneImageIsTwoMbitWhateverTheOptionSays)
{
    openFlashable(64);
    ZuvTest::LogCapture log;
    bool succeeded = false;
    manager().exportFlashImage(path("mfdw.flash"), 1, [&] { succeeded = true; }, [] {});
    EXPECT_TRUE(succeeded);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Assuming flash size 2 MBit for MFDW1 device")));
    // The manager was opened with 16 MBit, yet the file has 2 * 131072 = 0x40000 bytes.
    EXPECT_EQ(QFileInfo(path("mfdw.flash")).size(), 0x40000);
}

TEST_F(Flashing, FailuresBeforeFlashingEndWithMinusOne)
{
    // A failing image tool: its error text is logged, the flash ends at once.
    openFlashable(141);
    record();
    Tebil::setFlashToolDirectory(mTools.brokenToolDirectory());
    {
        ZuvTest::LogCapture log;
        manager().flashProject(0);
        EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("File export output: broken image tool")));
        // The whole output is compared, so this also proves that the programmer's start was never
        // announced.
        EXPECT_EQ(mOutput,
                  QStringLiteral("broken image tool\nGenerating the flash image failed; the device was not flashed.\n"));
        EXPECT_EQ(mCodes, QList<int>{-1});
    }

    // The image tool works but there is no programmer.
    mOutput.clear();
    // Both collections grow with every signal, so they are emptied before the second failure is
    // provoked.
    mCodes.clear();
    QTemporaryDir onlyImageTool;
    QFile::link(QDir(mTools.toolDirectory()).filePath(QStringLiteral("srec_cat")),
                QDir(onlyImageTool.path()).filePath(QStringLiteral("srec_cat")));
    // A directory that has been set is the only one searched, so a flashrom installed on the
    // machine cannot step in for the missing link.
    Tebil::setFlashToolDirectory(onlyImageTool.path());
    manager().flashProject(0);
    EXPECT_EQ(mOutput, QStringLiteral("Failed to start flashrom."));
    EXPECT_EQ(mCodes, QList<int>{-1});
}

TEST_F(Flashing, AMissingLoaderImageIsNamedBeforeTheImageTool)
{
    openFlashable(141);
    record();
    QTemporaryDir noLoaders;
    Tebil::setLoaderImageDirectory(noLoaders.path());
    manager().flashProject(0);
    // Hardware 0 of this device uses the v1 loader. Its full path is named, so the user can see
    // where the file was looked for.
    EXPECT_EQ(mOutput, QStringLiteral("The loader image %1 is missing.\n"
                                      "Generating the flash image failed; the device was not flashed.\n")
                           .arg(QDir(noLoaders.path()).filePath(QStringLiteral("hmx_v1.0.ldr"))));
    EXPECT_EQ(mCodes, QList<int>{-1});
}

TEST_F(Flashing, PresetsBeyondTheFlashSizeAreRefusedBeforeTheImageTool)
{
    // One MBit ends where the v4 slots begin.
    openFlashable(141, 1);
    record();
    ZuvTest::LogCapture log;
    bool failed = false;
    manager().exportFlashImage(path("small.flash"), 1, [] { ADD_FAILURE() << "built"; }, [&] { failed = true; });
    EXPECT_TRUE(failed);
    // A run of the image tool leaves this line in the log, so its absence shows that the refusal
    // came first.
    EXPECT_FALSE(log.contains(QtDebugMsg, QStringLiteral("File export output:")));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("1 preset(s) do not fit into a flash of 131072 bytes.")));
    EXPECT_FALSE(QFile::exists(path("small.flash")));
}

TEST_F(Flashing, TheProgrammersOutputAndExitCodeAreReported)
{
    openFlashable(141);
    record();
    // The exit code must arrive unchanged; 255 in particular must not turn into -1, which stands
    // for a failure before the programmer ran.
    for (int code : {0, 1, 255}) {
        mOutput.clear();
        mCodes.clear();
        // The programmer runs as a child process and inherits this variable, which tells the stub
        // how to exit.
        qputenv("FLASHROM_STUB_EXIT", QByteArray::number(code));
        manager().flashProject(1);
        // Unlike the failures above, a started programmer reports its end later, so the test has
        // to wait for the code.
        ASSERT_TRUE(ZuvTest::waitUntil([this] { return !mCodes.isEmpty(); }, 10000)) << code;
        EXPECT_EQ(mCodes, QList<int>{code});
        EXPECT_TRUE(mOutput.startsWith(QStringLiteral("Starting to flash device..."))) << mOutput.toStdString();
        // The stub prints its command line, and the image's path is taken from there because the
        // test doesn't choose it.
        const QString image = QRegularExpression(QStringLiteral(" -w (\\S+)")).match(mOutput).captured(1);
        EXPECT_TRUE(image.endsWith(QStringLiteral("/project.flash"))) << image.toStdString();
        EXPECT_TRUE(mOutput.contains(QStringLiteral("stub flashrom -p ft2232_spi:type=2232H,divisor=8 -f -w ")));
        EXPECT_TRUE(mOutput.contains(QStringLiteral("stub progress on stderr")));
        // The image has to outlive the programmer: it must still be there once the exit code has
        // been reported.
        EXPECT_TRUE(QFile::exists(image)) << image.toStdString();
    }
}

TEST_F(Flashing, CancelKillsTheProgrammerAndNeverReportsSuccess)
{
    openFlashable(141);
    record();
    // The stub sleeps longer than the ten seconds waited below, so a cancel without effect runs
    // into the timeout instead of passing when the stub ends on its own.
    qputenv("FLASHROM_STUB_SLEEP", "30");
    manager().flashProject(0);
    // Output from the stub proves that the process is running, so the cancel meets a live
    // programmer and not one that is still starting.
    ASSERT_TRUE(ZuvTest::waitUntil([this] { return mOutput.contains(QStringLiteral("stub progress")); }, 10000));
    EXPECT_TRUE(manager().isFlashing());
    manager().cancelFlashing();
    ASSERT_TRUE(ZuvTest::waitUntil([this] { return !mCodes.isEmpty(); }, 10000));
    // Only success is ruled out; which code a killed programmer gives is left open.
    EXPECT_NE(mCodes.first(), 0);
    EXPECT_FALSE(manager().isFlashing());
}
