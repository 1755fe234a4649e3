#pragma once

#include "zuv/dad/beamsteeringnames.h"
#include "zuv/dad/beamsteeringpriority.h"

#include "tebil/scenario/beam/optimizerparams.h"

#include "zuv/dadui/beamsteering/mom2analyser.h"

#include "tebik/widgets/overlays/wintaskbarbutton.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTimer>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSlider;
class QStackedWidget;
class QTabWidget;

namespace Tebik {
class EmptyRoomHint;
class ExtendedBusyAnimation;
class LedIndicator;
class ProgressAnimation;
class RowWiseHoverTableView;
} // namespace Tebik

namespace Tebil {
class BeamLoudspeakerSystemObject;
class BeamsteeringAlgoMom;
class BeamsteeringArray;
class ListenerAreaObject;
class ListenerObjectsModel;
class Scenario;
class ScenarioDbManager;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class AudienceInSightOfSpeakerModel;
class BeamsteeringAreaModel;
class BeamsteeringSharedViewState;
class BeamsteeringSideView;
class BeamsteeringTopView;
class BsdAreaDistributionPlot;
class DirectivityPlot;
class OptimizerSettingsGroup;

/*!
 * The window in which the user designs the beam of one beam loudspeaker
 * system: a role for every area in sight, the level decay, the algorithm and
 * the priority between level and contrast; it runs the optimiser with
 * progress and cancel, shows the result in the side and top maps, the SPL
 * distribution and the directivity, and writes the FIRs and the beam blob
 * into the system's beam preset.
 *
 * The optimiser works on its own copy of the array the views show; a result
 * is adopted only while that array is still the current one.
 */
class BeamsteeringDialog : public QDialog
{
    Q_OBJECT

public:
    //! The beam filters relative to the settings.
    enum SyncState { Off = 0, Computing = 1, InSync = 2, OutOfSync = 3 };
    Q_ENUM(SyncState)

    //! Duration of one fade of the out-of-sync indicator, ms.
    static constexpr int OutOfSyncFadeMs = 1000;
    static constexpr int ArrayBuildDelayMs = 50;
    static constexpr int ProgressPollMs = 100;

    BeamsteeringDialog(Tebil::ScenarioDbManager *manager, QWidget *parent = nullptr);
    ~BeamsteeringDialog() override;

    //! Binds the system (if another) and brings the window up.
    void openFor(QObject *system);
    //! Binds the dialog to a beam loudspeaker system, or to none.
    void setSpeaker(QObject *system);

    void accept() override;
    void reject() override;
    void setVisible(bool visible) override;

    // Display texts of stored set-ups, in this window's translation context.
    static QString algorithmName(int code) { return Zuv::Dad::algorithmName(code); }
    static QString levelDecayName(int code) { return Zuv::Dad::levelDecayName(code); }
    static QString priorityText(int priority) { return Zuv::Dad::priorityText(priority); }
    static QString virtualAreasText(bool ceiling, bool floor, bool wall)
    {
        return Zuv::Dad::virtualAreasText(ceiling, floor, wall);
    }

    // What the window holds, for its hosts and tests.
    Tebil::BeamLoudspeakerSystemObject *speaker() const;
    SyncState syncState() const { return mSyncState; }
    bool isArrayReady() const { return mArrayReady; }
    bool isResultStale() const { return mResultStale; }
    const std::shared_ptr<Tebil::BeamsteeringArray> &array() const { return mArray; }
    Tebil::BeamsteeringAlgoMom *algorithmDriver() const { return mAlgo; }
    BeamsteeringAreaModel *areaModel() const { return mAreaModel; }
    AudienceInSightOfSpeakerModel *areasInSight() const { return mAreasInSight; }
    Mom2Analyser *analyser() const { return mAnalyser; }
    OptimizerSettingsGroup *settingsGroup() const { return mSettings; }
    Tebik::ProgressAnimation *progressAnimation() const { return mProgressAnimation; }
    Tebik::ExtendedBusyAnimation *busyAnimation() const { return mBusyAnimation; }
    QTimer *progressTimer() { return &mProgressTimer; }
    QTimer *buildTimer() { return &mBuildTimer; }

    // The optimiser settings.
    Tebil::Mom::OptimizerParams readOptimizerParams() const;
    void showOptimizerParams();
    void pushOptimizerParams();
    void applyAlgorithmPreset();
    void selectAlgorithm(int code);
    int algorithm() const;
    int levelDecay() const;
    PriorityPolicy priorityPolicy() const;
    void updatePrioritySlider();

Q_SIGNALS:
    //! The optimiser's progress (0..1) for a taskbar button.
    void progressChanged(double value, Tebik::WinProgressState state);

private:
    //! Hidden, the advanced settings' width goes to the views.
    void holdTheSettingsRoom();
    void buildForm();
    void connectSignals();
    QWidget *buildMomSettings();
    QWidget *buildAreaSettings();

