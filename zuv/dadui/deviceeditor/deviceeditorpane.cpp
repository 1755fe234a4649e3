/*
 * Makes the parts hosted by the device editor and gives them their common base behaviour. create()
 * tries the factory registered for the kind, then the pane built here, then a plain
 * DeviceEditorPane, and names whichever it got. The factories sit in one table shared by the whole
 * process, so a registration affects panes made after it and leaves existing ones alone. The rest
 * deals with height: once showPagesWhole() has been given a tool box, page changes and layout
 * requests lead to updateGeometry(), and minimumSizeHint() adds what the open page lacks.
 */
#include "zuv/dadui/deviceeditor/deviceeditorpane.h"

#include "zuv/dadui/deviceeditor/clustercomponenteditor.h"
#include "zuv/dadui/deviceeditor/dsppreseteditor.h"
#include "zuv/dadui/deviceeditor/elementmutingwidget.h"
#include "zuv/dadui/deviceeditor/singlespeakereditor.h"
#include "zuv/dadui/deviceeditor/speakergroupeditordsp.h"
#include "zuv/dadui/deviceeditor/speakergroupeditorsimulation.h"
#include "zuv/dadui/deviceeditor/vmpreseteditor.h"

#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/scenarioconfiguration.h"

#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include <QEvent>
#include <QToolBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace Zuv::Dad {

