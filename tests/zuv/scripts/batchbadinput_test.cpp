// Bad input for every batch mode, tried as a new user would at a terminal:
// the installed program, offscreen, with an application-data folder of its
// own and the log in its files. Each input of a mode is in turn emptied, cut
// to its first half, replaced by random bytes and taken away. A failing run
// says why on the standard error in one line, keeps its exit code, leaves
// the input as it was and writes nothing but what the mode's failure leaves.

#include "archivefixture.h"
#include "definitionsources.h"

#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/scenario/file/scenariodbmanager.h"

#include <QDirIterator>
#include <QSet>

#include <functional>
#include <optional>
#include <random>

using BatchRun::Sandbox;

namespace {

enum class Damage { Empty, Truncated, Random, Missing };

const char *damageName(Damage damage)
{
    switch (damage) {
    case Damage::Empty:
        return "empty";
    case Damage::Truncated:
        return "truncated";
    case Damage::Random:
        return "random";
    case Damage::Missing:
        return "missing";
    }
    return "";
}

//! Damages the file at path; returns the bytes it holds afterwards, nothing when it is gone.
std::optional<QByteArray> damage(const QString &path, Damage how)
{
    if (how == Damage::Missing) {
        const bool gone = QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
        EXPECT_TRUE(gone) << path.toStdString();
        return std::nullopt;
    }
    const QByteArray whole = BatchRun::readBytes(path);
    EXPECT_FALSE(whole.isEmpty()) << path.toStdString();
    QByteArray bytes;
    switch (how) {
    case Damage::Empty:
        break;
    case Damage::Truncated:
        bytes = whole.left(whole.size() / 2);
        break;
    case Damage::Random: {
        std::mt19937 generator(227);
        std::uniform_int_distribution<int> byte(0, 255);
        bytes.resize(whole.size());
        for (char &b : bytes)
            b = char(byte(generator));
        break;
    }
    case Damage::Missing:
        break;
    }
    BatchRun::writeBytes(path, bytes);
    return bytes;
}

//! Every file and folder below the working folder, the application data left out.
QSet<QString> entriesOf(const Sandbox &box)
{
    QSet<QString> entries;
    const QDir root(box.path());
    QDirIterator it(box.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        if (relative != QLatin1String(".appdata") && !relative.startsWith(QLatin1String(".appdata/")))
            entries.insert(relative);
    }
    return entries;
}

QString sorted(const QSet<QString> &names)
{
    QStringList list(names.cbegin(), names.cend());
    list.sort();
    return list.join(QLatin1Char(' '));
}

//! Everything the run logged: the day's file in the application data, and a scripted run's "out/session.log".
QString loggedBy(const Sandbox &box)
{
    QString text;
    const QDir logs(box.path(QStringLiteral(".appdata/logs")));
    for (const QString &name : logs.entryList({QStringLiteral("*.log")}, QDir::Files))
        text += QString::fromUtf8(BatchRun::readBytes(logs.filePath(name)));
    text += QString::fromUtf8(BatchRun::readBytes(box.path(QStringLiteral("out/session.log"))));
    return text;
}

void writeEmptyProject(const QString &path)
{
    QTemporaryDir installation;
    QTemporaryDir appData;
    const Tebil::ScenarioConfiguration configuration(&ArchiveFixture::repository(), QDir(appData.path()),
                                                     QDir(installation.path()));
    const Tebil::ScenarioDbManagerPtr db = Tebil::ScenarioDbManager::createWorkingDb(configuration);
    ASSERT_TRUE(db->writeProject(path));
}

//! A mode's valid inputs, as the README runs it, laid into the sandbox; returns the arguments.
using Setup = std::function<QStringList(Sandbox &)>;

QStringList patchScenario(Sandbox &box)
{
    writeEmptyProject(box.path(QStringLiteral("a.tvp")));
    return {QStringLiteral("--patchScenario"), QStringLiteral("a.tvp")};
}

QStringList scriptDad(Sandbox &box)
{
    BatchRun::writeBytes(box.path(QStringLiteral("script.json")), R"({"scripttype": 0, "parameters": []})");
    return {QStringLiteral("--scriptDad"), QStringLiteral("script.json")};
}

QStringList xovIdx(Sandbox &box)
{
    QDir(box.path()).mkpath(QStringLiteral("defs"));
    ArchiveFixture::writeArchive(box.path(QStringLiteral("defs/a.tvsd")), ArchiveFixture::minimalDescriptor());
    return {QStringLiteral("--xovIdx"), QStringLiteral("defs")};
}

#ifdef ZUV_EXAMPLES_DIR
void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        BatchRun::writeBytes(QDir(to).filePath(QDir(from).relativeFilePath(file)), BatchRun::readBytes(file));
    }
}

