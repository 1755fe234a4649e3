#pragma once

#include "tebik/binpreset/cuscon/cusconvalues.h"
#include "tebik/widgets/overlays/glassoverlay.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QSignalTransition;
class QStackedWidget;
class QState;
class QStateMachine;
class QTableView;

namespace Tebik {
class CusConDefinition;
class Device;
} // namespace Tebik

namespace Tebil {
struct DeviceTypeExpert;
namespace Cus {
class AbstractCusCon;
class Manager;
class SubmissionModel;
} // namespace Cus
} // namespace Tebil

/*!
 * The panel over the creator that installs a controller on its devices:
 * after the user's confirmation it installs the definition, removes the
 * version it replaces, submits the initial values and reports the outcome,
 * offering a retry after a failed installation. The submission model does
 * the device work and is the panel's device table.
 */
class CusConDefinitionSubmitDialog : public Tebik::GlassOverlay
{
    Q_OBJECT

public:
    enum Result { CloseCreator = 0, BackToCreator = 1 };
    Q_ENUM(Result)

    //! Neither the manager nor the type source is owned; both must outlive the panel.
    CusConDefinitionSubmitDialog(Tebil::Cus::Manager *manager, const Tebil::DeviceTypeExpert *typeSource,
                                 QWidget *parent);
    ~CusConDefinitionSubmitDialog() override;

    /*!
     * Asks to install the definition on the devices. oldVersion is the
     * installed controller that the definition replaces, or null for a new
     * one; values, when given, are submitted once it is installed.
     */
    void submit(std::vector<Tebik::Device *> devices, std::unique_ptr<Tebik::CusConDefinition> definition,
                Tebil::Cus::AbstractCusCon *oldVersion, std::optional<Tebik::CusConValues> values);

    Tebil::Cus::SubmissionModel *model() const { return mModel; }

Q_SIGNALS:
    //! The controller is installed (fully, or without the old version's removal or the values).
    void completed();
    void finished(CusConDefinitionSubmitDialog::Result result);

private:
    void buildForm();
    void buildStates();
    void close(Result result);
    //! The definition's name is shown as plain text; only the warning list is rich text.
    void setMessage(const QString &text, bool alert, bool richText = false);
    QString definitionName() const;
    int deviceCount() const { return int(mDevices.size()); }
    QString queryMessage() const;
    QString summaryMessage() const;
    void enterFinal(const QString &text);

    Tebil::Cus::SubmissionModel *mModel;
    std::vector<Tebik::Device *> mDevices;
    std::shared_ptr<Tebik::CusConDefinition> mDefinition;
    QPointer<Tebil::Cus::AbstractCusCon> mOldVersion;
    std::optional<Tebik::CusConValues> mValues;
    bool mRetrying = false;
    bool mRestartPending = false;

    QLabel *mMsgLabel = nullptr;
    QTableView *mDevicesTable = nullptr;
    QStackedWidget *mButtonBoxStack = nullptr;
    QPushButton *mCloseButton = nullptr;
    QPushButton *mCancelButton = nullptr;
    QPushButton *mRetryButton = nullptr;
    QPushButton *mBackButton = nullptr;
    QPushButton *mQpCancelButton = nullptr;
    QPushButton *mQpOkButton = nullptr;

    QStateMachine *mMachine = nullptr;
    QState *mQuery = nullptr;
    QState *mInstalling = nullptr;
    QState *mSubmittingValues = nullptr;
    QState *mRemoving = nullptr;
    QState *mDone = nullptr;
    QState *mFailedAll = nullptr;
    QState *mFailedPartially = nullptr;
    QState *mOldNotRemoved = nullptr;
    QState *mValuesNotSubmitted = nullptr;
    QSignalTransition *mInstalledTransition = nullptr;
    QSignalTransition *mRemovedTransition = nullptr;
};
