/*
 * Binds two combo boxes to row 0 of a connection model, one for the device and one for its
 * channel. Changes in the model arrive through dataChanged in syncFromModel, which selects the
 * device, refills the channels and selects the channel. Choices by the user go the other way
 * through onDeviceChosen and onChannelChosen. mUpdating separates the two directions: while it is
 * set, index changes made by the code are not written to the model.
 */
#include "zuv/cuscon/cuscondefinitionwidgetmeter.h"

#include "zuv/cuscon/cusconchannelconnector.h"

#include "tebik/preset/util/tableroles.h"
#include "tebil/cus/connectionmodel.h"

#include <QComboBox>
#include <QDebug>
#include <QFormLayout>
#include <QLabel>

using Tebil::Cus::ConnectionModel;

CusConDefinitionWidgetMeter::CusConDefinitionWidgetMeter(QWidget *parent)
    : QWidget(parent)
    , mDeviceSelector(new QComboBox(this))
    , mChannelSelector(new QComboBox(this))
{
    setObjectName(QStringLiteral("CusConDefinitionWidgetMeter"));
    setWindowTitle(tr("Form"));
    auto *form = new QFormLayout(this);
    form->setObjectName(QStringLiteral("formLayout"));
    form->setContentsMargins(0, 0, 0, 0);
    auto *deviceLabel = new QLabel(tr("Device"), this);
    deviceLabel->setObjectName(QStringLiteral("label"));
    deviceLabel->setMinimumWidth(50);
    auto *channelLabel = new QLabel(tr("Channel"), this);
    channelLabel->setObjectName(QStringLiteral("label_2"));
    channelLabel->setMinimumWidth(50);
    mDeviceSelector->setObjectName(QStringLiteral("deviceSelector"));
    mChannelSelector->setObjectName(QStringLiteral("channelSelector"));
    form->addRow(deviceLabel, mDeviceSelector);
    form->addRow(channelLabel, mChannelSelector);

    mDeviceSelector->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mDeviceSelector, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Without a selected device there is no id that could be replaced.
        if (mDeviceSelector->currentIndex() < 0)
            return;
        const auto uniqueId = std::uint32_t(mDeviceSelector->currentData(Qt::UserRole).toUInt());
        showReplaceDeviceMenu(mDeviceSelector, pos, uniqueId,
                              [this](std::uint32_t id) { Q_EMIT replaceDeviceRequested(id); });
    });
    connect(mDeviceSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CusConDefinitionWidgetMeter::onDeviceChosen);
    connect(mChannelSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CusConDefinitionWidgetMeter::onChannelChosen);
}

CusConDefinitionWidgetMeter::~CusConDefinitionWidgetMeter() = default;

ConnectionModel *CusConDefinitionWidgetMeter::connectionModel() const
{
    return mModel;
}

void CusConDefinitionWidgetMeter::setConnectionModel(ConnectionModel *model)
{
    // Drops the link to the previous model first, so its later changes can't refill the selectors.
    // With a null model the boxes keep their entries, but the handlers ignore choices.
    disconnect(mDataConnection);
    mModel = model;
    if (!model)
        return;
    // Everything below addresses row 0, so an empty model gets a connection before the first index
    // is taken.
    if (model->rowCount() == 0)
        model->addEmptyConnection();
    if (model->rowCount() > 1)
        qWarning() << "Tebik::LevelMeter model has" << model->rowCount() << "connections";
    const QModelIndex deviceCell = model->index(0, ConnectionModel::DeviceColumn);
    // QComboBox selects an entry of a newly set model by itself and emits currentIndexChanged.
    // Unguarded, that entry would overwrite the device stored in the connection.
    mUpdating = true;
    mDeviceSelector->setModel(deviceCell.data(Tebik::Items).value<QAbstractItemModel *>());
    mUpdating = false;
    mDataConnection =
        connect(model, &QAbstractItemModel::dataChanged, this, &CusConDefinitionWidgetMeter::syncFromModel);
    syncFromModel();
}

void CusConDefinitionWidgetMeter::selectByData(QComboBox *box, const QVariant &value)
{
    // findData gives -1 for a value that is not in the list, and setCurrentIndex(-1) then leaves
    // the box without a selection.
    box->setCurrentIndex(box->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void CusConDefinitionWidgetMeter::syncFromModel()
{
    if (!mModel || mModel->rowCount() == 0)
        return;
    // The old flag is restored rather than cleared because this can run inside onDeviceChosen,
    // when its setData on the channel emits dataChanged. Clearing it here would end the caller's
    // guard too early.
    const bool wasUpdating = mUpdating;
    mUpdating = true;
    selectByData(mDeviceSelector, mModel->index(0, ConnectionModel::DeviceColumn).data(Qt::EditRole));
    // The channel can only be selected after the refill, which discards the previous entries and
    // their selection.
    refillChannels();
    selectByData(mChannelSelector, mModel->index(0, ConnectionModel::AddressColumn).data(Qt::EditRole));
    mUpdating = wasUpdating;
}

void CusConDefinitionWidgetMeter::refillChannels()
{
    if (!mModel || mModel->rowCount() == 0)
        return;
    const QModelIndex channelCell = mModel->index(0, ConnectionModel::AddressColumn);
    const QStringList names = channelCell.data(Tebik::Items).toStringList();
    const QVariantList values = channelCell.data(Tebik::ItemValues).toList();
    qDebug() << "Updating channel selection to:" << names << values;
    // Clearing and adding the first item both change the current index, so both callers set
    // mUpdating beforehand. Names and values are paired up to the shorter list: 4 names with 3
    // values give 3 entries.
    mChannelSelector->clear();
    for (int i = 0; i < names.size() && i < values.size(); ++i)
        mChannelSelector->addItem(QIcon(), names.at(i), values.at(i));
}

void CusConDefinitionWidgetMeter::onDeviceChosen(int index)
{
    if (!mModel || mUpdating || index < 0 || mModel->rowCount() == 0)
        return;
    // The device is stored before the channels are refilled, since their list is read from the
    // model and not from the device box.
    mModel->setData(mModel->index(0, ConnectionModel::DeviceColumn), mDeviceSelector->currentData(Qt::UserRole),
                    Qt::EditRole);
    mUpdating = true;
    refillChannels();
    const QModelIndex channelCell = mModel->index(0, ConnectionModel::AddressColumn);
    const int kept = mChannelSelector->findData(channelCell.data(Qt::EditRole), Qt::UserRole,
                                                Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The stored channel survives a device change if the new list has it too. If the stored value
    // is 5 and the list offers 0 and 1, findData returns -1, the box stays on its first entry, and
    // that entry's value 0 goes to the model.
    if (kept >= 0)
        mChannelSelector->setCurrentIndex(kept);
    else
        mModel->setData(channelCell, mChannelSelector->currentData(Qt::UserRole), Qt::EditRole);
    mUpdating = false;
}

void CusConDefinitionWidgetMeter::onChannelChosen(int index)
{
    if (!mModel || mUpdating || index < 0 || mModel->rowCount() == 0)
        return;
    mModel->setData(mModel->index(0, ConnectionModel::AddressColumn), mChannelSelector->currentData(Qt::UserRole),
                    Qt::EditRole);
}
