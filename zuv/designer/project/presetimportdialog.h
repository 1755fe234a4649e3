#pragma once

#include <QDialog>
#include <QSet>
#include <QString>

#include <memory>

class QFileDialog;
class QLabel;
class QListView;
class QPushButton;

namespace Tebik {
class DeviceConfigRepo;
}

namespace Tebil {
class DbManager;
}

/*!
 * A file browser beside the preset list of the project file selected in it:
 * each selected project is opened read-only, judged against the current
 * project's device type and its presets listed, all of them selected.
 */
class PresetImportDialog : public QDialog
{
    Q_OBJECT

public:
    //! What the selected file offers.
    enum State {
        NoProject = 0,
        CannotOpen = 1,
        UnreadableFormat = 2,
        IncompatibleType = 3,
        ConvertibleType = 4,
        SameType = 5,
    };

    PresetImportDialog(const Tebik::DeviceConfigRepo *repository, int currentDeviceTypeId,
                       const QString &startDirectory, QWidget *parent = nullptr);
    ~PresetImportDialog() override;

    QString selectedFile() const;
    //! Preset ids (in the source project) of the selected rows.
    QSet<int> selectedPresetIds() const;
    Tebil::DbManager *sourceProject() const { return mSource.get(); }
    State state() const { return mState; }
    //! The selected project's presets can be imported.
    bool canImport() const { return mSource && (mState == ConvertibleType || mState == SameType); }

    QFileDialog *fileBrowser() const { return mBrowser; }
    QLabel *infoLabel() const { return mInfo; }
    QListView *presetList() const { return mPresetList; }
    //! The browser's own accept button, "Import Presets".
    QPushButton *importButton() const;

    void onCurrentChanged(const QString &path);
    void updateState();

private:
    void onBrowserAccepted();
    State deriveState() const;

    const Tebik::DeviceConfigRepo *mRepository;
    int mCurrentDeviceTypeId;
    std::unique_ptr<Tebil::DbManager> mSource;
    QFileDialog *mBrowser;
    QLabel *mInfo;
    QListView *mPresetList;
    State mState = NoProject;
};
