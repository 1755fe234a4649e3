// Loading and saving the parameters of an automatic EQ of a real scenario
// through the model-curve page's flows, with a prompt that answers the file
// dialogs and records the boxes.

#include "amplifierworld.h"
#include "logcapture.h"

#include "zuv/dad/autoeq/autoeqparameterfile.h"
#include "zuv/dadui/autoeq/autoeqparameterflows.h"

#include "tebil/scenario/autoeq/autoeqsmodel.h"

#include "tebik/preset/util/filenames.h"
#include "tebik/widgets/prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Installs itself as the application's prompt for as long as it lives, so the flows reach it
// without being handed it. One answer serves both file dialogs and stays until a test changes it.
class ScriptedPrompt : public Tebik::Prompt
{
public:
    struct Box
    {
        QString title, text;
    };
    //! What the next file dialog answers; empty is a cancel.
    QString answer;
    // These hold the latest dialog only and are not reset by themselves, so a test clears them
    // before checking that nothing was asked.
    QString askedCaption, askedDirectory, askedFilter;
    // Boxes pile up in order until a test clears them.
    QList<Box> boxes;

    ScriptedPrompt() { Tebik::Prompt::install(this); }
    ~ScriptedPrompt() override { Tebik::Prompt::install(nullptr); }

    QString getOpenFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter) override
    {
        askedCaption = caption;
        askedDirectory = directory;
        askedFilter = filter;
        return answer;
    }
    // Reports the offered filter as the selected one, for callers that pass a place for it; the
    // pointer may be null.
    QString getSaveFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter,
                            QString *selectedFilter) override
    {
        askedCaption = caption;
        askedDirectory = directory;
        askedFilter = filter;
        if (selectedFilter)
            *selectedFilter = filter;
        return answer;
    }
    // Recording the box instead of showing it keeps the test from waiting for someone to close it.
    void critical(QWidget *, const QString &title, const QString &text, Qt::TextFormat) override { boxes.append({title, text}); }
};

