/*
 * Shows the scenario's routes in a sortable table and offers a form of four combos that adds a new
 * one. The table and both device combos look at the scenario's models through proxies, so sorting
 * and filtering leave the source models untouched. Choosing a device refills its port combo, and
 * each refill or port change decides anew whether Add is enabled. Adding goes straight to the
 * routing model, while edits and removals in the table run through the delegate.
 */
#include "zuv/dadui/routing/routingeditor.h"

#include "zuv/dadui/routing/routingtabledelegate.h"

#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/devices/routingmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"

#include "tebik/preset/util/exception.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace Zuv::Dad {

namespace {

//! The devices that can be the source (mode 0) or the target (mode 1) of a route.
class SocketDevicesModel : public QSortFilterProxyModel
{
public:
    // The mode is stored before the source model is set, because the filter reads it for each row.
    // The source model is only borrowed.
    SocketDevicesModel(Tebil::DevicesModel *devices, int mode, QObject *parent)
        : QSortFilterProxyModel(parent)
        , mMode(mode)
    {
        setSourceModel(devices);
    }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &) const override
    {
        // The row is one of the source model, not of the proxy, so it can be used directly to
        // fetch the device. Rows without a device object are hidden.
        auto *devices = qobject_cast<Tebil::DevicesModel *>(sourceModel());
        Tebil::DeviceObject *device = devices ? devices->deviceObjectAt(sourceRow) : nullptr;
        if (!device)
            return false;
        switch (mMode) {
        case 0:
            // A device with both inputs and outputs passes in both modes and so appears in both
            // device combos.
            return !device->outPortIds().isEmpty();
        case 1:
            return !device->inPortIds().isEmpty();
        default:
            return false;
        }
    }

private:
    int mMode;
};

Tebil::DeviceObject *routingEditorDeviceOf(const QComboBox *box)
{
    // With nothing selected the data is an invalid variant, which casts to a null pointer; callers
    // test for that.
    return qvariant_cast<Tebil::DeviceObject *>(box->currentData(Tebil::DevicesModel::DeviceObjectRole));
}

QComboBox *routingEditorCombo(const char *name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

} // namespace

// The manager must not be null, as both models are taken from it here. They are kept as plain
// pointers and not owned.
RoutingEditor::RoutingEditor(Tebil::ScenarioDbManager *manager, QWidget *parent)
    : QWidget(parent)
    , mRouting(manager->routingModel())
    , mDevices(manager->devicesModel())
{
    buildForm();

    mTableModel = new QSortFilterProxyModel(this);
    mTableModel->setSourceModel(mRouting);
    mTable->setModel(mTableModel);
    // The view does not take ownership of a delegate, so the table is also passed as its parent.
    mTable->setItemDelegate(new RoutingTableDelegate(mTable));
    // Columns are hidden by number, so a change to the routing model's column order has to be
    // followed here. Column 0 still serves as the initial sort key although it is not seen.
    mTable->setColumnHidden(0, true);
    mTable->setColumnHidden(5, true);
    QHeaderView *header = mTable->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    // Has to follow the call for all sections, which would otherwise set column 6 back to
    // stretching.
    header->setSectionResizeMode(6, QHeaderView::ResizeToContents);
    // Routes in the order they were made until the user sorts by a column.
    header->setSortIndicator(0, Qt::AscendingOrder);
    // Switching sorting on sorts at once by the current indicator, which is why the indicator is
    // set before it.
    mTable->setSortingEnabled(true);

    mOutDevBox->setModel(new SocketDevicesModel(mDevices, 0, this));
    mOutDevBox->setModelColumn(2);
    mInDevBox->setModel(new SocketDevicesModel(mDevices, 1, this));
    mInDevBox->setModelColumn(2);

    connect(mOutDevBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { fillPorts(mOutDevBox, mOutPortBox, true); });
    connect(mInDevBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { fillPorts(mInDevBox, mInPortBox, false); });
    // The device combos need no such connection: fillPorts ends with the same check.
    for (QComboBox *ports : {mOutPortBox, mInPortBox})
        connect(ports, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &RoutingEditor::updateAddEnabled);
    connect(mAddButton, &QPushButton::clicked, this, &RoutingEditor::addConnection);

    // The combos chose their first device when their models were set, before the signals were
    // connected, so the port combos are filled by hand once.
    fillPorts(mOutDevBox, mOutPortBox, true);
    fillPorts(mInDevBox, mInPortBox, false);
}

