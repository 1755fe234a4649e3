#include "zuv/zlinecon/zlineconregistration.h"

#include "zuv/zlinecon/controllerwindow.h"
#include "zuv/zlinecon/eq/eqsourcetoggle.h"
#include "zuv/zlinecon/statuswidget.h"
#include "zuv/zlinecon/toolbar.h"
#include "zuv/zlinecon/wizard/wizardpagerouting.h"

#include "tebil/devpresets/lists/xoverpresetlistmodel.h"

#include <QMetaType>
#include <QPointer>

namespace ZlineCon {

void registerZlineconLibrary()
{
    // Queued connections and QVariants carry the plot's source mode under the
    // name its signal is documented with.
    qRegisterMetaType<EqMode>("ZlineCon::EqMode");
    qRegisterMetaType<EqMode>("Yurel::EqMode");

    // The add-channel wizard finds its routing page here; tests may put another in its place.
    setRoutingPageFactory([](Tebik::DPreset *work, const Tebik::TIAddr &channel, Tebil::XoverPresetListModel *model,
                             bool setDefaults, bool networkInputs) -> ChannelRoutingPage * {
        return new WizardPageRouting(work, channel, model, setDefaults, networkInputs);
    });

    // Every controller window gets the preset toolbar above its tabs and the
    // link and protection state in its status bar; tests may put others in their place.
    ControllerWindow::setDecorationMaker([](const WindowDecorationContext &context) {
        WindowDecorations decorations;
        decorations.toolbar = new Toolbar(context.livePreset, context.syncManager, context.repository,
                                          context.deviceTableAction, context.window);
        auto *status = new StatusWidget(context.syncManager, context.window);
        decorations.statusWidget = status;
        // The status widget may go before the window's last packet.
        decorations.showMonitoring = [guard = QPointer<StatusWidget>(status)](const Tebik::MonitoringData &data) {
            if (guard)
                guard->updateMonitoring(data);
        };
        return decorations;
    });
}

} // namespace ZlineCon
