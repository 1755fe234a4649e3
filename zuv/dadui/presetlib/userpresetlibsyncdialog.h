#pragma once

#include "tebil/scenario/presets/presetlibplan.h"

#include "tebik/device/requests/abstractrequest.h"

#include <QDialog>
#include <QPointer>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace Tebil {
class AbstractMappedDevice;
class LocalUserPresetModel;
class UserPresetLibSyncRequest;
} // namespace Tebil

namespace Zuv::Dad {

/*!
 * Replaces the whole user preset library of the mapped device's physical
 * device with the local presets the scenario keeps for the scenario device,
 * their fallback presets and the fallback mappings. The plan is made when
 * the dialog opens; the setup page says what will be sent or why nothing
 * can be, the progress page follows the one request that does the work, and
 * the report page tells how it ended.
 */
class UserPresetLibSyncDialog : public QDialog
{
    Q_OBJECT

public:
    enum RunState { Idle = 0, Running = 1, Done = 2 };
    Q_ENUM(RunState)

    //! Why no plan could be made, as the setup page words it.
    struct Refusal
    {
        QString title;
        QString message;
    };

    UserPresetLibSyncDialog(Tebil::LocalUserPresetModel *localModel, Tebil::AbstractMappedDevice *mapped,
                            QWidget *parent = nullptr);
    ~UserPresetLibSyncDialog() override;

    RunState runState() const { return mRunState; }
    //! Refused while the sync runs, like closing the window.
    void reject() override;

    static Refusal refusalOf(const Tebil::Dad::PresetLibPlanError &error);
    //! The progress text of a phase of the sync request.
    static QString phaseText(int phase);
    //! The phase as a failure report names it.
    static QString phaseName(int phase);
    //! Why the request failed, as the report says it; code is the status of the failed step.
    static QString reasonText(Tebik::AbstractRequest::FailureReason reason, quint16 code);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildForm();
    void validate(Tebil::LocalUserPresetModel *localModel);
    void fillSetupPage();
    void start();
    void cancel();
    void showProgress();
    void showSuccess();
    void showFailure(int failedPhase, Tebik::AbstractRequest::FailureReason reason, quint16 code);
    void showReport(const char *icon, const QString &title, const QString &message);
    bool isRequestRunning() const;

    QPointer<Tebil::AbstractMappedDevice> mMapped;
    std::optional<Tebil::Dad::PresetLibPlan> mPlan;
    Refusal mRefusal;
    QPointer<Tebil::UserPresetLibSyncRequest> mRequest;
    RunState mRunState = Idle;
    int mShownPhase = 0;

    QStackedWidget *mStack = nullptr;
    QWidget *mSummary = nullptr;
    QLabel *mRegularCount = nullptr;
    QLabel *mFallbackCount = nullptr;
    QLabel *mComponentCount = nullptr;
    QLabel *mErrorLabel = nullptr;
    QPushButton *mStartButton = nullptr;
    QLabel *mPhaseLabel = nullptr;
    QProgressBar *mProgressBar = nullptr;
    QLabel *mResultIcon = nullptr;
    QLabel *mResultTitle = nullptr;
    QLabel *mResultMessage = nullptr;
};

} // namespace Zuv::Dad
