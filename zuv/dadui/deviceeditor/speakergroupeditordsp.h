#pragma once

#include "zuv/dadui/deviceeditor/deviceeditorpane.h"

#include <QPointer>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace Tebik {
class CautiousDoubleSpinBox;
class FixedRelativeColumnSizeTableView;
} // namespace Tebik

namespace Tebil {
class AutoEqsModel;
class SpeakerGroupObject;
} // namespace Tebil

namespace Zuv::Dad {

class WidgetModelConnector;

/*!
 * The DSP page of a speaker group: the beam filters, input FIR, input EQ and
 * input gain that its members share, each an editor while they agree and a
 * sync button while they differ.
 */
class SpeakerGroupEditorDsp : public DeviceEditorPane
{
    Q_OBJECT

public:
    SpeakerGroupEditorDsp(Tebil::ScenarioDbManager *manager, QWidget *parent = nullptr);
    ~SpeakerGroupEditorDsp() override;

    void setGroup(Tebil::SpeakerGroupObject *group);
    //! The group's EQ while its table shows; null otherwise.
    Tebik::EqTableModel *currentEqModel() const;

    void setObject(Tebil::DeviceObject *object) override;
    Tebik::EqTableModel *currentEq() const override { return currentEqModel(); }

    QStackedWidget *beamStack() const { return mBeamStack; }
    QStackedWidget *gainStack() const { return mGainStack; }
    QStackedWidget *eqStack() const { return mEqStack; }
    QLabel *firLabel() const { return mFirLabel; }
    QLabel *noAutoEqMessage() const { return mNoAutoEq; }
    QPushButton *resetFirButton() const { return mResetFir; }
    QPushButton *syncEqButton() const { return mSyncEq; }
    Tebik::CautiousDoubleSpinBox *gainBox() const { return mGainBox; }

private:
    void updateUi();
    void openSync(const QString &key);
    void requestAutoEq();

    Tebil::AutoEqsModel *mAutoEqs;
    QPointer<Tebil::SpeakerGroupObject> mGroup;
    Tebik::EqTableModel *mEqModel;
    WidgetModelConnector *mConnector;
    QLabel *mBeamLabel;
    QStackedWidget *mBeamStack;
    QStackedWidget *mGainStack;
    Tebik::CautiousDoubleSpinBox *mGainBox;
    QLabel *mFirLabel;
    QPushButton *mResetFir;
    QLabel *mNoAutoEq;
    QStackedWidget *mEqStack;
    QPushButton *mSyncEq;
    Tebik::FixedRelativeColumnSizeTableView *mEqTable;
};

} // namespace Zuv::Dad
