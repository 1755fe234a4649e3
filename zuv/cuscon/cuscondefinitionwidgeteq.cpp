/*
 * Edits the band count of an EQ control and passes the control's connections to a
 * CusConChannelConnector. setDefinitionModel has to come first, because setControl returns at once
 * without a model. setControl then makes one row current, loads its connections and band count,
 * and refreshes the warning. A count changed by the user goes from the spin box through
 * onBandCountEdited into the definition model, guarded by mUpdating against counts that came from
 * there.
 */
#include "zuv/cuscon/cuscondefinitionwidgeteq.h"

#include "zuv/cuscon/cusconchannelconnector.h"

#include "tebil/cus/definitionmodel.h"
#include "tebil/cus/virtualcuscon.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QSpinBox>

CusConDefinitionWidgetEq::CusConDefinitionWidgetEq(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CusConDefinitionWidgetEq"));
    setWindowTitle(tr("Form"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    auto *bandsRow = new QHBoxLayout();
    bandsRow->setObjectName(QStringLiteral("horizontalLayout"));
    bandsRow->setContentsMargins(0, 0, 0, 5);
    auto *bandsLabel = new QLabel(tr("Number of EQ Bands"), this);
    bandsLabel->setObjectName(QStringLiteral("label"));
    bandsRow->addWidget(bandsLabel);
    mBandsBox = new QSpinBox(this);
    mBandsBox->setObjectName(QStringLiteral("nBandsBox"));
    // QSpinBox clamps to this range, so a model count of 0 is shown as 1. setControl does not
    // write the clamped number back.
    mBandsBox->setRange(1, 20);
    mBandsBox->setValue(3);
    bandsRow->addWidget(mBandsBox);
    mResetWarning = new QLabel(tr("Changing the number of EQ bands resets the values set on this EQ!"), this);
    mResetWarning->setObjectName(QStringLiteral("resetValueWarning"));
    mResetWarning->setWordWrap(true);
    mResetWarning->setProperty("isWarning", true);
    bandsRow->addWidget(mResetWarning);
    bandsRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(bandsRow, 0, 0, 1, 2);

    mConnector = new CusConChannelConnector(
        CusConChannelConnector::buildForm(this, grid, 1, QStringLiteral("horizontalLayout_2")), this);
    connect(mConnector, &CusConChannelConnector::replaceDeviceRequested, this,
            &CusConDefinitionWidgetEq::replaceDeviceRequested);
    // Connected after the initial value is set, so the 3 above does not reach onBandCountEdited.
    connect(mBandsBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &CusConDefinitionWidgetEq::onBandCountEdited);
}

CusConDefinitionWidgetEq::~CusConDefinitionWidgetEq() = default;

void CusConDefinitionWidgetEq::setDefinitionModel(Tebil::Cus::DefinitionModel *model,
                                                  Tebil::Cus::VirtualCusCon *cusCon,
                                                  Tebil::Cus::DeviceSelectionModel *devices)
{
    mModel = model;
    mCusCon = cusCon;
    mConnector->setDeviceSelection(devices);
    mConnector->setNamedDevices(model ? model->devicesInDescription() : nullptr);
    if (cusCon)
        connect(cusCon, &Tebil::Cus::VirtualCusCon::eqDefaultnessStateChanged, this,
                &CusConDefinitionWidgetEq::updateWarning);
}

void CusConDefinitionWidgetEq::setControl(int row)
{
    if (!mModel)
        return;
    const QModelIndex index = mModel->index(row, Tebil::Cus::DefinitionModel::NameColumn);
    if (!index.isValid())
        return;
    // The persistent index moves with its row when rows are inserted or removed above it, and
    // turns invalid when the row itself goes. The edit and warning methods test for that.
    mControl = index;
    setConnectionModel(mModel->connectionModel(row));
    // setValue emits valueChanged before it returns. Going from 3 to 5 bands by selecting another
    // control would otherwise write 5 to the model as if the user had edited it.
    mUpdating = true;
    mBandsBox->setValue(index.data(Tebil::Cus::DefinitionModel::NBandsRole).toInt());
    mUpdating = false;
    updateWarning();
}

void CusConDefinitionWidgetEq::setConnectionModel(Tebil::Cus::ConnectionModel *model)
{
    mConnector->setConnectionModel(model);
}

Tebil::Cus::ConnectionModel *CusConDefinitionWidgetEq::connectionModel() const
{
    return mConnector->connectionModel();
}

void CusConDefinitionWidgetEq::onBandCountEdited(int nBands)
{
    if (mUpdating || !mModel || !mControl.isValid())
        return;
    mModel->setData(mControl, nBands, Tebil::Cus::DefinitionModel::NBandsRole);
}

// Runs on every defaultness signal and after each control change, as a newly shown EQ may differ
// from the last one without any signal. Without a controller or a valid control the label keeps
// its visibility.
void CusConDefinitionWidgetEq::updateWarning()
{
    if (!mCusCon || !mControl.isValid())
        return;
    mResetWarning->setVisible(mCusCon->eqDiffersFromDefault(mControl.row()));
}
