#include "zuv/cuscon/cusconchannelconnector.h"

#include "tebil/cus/channeloverview.h"
#include "tebil/cus/connectionmodel.h"
#include "tebil/cus/cusconchannelsortfiltermodel.h"
#include "tebil/cus/devicelistmodels.h"
#include "tebik/device/device.h"
#include "tebik/preset/util/keeptogether.h"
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
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <algorithm>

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
    // A row holds one line: wrapped at its words, a channel's name was cut after the last whole word that fit
    // ("1/2: Example ..."), where the cell had room for more of it.
    table->setWordWrap(false);
    table->setItemDelegate(new Tebik::FancyTableDelegate(table));
    return table;
}

//! What \a index's cell needs for its text whole, its padding in the table's style included. Not the delegate's
//! size hint: the connections model answers that with a width of so many characters a column, whatever its text.
int cellNeeds(const QTableView *table, const QString &text, const QModelIndex &index = QModelIndex())
{
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.widget = table;
    option.font = table->font();
    option.fontMetrics = table->fontMetrics();
    option.index = index;
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = text;
    return table->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), table).width();
}

/*!
 * Keeps \a table at least as wide as its headings and its devices' names
 * need: at the creator's smallest the right table gave the device and the
 * address 54 px each, cutting "DEMO Amp2" and both headings. The device
 * column is as wide as its names and the address takes what the button
 * column leaves: split evenly, a short device name kept its half while the
 * address beside it ("1/2: Example Channel") was cut at the creator's first
 * size. At the table's least width the address has the room of its
 * heading: it is the one cut when the table is narrower than its content,
 * with its whole text as tool tip. A device's name has the room of
 * kDeviceNameRoom characters at most, cut beyond it with its whole text as
 * tool tip, and the table's least width keeps that room whatever the names:
 * a long name (a device keeps 31 characters) widened the creator as a
 * control was added, connected or chosen. \a named lists the devices the
 * whole definition names, one a row, or is null.
 */
constexpr int kDeviceNameRoom = 16;

void fitWidth(QTableView *table, const QAbstractItemModel *named)
{
    const QAbstractItemModel *model = table->model();
    if (!model) {
        table->setMinimumWidth(0);
        return;
    }
    // Measured in the font and padding the window's style sheet gives, which a table not yet shown lacks.
    table->ensurePolished();
    QHeaderView *header = table->horizontalHeader();
    int device = header->sectionSizeHint(ChannelOverview::DeviceColumn);
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, ChannelOverview::DeviceColumn);
        device = std::max(device, cellNeeds(table, index.data().toString(), index));
    }
    // Every device the definition names, whether a control shown now reaches it or not: the window keeps its
    // size as controls are chosen, where one connected to a device not found ("ID 0x... (not found)") widened
    // it the moment it was chosen.
    for (int row = 0; named && row < named->rowCount(); ++row)
        device = std::max(device, cellNeeds(table, named->index(row, 0).data().toString()));
    const int heading = header->sectionSizeHint(ChannelOverview::DeviceColumn);
    const int room = std::max(heading, cellNeeds(table, QString(kDeviceNameRoom, QLatin1Char('x'))));
    device = std::min(device, room);
    // The grid line drawn at a cell's right edge takes a pixel of its room.
    const int grid = table->showGrid() ? 1 : 0;
    header->resizeSection(ChannelOverview::DeviceColumn, device + grid);
    const int address = header->sectionSizeHint(ChannelOverview::AddressColumn);
    const QAbstractItemView *view = table;
    const int button = std::max(header->sectionSizeHint(ChannelOverview::AddColumn),
                                view->sizeHintForColumn(ChannelOverview::AddColumn));
    // With room for the scroll bar that more rows than it shows bring.
    const int scrollBar = table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
    table->setMinimumWidth(room + grid + address + button + scrollBar + 2 * table->frameWidth());
}

