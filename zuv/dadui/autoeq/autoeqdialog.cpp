#include "zuv/dadui/autoeq/autoeqdialog.h"

#include "zuv/dadui/autoeq/applyautoeqwidget.h"
#include "zuv/dadui/autoeq/modelcurvewidget.h"

#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/devices/routingmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"

#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/windowgeometry.h"

#include <QEvent>
#include <QLayout>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Zuv {
namespace Dad {

AutoEqViewerHandle::AutoEqViewerHandle(Tebil::AutoEqObject *object)
{
    reset(object);
}

AutoEqViewerHandle::~AutoEqViewerHandle()
{
    reset();
}

void AutoEqViewerHandle::reset(Tebil::AutoEqObject *object)
{
    // Register the new one first, so that an object kept across the change never stops computing.
    if (object)
        object->addModelCurveUser();
    if (mObject)
        mObject->removeModelCurveUser();
    mObject = object;
}

AutoEqDialog::AutoEqDialog(Tebil::ScenarioDbManager *manager, Tebil::SystemConnectedDevicesModel *connected,
                           QWidget *parent)
    : QDialog(parent)
{
    mApplyPage = new ApplyAutoEqWidget(manager, connected, this);
    setUp(manager);
}

AutoEqDialog::AutoEqDialog(Tebil::ScenarioDbManager *manager, Tebil::DevicesModel *devices,
                           Tebil::DeviceMapper *mapper, QWidget *parent)
    : QDialog(parent)
{
    mApplyPage = new ApplyAutoEqWidget(manager, devices, mapper, this);
    setUp(manager);
}

AutoEqDialog::~AutoEqDialog()
{
    disconnect(mDestroyedConnection);
}

void AutoEqDialog::setUp(Tebil::ScenarioDbManager *manager)
{
    mTabs = new QTabWidget(this);
    mModelCurvePage = new ModelCurveWidget(manager, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(mTabs);
    mTabs->addTab(mModelCurvePage, tr("Model Curve"));
    mTabs->addTab(mApplyPage, tr("Apply to DSPs"));

    connect(mApplyPage, &ApplyAutoEqWidget::acceptRequested, this, &AutoEqDialog::accept);
    connect(mApplyPage, &ApplyAutoEqWidget::rejectRequested, this, &AutoEqDialog::reject);
    connect(mModelCurvePage, &ModelCurveWidget::continueRequested, this, &AutoEqDialog::showApplyPage);
    // At least 800x480, and never smaller than the pages need to show their tables' headers whole
    // (measured in the fonts the style sheet gives them) and the bands found.
    ensurePolished();
    keepMinimum();
    Tebik::keepWindowOnScreen(this);

    // Both pages rely on the routing and the device list: any change of them closes the dialog.
    if (!manager)
        return;
    // A dialog that vanished without a word would read as a button that does nothing.
    const auto routingChanged = [this] { closeForChange(tr("the routing changed")); };
    const auto devicesChanged = [this] { closeForChange(tr("the devices of the project changed")); };
    if (Tebil::RoutingModel *routing = manager->routingModel()) {
        connect(routing, &Tebil::AbstractPersistentObjectsModel::objectChanged, this, routingChanged);
        connect(routing, &QAbstractItemModel::rowsRemoved, this, routingChanged);
        connect(routing, &QAbstractItemModel::rowsInserted, this, routingChanged);
        connect(routing, &QAbstractItemModel::modelReset, this, routingChanged);
    }
    if (Tebil::DevicesModel *devices = manager->devicesModel()) {
        connect(devices, &QAbstractItemModel::modelReset, this, devicesChanged);
        connect(devices, &QAbstractItemModel::rowsRemoved, this, devicesChanged);
        connect(devices, &QAbstractItemModel::rowsInserted, this, devicesChanged);
    }
}

void AutoEqDialog::closeForChange(const QString &why)
{
    const bool open = isVisible();
    reject();
    if (open)
        Tebik::showStatusMessage(parentWidget(), tr("Auto EQ closed without applying: %1 while it was open. "
                                                    "Press \"Auto EQ...\" to compute it anew.")
                                                     .arg(why));
}

void AutoEqDialog::keepMinimum()
{
    // Set anew only when the pages ask for another size: a minimum that the screen bounded stays bounded.
    const QSize minimum = QSize(800, 480).expandedTo(layout()->totalMinimumSize());
    if (minimum == mMinimum)
        return;
    mMinimum = minimum;
    setMinimumSize(minimum);
}

bool AutoEqDialog::event(QEvent *event)
{
    const bool done = QDialog::event(event);
    // The minimum set here is the window's own, which its layout does not raise: content that asks for more
    // (the bands a search found) raises it here, the window grows with it, and its keeper keeps it on the
    // screen.
    if (event->type() == QEvent::LayoutRequest)
        keepMinimum();
    return done;
}

void AutoEqDialog::showFor(Tebil::AutoEqObject *object)
{
    mTabs->setCurrentIndex(0);
    setObject(object);
    if (isHidden() || isMinimized())
        showNormal();
    raise();
}

void AutoEqDialog::setObject(Tebil::AutoEqObject *object)
{
    if (object == mObject.data())
        return;
    disconnect(mDestroyedConnection);
    mObject = object;
    mViewer.reset(object);
    if (object) {
        setWindowTitle(tr("Auto EQ for \"%1\"...").arg(object->name()));
        mDestroyedConnection = connect(object, &QObject::destroyed, this, &AutoEqDialog::reject);
    }
    mModelCurvePage->setObject(object);
    mApplyPage->setAutoEqObject(object);
}

void AutoEqDialog::accept()
{
    // An OK that would write nothing says why and leaves the dialog open for "Recompute" or Cancel.
    const QString nothing = mApplyPage->nothingToApply();
    if (!nothing.isEmpty()) {
        Tebik::Prompt::instance().warning(this, tr("Nothing to Apply"), nothing);
        return;
    }
    mApplyPage->apply();
    setObject(nullptr);
    QDialog::accept();
}

void AutoEqDialog::reject()
{
    setObject(nullptr);
    QDialog::reject();
}

void AutoEqDialog::showApplyPage()
{
    mTabs->setCurrentIndex(1);
}

} // namespace Dad
} // namespace Zuv
