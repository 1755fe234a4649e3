#pragma once

#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

namespace Tebil {
class DCRUniversal;
} // namespace Tebil

namespace Zuv {

/*!
 * The batch face of the program: runs the modes the command line asks for
 * instead of the windows. Each mode emits finished() with its code once; a
 * scripted DAD run that goes on after its call emits it when it ends.
 */
class ScriptRunner : public QObject
{
    Q_OBJECT

public:
    explicit ScriptRunner(const Tebil::DCRUniversal *repository, QObject *parent = nullptr);
    ~ScriptRunner() override;

    //! An empty folder name indexes the built-in speaker library.
    void indexSpeakerLibrary(const QString &folder);
    void buildDsd(const QString &workingDir, bool skipValidation);
    void generatePadd(const QString &folder);
    void runScriptedDad(const QString &scriptFile, const QString &recomputeDir, const QHostAddress &interfaceAddress);
    void printSuffixes();
    void patchScenario(const QString &file);

    //! True from a scripted DAD run's pending start until just before it emits its code.
    bool hasPendingRun() const { return mPendingRun; }

    /*!
     * Tells the standard error about an error that escaped a mode, naming the
     * mode that was running; the application's last-resort handler calls it
     * before it ends the process.
     */
    void reportEscapedError(const QString &what) const;

Q_SIGNALS:
    void finished(int errCode);

private:
    //! The option of the mode that runs; an error escaping the mode leaves it set.
    void enterMode(const QString &option) { mCurrentMode = option; }
    void leaveMode() { mCurrentMode.clear(); }

    const Tebil::DCRUniversal *mRepository;
    bool mPendingRun = false;
    QString mCurrentMode;
};

//! The batch modes the command line asks for; an absent option is empty.
struct BatchRequest
{
    std::optional<QString> xovIdx;
    std::optional<QString> dsdgen;
    bool skipValidation = false;
    std::optional<QString> paddgen;
    std::optional<QString> scriptDad;
    QString recompute;
    QHostAddress interfaceAddress;
    bool suffixes = false;
    std::optional<QString> patchScenario;
};

//! Runs every requested mode in the fixed order: index, build, amplifier library, scripted run, suffixes, patch.
void dispatchBatchModes(ScriptRunner &runner, const BatchRequest &request);

//! The kinds of user files and their suffixes without the dot.
QJsonObject fileSuffixTable();

} // namespace Zuv
