#pragma once

#include "zuv/dadui/deviceeditor/deviceeditorpane.h"

#include "tebik/preset/tree/tiaddr.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolBox;
class QVBoxLayout;

namespace Tebik {
class DeviceConfigRepo;
class DynamicEqTableModel;
class FixedRelativeColumnSizeTableView;
class VoltageEditor;
} // namespace Tebik

namespace Tebil {
class VirtualMatrixObject;
} // namespace Tebil

namespace Zuv::Dad {

/*!
 * The EQ of one virtual-matrix output channel, with the system input voltage
 * and digital level that the simulated excitation gives it.
 */
class VirtualMatrixChannelEditor : public QWidget
{
    Q_OBJECT

public:
    explicit VirtualMatrixChannelEditor(QWidget *parent = nullptr);
    ~VirtualMatrixChannelEditor() override;

    void init(const Tebik::DeviceConfigRepo *repository, Tebil::Simulation *simulation);
    void setChannel(Tebil::VirtualMatrixObject *owner, const Tebik::TIAddr &channel);
    int channelIndex() const { return mChannel; }
    Tebik::DynamicEqTableModel *model() const { return mModel; }

    QStackedWidget *voltageStack() const { return mVoltageStack; }
    Tebik::VoltageEditor *voltageDisplay() const { return mVoltageDisplay; }
    QDoubleSpinBox *digitalSignalBox() const { return mDigitalSignalBox; }
    QPushButton *addEqButton() const { return mAddEqButton; }

Q_SIGNALS:
    void eqElementHovered(int eqId);

private:
    void updateSignalDisplays();
    void updateAddEnabled();

    QStackedWidget *mVoltageStack;
    Tebik::VoltageEditor *mVoltageDisplay;
    QLineEdit *mNoVoltage;
    QDoubleSpinBox *mDigitalSignalBox;
    Tebik::FixedRelativeColumnSizeTableView *mTable;
    QPushButton *mAddEqButton;
    Tebik::DynamicEqTableModel *mModel;
    QPointer<Tebil::VirtualMatrixObject> mOwner;
    Tebil::Simulation *mSimulation = nullptr;
    int mChannel = -1;
    const QList<double> mWidths{0.09, 0.3, 0.22, 0.15, 0.15, 0.09};
};

/*!
 * The virtual matrix's output channels, one page each titled after the
 * automatic EQ of that row. A rebuild asked for while the scenario is in a
 * transition runs once the transition is over.
 */
class VmPresetEditor : public DeviceEditorPane
{
    Q_OBJECT

public:
    explicit VmPresetEditor(QWidget *parent = nullptr);
    ~VmPresetEditor() override;

    void init(Tebil::Simulation *simulation, Tebil::ScenarioDbManager *manager);
    void setVirtualMatrix(Tebil::VirtualMatrixObject *object);
    Tebik::EqTableModel *currentEqModel() const;

    void setObject(Tebil::DeviceObject *object) override;
    Tebik::EqTableModel *currentEq() const override { return currentEqModel(); }

    QToolBox *toolBox() const { return mToolBox; }
    const QList<VirtualMatrixChannelEditor *> &pages() const { return mPages; }

private:
    void rebuild();
    void updatePageIcons();

    QPointer<Tebil::VirtualMatrixObject> mObject;
    QPointer<QObject> mConnectedPreset;
    QVBoxLayout *mLayout;
    QToolBox *mToolBox;
    QList<VirtualMatrixChannelEditor *> mPages;
    Tebil::Simulation *mSimulation = nullptr;
    Tebil::ScenarioDbManager *mManager = nullptr;
    bool mRebuildPending = false;
};

} // namespace Zuv::Dad
