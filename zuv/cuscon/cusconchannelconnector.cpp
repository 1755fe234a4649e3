#include "zuv/cuscon/cusconchannelconnector.h"

#include "tebil/cus/channeloverview.h"
#include "tebil/cus/connectionmodel.h"
#include "tebil/cus/cusconchannelsortfiltermodel.h"
#include "tebik/device/device.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/tables/fancytabledelegate.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>

using Tebil::Cus::ChannelOverview;
using Tebil::Cus::ConnectionModel;

QIcon cusConIcon(const QString &name)
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style ? style->icon(name, 0) : QIcon();
}

namespace {

QTableView *makeConnectorTable(QWidget *page, const QString &name)
{
    auto *table = new QTableView(page);
    table->setObjectName(name);
    table->setProperty("joinWithBelow", false);
    table->setProperty("hasHeader", true);
    table->horizontalHeader()->setVisible(true);
    table->horizontalHeader()->setCascadingSectionResizes(true);
    table->verticalHeader()->setVisible(false);
    table->setItemDelegate(new Tebik::FancyTableDelegate(table));
    return table;
}

} // namespace

void showReplaceDeviceMenu(QWidget *anchor, const QPoint &pos, std::uint32_t uniqueId,
                           const std::function<void(std::uint32_t)> &receiver)
{
    auto *menu = new QMenu(anchor);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *action = menu->addAction(CusConChannelConnector::tr("Replace Device in Custom Controller"));
    QObject::connect(action, &QAction::triggered, anchor, [receiver, uniqueId] { receiver(uniqueId); });
    menu->popup(anchor->mapToGlobal(pos));
}

CusConChannelConnector::Form CusConChannelConnector::buildForm(QWidget *page, QGridLayout *grid, int firstRow,
                                                                const QString &availableRowName)
{
    Form form;
    form.availableRow = new QHBoxLayout();
    form.availableRow->setObjectName(availableRowName);
    auto *availableLabel = new QLabel(tr("Available Channels"), page);
    availableLabel->setObjectName(QStringLiteral("label_3"));
    form.availableRow->addWidget(availableLabel);
    form.availableRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    form.showInactiveBox = new QCheckBox(tr("show inactive"), page);
    form.showInactiveBox->setObjectName(QStringLiteral("showInactiveBox"));
    form.showInactiveBox->setProperty("secondary", true);
    form.availableRow->addWidget(form.showInactiveBox);
    grid->addLayout(form.availableRow, firstRow, 0);

    auto *connectedLabel = new QLabel(tr("Connected Channels"), page);
    connectedLabel->setObjectName(QStringLiteral("label_2"));
    grid->addWidget(connectedLabel, firstRow, 1);

    form.channelsTable = makeConnectorTable(page, QStringLiteral("channelsTable"));
    form.connsTable = makeConnectorTable(page, QStringLiteral("connsTable"));
    form.connsTable->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->addWidget(form.channelsTable, firstRow + 1, 0);
    grid->addWidget(form.connsTable, firstRow + 1, 1);

    form.addAllButton = new QPushButton(cusConIcon(QStringLiteral("circle-add")), tr("Add All"), page);
    form.addAllButton->setObjectName(QStringLiteral("addAllButton"));
    form.removeAllButton = new QPushButton(cusConIcon(QStringLiteral("circle-remove")), tr("Remove All"), page);
    form.removeAllButton->setObjectName(QStringLiteral("removeAllButton"));
    grid->addWidget(form.addAllButton, firstRow + 2, 0);
    grid->addWidget(form.removeAllButton, firstRow + 2, 1);
    return form;
}

CusConChannelConnector::CusConChannelConnector(const Form &form, QWidget *page)
    : QObject(page)
    , mForm(form)
{
    connect(mForm.connsTable, &QWidget::customContextMenuRequested, this,
            &CusConChannelConnector::showConnectionMenu);
    connect(mForm.addAllButton, &QPushButton::clicked, this, &CusConChannelConnector::addAll);
    connect(mForm.removeAllButton, &QPushButton::clicked, this, &CusConChannelConnector::removeAll);
    updateButtons();
}

