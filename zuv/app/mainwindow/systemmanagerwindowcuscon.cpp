// Custom-controller files of the main window: saving and editing installed
// controllers, and the "Create Custom Controller..." entries.

#include "zuv/app/mainwindow/systemmanagerwindow.h"

#include "tebik/binpreset/cuscon/cusconvalues.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/prompt.h"
#include "tebil/cus/abstractcuscon.h"
#include "tebil/cus/cusconfile.h"
#include "tebil/cus/devicesyncer.h"
#include "tebil/cus/manager.h"
#include "tebil/cusui/overviewmodel.h"
#include "zuv/cuscon/cusconcreatorwindow.h"
#include "zuv/cuscon/cuscondetailedstatusdisplay.h"
#include "zuv/cuscon/cusconmainwindow.h"
#include "zuv/cuscon/cusconfiledialogs.h"
#include "zuv/tools/plainmessage.h"

#include <QApplication>
#include <QDebug>
#include <QAction>
#include <QPointer>
#include <QSet>

#include <memory>

namespace Zuv::Man {

namespace {

const SystemManagerWindow::CusConWarnings &saveWarnings()
{
    static const SystemManagerWindow::CusConWarnings warnings{
        SystemManagerWindow::tr("You are saving an incomplete Custom Controller. It could not be loaded completely, "
                                "since some of its devices are not found in the network. Saving is still possible, "
                                "but the connections to these devices are lost."),
        SystemManagerWindow::tr("The values of the Custom Controller you are about to save are not in sync. "
                                "Therefore, only the definition will be saved."),
        SystemManagerWindow::tr("You are saving an incomplete Custom Controller. Both the values and the definition "
                                "could not be loaded completely. Saving is still possible, but the values and the "
                                "connections to the devices that could not be found are lost."),
    };
    return warnings;
}

const SystemManagerWindow::CusConWarnings &editWarnings()
{
    static const SystemManagerWindow::CusConWarnings warnings{
        SystemManagerWindow::tr("You are opening an incomplete Custom Controller. It could not be loaded completely, "
                                "since some of its devices are not found in the network. Editing is still possible, "
                                "but the connections to these devices are lost."),
        SystemManagerWindow::tr("The values of the Custom Controller you are about to clone are not in sync. "
                                "Therefore, the clone will be initialised with default values instead."),
        SystemManagerWindow::tr("You are opening an incomplete Custom Controller. Both the values and the definition "
                                "could not be loaded completely. Editing is still possible, but the values and the "
                                "connections to the devices that could not be found are lost."),
    };
    return warnings;
}

} // namespace

CusConCreatorWindow *SystemManagerWindow::cusConCreator() const
{
    return static_cast<CusConCreatorWindow *>(mCusConCreator.data());
}

void SystemManagerWindow::whenCusConLoaded(QWidget *window, Tebil::Cus::AbstractCusCon *cusCon,
                                           const CusConWarnings &warnings, CusConAction action)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QPointer<QWidget> guardedWindow(window);
    const QPointer<Tebil::Cus::AbstractCusCon> guardedCusCon(cusCon);
    auto completion = [guardedWindow, guardedCusCon, warnings, action] {
        QApplication::restoreOverrideCursor();
        if (!guardedCusCon)
            return;
        const Tebik::CusConDefinition definition = guardedCusCon->definition();
        const Tebik::CusConValues values = guardedCusCon->values();
        const bool definitionComplete = int(definition.dataSources.size()) == definition.nDevicesInvolved;
        const bool valuesInSync = guardedCusCon->valueState() == Tebil::Cus::ValueState::InSync;
        if (!definitionComplete) {
            Tebik::Prompt::instance().warning(guardedWindow, tr("Incomplete Custom Controller"),
                                              valuesInSync ? warnings.definitionIncomplete : warnings.bothIncomplete);
        } else if (!valuesInSync) {
            Tebik::Prompt::instance().warning(guardedWindow, tr("Custom Controller values not in sync"),
                                              warnings.valuesNotInSync);
        }
        action(definition, valuesInSync ? &values : nullptr);
    };
    if (auto *syncer = qobject_cast<Tebil::Cus::DeviceSyncer *>(cusCon))
        syncer->runWhenValuesReady(completion);
    else
        completion();
}