class AutoEqParameterFlows : public AmplifierWorld::World
{
protected:
    void SetUp() override
    {
        // QSettings() without arguments finds its file by these names, the default format and the
        // path. All four steps have to come before the first QSettings(), or clear() would wipe
        // settings outside the temporary folder.
        QCoreApplication::setOrganizationName(QStringLiteral("zuv-tests"));
        QCoreApplication::setApplicationName(QStringLiteral("autoeqparameterflows"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, files.filePath(QStringLiteral("settings")));
        QSettings().clear();
        Tebil::AutoEqsModel *autoEqs = manager->autoEqsModel();
        const int id = autoEqs->createDefaultAutoEq();
        object = autoEqs->autoEqObjectAt(autoEqs->rowOfId(id));
        ASSERT_TRUE(object);
    }

    // Each call makes a new QSettings. Instances for the same file share their data within the
    // process, so a value just written by a flow is seen. A missing key gives an empty string.
    QString storedFolder() const { return QSettings().value(QStringLiteral("autoEqParamPath")).toString(); }

    // A file that cannot be opened gives an empty array, so the checks on its text fail instead of
    // the test crashing.
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Only frequency and gain are set; the other fields keep their defaults. The flag becomes the
    // second half of the pair.
    static Tebik::EqBand band(double frequency, double gain, bool active)
    {
        Tebik::BiquadParam p;
        p.frequency = frequency;
        p.gain = gain;
        return {p, active};
    }

    // Declared before the prompt and so destroyed after it. It also holds the settings, in a
    // subfolder.
    QTemporaryDir files;
    ScriptedPrompt prompt;
    Tebil::AutoEqObject *object = nullptr;
};

TEST_F(AutoEqParameterFlows, SavingANewAutoEqWritesItsParametersAndRemembersTheFolder)
{
    const QString path = files.filePath(QStringLiteral("mine.aeq"));
    // The answer has no extension, so the flow has to add it: "mine" is written as "mine.aeq".
    prompt.answer = files.filePath(QStringLiteral("mine"));
    ASSERT_TRUE(Zuv::Dad::saveAutoEqParameters(nullptr, object));
    EXPECT_EQ(prompt.askedCaption, QStringLiteral("Save Auto EQ Parameters to File..."));
    EXPECT_EQ(prompt.askedFilter, QStringLiteral("Auto EQ Parameters (*.aeq)"));
    const QString documents = Tebik::existingUserFolder(QStandardPaths::DocumentsLocation);
    // No folder is stored yet, so the suggestion starts in the documents folder, with the object's
    // name as the file name.
    EXPECT_EQ(prompt.askedDirectory, QDir(documents).filePath(QStringLiteral("My Subsystem.aeq")));
    const QByteArray text = contents(path);
    EXPECT_TRUE(text.contains(R"("logSmoothBWOctFraction": 10.0,)")) << text.toStdString();
    EXPECT_TRUE(text.contains(R"("nTaps": 1024,)"));
    EXPECT_TRUE(text.contains(R"("biquads": [])"));
    // The folder is stored, not the path of the file.
    EXPECT_EQ(storedFolder(), files.path());
    EXPECT_TRUE(prompt.boxes.isEmpty());

    // The next suggestion is in that folder, named safely.
    object->setValue(QStringLiteral("name"), QStringLiteral("Left/Right: \"Main\""));
    prompt.answer.clear();
    EXPECT_FALSE(Zuv::Dad::saveAutoEqParameters(nullptr, object));
    // The slash, the colon and both quotes each become an underscore while spaces stay. The
    // suggestion is made before the dialog is answered, so it can be checked although the save is
    // cancelled.
    EXPECT_EQ(prompt.askedDirectory, QDir(files.path()).filePath(QStringLiteral("Left_Right_ _Main_.aeq")));
}

TEST_F(AutoEqParameterFlows, AFailedSaveIsShownAndForgetsTheFolder)
{
    // An earlier folder is stored so that the test can see it survive: the folder of a failed save
    // must not replace it.
    QSettings().setValue(QStringLiteral("autoEqParamPath"), QStringLiteral("/earlier"));
    // The parent folders do not exist and the flow does not create them, so opening the file
    // fails.
    const QString path = files.filePath(QStringLiteral("missing/folder/x.aeq"));
    prompt.answer = path;
    // The capture has to exist before the call to catch its warning.
    ZuvTest::LogCapture log;
    EXPECT_FALSE(Zuv::Dad::saveAutoEqParameters(nullptr, object));
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.first().title, QStringLiteral("Failed Saving Auto EQ Parameters"));
    EXPECT_EQ(prompt.boxes.first().text,
              QStringLiteral("Auto EQ Parameters for Subsystem \"My Subsystem\" could not be saved to %1.").arg(path));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Auto EQ Parameters %1 couldn't be written:").arg(path)));
    EXPECT_EQ(storedFolder(), QStringLiteral("/earlier"));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(AutoEqParameterFlows, LoadingReplacesTheParametersAndBands)
{
    // The object starts with two bands and the file has one, so a count of 1 afterwards shows that
    // bands are replaced, not appended.
    object->setBiquads({band(300.0, -4.0, true), band(5000.0, 2.0, false)});
    // Fields not set here go into the file with their defaults, among them the smoothing of 3.0
    // checked below.
    Tebik::AutoEqConfig file;
    file.lowCutOffFilterChar = 3;
    file.lowCutOffOrder = 3;
    file.highCutOffFreq = 12000.0;
    file.slopeDbOctave = -1.0;
    file.nTaps = 64;
    file.biquads = {band(1000.0, 6.0, true)};
    const QString path = files.filePath(QStringLiteral("loaded.aeq"));
    Zuv::Dad::writeAutoEqParameterFile(file, path);

    prompt.answer = path;
    const std::optional<Tebik::AutoEqConfig> loaded = Zuv::Dad::loadAutoEqParameters(nullptr, object);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(prompt.askedCaption, QStringLiteral("Load Auto EQ Parameters from File..."));
    EXPECT_EQ(prompt.askedDirectory, Tebik::existingUserFolder(QStandardPaths::DocumentsLocation));
    // The tap count reaches the caller only through the returned config: it is 64 there, while the
    // object goes on reporting 1024.
    EXPECT_EQ(loaded->nTaps, 64);
    const Tebik::AutoEqConfig stored = object->parameters();
    EXPECT_EQ(stored.lowCutOffFilterChar, 3);
    EXPECT_EQ(stored.lowCutOffOrder, 3);
    EXPECT_EQ(stored.highCutOffFreq, 12000.0);
    EXPECT_EQ(stored.slopeDbOctave, -1.0);
    EXPECT_EQ(stored.logSmoothBWOctFraction, 3.0) << "the file's, not the new object's 10.0";
    EXPECT_EQ(stored.nTaps, 1024) << "not stored";
    ASSERT_EQ(stored.biquads.size(), 1);
    EXPECT_EQ(stored.biquads.first().first.gain, 6.0);
    EXPECT_FALSE(object->hasValidCutOffFilters()) << "Linkwitz-Riley of order 3 draws no target";
    EXPECT_EQ(storedFolder(), files.path());

    // An empty band list empties the object's bands too.
    file.biquads.clear();
    Zuv::Dad::writeAutoEqParameterFile(file, path);
    ASSERT_TRUE(Zuv::Dad::loadAutoEqParameters(nullptr, object));
    EXPECT_TRUE(object->parameters().biquads.isEmpty());
    EXPECT_TRUE(prompt.boxes.isEmpty());
}

TEST_F(AutoEqParameterFlows, AnUnreadableFileOrACancelChangesNothing)
{
    // The band and the object's smoothing of 10.0 are the marks by which a partial load would
    // show.
    object->setBiquads({band(300.0, -4.0, true)});
    QSettings().setValue(QStringLiteral("autoEqParamPath"), files.path());
    const QString path = files.filePath(QStringLiteral("broken.aeq"));
    {
        // The inner scope destroys the QFile, which flushes and closes it before the flow reads
        // the path.
        QFile broken(path);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // This is well-formed JSON with the right outer key, yet a file holding only the tap count
        // is refused as a whole instead of being filled up with defaults.
        broken.write(R"({"AutoEqConfig": {"nTaps": 1024}})");
    }
    prompt.answer = path;
    EXPECT_FALSE(Zuv::Dad::loadAutoEqParameters(nullptr, object));
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.first().title, QStringLiteral("Unreadable Auto EQ Parameters"));
    EXPECT_EQ(prompt.boxes.first().text,
              QStringLiteral("The file \"%1\" could not be read as Auto EQ Parameters.").arg(path));
    EXPECT_EQ(prompt.askedDirectory, files.path());