CusConChannelConnector::~CusConChannelConnector() = default;

ConnectionModel *CusConChannelConnector::connectionModel() const
{
    return mConnectionModel;
}

void CusConChannelConnector::sizeColumns(QTableView *table)
{
    table->setColumnHidden(ChannelOverview::FreeEqsColumn, true);
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
}

void CusConChannelConnector::setDeviceSelection(Tebil::Cus::DeviceSelectionModel *devices)
{
    QWidget *page = mForm.connsTable->parentWidget();
    mOverview = new ChannelOverview(devices, page);
    mAvailable = new Tebil::Cus::CusConChannelSortFilterModel(mOverview, page);
    mAvailable->setConnectionModel(mConnectionModel);
    mForm.channelsTable->setModel(mAvailable);
    sizeColumns(mForm.channelsTable);
    connect(mOverview, &ChannelOverview::addChannelRequested, this, [this](Tebik::Device *device, Tebik::TIAddr addr) {
        if (mConnectionModel && device)
            mConnectionModel->addConnection({device->uniqueId(), addr});
    });
    connect(mAvailable, &QAbstractItemModel::rowsInserted, this, &CusConChannelConnector::updateButtons);
    connect(mAvailable, &QAbstractItemModel::rowsRemoved, this, &CusConChannelConnector::updateButtons);
    connect(mAvailable, &QAbstractItemModel::modelReset, this, &CusConChannelConnector::updateButtons);
    connect(mForm.showInactiveBox, &QCheckBox::toggled, mAvailable,
            &Tebil::Cus::CusConChannelSortFilterModel::setShowInactive);
    updateButtons();
}

void CusConChannelConnector::setConnectionModel(ConnectionModel *model)
{
    if (model && model == mConnectionModel)
        return;
    for (const QMetaObject::Connection &c : qAsConst(mModelConnections))
        disconnect(c);
    mModelConnections.clear();
    mConnectionModel = model;
    if (mOverview)
        mOverview->setConnectionModel(model);
    if (mAvailable)
        mAvailable->setConnectionModel(model);

    QItemSelectionModel *previousSelection = mForm.connsTable->selectionModel();
    mForm.connsTable->setModel(model);
    if (previousSelection)
        previousSelection->deleteLater();
    if (model) {
        sizeColumns(mForm.connsTable);
        mModelConnections << connect(model, &QAbstractItemModel::rowsInserted, this, &CusConChannelConnector::updateButtons)
                          << connect(model, &QAbstractItemModel::rowsRemoved, this, &CusConChannelConnector::updateButtons)
                          << connect(model, &QAbstractItemModel::modelReset, this, &CusConChannelConnector::updateButtons)
                          // A removed control takes its connections with it: both tables empty.
                          << connect(model, &QObject::destroyed, this, &CusConChannelConnector::updateButtons);
    }
    updateButtons();
}

void CusConChannelConnector::updateButtons()
{
    const int available = mAvailable ? mAvailable->rowCount() : 0;
    const int connected = mConnectionModel ? mConnectionModel->rowCount() : 0;
    mForm.addAllButton->setEnabled(available >= 1 && available + connected <= ChannelOverview::MaxConnections);
    mForm.removeAllButton->setEnabled(connected > 0);
}

void CusConChannelConnector::addAll()
{
    if (mConnectionModel && mAvailable)
        mConnectionModel->addConnections(mAvailable->visibleChannels());
}

void CusConChannelConnector::removeAll()
{
    if (mConnectionModel)
        mConnectionModel->removeAllConnections();
}

void CusConChannelConnector::showConnectionMenu(const QPoint &pos)
{
    const QModelIndex index = mForm.connsTable->indexAt(pos);
    if (!index.isValid() || index.column() != 0)
        return;
    const auto uniqueId = std::uint32_t(index.data(ConnectionModel::UniqueIdRole).toUInt());
    showReplaceDeviceMenu(mForm.connsTable->viewport(), pos, uniqueId,
                          [this](std::uint32_t id) { Q_EMIT replaceDeviceRequested(id); });
}