void SystemManagerWindow::saveCusConToFile(QWidget *window, const Tebik::CusConDefinition &definition,
                                           const Tebik::CusConValues *values)
{
    Zuv::Cus::saveCusConWithDialog(window, definition, values);
}

void SystemManagerWindow::saveInstalledCusCon(Tebil::Cus::AbstractCusCon *cusCon)
{
    qDebug().noquote() << "Save" << cusCon->definition().describe() << "...";
    whenCusConLoaded(this, cusCon, saveWarnings(), [this](const Tebik::CusConDefinition &definition,
                                                           const Tebik::CusConValues *values) {
        saveCusConToFile(this, definition, values);
    });
}

void SystemManagerWindow::editInstalledCusCon(Tebil::Cus::AbstractCusCon *cusCon)
{
    qDebug().noquote() << "Open" << cusCon->definition().describe() << "...";
    whenCusConLoaded(this, cusCon, editWarnings(), [this](const Tebik::CusConDefinition &definition,
                                                           const Tebik::CusConValues *values) {
        // Unsaved creator edits are offered for saving before they are replaced.
        if (CusConCreatorWindow *creator = cusConCreator(); creator && creator->queryClose()) {
            creator->setDefinition(definition, true, values);
            Tebik::showAndActivate(creator);
        }
    });
}

void SystemManagerWindow::loadCusConFromFile()
{
    if (CusConCreatorWindow *creator = cusConCreator(); creator && !creator->queryClose())
        return;
    const QString path = Tebik::Prompt::instance().getOpenFileName(
        this, tr("Create new Custom Controller from File..."), Zuv::Cus::cusConDirectory(),
        Zuv::Cus::cusConFileFilter());
    if (path.isEmpty())
        return;
    const Tebil::Cus::CusConFile file = Tebil::Cus::readCusConFile(path);
    if (!file.definition) {
        Zuv::Sui::showPlainMessage(this, QMessageBox::Critical, tr("Unreadable Custom Controller"),
                                   tr("The file \"%1\" could not be read as a Custom Controller definition.").arg(path));
        return;
    }
    if (CusConCreatorWindow *creator = cusConCreator()) {
        creator->setDefinition(*file.definition, false, file.values.get());
        Tebik::showAndActivate(creator);
    }
    Zuv::Cus::rememberCusConDirectory(path);
}

void SystemManagerWindow::newCusCon()
{
    if (CusConCreatorWindow *creator = cusConCreator(); creator && creator->queryClose()) {
        creator->newController();
        Tebik::showAndActivate(creator);
    }
}

void SystemManagerWindow::toggleCusConWindow(const Tebil::Cus::OverviewModel::Entry *entry, bool isToBeShown)
{
    auto *syncer = qobject_cast<Tebil::Cus::DeviceSyncer *>(entry->cusCon());
    if (!syncer)
        return;
    CusConMainWindow *window = mCusConWindows.value(syncer);
    if (!isToBeShown) {
        if (bringBackMinimised(window,
                               mCusOverviewModel->actionFor(syncer, Tebil::Cus::OverviewModel::ToggleControllerAction)))
            return;
        if (window)
            window->hide();
        return;
    }
    if (window) {
        Tebik::showAndActivate(window);
        return;
    }
    window = new CusConMainWindow(syncer, mDeviceManager, mConfigRepo, mCusManager, nullptr);
    window->setDeveloperMode(mOptions.developerMode);
    window->setStyleSheet(mStyleSheet);
    mCusConWindows.insert(syncer, window);
    const QPointer<Tebil::Cus::DeviceSyncer> guarded(syncer);
    connect(window, &Sui::AbstractControllerWindow::windowClosed, this, [this, guarded] {
        if (!guarded)
            return;
        if (QAction *toggle = mCusOverviewModel->actionFor(guarded, Tebil::Cus::OverviewModel::ToggleControllerAction))
            toggle->setChecked(false);
    });
    // An erased controller takes its window along.
    connect(syncer, &Tebil::Cus::DeviceSyncer::stateChanged, window, [this, syncer, window](bool definitionChanged) {
        const Tebil::Cus::DefinitionState state = syncer->state();
        if (!definitionChanged
            || (state != Tebil::Cus::DefinitionState::BeingErased && state != Tebil::Cus::DefinitionState::Erased))
            return;
        mCusConWindows.remove(syncer);
        window->deleteLater();
    });
    connect(syncer, &QObject::destroyed, this, [this, syncer] { mCusConWindows.remove(syncer); });
    window->show();
}