namespace {

std::array<DeviceEditorPane::Factory, DeviceEditorPane::KindCount> &paneFactories()
{
    // Being local to the function, the table is built on first use, so a registration made during
    // static initialisation elsewhere finds it ready. An empty entry means no factory for that
    // kind.
    static std::array<DeviceEditorPane::Factory, DeviceEditorPane::KindCount> factories;
    return factories;
}

//! The element muting of the shown loudspeaker system.
class ElementMutingPane : public DeviceEditorPane
{
public:
    explicit ElementMutingPane(QWidget *parent)
        : DeviceEditorPane(parent)
        , mWidget(new ElementMutingWidget(this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(mWidget);
    }
    void setObject(Tebil::DeviceObject *object) override
    {
        // The base call keeps object() in step with what the widget shows.
        DeviceEditorPane::setObject(object);
        // The cast gives null for a group, another device or a null object, so the widget then
        // loses its former system instead of keeping it.
        mWidget->setSystem(qobject_cast<Tebil::LoudspeakerSystemObject *>(object));
    }

private:
    ElementMutingWidget *mWidget;
};

// The parts this library builds itself, used while no other factory is registered.
DeviceEditorPane *builtInPane(DeviceEditorPane::Kind kind, const DeviceEditorEnvironment &environment,
                              QWidget *parent)
{
    switch (kind) {
    case DeviceEditorPane::ClusterComponentEditor: {
        auto *editor = new ClusterComponentEditor(parent);
        editor->setDeviceActionManager(environment.actionManager);
        return editor;
    }
    case DeviceEditorPane::DspPresetEditor: {
        auto *editor = new DspPresetEditor(parent);
        // Manager and configuration may each be missing; the editor is then initialised with null
        // in their place.
        Tebil::ScenarioDbManager *manager = environment.manager;
        editor->init(environment.windowFactory, manager ? manager->configRepo() : nullptr, environment.mapper,
                     environment.configuration ? environment.configuration->dsdDddFacade()
                                               : std::shared_ptr<Tebil::DsdDddFacade>(),
                     manager ? manager->scenario() : nullptr);
        return editor;
    }
    case DeviceEditorPane::VmPresetEditor: {
        auto *editor = new VmPresetEditor(parent);
        editor->init(environment.simulation, environment.manager);
        return editor;
    }
    case DeviceEditorPane::SingleSpeakerEditor:
        return new SingleSpeakerEditor(parent);
    case DeviceEditorPane::ElementMuting:
        return new ElementMutingPane(parent);
    case DeviceEditorPane::GroupDspEditor:
        return new SpeakerGroupEditorDsp(environment.manager, parent);
    case DeviceEditorPane::GroupSimulationEditor:
        return new SpeakerGroupEditorSimulation(environment.manager, parent);
    // Kinds with no part here, such as RoutingEditor, end as null, which create() answers with a
    // plain pane.
    default:
        return nullptr;
    }
}

// The names the device editor's form gives the hosted parts.
const char *paneObjectName(DeviceEditorPane::Kind kind)
{
    // There is no default label, so a compiler that checks enum switches can point out a new kind
    // without a name. KindCount and values outside the enum get the empty name.
    switch (kind) {
    case DeviceEditorPane::SyncWidget: return "syncWidget";
    case DeviceEditorPane::PresetLibrary: return "presetLibWidget";
    case DeviceEditorPane::LocalPresetBox: return "localPresetBox";
    case DeviceEditorPane::RoutingEditor: return "routingEditor";
    case DeviceEditorPane::DspPresetEditor: return "dspPresetEditor";
    case DeviceEditorPane::VmPresetEditor: return "vmPresetEditor";
    case DeviceEditorPane::RiggableSpeakerEditor: return "riggableSpeakerEditor";
    case DeviceEditorPane::SingleSpeakerEditor: return "singleSpeakerEditor";
    case DeviceEditorPane::ClusterComponentEditor: return "clusterSubEditor";
    case DeviceEditorPane::ElementMuting: return "elementMutingWidget";
    case DeviceEditorPane::GroupDspEditor: return "groupDspEditor";
    case DeviceEditorPane::GroupSpeakerEditor: return "groupSpeakerEditor";
    case DeviceEditorPane::GroupSimulationEditor: return "groupSimulationEditor";
    case DeviceEditorPane::BeamsteeringDialog: return "beamsteeringDialog";
    case DeviceEditorPane::KindCount: break;
    }
    return "";
}

} // namespace

DeviceEditorPane::DeviceEditorPane(QWidget *parent)
    : QWidget(parent)
{
}

DeviceEditorPane::~DeviceEditorPane() = default;

void DeviceEditorPane::registerFactory(Kind kind, Factory factory)
{
    // A kind outside the table is dropped silently; KindCount itself would index one past the end.
    if (kind >= 0 && kind < KindCount)
        paneFactories()[kind] = std::move(factory);
}

DeviceEditorPane *DeviceEditorPane::create(Kind kind, const DeviceEditorEnvironment &environment, QWidget *parent)
{
    DeviceEditorPane *pane = nullptr;
    if (kind >= 0 && kind < KindCount && paneFactories()[kind])
        pane = paneFactories()[kind](environment, parent);
    // Reached without a factory and also when the factory returned null, so a factory can decline
    // and still leave the built-in part in place.
    if (!pane)
        pane = builtInPane(kind, environment, parent);
    if (!pane)
        pane = new DeviceEditorPane(parent);
    // Set last, so it replaces a name given by the factory or the pane's own constructor.
    pane->setObjectName(QString::fromLatin1(paneObjectName(kind)));
    return pane;
}

void DeviceEditorPane::setObject(Tebil::DeviceObject *object)
{
    // Held through a QPointer: object() turns null by itself once the object is destroyed.
    mObject = object;
}

QSize DeviceEditorPane::minimumSizeHint() const
{
    QSize hint = QWidget::minimumSizeHint();
    // The tool box counts its current page at the least its scroll area asks for; the page itself
    // asks for the rest. A box hidden on its way out (the pages built anew) counts no more.
    const bool shown = mWholePages && !mWholePages->isHidden();
    if (const QWidget *page = shown ? mWholePages->currentWidget() : nullptr) {
        // QToolBox wraps its pages in scroll areas, so the page's parent is the viewport and the
        // grandparent the scroll area.
        const QWidget *area = page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr;
        // With a page needing 400 and an area asking for 75, 325 is added to the hint; a page
        // needing 60 adds nothing, as the difference is held at 0 or above.
        if (area)
            hint.rheight() += std::max(0, page->minimumSizeHint().height() - area->minimumSizeHint().height());
    }
    return hint;
}

void DeviceEditorPane::showPagesWhole(QToolBox *box)
{
    // The box must not be null. Pages put into it later have no event filter until this is called
    // again.
    mWholePages = box;
    for (int index = 0; index < box->count(); ++index)
        box->widget(index)->installEventFilter(this);
    connect(box, &QToolBox::currentChanged, this, [this] { updateGeometry(); });
    updateGeometry();
}

bool DeviceEditorPane::eventFilter(QObject *watched, QEvent *event)
{
    // A page that needs another height has the pane's room asked for anew.
    if (event->type() == QEvent::LayoutRequest && mWholePages
        && mWholePages->indexOf(qobject_cast<QWidget *>(watched)) >= 0)
        updateGeometry();
    // The event is only observed and still reaches the page, which needs it to lay itself out.
    return QWidget::eventFilter(watched, event);
}

void DeviceEditorPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Q_EMIT resized();
}

} // namespace Zuv::Dad
