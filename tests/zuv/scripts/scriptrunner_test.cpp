// The batch face of the installed program: which modes run, in which order,
// what they print and with which code the process ends.

#include "batchrun.h"

#include "zuv/scripts/scriptrunner.h"

#include <QFile>
#include <QJsonDocument>

using BatchRun::Sandbox;

namespace {

void writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(text), text.size());
}

const QByteArray suffixTable = "{\n"
                               "    \"cuscon-definition\": \"tvcd\",\n"
                               "    \"device-definition\": \"ddd\",\n"
                               "    \"speaker-definition\": \"tvsd\",\n"
                               "    \"user-preset\": \"tvdp\"\n"
                               "}\n";

} // namespace

TEST(BatchSuffixes, PrintExactlyTheFourPairsAndEndWithZero)
{
    BATCH_REQUIRES_EXECUTABLE();
    Sandbox box;
    const BatchRun::Result result = box.run({QStringLiteral("--suffixes")});
    EXPECT_EQ(result.exitCode, 0) << result;
    EXPECT_EQ(result.out, suffixTable);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Starting Scriptrun"))) << result;
    EXPECT_EQ(QJsonDocument(Zuv::fileSuffixTable()).toJson(QJsonDocument::Indented), suffixTable);
}

TEST(BatchSuffixes, BatchModesAndVersionRunWithoutADisplayServer)
{
    BATCH_REQUIRES_EXECUTABLE();
    Sandbox box;
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        box.env.remove(QString::fromLatin1(name));
    const BatchRun::Result batch = box.run({QStringLiteral("--suffixes")});
    EXPECT_EQ(batch.exitCode, 0) << batch;
    EXPECT_EQ(batch.out, suffixTable);
    const BatchRun::Result version = box.run({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0) << version;
    EXPECT_TRUE(version.out.contains("1.")) << version;
}

TEST(BatchScriptDad, ScriptsThatCannotRunEndWithSeventeenAndTheirReason)
{
    BATCH_REQUIRES_EXECUTABLE();
    struct Case
    {
        const char *name;
        QByteArray script; // not written when empty
        QString logged;
    };
    const Case cases[] = {
        {"missing", {}, QStringLiteral("Caught exception: ConfigurationError: Couldn't parse \"missing.json\": "
                                       "Failed to open config file")},
        {"not an object", "[1, 2]", QStringLiteral("Caught exception: ")},
        {"type 5", R"({"scripttype": 5, "parameters": []})", QStringLiteral("Unsupported scripttype:5")},
        {"type 6", R"({"scripttype": 6, "parameters": []})", QStringLiteral("Unsupported scripttype:6")},
        {"type -1", R"({"scripttype": -1, "parameters": []})", QStringLiteral("Unsupported scripttype:-1")},
        {"type as text", R"({"scripttype": "4", "parameters": []})", QStringLiteral("Expected an integer.")},
    };
    for (const Case &c : cases) {
        Sandbox box;
        if (!c.script.isEmpty())
            writeText(box.path(QStringLiteral("missing.json")), c.script);
        const BatchRun::Result result = box.run({QStringLiteral("--scriptDad"), QStringLiteral("missing.json")});
        EXPECT_EQ(result.exitCode, 17) << c.name << "\n" << result;
        EXPECT_TRUE(result.err.contains(c.logged)) << c.name << "\n" << result;
        EXPECT_TRUE(result.out.isEmpty()) << c.name;
    }
}

TEST(BatchScriptDad, AFullOutIsMovedToTheFirstFreeNumberAndOneWithHiddenEntriesOnlyIsReused)
{
    BATCH_REQUIRES_EXECUTABLE();
    Sandbox full;
    QDir(full.path()).mkpath(QStringLiteral("out/sub"));
    QDir(full.path()).mkpath(QStringLiteral("out (1)"));
    writeText(full.path(QStringLiteral("out/a.txt")), "a");
    // Without "--log console" the log goes into the new "out".
    QProcess process;
    process.setProcessEnvironment(full.env);
    process.setWorkingDirectory(full.path());
    process.start(BatchRun::executable(), {QStringLiteral("--scriptDad"), QStringLiteral("none.json")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 17);
    EXPECT_TRUE(QFile::exists(full.path(QStringLiteral("out (2)/a.txt"))));
    EXPECT_TRUE(QDir(full.path(QStringLiteral("out (2)/sub"))).exists());
    QFile log(full.path(QStringLiteral("out/session.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Caught exception:"));

    Sandbox hidden;
    QDir(hidden.path()).mkpath(QStringLiteral("out"));
    writeText(hidden.path(QStringLiteral("out/.keep")), "k");
    const BatchRun::Result result = hidden.run({QStringLiteral("--scriptDad"), QStringLiteral("none.json")});
    EXPECT_EQ(result.exitCode, 17) << result;
    EXPECT_FALSE(QDir(hidden.path(QStringLiteral("out (1)"))).exists());
    EXPECT_TRUE(QFile::exists(hidden.path(QStringLiteral("out/.keep"))));
}

TEST(BatchDispatch, AnErrorEscapingAModeEndsWithOneWithoutABox)
{
    BATCH_REQUIRES_EXECUTABLE();
    Sandbox box;
    QDir(box.path()).mkpath(QStringLiteral("lib"));
    writeText(box.path(QStringLiteral("lib/broken.tvsd")), "not a zip archive");
    const BatchRun::Result result =
        box.run({QStringLiteral("--xovIdx"), box.path(QStringLiteral("lib")), QStringLiteral("--suffixes")});
    EXPECT_EQ(result.exitCode, 1) << result;
    // The index printed nothing, and the suffix mode after it did not run.
    EXPECT_TRUE(result.out.isEmpty()) << result;
    EXPECT_TRUE(result.err.contains(QStringLiteral("Unhandled exception, ending the run:"))) << result;
}
