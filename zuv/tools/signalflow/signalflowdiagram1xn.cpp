/*
 * Lays out one input's path from left to right, with a row per output: boxes and groups first,
 * then the lines, which need the boxes in place. Ids carry the output index taken from the list,
 * while the height of a row follows its place in that list. Channel EQ and speaker share an Output
 * group, so a click on either selects the output as a whole.
 */
#include "zuv/tools/signalflow/signalflowdiagram1xn.h"

#include "zuv/tools/signalflow/invisiblesignalflowgroup.h"
#include "zuv/tools/signalflow/signalflowelement.h"
#include "zuv/tools/signalflow/signalflowpictures.h"

#include "tebik/widgets/plots/curvestyle.h"
#include "tebik/widgets/style/uistyle.h"

#include <QPixmap>

namespace {

//! The diagram's shared input pen, made once at start-up.
const QPen &inputPen()
{
    return Tebik::signalFlowSwitchPen;
}

} // namespace

SignalFlowDiagram1xn::SignalFlowDiagram1xn(QWidget *parent)
    : AbstractSignalFlowDiagram(parent)
{
}

void SignalFlowDiagram1xn::build(int inputIndex, const QList<int> &outputs, const QString &inputName)
{
    using namespace SignalFlow;
    SignalFlowElement *input = addElement(tr("Input\n%1").arg(inputName), QPointF(-240, 0), {Input, 0});
    SignalFlowElement *inputEq = addElement(tr("Master/Room EQ"), QPointF(-120, 0), {InputEq, inputIndex});

    const int n = outputs.size();
    QList<SignalFlowElement *> crossovers;
    QList<SignalFlowElement *> channelEqs;
    QList<SignalFlowElement *> limiters;
    QList<SignalFlowElement *> speakers;
    const QPicture speakerIcon = pixmapPicture(QPixmap(QStringLiteral(":/icons-mono/speaker32.png")));

    if (n == 0) {
        connectElements(input, inputEq, inputPen());
        return;
    }
    for (int p = 0; p < n; ++p) {
        const int k = outputs.at(p);
        // Dividing by 2.0 keeps the half row of an even count: two outputs lie at -37.5 and 37.5,
        // three at -75, 0 and 75. Boxes are 60 high, which leaves 15 pixels between rows.
        const double y = (p - (n - 1) / 2.0) * 75.0;
        crossovers.append(addElement(tr("Crossover"), QPointF(0, y), {Crossover, k}));
        InvisibleSignalFlowGroup *group = createGroup({Output, k});
        // The box keeps its own ChannelEq id for setComponentTypeEnabled, but hasComponent finds
        // only the group's Output id.
        channelEqs.append(addGroupElement(tr("Channel EQ\n+ Delay"), QPointF(120, y), group, {ChannelEq, k}));
        limiters.append(addElement(tr("Limiter"), QPointF(240, y), {Limiter, k}));
        SignalFlowElement *speaker = addGroupElement(tr("Speaker %1").arg(k + 1), QPointF(360, y), group, {Output, k});
        // The speaker belongs to a group, which setComponentPicture does not reach.
        speaker->setPicture(speakerIcon);
        speakers.append(speaker);
    }

    connectElements(input, inputEq, inputPen());
    for (int p = 0; p < n; ++p) {
        // Rows take their colour by position, so the lines of every diagram start with the same hues.
        const QPen pen = Tebil::outputNetCurvePen(p);
        connectElements(inputEq, crossovers.at(p), pen);
        connectElements(crossovers.at(p), channelEqs.at(p), pen);
        connectElements(channelEqs.at(p), limiters.at(p), pen);
        connectElements(limiters.at(p), speakers.at(p), pen);
    }
}
