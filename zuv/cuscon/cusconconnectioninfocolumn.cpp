#include "zuv/cuscon/cusconconnectioninfocolumn.h"

#include "zuv/cuscon/busydevicedelegate.h"

#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebik/widgets/tables/readonlydelegate.h"
#include "tebil/cus/abstractcuscon.h"
#include "tebil/cus/connectionmodel.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString headingText(const QString &controlName)
{
    return QStringLiteral("<h2>%1</h2>").arg(controlName.toHtmlEscaped());
}

} // namespace

CusConConnectionInfoColumn::CusConConnectionInfoColumn(QWidget *parent)
    : QWidget(parent)
    , mHeading(new QLabel(this))
    , mHeadingName(tr("Connection Info"))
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
    setMinimumWidth(Tebik::UiScale::px(250));
    // The heading gives way to the column's width, eliding the name, rather than widening the column past the
    // window's room: the column asks for a whole heading through its own size hint.
    mHeading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    mHeading->setMinimumWidth(0);
    // A style sheet may give the heading a larger font once the window is shown.
    mHeading->installEventFilter(this);
    showHeading();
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
    measureHeadings();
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
    mHeadingName = mCusCon->controlName(mCtlPos);
    showHeading();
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

QSize CusConConnectionInfoColumn::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    hint.setWidth(qMax(minimumWidth(), mWidestHeading));
    return hint;
}

bool CusConConnectionInfoColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mHeading && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        measureHeadings();
    return QWidget::eventFilter(watched, event);
}

void CusConConnectionInfoColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    showHeading();
}

void CusConConnectionInfoColumn::measureHeadings()
{
    // A control's name as long as the devices keep it, in the heading's size, needs more than the column's least
    // 250 px: the window widens by what the longest name of this controller needs when the details open, and
    // stays as wide as the user moves between its controls.
    QStringList names{tr("Connection Info")};
    if (mCusCon) {
        for (int pos = 0; pos < int(mCusCon->definition().controls.size()); ++pos)
            names << mCusCon->controlName(pos);
    }
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    int widest = 0;
    for (const QString &name : names) {
        mHeading->setText(headingText(name));
        widest = qMax(widest, mHeading->sizeHint().width() + margins.left() + margins.right());
    }
    if (widest != mWidestHeading) {
        mWidestHeading = widest;
        updateGeometry();
    }
    showHeading();
}

void CusConConnectionInfoColumn::showHeading()
{
    const QString &name = mHeadingName;
    const QMargins margins = contentsMargins() + layout()->contentsMargins();
    const int room = width() - margins.left() - margins.right();
    const auto fits = [this, room](const QString &text) {
        mHeading->setText(headingText(text));
        return mHeading->sizeHint().width() <= room;
    };
    if (fits(name)) {
        mHeading->setToolTip(QString());
        return;
    }
    // The longest start of the name that fits with the ellipsis after it.
    int fitting = 0;
    for (int low = 1, high = name.size() - 1; low <= high;) {
        const int mid = (low + high) / 2;
        if (fits(name.left(mid) + QChar(0x2026))) {
            fitting = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    mHeading->setText(headingText(name.left(fitting).trimmed() + QChar(0x2026)));
    mHeading->setToolTip(name);
}
