#include "zuv/zlinecon/eqsourcetoggle.h"
#include "zuv/zlinecon/wizardpagerouting.h"

#include "tebil/devpresets/xoverpresetlistmodel.h"

#include <QMetaType>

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
}

} // namespace ZlineCon
