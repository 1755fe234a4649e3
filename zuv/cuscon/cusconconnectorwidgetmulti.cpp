/*
 * Wraps one channel connector in a bare page widget: the constructor builds the form and the
 * connector, the setters and connectionModel() pass straight through to it, and its request to
 * replace a device goes out again as the page's own signal.
 */
#include "zuv/cuscon/cusconconnectorwidgetmulti.h"

#include "zuv/cuscon/cusconchannelconnector.h"

#include <QGridLayout>

namespace {

// Runs in the constructor's initialiser list, when the QWidget base is complete but mConnector is
// not yet set, so it works on the page alone. The connector becomes a child of the page, which
// deletes it.
CusConChannelConnector *buildMultiForm(QWidget *page)
{
    page->setObjectName(QStringLiteral("CusConConnectorWidgetMulti"));
    page->setWindowTitle(CusConConnectorWidgetMulti::tr("Form"));
    auto *grid = new QGridLayout(page);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    return new CusConChannelConnector(
        CusConChannelConnector::buildForm(page, grid, 0, QStringLiteral("horizontalLayout")), page);
}

} // namespace

CusConConnectorWidgetMulti::CusConConnectorWidgetMulti(QWidget *parent)
    : QWidget(parent)
    , mConnector(buildMultiForm(this))
{
    connect(mConnector, &CusConChannelConnector::replaceDeviceRequested, this,
            &CusConConnectorWidgetMulti::replaceDeviceRequested);
}

CusConConnectorWidgetMulti::~CusConConnectorWidgetMulti() = default;

void CusConConnectorWidgetMulti::setDeviceSelection(Tebil::Cus::DeviceSelectionModel *devices)
{
    mConnector->setDeviceSelection(devices);
}

void CusConConnectorWidgetMulti::setNamedDevices(QAbstractItemModel *named)
{
    mConnector->setNamedDevices(named);
}

void CusConConnectorWidgetMulti::setConnectionModel(Tebil::Cus::ConnectionModel *model)
{
    mConnector->setConnectionModel(model);
}

Tebil::Cus::ConnectionModel *CusConConnectorWidgetMulti::connectionModel() const
{
    return mConnector->connectionModel();
}
