/*
 * Turns signals from the simulation and the preset into diagrams and the pictures on their boxes.
 * rebuild() makes the diagrams and the set of wanted curves; the refresh functions then draw what
 * is complete and request the rest. A requested crossover curve comes back through
 * onResultCompleted(), which calls refreshOutputPicture() again, so that function both asks and
 * draws. While the window is hidden, rebuilds and invalidations request nothing, and showEvent()
 * catches up. mActiveComponent and mDisabledTypes outlive the diagrams, so a new set of diagrams
 * gets the same selection and disabled kinds.
 */
#include "zuv/tools/signalflow/signalflowwindow.h"

#include "zuv/tools/signalflow/signalflowdiagram1xn.h"
#include "zuv/tools/signalflow/signalflowpictures.h"

#include "tebil/curves/signalflowsim.h"
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/outputlayout.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/dsp/curveseries.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebik/preset/tree/treeitemhelpers.h"
#include "tebik/widgets/windowgeometry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QLayout>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Tebil::FullCurveId;

FullCurveId inputEqCurve(int input)
{
    return FullCurveId{FullCurveId::Iir, FullCurveId::Input, input};
}

FullCurveId crossoverCurve(int output)
{
    return FullCurveId{FullCurveId::Crossover, FullCurveId::Output, output};
}

Tebik::SampledResponse sampledResponse(const Tebil::SignalFlowSim &sim, const FullCurveId &id)
{
    const Tebil::CurveData data = sim.curveResult(id);
    return Tebik::SampledResponse{data.values, data.frequencies};
}

// Built on first use and returned by reference, so the comparison made on each preset change
// allocates no string.
const QString &limiterTypeTag()
{
    static const QString tag = QStringLiteral("limiter-type");
    return tag;
}

} // namespace

SignalFlowWindow::SignalFlowWindow(Tebil::SignalFlowSim *sim, Tebik::DPreset *preset, QWidget *parent)
    : QMainWindow(parent)
    , mSim(sim)
    , mPreset(preset)
    , mCentral(new QWidget(this))
{
    SignalFlow::registerMetaTypes();
    setWindowTitle(tr("%1 - Signal Flow").arg(QCoreApplication::translate("Config", "Divode Ridareri")));
    setCentralWidget(mCentral);
    connect(mSim, &Tebil::SignalFlowSim::routingChanged, this, &SignalFlowWindow::rebuild);
    connect(mSim, &Tebil::SignalFlowSim::resultCompleted, this, &SignalFlowWindow::onResultCompleted);
    connect(mSim, &Tebil::SignalFlowSim::resultInvalidated, this, &SignalFlowWindow::onResultInvalidated);
    // routingChanged only reports later changes, so the first diagrams are built here. The window
    // is still hidden, so no pictures are drawn yet.
    rebuild();
    // The window follows its content's size hint and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowFlags(Qt::Tool);
    connect(mPreset, &Tebik::DPreset::valueChanged, this, &SignalFlowWindow::onPresetValueChanged);
    // A tool window left to the window manager opens at the screen's corner over the Designer's project pane,
    // and there again each time, wherever the user had moved it.
    Tebik::keepWindowOnScreen(this);
}

SignalFlowWindow::~SignalFlowWindow() = default;

void SignalFlowWindow::setActiveComponent(SignalFlow::ComponentId id)
{
    // This stops the echo: when the Designer answers activeComponentChanged() with the same id,
    // nothing is sent round again.
    if (id == mActiveComponent)
        return;
    mActiveComponent = id;
    // Each diagram announces the change itself, so the Designer hears it once per diagram.
    const QList<SignalFlowDiagram1xn *> diagrams = mDiagrams;
    for (SignalFlowDiagram1xn *diagram : diagrams)
        diagram->setActiveComponent(id);
}

void SignalFlowWindow::setComponentTypeEnabled(SignalFlow::ComponentType type, bool enabled, const QString &reason)
{
    // The hash is what rebuild() replays on new diagrams. Disabling a kind twice keeps the latest
    // reason.
    if (enabled)
        mDisabledTypes.remove(int(type));
    else
        mDisabledTypes.insert(int(type), reason);
    for (SignalFlowDiagram1xn *diagram : qAsConst(mDiagrams))
        diagram->setComponentTypeEnabled(type, enabled, reason);
}

void SignalFlowWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    Q_EMIT visibilityChanged(false);
}

void SignalFlowWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Draws what was skipped while hidden; curves that are still incomplete are requested now.
    refreshPictures();
    Q_EMIT visibilityChanged(true);
}

int SignalFlowWindow::outputCount() const
{
    return Tebik::deviceOutputCount(*mPreset);
}

void SignalFlowWindow::rebuild()
{
    // takeLast() removes the pointer before the diagram is deleted, so the list never holds a
    // dangling one.
    while (!mDiagrams.isEmpty())
        delete mDiagrams.takeLast();
    // A widget accepts a second layout only once the first is gone. Deleting a layout leaves its
    // widgets alone, hence the separate loop above.
    delete mCentral->layout();
    auto *column = new QVBoxLayout(mCentral);
    column->setContentsMargins(0, 0, 0, 0);

    const QHash<int, QList<int>> routing = mSim->routing();
    const int inputs = mPreset->childCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("input"));
    for (int i = 0; i < inputs; ++i) {
        auto *diagram = new SignalFlowDiagram1xn(this);
        // An input missing from the routing yields an empty list: with routing {0: [0, 1]} and two
        // inputs, the second diagram is built without outputs.
        diagram->build(i, routing.value(i), Tebil::devPresetInputName(*mPreset, i));
        // Appending in input order makes the list index equal the input number, which
        // refreshInputEqPictures() relies on.
        mDiagrams.append(diagram);
        diagram->setActiveComponent(mActiveComponent);
        column->addWidget(diagram);
        // Connected after the initial selection, which must not echo to the Designer.
        connect(diagram, &AbstractSignalFlowDiagram::activeComponentChanged, this,
                &SignalFlowWindow::onDiagramActiveComponentChanged);
    }
    rebuildWantedCurves();
    if (isVisible())
        refreshPictures();
    // New diagrams know nothing of kinds disabled earlier.
    for (SignalFlowDiagram1xn *diagram : qAsConst(mDiagrams)) {
        for (auto type = mDisabledTypes.cbegin(); type != mDisabledTypes.cend(); ++type)
            diagram->setComponentTypeEnabled(SignalFlow::ComponentType(type.key()), false, type.value());
    }
    // Deferred to the event loop, so the new diagrams are in the layout before the window takes
    // its size. With this as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, &QWidget::adjustSize);
}

void SignalFlowWindow::rebuildWantedCurves()
{
    // Cleared first, so outputs that the preset no longer has drop out. With four outputs the set
    // holds five curves.
    mWantedCurves.clear();
    mWantedCurves.insert(inputEqCurve(0));
    const int outputs = outputCount();
    for (int i = 0; i < outputs; ++i)
        mWantedCurves.insert(crossoverCurve(i));
}

void SignalFlowWindow::refreshInputEqPictures()
{
    for (int i = 0; i < mDiagrams.size(); ++i) {
        const FullCurveId id = inputEqCurve(i);
        // An incomplete curve leaves the box's present picture in place.
        if (mSim->isCurveComplete(id))
            mDiagrams.at(i)->setComponentPicture({SignalFlow::InputEq, i},
                                                 SignalFlow::curvePicture(sampledResponse(*mSim, id)));
        else
            mSim->requestCurve(id);
    }
}

void SignalFlowWindow::refreshOutputPicture(int output)
{
    const FullCurveId id = crossoverCurve(output);
    // While the routing is incomplete the simulation may not know this output yet; a later
    // routingChanged rebuilds and tries again.
    if (!mSim->hasCurve(id)) {
        qDebug() << "Output" << output << "not found, routing incomplete..."
                 << "expecting further updates.";
        return;
    }
    if (!mSim->isCurveComplete(id)) {
        // The completed result leads back here through onResultCompleted(), and the picture is
        // drawn then.
        mSim->requestCurve(id);
        return;
    }
    const Tebik::TreeItem *item = mPreset->item(Tebik::deviceOutputAddr(output));
    const bool noIir = Tebik::noItemActive(item->children(QStringLiteral("filter")));
    const bool noFir = Tebik::noItemActive(item->children(QStringLiteral("crossover-fir")));
    // Starts from both filter types being active. No active item in either gives 0, only FIR items
    // give 1, only IIR items give 3; crossoverPicture()'s other FIR kinds, 2 and 5, are not chosen
    // here.
    int kind = 4;
    if (noIir && noFir)
        kind = 0;
    else if (noIir)
        kind = 1;
    else if (noFir)
        kind = 3;
    const QPicture picture = SignalFlow::crossoverPicture(kind, sampledResponse(*mSim, id));
    const SignalFlow::ComponentId component{SignalFlow::Crossover, output};
    // Several inputs can feed the same output, so its box may appear in more than one diagram; the
    // picture is made once and shared.
    for (SignalFlowDiagram1xn *diagram : qAsConst(mDiagrams)) {
        if (diagram->hasComponent(component))
            diagram->setComponentPicture(component, picture);
    }
}