    prompt.boxes.clear();
    prompt.answer.clear();
    EXPECT_FALSE(Zuv::Dad::loadAutoEqParameters(nullptr, object));
    EXPECT_FALSE(Zuv::Dad::saveAutoEqParameters(nullptr, object));
    // A cancel returns the same false as a failure but shows no box.
    EXPECT_TRUE(prompt.boxes.isEmpty());
    EXPECT_EQ(object->parameters().biquads.size(), 1);
    EXPECT_EQ(object->parameters().logSmoothBWOctFraction, 10.0);
    EXPECT_EQ(storedFolder(), files.path());
    // The cancelled save left no file behind. The settings do not appear because they lie in a
    // subfolder and only files are listed.
    EXPECT_EQ(QDir(files.path()).entryList(QDir::Files), QStringList{QStringLiteral("broken.aeq")});

    // Without an object nothing is asked.
    prompt.askedCaption.clear();
    EXPECT_FALSE(Zuv::Dad::loadAutoEqParameters(nullptr, nullptr));
    EXPECT_FALSE(Zuv::Dad::saveAutoEqParameters(nullptr, nullptr));
    // Either dialog would have set a caption, so an empty one proves that both flows returned
    // before asking.
    EXPECT_TRUE(prompt.askedCaption.isEmpty());
}

} // namespace