    void setSyncState(SyncState state);
    //! Shows why a run failed; an empty text hides the message.
    void showFailure(const QString &failure);
    //! InSync becomes OutOfSync; any other state stays.
    void markOutOfSync();
    void updateSyncIndicator();
    void updateApplyButtons();

    void restoreFromBeamBlob();
    void refreshAreas();
    void rebuildArray();
    void startArrayBuild();
    void onArrayBuilt();
    void runMom();
    void recomputeFir();
    void onComputationFinished();
    void onComputationCancelled();
    void resetBeam();
    //! The definition's filters on the array; false (with a warning) when they do not fit it.
    bool resetArrayFilters();
    void onCancelRequested();
    void onAlgorithmStateChanged();
    void updateProgress();
    void apply();
    void storeBeamBlob();
    void onSpeakerChanged(const QString &column);
    void onComponentChanged();
    void onAreasDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QVector<int> &roles);
    void onTabChanged();
    void updateOutOfSightMessage();
    void updateAreasHint();
    void updateTitle();
    void syncStateFromSpeaker();
    bool isTwoDimensional() const;
    void unbind();

    void onSettingChanged();
    void onFirizationSettingChanged();
    void onSpacingChanged();
    void onAlgorithmChanged();
    void onPriorityChanged();

    Tebil::ScenarioDbManager *mManager;
    BeamsteeringSharedViewState *mViewState;
    Tebil::ListenerObjectsModel *mListenerModel;
    Tebil::Scenario *mScenario;
    AudienceInSightOfSpeakerModel *mAreasInSight;
    BeamsteeringAreaModel *mAreaModel;
    Tebil::BeamsteeringAlgoMom *mAlgo;
    // Beside the dialog, under its parent; it reads the driver, so it goes with the dialog.
    QPointer<Mom2Analyser> mAnalyser;
    QPointer<Tebil::BeamLoudspeakerSystemObject> mSpeaker;
    QFutureWatcher<std::shared_ptr<Tebil::BeamsteeringArray>> mArrayWatcher;
    std::shared_ptr<Tebil::BeamsteeringArray> mArray;
    QTimer mBuildTimer;
    QTimer mProgressTimer;
    Tebik::ExtendedBusyAnimation *mBusyAnimation;
    Tebik::ProgressAnimation *mProgressAnimation;
    QList<QPair<Tebil::ListenerAreaObject *, double>> mCachedSoundAreas;
    bool mResultStale = true;
    SyncState mSyncState = Off;
    bool mArrayReady = false;
    bool mPriorityKept = false;
    bool mUpdatingUi = false;

    // The form.
    QTabWidget *mTabWidget = nullptr;
    QWidget *mTabTopView = nullptr;
    QWidget *mTabAreaDistribution = nullptr;
    BeamsteeringSideView *mSideView = nullptr;
    BeamsteeringTopView *mTopView = nullptr;
    BsdAreaDistributionPlot *mAreaDistributionPlot = nullptr;
    DirectivityPlot *mDirectivityPlot = nullptr;
    OptimizerSettingsGroup *mSettings = nullptr;
    //! What the advanced settings scroll in; shown with them.
    QScrollArea *mSettingsPage = nullptr;
    QComboBox *mSplDistributionBox = nullptr;
    QComboBox *mQualityBox = nullptr;
    QSlider *mContrastSlider = nullptr;
    Tebik::LedIndicator *mStateIndicator = nullptr;
    QPushButton *mResetBeamButton = nullptr;
    QPushButton *mRunOptimizerButton = nullptr;
    QPushButton *mAdvancedButton = nullptr;
    Tebik::RowWiseHoverTableView *mAreasTable = nullptr;
    QLabel *mExtraAreasMsg = nullptr;
    Tebik::EmptyRoomHint *mAreasHint = nullptr;
    //! Why the last run ended without filters; hidden while there is nothing to tell.
    QLabel *mFailureMsg = nullptr;
    QStackedWidget *mVirtAreaWidget = nullptr;
    QWidget *mVirtAreaPage1D = nullptr;
    QWidget *mVirtAreaPage2D = nullptr;
    QCheckBox *mMuteCeiling = nullptr;
    QCheckBox *mMuteFloor = nullptr;
    QCheckBox *mMuteWall = nullptr;
    QCheckBox *mSuppressSideLobesBox = nullptr;
    QPushButton *mApplyButton = nullptr;
    QPushButton *mOkButton = nullptr;
    QPushButton *mCancelButton = nullptr;
};

} // namespace Dad
} // namespace Zuv
