/*
 * One-time start-up wiring of the views. It loads the resources, registers the meta-types, gives
 * the delay-alignment model its colours and text size through function pointers, gives the preset
 * box a way to open a dialog, and lets the panes register themselves with the device editor. Later
 * calls return without repeating this.
 */
#include "zuv/dadui/daduiregistration.h"

#include "zuv/dad/delayalignment/delayalignmentmodel.h"
#include "zuv/dadui/deviceeditor/hostedpanes.h"
#include "zuv/dadui/beamsteering/beamsteeringdialogpane.h"
#include "zuv/dadui/deviceeditor/speakergroupeditorspeaker.h"
#include "zuv/dadui/presetlib/dadlocalpresetbox.h"
#include "zuv/dadui/presetlib/fallbackpresetcreationdialog.h"
#include "zuv/dadui/routing/deviceinputroutingpane.h"

#include "tebil/speakerdefs/systems/dadenums.h"

#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/wintaskbarbutton.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QColor>
#include <QMetaType>

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initDaduiResources()
{
    // Resources in a static library can be dropped by the linker unless they are initialised
    // explicitly.
    Q_INIT_RESOURCE(dadui);
}

namespace Zuv {
namespace Dad {

namespace {

// Looks the style up on each call, so nothing is cached here. A category without its own case gets
// the irrelevant colour.
QColor delayAlignmentStyleColour(int category)
{
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    if (!style)
        return QColor(); // the model's plain colours
    switch (category) {
    case DelayAlignmentModel::Reference:
        return style->delayAlignColourReference();
    case DelayAlignmentModel::Contributing:
        return style->delayAlignColourContributing();
    case DelayAlignmentModel::Incorrect:
        return style->delayAlignColourIncorrect();
    default:
        return style->delayAlignColourIrrelevant();
    }
}

} // namespace

void registerDaduiLibrary()
{
    // Concurrent first callers wait until the registration has finished. If it throws, the flag
    // stays unset and the next call runs it again.
    static std::once_flag once;
    std::call_once(once, [] {
        initDaduiResources();
        qRegisterMetaType<Tebil::Dad::UiMode>("Tebil::Dad::UiMode");
        // The beam-steering progress travels through signals under this name.
        qRegisterMetaType<Tebik::WinProgressState>("Tebik::WinProgressState");
        setDelayAlignmentStyleSource({&delayAlignmentStyleColour, &Tebik::itemViewTextSize});
        // The callback blocks in exec() until the dialog closes, and the dialog's result is not
        // passed back.
        DadLocalPresetBox::setFallbackCreation([](Tebil::ScenarioDbManager *manager,
                                                  Tebil::BeamLoudspeakerSystemObject *system,
                                                  Tebil::PresetObject *preset, QWidget *parent) {
            FallbackPresetCreationDialog dialog(manager, system, preset, parent);
            dialog.exec();
        });
        registerHostedDeviceEditorPanes();
        DeviceInputRoutingPane::registerInDeviceEditor();
        SpeakerGroupEditorSpeaker::registerInDeviceEditor();
        BeamsteeringDialogPane::registerWithDeviceEditor();
    });
}

} // namespace Dad
} // namespace Zuv