// Needs no range checks: an unknown mode gives an empty badge, and an output that no diagram shows
// changes nothing.
void SignalFlowWindow::setLimiterPicture(int output, int mode)
{
    const SignalFlow::ComponentId component{SignalFlow::Limiter, output};
    const QPicture picture = SignalFlow::limiterModePicture(mode);
    for (SignalFlowDiagram1xn *diagram : qAsConst(mDiagrams)) {
        if (diagram->hasComponent(component))
            diagram->setComponentPicture(component, picture);
    }
}

void SignalFlowWindow::refreshPictures()
{
    refreshInputEqPictures();
    const int outputs = outputCount();
    for (int i = 0; i < outputs; ++i) {
        // An output without a limiter type item keeps 0 and shows "Simple".
        int mode = 0;
        const Tebik::TreeItem *limiterType = mPreset->item(Tebik::deviceOutputAddr(i))->findChild(limiterTypeTag());
        if (limiterType) {
            try {
                mode = limiterType->description()->binaryValue(limiterType->value());
            } catch (const Tebik::Exception &e) {
                // A value outside the list shows the empty badge.
                qWarning() << "Limiter type of output" << i << "unreadable:" << e.message();
                mode = -1;
            }
        }
        setLimiterPicture(i, mode);
        refreshOutputPicture(i);
    }
}

void SignalFlowWindow::onResultCompleted(const FullCurveId &id)
{
    if (id == inputEqCurve(0)) {
        refreshInputEqPictures();
        return;
    }
    // The index is checked against the current preset, so a result for an output it does not have
    // never reaches the item lookup in refreshOutputPicture().
    if (id.kind == FullCurveId::Crossover && id.side == FullCurveId::Output && id.index >= 0
        && id.index < outputCount())
        refreshOutputPicture(id.index);
}

void SignalFlowWindow::onResultInvalidated(const FullCurveId &id)
{
    // Requesting again starts the cycle that ends in a redraw; until then the old picture stays. A
    // hidden window leaves this to showEvent().
    if (isVisible() && mWantedCurves.contains(id))
        mSim->requestCurve(id);
}

void SignalFlowWindow::onPresetValueChanged(const Tebik::TIAddr &address)
{
    // The emptiness test must come first, as last() needs an element.
    if (address.isEmpty() || address.last().tag != limiterTypeTag())
        return;
    // For a limiter type below output 2 this gives 2, and only that output's badge is redrawn. A
    // limiter type outside any output is ignored.
    const int output = address.tagIndex(QStringLiteral("output"));
    if (output < 0)
        return;
    setLimiterPicture(output, Tebil::enumValueOf(mPreset->value(address)));
}

void SignalFlowWindow::onDiagramActiveComponentChanged(SignalFlow::ComponentId id)
{
    // Stored before the signal below goes out, so a Designer that calls setActiveComponent() in
    // response meets its early return.
    mActiveComponent = id;
    // sender() is valid only while a signal is being delivered. Called directly, this would find
    // no origin and update every diagram.
    auto *origin = qobject_cast<SignalFlowDiagram1xn *>(sender());
    for (SignalFlowDiagram1xn *diagram : qAsConst(mDiagrams)) {
        if (diagram == origin)
            continue;
        // Without blocking, each sibling's own signal would re-enter this slot. The earlier
        // blocking state is restored afterwards, and one selection reaches the Designer as one
        // signal.
        const bool blocked = diagram->blockSignals(true);
        diagram->setActiveComponent(id);
        diagram->blockSignals(blocked);
    }
    Q_EMIT activeComponentChanged(id);
}