QStringList paddgen(Sandbox &box)
{
    copyTree(QStringLiteral(ZUV_EXAMPLES_DIR "/amp-presets"), box.path(QStringLiteral("amps")));
    return {QStringLiteral("--paddgen"), QStringLiteral("amps")};
}

QStringList dsdgen(Sandbox &box)
{
    copyTree(QStringLiteral(ZUV_EXAMPLES_DIR "/speaker-sources"), box.path(QStringLiteral("src")));
    box.env.insert(QStringLiteral("SPEAKERLIBDIR"), box.path(QStringLiteral("src")));
    return {QStringLiteral("--dsdgen"), QStringLiteral("dsd_forge/example_box")};
}
#endif

struct BadInput
{
    const char *mode;
    Setup setup;
    QString input; //!< relative to the working folder
    Damage how;
    int code;
    //! The line on the standard error after "tarvos: <mode>: ", or its start; "{dir}" stands for
    //! the working folder's path. Empty when the run succeeds.
    QString line;
    //! A text that the log holds; "{dir}" as in line.
    QString logged;
    //! What the run may add to the working folder.
    QSet<QString> added = {};
    //! The standard output, when the run succeeds.
    QByteArray out = {};
};

//! A terminal session has a runtime folder; without one the platform layer warns on the standard error.
void atTerminal(Sandbox &box)
{
    ASSERT_TRUE(QDir(box.path()).mkpath(QStringLiteral(".appdata/runtime")));
    QFile::setPermissions(box.path(QStringLiteral(".appdata/runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    box.env.insert(QStringLiteral("XDG_RUNTIME_DIR"), box.path(QStringLiteral(".appdata/runtime")));
}

void check(const BadInput &c)
{
    SCOPED_TRACE(std::string(c.mode) + " " + c.input.toStdString() + " " + damageName(c.how));
    Sandbox box;
    atTerminal(box);
    const QStringList args = c.setup(box);
    const std::optional<QByteArray> input = damage(box.path(c.input), c.how);
    const QSet<QString> before = entriesOf(box);

    const BatchRun::Result result = box.runAsTyped(args);

    EXPECT_EQ(result.exitCode, c.code) << result;
    EXPECT_EQ(result.out, c.out) << result;
    if (c.line.isEmpty()) {
        EXPECT_TRUE(result.err.isEmpty()) << result;
    } else {
        // One line, naming the program and the mode.
        EXPECT_EQ(result.err.count(QLatin1Char('\n')), 1) << result;
        EXPECT_TRUE(result.err.endsWith(QLatin1Char('\n'))) << result;
        QString line = c.line;
        line.replace(QStringLiteral("{dir}"), QDir(box.path()).canonicalPath());
        const QString expected = QStringLiteral("tarvos: %1: ").arg(QString::fromLatin1(c.mode)) + line;
        EXPECT_TRUE(result.err.startsWith(expected)) << "expected the line to start with\n"
                                                     << expected.toStdString() << "\n"
                                                     << result;
    }
    QString logged = c.logged;
    logged.replace(QStringLiteral("{dir}"), QDir(box.path()).canonicalPath());
    EXPECT_TRUE(loggedBy(box).contains(logged)) << logged.toStdString() << "\n" << loggedBy(box).toStdString();

    if (input)
        EXPECT_EQ(BatchRun::readBytes(box.path(c.input)), *input) << "the input changed";
    else
        EXPECT_FALSE(QFileInfo::exists(box.path(c.input))) << "the missing input was created";
    const QSet<QString> after = entriesOf(box);
    EXPECT_EQ(sorted(after - before), sorted(c.added)) << "written";
    EXPECT_EQ(sorted(before - after), QString()) << "removed";
}

//! What a scripted run leaves whatever its end: its output folder with the log in it.
const QSet<QString> scriptedRunFolder{QStringLiteral("out"), QStringLiteral("out/session.log")};

TEST(BatchBadInput, PatchScenario)
{
    BATCH_REQUIRES_EXECUTABLE();
    const QString logged = QStringLiteral("Caught exception: cannot read \"a.tvp\": ");
    const BadInput cases[] = {
        {"--patchScenario", patchScenario, "a.tvp", Damage::Empty, 17, "cannot read \"a.tvp\": the file is empty\n",
         logged},
        {"--patchScenario", patchScenario, "a.tvp", Damage::Truncated, 17,
         "cannot read \"a.tvp\": database disk image is malformed\n", logged},
        {"--patchScenario", patchScenario, "a.tvp", Damage::Random, 17,
         "cannot read \"a.tvp\": file is not a database\n", logged},
        {"--patchScenario", patchScenario, "a.tvp", Damage::Missing, 17, "cannot read \"a.tvp\": no such file\n",
         logged},
    };
    for (const BadInput &c : cases)
        check(c);
}

TEST(BatchBadInput, ScriptDad)
{
    BATCH_REQUIRES_EXECUTABLE();
    const QString line = QStringLiteral(R"(cannot read "script.json": )");
    const QString logged = QStringLiteral(R"(Caught exception: ConfigurationError: Couldn't parse "script.json)");
    const BadInput cases[] = {
        {"--scriptDad", scriptDad, "script.json", Damage::Empty, 17, line + "the file is empty\n",
         logged + "::$\": Failed parsing JSON:\nillegal value at offset 0", scriptedRunFolder},
        {"--scriptDad", scriptDad, "script.json", Damage::Truncated, 17,
         line + "Failed parsing JSON: unterminated object at offset 17\n",
         logged + "::$\": Failed parsing JSON:\nunterminated object at offset 17", scriptedRunFolder},
        {"--scriptDad", scriptDad, "script.json", Damage::Random, 17,
         line + "Failed parsing JSON: illegal value at offset 2\n",
         logged + "::$\": Failed parsing JSON:\nillegal value at offset 2", scriptedRunFolder},
        {"--scriptDad", scriptDad, "script.json", Damage::Missing, 17, line + "no such file\n",
         logged + R"(": Failed to open config file)", scriptedRunFolder},
    };
    for (const BadInput &c : cases)
        check(c);
}

TEST(BatchBadInput, XovIdx)
{
    BATCH_REQUIRES_EXECUTABLE();
    const QString damaged =
        QStringLiteral("stopped by an error: Couldn't parse \"{dir}/defs/a.tvsd\": not a readable zip archive\n");
    const QString logged = QStringLiteral("Unhandled exception, ending the run: ConfigurationError: Couldn't parse "
                                          "\"{dir}/defs/a.tvsd\": not a readable zip archive");
    const BadInput cases[] = {
        {"--xovIdx", xovIdx, "defs/a.tvsd", Damage::Empty, 1, damaged, logged},
        {"--xovIdx", xovIdx, "defs/a.tvsd", Damage::Truncated, 1, damaged, logged},
        {"--xovIdx", xovIdx, "defs/a.tvsd", Damage::Random, 1, damaged, logged},
        // A folder that is not there indexes nothing.
        {"--xovIdx", xovIdx, "defs", Damage::Missing, 0, QString(), QStringLiteral("Parsed DSDs:"), {},
         "{\n    \"ddd_signatures\": [\n    ],\n    \"manufacturers\": [\n    ]\n}\n"},
    };
    for (const BadInput &c : cases)
        check(c);
}

#ifdef ZUV_EXAMPLES_DIR
TEST(BatchBadInput, Paddgen)
{
    BATCH_REQUIRES_EXECUTABLE();
    const QString settings = QStringLiteral(R"(cannot read "amps/project_settings.json": )");
    const QString preset = QStringLiteral(R"(cannot read "amps/example_amp.xml": )");
    const QString badSettings = QStringLiteral(
        R"(Error processing project_settings.json: ConfigurationError: Couldn't parse "amps/project_settings.json::$": )");
    const QString badPreset = QStringLiteral("Failed reading preset amps/example_amp.xml: ");
    const BadInput cases[] = {
        {"--paddgen", paddgen, "amps/project_settings.json", Damage::Empty, 17, settings + "the file is empty\n",
         badSettings + "Failed parsing JSON:\nillegal value at offset 0"},
        {"--paddgen", paddgen, "amps/project_settings.json", Damage::Truncated, 17,
         settings + "Failed parsing JSON: unterminated string at offset 118\n",
         badSettings + "Failed parsing JSON:\nunterminated string at offset 118"},
        {"--paddgen", paddgen, "amps/project_settings.json", Damage::Random, 17,
         settings + "Failed parsing JSON: illegal value at offset 2\n",
         badSettings + "Failed parsing JSON:\nillegal value at offset 2"},
        {"--paddgen", paddgen, "amps/project_settings.json", Damage::Missing, 17, settings + "no such file\n",
         QStringLiteral("Couldn't find project_settings.json")},
        {"--paddgen", paddgen, "amps/example_amp.xml", Damage::Empty, 17, preset + "the file is empty\n",
         badPreset + "the file is empty"},
        {"--paddgen", paddgen, "amps/example_amp.xml", Damage::Truncated, 17,
         preset + "not readable XML: Premature end of document. (line 38)\n",
         badPreset + "not readable XML: Premature end of document. (line 38)"},
        {"--paddgen", paddgen, "amps/example_amp.xml", Damage::Random, 17,
         preset + "not readable XML: Encountered incorrectly encoded content. (line 1)\n",
         badPreset + "not readable XML: Encountered incorrectly encoded content. (line 1)"},
        // Without preset files the library is written empty.
        {"--paddgen", paddgen, "amps/example_amp.xml", Damage::Missing, 0, QString(), QStringLiteral("... finished!"),
         {QStringLiteral("out.padd")}},
        // A folder that is not there holds no settings either.
        {"--paddgen", paddgen, "amps", Damage::Missing, 17, R"(cannot read "amps": no such folder)" "\n",
         QStringLiteral("Couldn't find project_settings.json")},
    };
    for (const BadInput &c : cases)
        check(c);
}

TEST(BatchBadInput, Dsdgen)
{
    BATCH_REQUIRES_EXECUTABLE();
    const QString descriptor = QStringLiteral(R"(cannot read "{dir}/src/example_box.json": )");
    const QString failedBuild =
        QStringLiteral(R"(Failed building DSD: ConfigurationError: Couldn't parse "{dir}/src/example_box.json)");
    const QString stopped = QStringLiteral("stopped by an error: ");
    const QString escaped = QStringLiteral("Unhandled exception, ending the run: ");
    const QString spk = QStringLiteral(R"( ("example_box.validating::spk/p.spk"))");
    // The parser's reason follows on a line of its own in the log; the terminal's one line joins them.
    const QString geometry = QStringLiteral(R"(Couldn't parse "geo/component.geom::$": Failed parsing JSON: )");
    const QString geometryLogged =
        QStringLiteral("ConfigurationError: Couldn't parse \"geo/component.geom::$\": Failed parsing JSON:\n");
    const QSet<QString> validating{QStringLiteral("example_box.validating")};
    const BadInput cases[] = {
        {"--dsdgen", dsdgen, "src/example_box.json", Damage::Empty, 18, descriptor + "the file is empty\n",
         failedBuild + "::$\": Failed parsing JSON:\nillegal value at offset 0"},
        {"--dsdgen", dsdgen, "src/example_box.json", Damage::Truncated, 18,
         descriptor + "Failed parsing JSON: unterminated string at offset 753\n",
         failedBuild + "::$\": Failed parsing JSON:\nunterminated string at offset 753"},
        {"--dsdgen", dsdgen, "src/example_box.json", Damage::Random, 18,
         descriptor + "Failed parsing JSON: illegal value at offset 2\n",
         failedBuild + "::$\": Failed parsing JSON:\nillegal value at offset 2"},
        {"--dsdgen", dsdgen, "src/example_box.json", Damage::Missing, 18, descriptor + "no such file\n",
         failedBuild + R"(": Failed to open config file)"},
        // Errors while the built archive is checked end the run with 1 and leave it "validating".
        {"--dsdgen", dsdgen, "src/example_box/spk/p.spk", Damage::Empty, 1,
         stopped + "Could not read spk header." + spk + "\n", escaped + "Could not read spk header." + spk,
         validating},
        {"--dsdgen", dsdgen, "src/example_box/spk/p.spk", Damage::Truncated, 1,
         stopped + "Could not read channel." + spk + "\n", escaped + "Could not read channel." + spk, validating},
        {"--dsdgen", dsdgen, "src/example_box/spk/p.spk", Damage::Random, 1,
         stopped + "Could not read spk header." + spk + "\n", escaped + "Could not read spk header." + spk,
         validating},
        // The piston's response and the cabinet are read while the radiator is built, so a missing
        // one ends the check as a damaged one does.
        {"--dsdgen", dsdgen, "src/example_box/spk/p.spk", Damage::Missing, 1,
         stopped + R"(Couldn't parse "spk/p.spk": cannot be opened)" "\n",
         escaped + R"(ConfigurationError: Couldn't parse "spk/p.spk": cannot be opened)", validating},
        {"--dsdgen", dsdgen, "src/example_box/geo/component.geom", Damage::Empty, 1,
         stopped + geometry + "illegal value at offset 0\n", escaped + geometryLogged, validating},
        {"--dsdgen", dsdgen, "src/example_box/geo/component.geom", Damage::Truncated, 1,
         stopped + geometry + "unterminated string at offset 26\n", escaped + geometryLogged,
         validating},
        {"--dsdgen", dsdgen, "src/example_box/geo/component.geom", Damage::Random, 1,
         stopped + geometry + "illegal value at offset 2\n", escaped + geometryLogged, validating},
        {"--dsdgen", dsdgen, "src/example_box/geo/component.geom", Damage::Missing, 1,
         stopped + R"(Couldn't parse "geo/component.geom": cannot be opened)" "\n",
         escaped + R"(ConfigurationError: Couldn't parse "geo/component.geom": cannot be opened)", validating},
    };
    for (const BadInput &c : cases)
        check(c);
}

// A definition that fails its check is a failing run too.
TEST(BatchBadInput, ADefinitionThatFailsItsCheckSaysWhichFiles)
{
    BATCH_REQUIRES_EXECUTABLE();
    Sandbox box;
    atTerminal(box);
    const QStringList args = dsdgen(box);
    BatchRun::writeBytes(box.path(QStringLiteral("src/example_box/notes.txt")), "n");
    const BatchRun::Result result = box.runAsTyped(args);
    EXPECT_EQ(result.exitCode, 19) << result;
    EXPECT_EQ(result.err.toStdString(), std::string("tarvos: --dsdgen: the definition failed its check and is kept as "
                                         "\"example_box.broken\": files it does not name are in it: notes.txt\n"));
    EXPECT_TRUE(QFileInfo::exists(box.path(QStringLiteral("example_box.broken"))));
}
#endif

} // namespace
