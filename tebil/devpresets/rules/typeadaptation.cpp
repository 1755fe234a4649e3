/*
 * Brings the limiter bands of one output, or the crossover settings of all outputs, into the state
 * a chosen type calls for. Each type writes only the items it cares about and leaves the rest, so
 * the result can depend on what the preset held before. The crossover path takes output 0 as the
 * source of the target SPL and delay, spreads these to the other outputs and switches the target
 * locks on, so that the values agree while locked.
 */
#include "tebil/devpresets/rules/typeadaptation.h"

#include "tebil/devpresets/rules/prefirdelay.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"

#include <QDebug>

namespace Tebil {

namespace {

const QString kActive = QStringLiteral("active");
const QString kEq = QStringLiteral("eq");
const QString kEqType = QStringLiteral("eqtype");
const QString kDevice = QStringLiteral("device");

enum EqType { LowPass12 = 1, HighPass12 = 3 };
enum EqualizeMeasurement { FrAndPhase = 0, EqualizeOff = 2 };
constexpr int automaticWindowing = 1;

// The band itself stays as it is; without active filters it is no longer confined to part of the
// spectrum.
void deactivateBandFilters(Tebik::TreeItem *band)
{
    const QList<Tebik::TreeItem *> filters = band->children(kEq);
    for (Tebik::TreeItem *eq : filters)
        eq->setChildValue(kActive, false);
}

// Cuts or extends the band to exactly one filter, so settings in further filters are lost. The
// count is set first so that the filter fetched below exists.
void makeSingleBand(Tebik::TreeItem *band, int eqType)
{
    band->setChildCount(kEq, 1);
    band->setChildValue(kActive, true);
    Tebik::TreeItem *eq = band->child(kEq);
    eq->setChildValue(kActive, true);
    eq->setChildBinaryValue(kEqType, eqType);
}

// Safe to repeat: adaptToXoverType calls it on each pass over the outputs with the same result.
void lockTargets(Tebik::DPreset &preset)
{
    Tebik::TreeItem *device = preset.deviceItem();
    device->setChildValue(QStringLiteral("spl-locked"), true);
    device->setChildValue(QStringLiteral("delay-locked"), true);
}

Tebik::TIAddr outputZeroFir(const char *tag)
{
    return Tebik::deviceOutputAddr(0).child(QStringLiteral("crossover-fir")).child(QString::fromLatin1(tag));
}

void copyTargetsToAllOutputs(Tebik::DPreset &preset)
{
    for (const char *tag : {"target-spl", "target-delay"}) {
        const QVariant value = preset.value(outputZeroFir(tag));
        preset.setValues(Tebik::TIBAList{kDevice, QStringLiteral("output"), Tebik::TIBA::Wildcard(),
                                         QStringLiteral("crossover-fir"), QString::fromLatin1(tag)},
                         value);
    }
}

} // namespace

void adaptToLimiterType(Tebik::DPreset &preset, const Tebik::TIAddr &output, int type)
{
    const QString peak = QStringLiteral("band-peaklimiter");
    const QString rms = QStringLiteral("band-rmslimiter");
    // All four bands are looked up before the first write, so a missing one throws while the
    // preset is still unchanged.
    Tebik::TreeItem *pl0 = preset.item(output.child(peak, 0));
    Tebik::TreeItem *pl1 = preset.item(output.child(peak, 1));
    Tebik::TreeItem *rl0 = preset.item(output.child(rms, 0));
    Tebik::TreeItem *rl1 = preset.item(output.child(rms, 1));
    qDebug() << "Adapting preset" << preset.value(Tebik::TIAddr{kDevice, QStringLiteral("name")}).toString()
             << output.toString() << "to limiter type" << type;

    const Tebik::TIAddr configurable = output.child(QStringLiteral("limiter-configurable"));
    switch (type) {
    // Band 0 of each limiter works unfiltered and band 1 is off. Unlike the other types, this one
    // does not write limiter-configurable.
    case SimpleLimiter:
        pl0->setChildValue(kActive, true);
        deactivateBandFilters(pl0);
        pl1->setChildValue(kActive, false);
        rl0->setChildValue(kActive, true);
        deactivateBandFilters(rl0);
        rl1->setChildValue(kActive, false);
        break;
    case TwoBandLimiter:
        // Band 0 takes the low side and band 1 the high side, for peak and RMS alike.
        makeSingleBand(pl0, LowPass12);
        makeSingleBand(rl0, LowPass12);
        makeSingleBand(pl1, HighPass12);
        makeSingleBand(rl1, HighPass12);
        Tebik::setPresetValueIfPresent(preset, configurable, false);
        break;
    case CustomLimiter:
        Tebik::setPresetValueIfPresent(preset, configurable, false);
        break;
    case LimiterOff:
        // Only the bands are switched off; their filters keep their settings.
        for (Tebik::TreeItem *band : {pl0, pl1, rl0, rl1})
            band->setChildValue(kActive, false);
        Tebik::setPresetValueIfPresent(preset, configurable, false);
        break;
    default:
        break;
    }
}

void adaptToXoverType(Tebik::DPreset &preset, int type)
{
    // Custom keeps the preset as it is.
    if (type == XoverCustom || type < XoverOff || type > XoverFirAutoLcpm)
        return;
    const int outputs = Tebik::deviceOutputCount(preset);
    for (int i = 0; i < outputs; ++i) {
        const Tebik::TIAddr output = Tebik::deviceOutputAddr(i);
        const Tebik::TIAddr firAddress = output.child(QStringLiteral("crossover-fir"));
        Tebik::TreeItem *fir = preset.item(firAddress);
        const QList<Tebik::TreeItem *> filters = preset.item(output)->children(QStringLiteral("filter"));

        // Leaving the pass here keeps the IIR filters and iirs-configurable untouched, which the
        // lines below would otherwise switch off.
        if (type == XoverIir) {
            // IIR only takes the FIRs away.
            preset.setValue(firAddress.child(kActive), false, false);
            continue;
        }
        // For XoverOff this and the loop below leave neither a FIR nor an IIR filter active.
        preset.setValue(firAddress.child(kActive), type != XoverOff, false);
        Tebik::setPresetValueIfPresent(preset, output.child(QStringLiteral("iirs-configurable")), false);
        for (Tebik::TreeItem *filter : filters)
            filter->setChildValue(kActive, false);
        if (type == XoverOff)
            continue;

        if (type == XoverFirAutoLcpm) {
            lockTargets(preset);
            fir->setChildValue(QStringLiteral("low-pass-only"), false);
            fir->setChildBinaryValue(QStringLiteral("equalize-measurement"), FrAndPhase);
            fir->setChildValue(QStringLiteral("use-optimizer"), false);
            // Output 0 is visited first and receives its own values, so later outputs read the
            // same source.
            fir->setChildValue(QStringLiteral("target-spl"), preset.value(outputZeroFir("target-spl")));
            fir->setChildValue(QStringLiteral("target-delay"), preset.value(outputZeroFir("target-delay")));
        } else {
            // The equalize setting also steers the delay rules: EqualizeOff makes autoPreFirDelay
            // ignore the measured delay and lifts the bound of maxTargetDelay, while FrAndPhase
            // brings both into play for a measured output.
            fir->setChildBinaryValue(QStringLiteral("ir-windowing"), automaticWindowing);
            fir->setChildBinaryValue(QStringLiteral("equalize-measurement"),
                                     type == XoverFirPlain ? EqualizeOff : FrAndPhase);
            lockTargets(preset);
            copyTargetsToAllOutputs(preset);
        }
        // The taps of a custom FIR do not belong to a designed crossover.
        if (fir->childValue(QStringLiteral("algorithm-id")).toInt() == 254)
            resetFirAlgorithm(preset, i, true);
    }
}

} // namespace Tebil