CusConMainWindow *SystemManagerWindow::cusConWindow(const Tebil::Cus::AbstractCusCon *cusCon) const
{
    return mCusConWindows.value(cusCon);
}

void SystemManagerWindow::showCusConStatus(const Tebil::Cus::OverviewModel::Entry *entry)
{
    auto *syncer = qobject_cast<Tebil::Cus::DeviceSyncer *>(entry->cusCon());
    if (!syncer)
        return;
    if (QWidget *open = mCusConStatusDisplays.value(syncer)) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto *display = new CusConDetailedStatusDisplay(syncer, this);
    display->setAttribute(Qt::WA_DeleteOnClose);
    display->setModal(false);
    mCusConStatusDisplays.insert(syncer, display);
    connect(syncer, &QObject::destroyed, this, [this, syncer] { mCusConStatusDisplays.remove(syncer); });
    display->show();
}

void SystemManagerWindow::rescanCustomControllers()
{
    const QSet<Tebik::Device *> asked = mCusManager->rescan();
    if (asked.isEmpty()) {
        Tebik::showStatusMessage(this, tr("No online device keeps custom controllers."));
        return;
    }
    Tebik::showStatusMessage(this, tr("Asking %n device(s) for their custom controllers...", nullptr, int(asked.size())));
    // Only a merged list is announced by the manager: a device that fails, goes offline or goes away must end
    // its part of the rescan too, or the rescan never ends and a later answer reports it out of context.
    struct Rescan
    {
        QHash<Tebik::Device *, QString> waiting;
        QStringList unanswered;
        QList<QMetaObject::Connection> connections;
    };
    auto rescan = std::make_shared<Rescan>();
    for (Tebik::Device *device : asked)
        rescan->waiting.insert(device, device->name());
    const auto settle = [this, rescan](Tebik::Device *device, bool answered) {
        const auto waiting = rescan->waiting.find(device);
        if (waiting == rescan->waiting.end())
            return;
        if (!answered)
            rescan->unanswered << QStringLiteral("\"%1\"").arg(waiting.value());
        rescan->waiting.erase(waiting);
        if (!rescan->waiting.isEmpty())
            return;
        const QList<QMetaObject::Connection> connections = rescan->connections;
        for (const QMetaObject::Connection &connection : connections)
            disconnect(connection);
        const int found = mCusOverviewModel->rowCount();
        if (rescan->unanswered.isEmpty()) {
            Tebik::showStatusMessage(this, tr("Rescan done: %n custom controller(s) found.", nullptr, found));
            return;
        }
        rescan->unanswered.sort();
        Tebik::showStatusMessage(this, tr("Rescan incomplete: no list from %1; %n custom controller(s) found.",
                                          nullptr, found)
                                           .arg(rescan->unanswered.join(QStringLiteral(", "))));
    };
    rescan->connections << connect(mCusManager, &Tebil::Cus::Manager::receivedListFromDevice, this,
                                   [settle](Tebik::Device *device) { settle(device, true); });
    rescan->connections << connect(mCusManager, &Tebil::Cus::Manager::listRequestFailed, this,
                                   [settle](Tebik::Device *device) { settle(device, false); });
    for (Tebik::Device *device : asked) {
        rescan->connections << connect(device, &Tebik::Device::onlineStateChanged, this, [settle, device] {
            if (!device->allComponentsOnline())
                settle(device, false);
        });
        rescan->connections << connect(device, &QObject::destroyed, this, [settle, device] { settle(device, false); });
    }
}

} // namespace Zuv::Man
