#include "zuv/cuscon/cusconconnectioninfocolumn.h"

#include "zuv/cuscon/busydevicedelegate.h"

#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/widgets/tables/readonlydelegate.h"
#include "tebil/cus/abstractcuscon.h"
#include "tebil/cus/connectionmodel.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

CusConConnectionInfoColumn::CusConConnectionInfoColumn(QWidget *parent)
    : QWidget(parent)
    , mHeading(new QLabel(tr("<h2>Connection Info</h2>"), this))
    , mNote(new QLabel(tr("Click a control to see the devices and channels it is connected to."), this))
    , mTable(new QTableView(this))
{
    setObjectName(QStringLiteral("CusConConnectionInfoColumn"));
    resize(317, 607);
    setWindowTitle(tr("Form"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    mHeading->setObjectName(QStringLiteral("heading"));
    mTable->setObjectName(QStringLiteral("connTable"));
    layout->addWidget(mHeading);
    // Until a control is chosen there is no connection to list: the column says so instead of an empty table.
    mNote->setWordWrap(true);
    mNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(mNote, 1);
    layout->addWidget(mTable, 1);
    mTable->hide();
    mTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTable->setSelectionMode(QAbstractItemView::NoSelection);
    mTable->setProperty("hasHeader", true);
    mTable->verticalHeader()->hide();
    mTable->setItemDelegate(new Tebik::ReadOnlyDelegate(mTable));
    mTable->setItemDelegateForColumn(0, new BusyDeviceDelegate(mTable));
}

CusConConnectionInfoColumn::~CusConConnectionInfoColumn()
{
    delete mModel;
}

void CusConConnectionInfoColumn::setCusCon(Tebil::Cus::AbstractCusCon *cusCon,
                                           Tebil::Cus::DeviceSelectionModel *devices, Tebil::Cus::Manager *manager)
{
    mCusCon = cusCon;
    mDevices = devices;
    mManager = manager;
}

void CusConConnectionInfoColumn::setCtlPos(int pos)
{
    if (pos == mCtlPos)
        return;
    mCtlPos = pos;
    rebuild();
}

void CusConConnectionInfoColumn::rebuild()
{
    if (!mCusCon)
        return;
    mHeading->setText(QStringLiteral("<h2>%1</h2>").arg(mCusCon->controlName(mCtlPos).toHtmlEscaped()));
    const Tebik::CusConDefinition &definition = mCusCon->definition();
    if (mCtlPos < 0 || mCtlPos >= int(definition.controls.size()))
        return;
    auto *model = new Tebil::Cus::ConnectionModel(definition.controls[size_t(mCtlPos)], mDevices, mManager,
                                                  QByteArray::fromStdString(definition.cusConId));
    model->setPrecedingControls(std::vector<Tebik::CusConCtlDefinition>(
        definition.controls.begin(), definition.controls.begin() + mCtlPos));
    mTable->setModel(model);
    mNote->hide();
    mTable->show();
    if (mModel)
        mModel->deleteLater();
    mModel = model;
    mTable->hideColumn(2);
    mTable->hideColumn(3);
    mTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    mTable->horizontalHeader()->setStretchLastSection(true);
}
