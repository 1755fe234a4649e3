#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Tebil {
class DspLibrary;
class ScenarioDbManager;
} // namespace Tebil

namespace Zuv {
namespace Dad {

namespace Ui {
class DddManagerWindow;
} // namespace Ui

/*!
 * The "DSP Definition Manager": the installed DSP definitions with an
 * uninstall button per row, and the installation of device definition data
 * files after checking them against the installed definitions and the open
 * project.
 */
class DddManagerWindow : public QDialog
{
    Q_OBJECT

public:
    //! Neither the library nor the scenario database manager is owned.
    DddManagerWindow(Tebil::DspLibrary *library, Tebil::ScenarioDbManager *scenarioDb, QWidget *parent = nullptr);
    ~DddManagerWindow() override;

    //! Asks for a file and installs it; the folder is remembered only after an installation.
    void installDdd(QWidget *parent);
    //! Checks the file, asks or refuses as its state demands; true when it was installed.
    bool verifyAndInstall(const QString &file, QWidget *parent);
    //! Asks before removing the definition of that id; an id no row carries does nothing.
    void uninstall(const QString &id);

    //! The settings key (no group) of the last installed file.
    static constexpr const char *lastFileKey = "dddUploadFnam";

private:
    std::unique_ptr<Ui::DddManagerWindow> mUi;
    Tebil::ScenarioDbManager *mScenarioDb;
    Tebil::DspLibrary *mLibrary;
};

} // namespace Dad
} // namespace Zuv