//! Calls \a fit whenever \a model's rows come, go or change.
QList<QMetaObject::Connection> onRowChanges(QAbstractItemModel *model, QObject *context, const std::function<void()> &fit)
{
    return {QObject::connect(model, &QAbstractItemModel::rowsInserted, context, fit),
            QObject::connect(model, &QAbstractItemModel::rowsRemoved, context, fit),
            QObject::connect(model, &QAbstractItemModel::modelReset, context, fit),
            QObject::connect(model, &QAbstractItemModel::layoutChanged, context, fit),
            QObject::connect(model, &QAbstractItemModel::dataChanged, context, fit)};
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

    form.unsupportedLabel = new QLabel(page);
    form.unsupportedLabel->setObjectName(QStringLiteral("unsupportedLabel"));
    form.unsupportedLabel->setWordWrap(true);
    form.unsupportedLabel->setProperty("secondary", true);
    form.unsupportedLabel->hide();
    grid->addWidget(form.unsupportedLabel, firstRow + 3, 0, 1, 2);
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
    // Without a table of its own until a control is chosen, the table's least width came with the first control
    // and widened the window.
    mNoConnections = new QStandardItemModel(0, ConnectionModel::ColumnCount, this);
    for (int column = 0; column < ConnectionModel::ColumnCount; ++column)
        mNoConnections->setHeaderData(column, Qt::Horizontal, ConnectionModel::columnHeading(column));
    mForm.connsTable->setModel(mNoConnections);
    sizeColumns(mForm.connsTable);
    fitWidth(mForm.connsTable, mNamed);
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
    // The device as wide as its names (fitWidth), the address all that is left.
    header->setSectionResizeMode(ChannelOverview::DeviceColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(ChannelOverview::AddressColumn, QHeaderView::Stretch);
}

void CusConChannelConnector::setDeviceSelection(Tebil::Cus::DeviceSelectionModel *devices)
{
    QWidget *page = mForm.connsTable->parentWidget();
    mOverview = new ChannelOverview(devices, page);
    mAvailable = new Tebil::Cus::CusConChannelSortFilterModel(mOverview, page);
    mAvailable->setConnectionModel(mConnectionModel);
    mForm.channelsTable->setModel(mAvailable);
    sizeColumns(mForm.channelsTable);
    const auto fitAvailable = [this] { fitWidth(mForm.channelsTable, mNamed); };
    fitAvailable();
    onRowChanges(mAvailable, this, fitAvailable);
    connect(mOverview, &ChannelOverview::addChannelRequested, this, [this](Tebik::Device *device, Tebik::TIAddr addr) {
        if (mConnectionModel && device)
            mConnectionModel->addConnection({device->uniqueId(), addr});
    });
    connect(mAvailable, &QAbstractItemModel::rowsInserted, this, &CusConChannelConnector::updateButtons);
    connect(mAvailable, &QAbstractItemModel::rowsRemoved, this, &CusConChannelConnector::updateButtons);
    connect(mAvailable, &QAbstractItemModel::modelReset, this, &CusConChannelConnector::updateButtons);
    connect(mForm.showInactiveBox, &QCheckBox::toggled, mAvailable,
            &Tebil::Cus::CusConChannelSortFilterModel::setShowInactive);
    const auto watchUnsupported = [this, devices](Tebik::Device *device) {
        connect(device, &Tebik::Device::deviceDataChanged, this, [this, devices] { updateUnsupported(devices); });
        updateUnsupported(devices);
    };
    connect(devices, &Tebil::Cus::DeviceSelectionModel::unsupportedDeviceFound, this, watchUnsupported);
    for (Tebik::Device *device : devices->unsupportedDevices())
        watchUnsupported(device);
    updateUnsupported(devices);
    updateButtons();
}

void CusConChannelConnector::setNamedDevices(QAbstractItemModel *named)
{
    mNamed = named;
    const auto fitBoth = [this] {
        fitWidth(mForm.channelsTable, mNamed);
        fitWidth(mForm.connsTable, mNamed);
    };
    if (named)
        onRowChanges(named, this, fitBoth);
    fitBoth();
}

void CusConChannelConnector::updateUnsupported(const Tebil::Cus::DeviceSelectionModel *devices)
{
    // A device on the network whose channels never show would look like a fault of the list.
    QStringList names;
    for (const Tebik::Device *device : devices->unsupportedDevices())
        names << device->name();
    QString text;
    if (names.size() == 1)
        text = tr("Not listed: %1, its device type has no Custom Controller support.").arg(names.first());
    else if (names.size() > 1)
        text = tr("Not listed: %1, their device types have no Custom Controller support.")
                   .arg(names.join(QStringLiteral(", ")));
    // Wrapped under the tables, the line ends on two words, never on one alone.
    mForm.unsupportedLabel->setText(Tebik::lastWordsKeptTogether(text));
    mForm.unsupportedLabel->setToolTip(text);
    mForm.unsupportedLabel->setVisible(!text.isEmpty());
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
    mForm.connsTable->setModel(model ? static_cast<QAbstractItemModel *>(model) : mNoConnections);
    if (previousSelection)
        previousSelection->deleteLater();
    sizeColumns(mForm.connsTable);
    if (model) {
        mModelConnections << connect(model, &QAbstractItemModel::rowsInserted, this, &CusConChannelConnector::updateButtons)
                          << connect(model, &QAbstractItemModel::rowsRemoved, this, &CusConChannelConnector::updateButtons)
                          << connect(model, &QAbstractItemModel::modelReset, this, &CusConChannelConnector::updateButtons)
                          // A removed control takes its connections with it: both tables empty.
                          << connect(model, &QObject::destroyed, this, &CusConChannelConnector::updateButtons)
                          << onRowChanges(model, this, [this] { fitWidth(mForm.connsTable, mNamed); });
    }
    fitWidth(mForm.connsTable, mNamed);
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
