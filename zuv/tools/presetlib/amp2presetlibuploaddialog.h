#pragma once

#include "tebil/devices/abstractsyncmanager.h"
#include "tebil/devices/presetlibuploadrequest.h"

#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include <memory>
#include <optional>

class QDialogButtonBox;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QTextBrowser;

namespace Tebik {
class Device;
} // namespace Tebik

namespace Tebil {
class Amp2GlobalPresetLib;
class DsdPresetLibFacade;
class PresetLibUploadRequest;
class ScenarioConfiguration;
class SyncManagerAmp2;
} // namespace Tebil

namespace Zuv::Sui {

class FirmwareUpdateUIHelper;

/*!
 * Installs a preset library on a second-generation amplifier: shows the
 * version on the device and the one to be installed with the changes in
 * between, then runs the library's upload request with its phase and
 * progress. Results: 1 uploaded, 0 failed or cancelled, 2 ignored.
 *
 * The device's crossover preset list is held in sync while the dialog lives,
 * and "Upload" is offered only while it is.
 */
class Amp2PresetLibUploadDialog : public QDialog
{
    Q_OBJECT

public:
    enum Result {
        Failed = 0,
        Uploaded = 1,
        Ignored = 2,
    };

    //! The library must hold a global library for the device's type; the sync manager must outlive the dialog.
    Amp2PresetLibUploadDialog(Tebil::SyncManagerAmp2 *syncManager, std::shared_ptr<Tebil::DsdPresetLibFacade> library,
                              bool showIgnoreButton, QWidget *parent = nullptr);
    ~Amp2PresetLibUploadDialog() override;

    //! The application's own library for the device, or null after telling the user why not.
    static Amp2PresetLibUploadDialog *createForBuiltInLibrary(Tebil::SyncManagerAmp2 *syncManager,
                                                              Tebil::ScenarioConfiguration *configuration,
                                                              FirmwareUpdateUIHelper *firmwareFlow,
                                                              QWidget *parent);
    //! A ".plib" file the user chooses, or null after telling the user why not.
    static Amp2PresetLibUploadDialog *createForLibraryFile(Tebil::SyncManagerAmp2 *syncManager,
                                                           Tebil::ScenarioConfiguration *configuration,
                                                           QWidget *parent);

    //! Settings key of the last chosen library file.
    static const char *const lastFileKey;

    //! \a deviceVersion empty: the firmware reports no library version; 255: the library is invalid.
    static QString introText(std::optional<quint8> deviceVersion, int newVersion, const QString &deviceName);
    //! The change texts of every version after \a deviceVersion, under a heading each.
    static QString changelogHtml(const Tebil::Amp2GlobalPresetLib &library, int deviceVersion);

    QLabel *introLabel() const { return mIntroLabel; }
    QTextBrowser *changelog() const { return mChangelog; }
    QLabel *progressLabel() const { return mProgressLabel; }
    QProgressBar *progressBar() const { return mProgressBar; }
    QStackedWidget *stack() const { return mStack; }
    QDialogButtonBox *buttonBox() const { return mButtonBox; }
    QPushButton *uploadButton() const { return mUploadButton.data(); }
    QPushButton *ignoreButton() const { return mIgnoreButton; }
    Tebil::PresetLibUploadRequest *request() const { return mRequest.data(); }

public Q_SLOTS:
    //! Starts the upload.
    void accept() override;
    void reject() override;

private:
    void updateUploadButton();
    void startUpload();
    void showUploadPhase();
    void showUploadFailure(int reason);

    QPointer<QPushButton> mUploadButton;
    QPushButton *mIgnoreButton = nullptr;
    bool mIgnored = false;
    QPointer<Tebil::SyncManagerAmp2> mSyncManager;
    QPointer<Tebik::Device> mDevice;
    std::shared_ptr<Tebil::DsdPresetLibFacade> mLibrary;
    Tebil::Amp2GlobalPresetLib *mGlobalLibrary = nullptr;
    Tebil::SyncCategoryHold mCategoryHold;
    QPointer<Tebil::PresetLibUploadRequest> mRequest;

    QStackedWidget *mStack;
    QWidget *mPageIntro;
    QWidget *mPageProgress;
    QLabel *mIntroLabel;
    QTextBrowser *mChangelog;
    QLabel *mProgressLabel;
    QProgressBar *mProgressBar;
    QDialogButtonBox *mButtonBox;
};

} // namespace Zuv::Sui
