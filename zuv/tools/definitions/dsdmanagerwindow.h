#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Tebil {
class DsdFilesModel;
class ScenarioDbManager;
class SpeakerLibraryModel;
} // namespace Tebil

namespace Zuv {
namespace Dad {

namespace Ui {
class DsdManagerWindow;
} // namespace Ui

struct DsdVerification;

/*!
 * The "Speaker Definition Manager": the installed speaker definitions with
 * an uninstall button per row, and the installation of definition archives.
 * An archive is verified on the thread pool under a busy overlay over the
 * calling window; the installation then goes on, asks or is refused. The
 * installation is static so that other windows can start it with the one
 * manager of the application.
 */
class DsdManagerWindow : public QDialog
{
    Q_OBJECT

public:
    //! Neither the library nor the scenario database manager is owned.
    DsdManagerWindow(Tebil::SpeakerLibraryModel *library, Tebil::ScenarioDbManager *scenarioDb,
                     QWidget *parent = nullptr);
    ~DsdManagerWindow() override;

    //! Asks for an archive, remembers its folder at once and starts its verification.
    static void installDsd(DsdManagerWindow *manager, QWidget *parent);
    //! Starts the verification and returns; message boxes tell the outcome later.
    static void verifyAndInstall(DsdManagerWindow *manager, const QString &file, QWidget *parent);
    void uninstall(const QString &id);

    Tebil::DsdFilesModel *tableModel() const { return mModel; }

    //! The settings key (no group) of the last chosen archive.
    static constexpr const char *lastFileKey = "dsdImportPath";

private:
    static void handleVerifyResult(const std::shared_ptr<DsdVerification> &verification);
    static void reportVerifyFailure(const std::shared_ptr<DsdVerification> &verification);
    //! Installs under the wait cursor; false when the library refused the archive.
    static bool import(const DsdVerification &verification);

    std::unique_ptr<Ui::DsdManagerWindow> mUi;
    Tebil::ScenarioDbManager *mScenarioDb;
    Tebil::SpeakerLibraryModel *mLibrary;
    Tebil::DsdFilesModel *mModel;
};

} // namespace Dad
} // namespace Zuv
