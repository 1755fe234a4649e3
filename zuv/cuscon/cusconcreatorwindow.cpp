#include "zuv/cuscon/cusconcreatorwindow.h"

#include "zuv/cuscon/cusconfiledialogs.h"

#include "tebik/binpreset/cuscon/cusconvalue.h"
#include "tebik/widgets/prompt.h"
#include "tebil/cus/devicesyncer.h"
#include "tebil/cus/manager.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QVBoxLayout>

namespace {

//! Once the application saw its last window close, a question may no longer offer to stay.
bool sLastWindowClosed = false;

} // namespace

CusConCreatorWindow::CusConCreatorWindow(Tebil::DeviceManager *deviceManager, Tebil::Cus::Manager *cusManager,
                                         const Tebil::Dad::DeviceTypeExpert *deviceTypeExpert, QWidget *parent)
    : QMainWindow(parent)
    , mDeviceManager(deviceManager)
    , mCusManager(cusManager)
    , mDeviceTypeExpert(deviceTypeExpert)
    , mDefinition(std::make_unique<Tebik::CusConDefinition>(QString(), QColor(Qt::green), QByteArray()))
{
    setObjectName(QStringLiteral("CusConCreatorWindow"));
    // A top-level window even with the main window as parent.
    setWindowFlags(Qt::Window);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    mNameLabel = new QLabel(central);
    mNameLabel->setObjectName(QStringLiteral("controllerNameLabel"));
    mNameLabel->setTextFormat(Qt::PlainText);
    mControlList = new QListWidget(central);
    mControlList->setObjectName(QStringLiteral("controlList"));
    layout->addWidget(mNameLabel);
    layout->addWidget(mControlList);
    setCentralWidget(central);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::lastWindowClosed, this, [] { sLastWindowClosed = true; });
    setDirty(false);
    showDefinition();
}

CusConCreatorWindow::~CusConCreatorWindow() = default;

Tebil::Cus::DeviceSyncer *CusConCreatorWindow::installedController() const
{
    return mInstalled;
}

void CusConCreatorWindow::newController()
{
    setDefinition(Tebik::CusConDefinition(QString(), QColor(Qt::green), QByteArray()), false, nullptr);
}

void CusConCreatorWindow::setDefinition(const Tebik::CusConDefinition &definition, bool editsInstalled,
                                        const Tebik::CusConValues *values)
{
    if (mInstalled)
        mInstalled->disconnect(this);
    mDefinition = std::make_unique<Tebik::CusConDefinition>(definition);
    mInstalled = editsInstalled && mCusManager
                     ? mCusManager->syncer(QByteArray::fromStdString(definition.cusConId))
                     : nullptr;
    if (mInstalled) {
        connect(mInstalled, &Tebil::Cus::DeviceSyncer::stateChanged, this, [this](bool hasDefinitionStateChanged) {
            if (hasDefinitionStateChanged)
                showDefinition();
        });
    }
    mValues = values && mDefinition->acceptsValues(*values) ? *values : mDefinition->makeEmptyValues();
    showDefinition();
    setDirty(false);
}

bool CusConCreatorWindow::queryClose()
{
    return !mDirty || askToSave(true);
}

void CusConCreatorWindow::markDirty()
{
    setDirty(true);
}

bool CusConCreatorWindow::saveToFile()
{
    if (!Zuv::Cus::saveCusConWithDialog(this, *mDefinition, &mValues))
        return false;
    setDirty(false);
    return true;
}

void CusConCreatorWindow::closeEvent(QCloseEvent *event)
{
    if (!mDirty || askToSave(!sLastWindowClosed))
        event->accept();
    else
        event->ignore();
}

bool CusConCreatorWindow::askToSave(bool allowCancel)
{
    QMessageBox box(QMessageBox::Question, tr("Save Custom Controller?"),
                    tr("Do you want to save the current editing state before closing this window?"),
                    QMessageBox::Save | QMessageBox::Discard | (allowCancel ? QMessageBox::Cancel : QMessageBox::NoButton),
                    this);
    QAbstractButton *clicked = Tebik::Prompt::instance().exec(box);
    if (clicked == box.button(QMessageBox::Save))
        return saveToFile();
    if (allowCancel && (!clicked || clicked == box.button(QMessageBox::Cancel)))
        return false;
    setDirty(false);
    return true;
}

void CusConCreatorWindow::setDirty(bool dirty)
{
    mDirty = dirty;
    setWindowTitle(dirty ? tr("Custom Controller Creator*") : tr("Custom Controller Creator"));
}

void CusConCreatorWindow::showDefinition()
{
    mNameLabel->setText(mDefinition->nameAsQString());
    mControlList->clear();
    for (const Tebik::CusConCtlDefinition &control : mDefinition->controls)
        mControlList->addItem(control.nameAsQString());
}
