/*
 * Lets the user pick, rename and remove the object an editor shows, and passes the choices on as
 * signals. The constructor builds the widgets with an empty list and menu; setup() then supplies
 * the connector, the model and the actions. Until setup() has run there is no current object, and
 * updateEnabled() finds nothing to edit.
 */
#include "zuv/dadui/deviceeditor/deviceobjectheader.h"

#include "tebil/db/adaptdecorationcolourproxymodel.h"
#include "tebil/dbui/widgetmodelconnector.h"
#include "tebil/scenario/scenariofiltermodels.h"

#include "tebik/widgets/style/globalstyleparams.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace Zuv::Dad {

DeviceObjectHeader::DeviceObjectHeader(QWidget *parent)
    : QWidget(parent)
    , mNameEdit(new QLineEdit(this))
    , mObjectList(new QComboBox(this))
    , mRemoveButton(new QToolButton(this))
    , mMenuButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("objectEditorHeader"));
    mNameEdit->setObjectName(QStringLiteral("nameEdit"));
    mObjectList->setObjectName(QStringLiteral("objectList"));
    mRemoveButton->setObjectName(QStringLiteral("removeButton"));
    mMenuButton->setObjectName(QStringLiteral("menuButton"));
    mRemoveButton->setToolTip(tr("Remove"));
    mMenuButton->setToolTip(tr("More Actions"));
    if (Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance()) {
        mRemoveButton->setIcon(style->icon(QStringLiteral("circle-remove"), 1));
        mMenuButton->setIcon(style->icon(QStringLiteral("menu"), 1));
    }
    mMenuButton->setPopupMode(QToolButton::InstantPopup);
    // The menu exists from the start, still empty, because setup() adds its actions to it without
    // checking.
    mMenuButton->setMenu(new QMenu(mMenuButton));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    top->addWidget(mNameEdit, 1);
    top->addWidget(mRemoveButton);
    top->addWidget(mMenuButton);
    column->addLayout(top);
    column->addWidget(mObjectList);

    connect(mObjectList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DeviceObjectHeader::objectSelected);
    connect(mRemoveButton, &QToolButton::clicked, this, &DeviceObjectHeader::removeRequested);
}

void DeviceObjectHeader::setup(WidgetModelConnector *connector, QAbstractItemModel *model, int column,
                               const QList<QAction *> &actions)
{
    mConnector = connector;
    mModel = model;
    connector->bindLineEdit(QStringLiteral("name"), mNameEdit);
    // A combo box selects a row by itself when it gets a model. The blocker keeps that and the
    // step back to -1 from sending objectSelected before the editor has chosen a row.
    const QSignalBlocker blocker(mObjectList);
    mObjectList->setModel(new Tebil::AdaptDecorationColourProxyModel(model, 0, column, mObjectList));
    mObjectList->setModelColumn(column);
    mObjectList->setCurrentIndex(-1);
    mMenuButton->menu()->addActions(actions);
    updateEnabled();
}

QObject *DeviceObjectHeader::currentObject() const
{
    // The row comes from the list's proxy but is looked up in the model beneath it, which is right
    // as long as the proxy keeps the row order.
    return mModel ? Tebil::objectAtRow(mModel, mObjectList->currentIndex()) : nullptr;
}

int DeviceObjectHeader::currentRow() const
{
    return mObjectList->currentIndex();
}

void DeviceObjectHeader::setCurrentRow(int row)
{
    // Sends objectSelected when the row differs from the current one; setting the same row again
    // sends nothing.
    mObjectList->setCurrentIndex(row);
}

void DeviceObjectHeader::setNameValidator(const QValidator *validator)
{
    mNameEdit->setValidator(validator);
}

// Nothing here watches the connector, so this has to be called again after its object changes. The
// menu button is left as it is.
void DeviceObjectHeader::updateEnabled()
{
    const bool hasObject = mConnector && mConnector->object();
    mNameEdit->setEnabled(hasObject);
    mRemoveButton->setEnabled(hasObject);
}

} // namespace Zuv::Dad
