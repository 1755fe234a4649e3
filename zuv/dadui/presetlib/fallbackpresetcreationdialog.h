#pragma once

#include "zuv/dad/presetlib/fallbackpresetsettings.h"

#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTextBrowser;
class QVBoxLayout;

namespace Tebil {
class BeamLoudspeakerSystemObject;
class FallbackPresetGenerator;
class PresetObject;
class PresetsSystemModel;
class ScenarioDbManager;
struct FailureMode;
} // namespace Tebil

namespace Zuv::Dad {

/*!
 * Computes the fallback presets of one beam preset of a beam-steered system:
 * checks the preset's beam-steering settings, lets the user choose failure
 * groups, runs one generator per failure mode, one after another, with the
 * simulation off, and stores each result as a fallback of the preset. Used
 * once, modally; everything it makes is stored when it closes.
 */
class FallbackPresetCreationDialog : public QDialog
{
    Q_OBJECT

public:
    enum Mode { Setup = 0, NotReady = 1, Computing = 2, Report = 3 };

    FallbackPresetCreationDialog(Tebil::ScenarioDbManager *manager, Tebil::BeamLoudspeakerSystemObject *speaker,
                                 Tebil::PresetObject *preset, QWidget *parent = nullptr);
    //! A run still going is cancelled first, so the speaker and the simulation get their state back.
    ~FallbackPresetCreationDialog() override;

    Mode mode() const { return mMode; }
    const FallbackReadinessCheck &readinessCheck() const { return mCheck; }
    //! Closing by the window frame or Escape during a run cancels it before the dialog closes.
    void reject() override;

protected:
    //! One generator of the run; tests give runs that end on demand.
    virtual Tebil::FallbackPresetGenerator *makeGenerator(const Tebil::FailureMode &failureMode);

private:
    void buildForm();
    void addGroupCheckboxes();
    void createFallbacks();
    void startNextGenerator();
    void onGeneratorFinished();
    void onGeneratorFailed(const QString &errorMessage);
    void onGeneratorProgress();
    void cancelCreation();
    void showReport();
    void showCancelledReport();
    void setMode(Mode mode);

    Tebil::ScenarioDbManager *mManager;
    Tebil::PresetsSystemModel *mPresetsModel;
    QPointer<Tebil::BeamLoudspeakerSystemObject> mSpeaker;
    Tebil::SpeakerSystemDescription::Setup mSetup;
    QPointer<Tebil::PresetObject> mPreset;
    QMap<QString, QStringList> mSelectedGroups;
    Mode mMode = Setup;
    QList<Tebil::FallbackPresetGenerator *> mGenerators;
    int mCurrentIndex = -1;
    int mCreatedCount = 0;
    int mFailedCount = 0;
    bool mCancelled = false;
    bool mSimulationWasOn = false;
    FallbackReadinessCheck mCheck;

    QStackedWidget *mStack = nullptr;
    QWidget *mSetupPage = nullptr;
    QWidget *mComputingPage = nullptr;
    QWidget *mReportPage = nullptr;
    QVBoxLayout *mGroupCheckboxLayout = nullptr;
    QTextBrowser *mSettingsOverview = nullptr;
    QLabel *mProgressLabel = nullptr;
    QProgressBar *mProgressBar = nullptr;
    QLabel *mReportLabel = nullptr;
    QPushButton *mCreateButton = nullptr;
    QPushButton *mCloseButton = nullptr;
    QPushButton *mCancelButton = nullptr;
};

} // namespace Zuv::Dad