RoutingEditor::~RoutingEditor() = default;

void RoutingEditor::buildForm()
{
    setObjectName(QStringLiteral("Zuv__Dad__RoutingEditor"));
    resize(400, 595);
    auto *column = new QVBoxLayout(this);

    mTable = new QTableView(this);
    mTable->setObjectName(QStringLiteral("routingTable"));
    mTable->setFocusPolicy(Qt::NoFocus);
    // Together with the missing selection this lets a plain click open a port combo, with no need
    // to select the row first.
    mTable->setEditTriggers(QAbstractItemView::AllEditTriggers);
    mTable->setSelectionMode(QAbstractItemView::NoSelection);
    mTable->setProperty("hasHeader", true);
    mTable->verticalHeader()->hide();
    mTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    mTable->verticalHeader()->setMinimumSectionSize(24);
    mTable->verticalHeader()->setDefaultSectionSize(24);
    column->addWidget(mTable);

    // A developer page: its texts stay as they are.
    auto *group = new QGroupBox(QStringLiteral("New Connection"), this);
    group->setObjectName(QStringLiteral("groupBox"));
    auto *grid = new QGridLayout(group);
    mOutDevBox = routingEditorCombo("outDevBox", group);
    mOutPortBox = routingEditorCombo("outPortBox", group);
    mInDevBox = routingEditorCombo("inDevBox", group);
    mInPortBox = routingEditorCombo("inPortBox", group);
    auto *arrow = new QLabel(QStringLiteral("->"), group);
    arrow->setObjectName(QStringLiteral("label_2"));
    arrow->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    grid->addWidget(mOutDevBox, 0, 0);
    grid->addWidget(mOutPortBox, 0, 1);
    grid->addWidget(arrow, 0, 2);
    grid->addWidget(mInDevBox, 0, 3);
    grid->addWidget(mInPortBox, 0, 4);
    mAddButton = new QPushButton(Tebik::themedIcon(QStringLiteral("circle-add"), 0), QStringLiteral("Add"), group);
    mAddButton->setObjectName(QStringLiteral("addButton"));
    // Stays off until updateAddEnabled finds a choice in all four combos.
    mAddButton->setEnabled(false);
    grid->addWidget(mAddButton, 1, 0, 1, 5);
    column->addWidget(group);
}

void RoutingEditor::fillPorts(QComboBox *deviceBox, QComboBox *portBox, bool outputs)
{
    // Clearing and filling emit currentIndexChanged by themselves. The first item added to an
    // empty combo becomes current, so a device with three ports ends up with port 0 chosen.
    portBox->clear();
    if (Tebil::DeviceObject *device = routingEditorDeviceOf(deviceBox)) {
        const QStringList ports = outputs ? device->outPortIds() : device->inPortIds();
        for (const QString &port : ports)
            portBox->addItem(port, port);
    }
    // Needed for the case without signals: an empty combo that stays empty reports no index
    // change.
    updateAddEnabled();
}

void RoutingEditor::updateAddEnabled()
{
    bool complete = true;
    // An index of -1 means no choice. With an output device and port chosen but no input device
    // the indexes are 0, 0, -1, -1, and the button is disabled.
    for (const QComboBox *box : {mOutDevBox, mOutPortBox, mInDevBox, mInPortBox})
        complete = complete && box->currentIndex() >= 0;
    mAddButton->setEnabled(complete);
}

void RoutingEditor::addConnection()
{
    Tebil::DeviceObject *source = routingEditorDeviceOf(mOutDevBox);
    Tebil::DeviceObject *target = routingEditorDeviceOf(mInDevBox);
    const QString outPort = mOutPortBox->currentData().toString();
    const QString inPort = mInPortBox->currentData().toString();
    // The button's check looks at indexes only; this one looks at the data, so an entry without a
    // device or with an empty port id adds nothing.
    if (!source || !target || outPort.isEmpty() || inPort.isEmpty())
        return;
    // An exception must not leave a slot and run through Qt's event loop, so a refused route ends
    // as a log entry and the form keeps its choices.
    try {
        mRouting->addRoute(source, outPort, target, inPort);
    } catch (const Tebik::Exception &e) {
        qCritical() << "Adding the route failed:" << e.message();
    }
}

} // namespace Zuv::Dad
