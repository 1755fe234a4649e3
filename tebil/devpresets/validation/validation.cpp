/*
 * Decides whether a developer preset is consistent and collects each breach as an issue carrying
 * the addresses concerned. validateDeveloperPreset drives everything: it starts with the
 * description's own issues, then adds checks of the whole device, of single outputs and of their
 * limiters, all appending to one list. The public predicates hold one rule each and answer yes or
 * no, while the append functions turn a no into an issue. The preset is only read. A missing
 * optional item usually counts as off or zero, whereas an enumeration outside its known range can
 * throw and end the validation without a result.
 */
#include "tebil/devpresets/validation/validation.h"

#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/outputlayout.h"
#include "tebil/devpresets/rules/lockgroups.h"
#include "tebil/devpresets/validation/presetchecks.h"
#include "tebil/devpresets/rules/typeadaptation.h"

#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/binpreset/presetlookups.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"

#include <QDebug>
#include <QSet>

namespace Tebil {

namespace {

const QString kDevice = QStringLiteral("device");
const QString kActive = QStringLiteral("active");
const QString kCrossoverFir = QStringLiteral("crossover-fir");
const QString kIirsConfigurable = QStringLiteral("iirs-configurable");
const QString kIsSpecial = QStringLiteral("is-special");
const QString kEq = QStringLiteral("eq");

enum EqType { LowPass12 = 1, HighPass12 = 3 };
// Value 1 passes the range check of 0 to 2 but matches neither constant, so an active FIR holding
// it fits none of the three FIR crossover types.
enum Equalize { FrAndPhase = 0, EqualizeOff = 2 };
constexpr int automaticWindowing = 1;
constexpr int firToRecompute = 253;

// Shorthand for the common issue with a single address; issues that relate two items build the
// PresetIssue themselves.
Tebik::PresetIssue issue(int code, const Tebik::TIAddr &address)
{
    return Tebik::PresetIssue{code, {address}};
}

// An enumeration the rules rely on, checked against the range they know.
int checkedEnum(const Tebik::TreeItem &parent, const QString &tag, int maximum)
{
    // Throwing instead of returning a fallback keeps a rule from judging a value it has no meaning
    // for. The exception is not caught here, so it passes through validateDeveloperPreset to its
    // caller.
    const int value = enumValueOf(parent.childValue(tag));
    if (value < 0 || value > maximum)
        throw Tebik::TreeItemDataOutOfRange(value, tag);
    return value;
}

// A missing flag reads as false, so presets whose type lacks the item need no special handling in
// the rules.
bool childFlag(const Tebik::TreeItem &item, const QString &tag)
{
    const Tebik::TreeItem *child = item.findChild(tag);
    return child && child->value().toBool();
}

// Same convention as childFlag, for callers that hold an address instead of the tree item.
bool flagAt(const Tebik::DPreset &preset, const Tebik::TIAddr &address)
{
    const Tebik::TreeItem *item = preset.findItem(address);
    return item && item->value().toBool();
}

// True when the IIR filters play no part in the crossover: they are not released to the user and
// none is active. An output without filters passes.
bool meetsFilterCondition(const Tebik::TreeItem &output)
{
    if (childFlag(output, kIirsConfigurable))
        return false;
    const QList<Tebik::TreeItem *> filters = output.children(QStringLiteral("filter"));
    for (const Tebik::TreeItem *filter : filters) {
        if (childFlag(*filter, kActive))
            return false;
    }
    return true;
}

// Both locks must be present and set; a missing one counts as unlocked.
bool targetsLocked(const Tebik::DPreset &preset)
{
    return flagAt(preset, Tebik::TIAddr{kDevice, QStringLiteral("delay-locked")})
        && flagAt(preset, Tebik::TIAddr{kDevice, QStringLiteral("spl-locked")});
}

// Judges a single output; the device-wide target locks are tested in isXoverTypeConsistent. The
// active flag comes first in each FIR case, so the enumerations of an inactive FIR are not read
// and cannot throw.
bool outputFitsXoverType(const Tebik::TreeItem &output, int type)
{
    const Tebik::TreeItem *fir = output.child(kCrossoverFir);
    const bool active = fir->childValue(kActive).toBool();
    switch (type) {
    case XoverOff:
        return !active && meetsFilterCondition(output);
    case XoverFirPlain:
    case XoverFirCompensated: {
        // Plain and compensated FIR crossovers differ only here: plain needs equalize-measurement
        // 2, compensated needs 0. Both need automatic windowing.
        const int equalize = type == XoverFirPlain ? EqualizeOff : FrAndPhase;
        return active && checkedEnum(*fir, QStringLiteral("ir-windowing"), 2) == automaticWindowing
            && checkedEnum(*fir, QStringLiteral("equalize-measurement"), 2) == equalize && meetsFilterCondition(output);
    }
    // Only the FIR has to be off. The filters may be in any state, since an IIR crossover is built
    // from them.
    case XoverIir:
        return !active;
    // ir-windowing is left free for this type, but the optimizer and low-pass-only switches must
    // both be off.
    case XoverFirAutoLcpm:
        return active && checkedEnum(*fir, QStringLiteral("equalize-measurement"), 2) == FrAndPhase
            && meetsFilterCondition(output) && !fir->childValue(QStringLiteral("use-optimizer")).toBool()
            && !fir->childValue(QStringLiteral("low-pass-only")).toBool();
    // Types outside the known range have been rejected by isXoverTypeConsistent before this point,
    // so only an in-range type without a rule of its own gets here.
    default:
        return true;
    }
}

bool bandActive(const Tebik::TreeItem *band)
{
    return band->childValue(kActive).toBool();
}

// Looks at band 0 of the first EQ only; the EQ must exist, which isTwoBandConsistent establishes
// beforehand.
bool firstEqIs(const Tebik::TreeItem *band, int eqType)
{
    return band->child(kEq)->eqType(0) == eqType;
}

// Expects two RMS and two peak bands, all active with an active EQ, where the first band of each
// pair is the low pass and the second the high pass. Swapped bands therefore fail.
bool isTwoBandConsistent(const Tebik::TreeItem &output)
{
    const QList<Tebik::TreeItem *> rms = output.children(QStringLiteral("band-rmslimiter"));
    const QList<Tebik::TreeItem *> peak = output.children(QStringLiteral("band-peaklimiter"));
    if (rms.size() != 2 || peak.size() != 2)
        return false;
    for (const Tebik::TreeItem *band : rms + peak) {
        // hasChild is tested before child, so a band without an EQ makes the limiter inconsistent
        // instead of throwing.
        if (!bandActive(band) || !band->hasChild(kEq) || !band->child(kEq)->childValue(kActive).toBool())
            return false;
    }
    return firstEqIs(rms.first(), LowPass12) && firstEqIs(peak.first(), LowPass12) && firstEqIs(rms.last(), HighPass12)
        && firstEqIs(peak.last(), HighPass12);
}

bool anyEqActive(const Tebik::TreeItem *band)
{
    return !Tebik::noItemActive(band->children(kEq));
}

// Output maps hold zero-based output indices: with 4 outputs, 3 is the last valid one and 4 is
// reported. The search goes on after a hit so that each such entry gets its own issue.
bool outputMapsInRange(const Tebik::DPreset &preset, int outputs, QList<Tebik::PresetIssue> &issues)
{
    bool fine = true;
    for (const char *text : {"/device/xover-lock[*]/output-map[*]", "/device/output-map[*]"}) {
        const Tebik::TIBAList pattern = Tebik::TIBAList::fromString(QString::fromLatin1(text));
        for (const Tebik::TIAddr &address : preset.addresses(pattern)) {
            if (preset.value(address).toInt() >= outputs) {
                issues.append(issue(Tebik::PresetIssue::MissingReference, address));
                fine = false;
            }
        }
    }
    return fine;
}

// Presets without speaker-meta have nothing to check. Otherwise the three ids are judged
// independently, so one preset can yield up to three issues.
void appendSpeakerMetaIssues(const Tebik::DPreset &preset, QList<Tebik::PresetIssue> &issues)
{
    const Tebik::TIAddr meta{kDevice, QStringLiteral("speaker-meta")};
    const Tebik::TreeItem *item = preset.findItem(meta);
    if (!item)
        return;
    const QString productLine = item->childValue(QStringLiteral("product-line-id")).toString();
    const Tebik::TIAddr productLineAddress = meta.child(QStringLiteral("product-line-id"));
    if (checkSystemId(productLine, ProductLineIdKind, QString()) != 0) {
        issues.append(issue(Tebik::PresetIssue::RuleViolation, productLineAddress));
    } else {
        // The brand is compared only once the id itself is legal, so a malformed id is reported
        // once and not twice. Without an allowed-brand-ids item there is no restriction.
        const Tebik::TIAddr allowedAddress = Tebik::contextAddr().child(QStringLiteral("allowed-brand-ids"));
        if (preset.contains(allowedAddress)) {
            const QSet<QString> allowed = allowedBrandIds(preset);
            // The brand may contain dots itself, so the id is split at the last one: "a.b.c" gives
            // the brand "a.b". An empty entry in the allowed set admits every brand.
            const QString brand = productLine.left(productLine.lastIndexOf(QLatin1Char('.')));
            if (!allowed.contains(QString()) && !allowed.contains(brand))
                issues.append(
                    Tebik::PresetIssue{Tebik::PresetIssue::RuleViolation, {productLineAddress, allowedAddress}});
        }
    }
    if (checkSystemId(item->childValue(QStringLiteral("speaker-component-id")).toString(), SpeakerComponentIdKind,
                      QString())
        != 0)
        issues.append(issue(Tebik::PresetIssue::RuleViolation, meta.child(QStringLiteral("speaker-component-id"))));
    if (checkSystemId(item->childValue(QStringLiteral("preset-id")).toString(), PresetIdKind, QString()) != 0)
        issues.append(issue(Tebik::PresetIssue::RuleViolation, meta.child(QStringLiteral("preset-id"))));
}

// Compares with 0 and not with 1 because the remainder of a negative odd number is -1 in C++.
bool isOdd(const QVariant &value)
{
    return value.toInt() % 2 != 0;
}

// Runs the checks that concern output i. latency0 and oddDelaysAllowed are the same for all
// outputs, so the caller determines them once and passes them in.
void appendOutputIssues(const Tebik::DPreset &preset, int i, int latency0, bool oddDelaysAllowed,
                        QList<Tebik::PresetIssue> &issues)
{
    const Tebik::TIAddr o = Tebik::deviceOutputAddr(i);
    const Tebik::TreeItem *output = preset.item(o);
    const auto rule = [&issues](const Tebik::TIAddr &address) {
        issues.append(issue(Tebik::PresetIssue::RuleViolation, address));
    };

    // isLimiterTypeConsistent reads the limiter type and individual bands directly, so outputs
    // lacking either item must be skipped here.
    if (output->hasChild(QStringLiteral("band-rmslimiter")) && output->hasChild(QStringLiteral("limiter-type"))
        && !isLimiterTypeConsistent(preset, i))
        rule(o.child(QStringLiteral("limiter-type")));

    // The measurement id serves as the index of a measurement-delay in the context; if no such
    // entry exists, the output refers to a measurement the preset does not have.
    const int measurement = output->childValue(QStringLiteral("measurement-id")).toInt();
    if (!preset.contains(Tebik::contextAddr().child(QStringLiteral("measurement-delay"), measurement)))
        issues.append(issue(Tebik::PresetIssue::MissingReference, o.child(QStringLiteral("measurement-id"))));

    // An output stores its total delay in one of two forms, and the issue names the form that is
    // present.
    if (!checkDelayConsistency(preset, o))
        rule(o.child(output->hasChild(QStringLiteral("delay")) ? QStringLiteral("delay")
                                                               : QStringLiteral("delay-with-unit")));

    if (!oddDelaysAllowed) {
        for (const char *tag : {"post-fir-delay", "pre-fir-delay"}) {
            const Tebik::TreeItem *delay = output->findChild(QString::fromLatin1(tag));
            if (delay && isOdd(delay->value()))
                rule(o.child(QString::fromLatin1(tag)));
        }
    }
    if (!isSpecialConsistent(preset, o))
        rule(o.child(kIsSpecial));
    if (!isIirsConfigurableConsistent(preset, o))
        rule(o.child(kIirsConfigurable));
    // The address ends at crossover-fir itself, which the validation report turns into its
    // sentence about recomputing.
    if (!isCrossoverFirCurrent(preset, o))
        rule(o.child(kCrossoverFir));
    // firTapCount is 0 for an inactive FIR, so such an output passes however many taps it has
    // stored.
    if (maxFirTaps(preset) < firTapCount(*output))
        issues.append(issue(Tebik::PresetIssue::OutOfRange, o.child(kCrossoverFir).child(QStringLiteral("taps"))));
    // Output 0 is the reference for the latency, so comparing starts at output 1. If output 0 has
    // no fir-latency, the others are measured against 0.
    if (i >= 1) {
        const Tebik::TreeItem *latency = output->findChild(QStringLiteral("fir-latency"));
        if (latency && latency->value().toInt() != latency0)
            rule(o.child(QStringLiteral("fir-latency")));
    }
    const QList<Tebik::TIAddr> filters =
        preset.addresses(Tebik::TIBAList{o, QStringLiteral("filter"), Tebik::TIBA::Wildcard()});
    for (const Tebik::TIAddr &filter : filters) {
        if (!isFilterOrderAllowed(preset, filter))
            rule(filter.child(QStringLiteral("max-order")));
        if (!isFilterTypeAllowed(preset, filter))
            rule(filter.child(QStringLiteral("filtertype")));
    }
}

} // namespace

// A preset without xover-type is treated as XoverOff, so its outputs must then have neither an
// active FIR nor active filters.
bool isXoverTypeConsistent(const Tebik::DPreset &preset)
{
    const Tebik::TreeItem *item = preset.findItem(Tebik::TIAddr{kDevice, QStringLiteral("xover-type")});
    const int type = item ? enumValueOf(item->value()) : XoverOff;
    // Relies on XoverOff being the lowest and XoverFirAutoLcpm the highest enumerator. A type
    // added beyond them is refused here until this range is widened.
    if (type < XoverOff || type > XoverFirAutoLcpm) {
        qCritical() << "Unknown xoverType" << type;
        // Nothing can be built for a crossover that is not known.
        return false;
    }
    // The three FIR types need delay and SPL targets locked; XoverOff and XoverIir do not.
    if ((type == XoverFirPlain || type == XoverFirCompensated || type == XoverFirAutoLcpm) && !targetsLocked(preset))
        return false;
    // One output that does not fit is enough to fail, and the resulting issue names xover-type,
    // not the output.
    const QList<Tebik::TreeItem *> outputs = preset.deviceItem()->children(QStringLiteral("output"));
    for (const Tebik::TreeItem *output : outputs) {
        if (!outputFitsXoverType(*output, type))
            return false;
    }
    return true;
}

// Requires limiter-type and, for the simple limiter, two bands of each kind; appendOutputIssues
// checks for the items before calling.
bool isLimiterTypeConsistent(const Tebik::DPreset &preset, int i)
{
    const Tebik::TreeItem *output = preset.item(Tebik::deviceOutputAddr(i));
    const int type = enumValueOf(output->childValue(QStringLiteral("limiter-type")));
    const QString peak = QStringLiteral("band-peaklimiter");
    const QString rms = QStringLiteral("band-rmslimiter");
    switch (type) {
    // The simple limiter works with band 0 alone: it is active with no EQ in its path, while band
    // 1 is off for both peak and RMS.
    case SimpleLimiter: {
        const Tebik::TreeItem *p0 = output->child(peak, 0);
        const Tebik::TreeItem *r0 = output->child(rms, 0);
        return bandActive(p0) && bandActive(r0) && !anyEqActive(p0) && !anyEqActive(r0)
            && !bandActive(output->child(peak, 1)) && !bandActive(output->child(rms, 1));
    }
    case TwoBandLimiter:
        return isTwoBandConsistent(*output);
    // A custom limiter makes no promise about its bands, so any combination is accepted.
    case CustomLimiter:
        return true;
    case LimiterOff:
        return Tebik::noItemActive(output->children(peak) + output->children(rms));
    default:
        qCritical() << "Unknown limiterType" << type;
        return false;
    }
}

// The pre- and post-FIR delays are sample counts. A plain delay is compared with their sum
// exactly, while delay-with-unit needs the sum converted first.
bool checkDelayConsistency(const Tebik::DPreset &preset, const Tebik::TIAddr &o)
{
    const Tebik::TreeItem *output = preset.item(o);
    const int sum = output->childValue(QStringLiteral("pre-fir-delay")).toInt()
        + output->childValue(QStringLiteral("post-fir-delay")).toInt();
    if (const Tebik::TreeItem *delay = output->findChild(QStringLiteral("delay")))
        return delay->value().toInt() == sum;
    const Tebik::TreeItem *group = output->findChild(QStringLiteral("delay-with-unit"));
    const Tebik::TreeItem *unit = group ? group->findChild(QStringLiteral("delay-unit")) : nullptr;
    const Tebik::TreeItem *number = group ? group->findChild(QStringLiteral("delay-num")) : nullptr;
    // Without both the unit and the number there is nothing to compare, so the output counts as
    // inconsistent and the log says which one it was.
    if (!unit || !number) {
        qCritical() << "checkDelayConsistency: no delay item on" << Tebik::deviceNameOf(preset) << "," << o.toString();
        return false;
    }
    DelayValue delay;
    delay.sampleRate = presetSampleRate(preset);
    // Samples become seconds through the preset's sample rate: 96 samples at 48000 Hz are 0.002 s,
    // so a delay-num in milliseconds should hold 2.
    delay.seconds = sum / delay.sampleRate;
    delay.temperature = 20.0;
    // Unit 0 means milliseconds; any other value is taken as millimetres.
    const double expected = delay.toUnit(unit->value().toInt() != 0 ? DelayMillimetres : DelayMilliseconds);
    // An expected number the item cannot represent is a mismatch, not a reason to abort the
    // validation.
    try {
        return number->hasValue(expected);
    } catch (const Tebik::IllegalItemData &) {
        return false;
    }
}

bool isCrossoverFirCurrent(const Tebik::DPreset &preset, const Tebik::TIAddr &output)
{
    const Tebik::TIAddr fir = output.child(kCrossoverFir);
    // An inactive FIR needs no coefficients, so a pending recompute mark on it is ignored.
    if (!flagAt(preset, fir.child(kActive)))
        return true;
    const Tebik::TreeItem *algorithm = preset.findItem(fir.child(QStringLiteral("algorithm-id")));
    return !algorithm || algorithm->value().toInt() != firToRecompute;
}

bool isSpecialConsistent(const Tebik::DPreset &preset, const Tebik::TIAddr &output)
{
    // The rule runs in one direction only: a special output may keep its IIRs to itself.
    return !flagAt(preset, output.child(kIirsConfigurable)) || flagAt(preset, output.child(kIsSpecial));
}

bool isIirsConfigurableConsistent(const Tebik::DPreset &preset, const Tebik::TIAddr &output)
{
    const bool configurable = flagAt(preset, output.child(kIirsConfigurable));
    // Two patterns gather the is-special flags of EQs and filters in one query. With
    // iirs-configurable off or missing, none of them may be set; an output without such flags
    // passes.
    Tebik::TIBAList flags{output, kEq, Tebik::TIBA::Wildcard(), kIsSpecial};
    flags += Tebik::TIBAList{output, QStringLiteral("filter"), Tebik::TIBA::Wildcard(), kIsSpecial};
    const QList<Tebik::TreeItem *> items = preset.items(flags);
    for (const Tebik::TreeItem *item : items) {
        if (item->value().toBool() != configurable)
            return false;
    }
    return true;
}

bool isFilterOrderAllowed(const Tebik::DPreset &preset, const Tebik::TIAddr &filter)
{
    // The description decides whether this preset type knows a max-order at all; where it does
    // not, the order is unlimited.
    if (!preset.description()->isValidAddress(filter.child(QStringLiteral("max-order"))))
        return true;
    const Tebik::TreeItem *item = preset.item(filter);
    // Filters that are not special pass whatever their order. For special ones the limit is
    // inclusive: order 4 with max-order 4 is allowed.
    return !childFlag(*item, kIsSpecial)
        || item->childValue(QStringLiteral("order")).toInt() <= item->childValue(QStringLiteral("max-order")).toInt();
}

bool isFilterTypeAllowed(const Tebik::DPreset &preset, const Tebik::TIAddr &filter)
{
    if (preset.configTypeId() != 2100)
        return true;
    const int type = checkedEnum(*preset.item(filter), QStringLiteral("filtertype"), 1);
    // The filter at index 1 must have type 0, those at any other index type 1. A type above 1 has
    // already thrown in checkedEnum.
    return type == (filter.last().index == 1 ? 0 : 1);
}

int firTapCount(const Tebik::TreeItem &output)
{
    const Tebik::TreeItem *fir = output.child(kCrossoverFir);
    if (!fir->childValue(kActive).toBool())
        return 0;
    const Tebik::TreeItem *algorithm = fir->findChild(QStringLiteral("algorithm-id"));
    // A custom FIR brings its own coefficients, so the length of the stored vector counts and not
    // the taps setting. If the vector is missing, the length is 0.
    if (algorithm && algorithm->value().toInt() == customFirAlgorithmId) {
        const Tebik::TreeItem *taps = output.findChild(QStringLiteral("fir"));
        return taps ? int(taps->value().value<Tebik::FloatVector>().size()) : 0;
    }
    return fir->childValue(QStringLiteral("taps")).toInt();
}

// The mere presence of powerthreshold is the issue; neither its value nor whether the limiter is
// active matters.
QList<Tebik::PresetIssue> peakLimiterPowerThresholdIssues(const Tebik::DPreset &preset)
{
    QList<Tebik::PresetIssue> issues;
    const int outputs = Tebik::deviceOutputCount(preset);
    for (int i = 0; i < outputs; ++i) {
        const Tebik::TIAddr o = Tebik::deviceOutputAddr(i);
        const Tebik::TreeItem *output = preset.item(o);
        for (const QString &tag : {QStringLiteral("band-peaklimiter"), QStringLiteral("peaklimiter")}) {
            const QList<Tebik::TreeItem *> limiters = output->children(tag);
            for (int k = 0; k < limiters.size(); ++k) {
                if (limiters.at(k)->hasChild(QStringLiteral("powerthreshold")))
                    issues.append(issue(Tebik::PresetIssue::RuleViolation,
                                        o.child(tag, k).child(QStringLiteral("powerthreshold"))));
            }
        }
    }
    return issues;
}

// Covers both the banded and the single limiter forms. Peak limiters are read from threshold-vpk
// and RMS limiters from powerthreshold, so a peak limiter in the older form is passed over here
// and left to peakLimiterPowerThresholdIssues.
QList<Tebik::PresetIssue> limiterThresholdPowerIssues(const Tebik::DPreset &preset)
{
    QList<Tebik::PresetIssue> issues;
    const QString maxwTag = QStringLiteral("maxw");
    const QString vpkTag = QStringLiteral("threshold-vpk");
    const QString powerTag = QStringLiteral("powerthreshold");
    const int outputs = Tebik::deviceOutputCount(preset);
    for (int i = 0; i < outputs; ++i) {
        const Tebik::TIAddr o = Tebik::deviceOutputAddr(i);
        const Tebik::TreeItem *output = preset.item(o);
        const Tebik::TreeItem *maxw = output->findChild(maxwTag);
        // A virtual output drives no amplifier channel: its page shows no limiter to flag.
        if (!maxw || !isPhysicalOutput(*output))
            continue;
        const double maximum = maxw->value().toDouble();
        const double impedance = output->childValue(QStringLiteral("impedance")).toDouble();
        for (const char *tag : {"band-peaklimiter", "peaklimiter", "band-rmslimiter", "rmslimiter"}) {
            const QString limiterTag = QString::fromLatin1(tag);
            const bool peak = limiterTag.contains(QLatin1String("peak"));
            const QList<Tebik::TreeItem *> limiters = output->children(limiterTag);
            for (int k = 0; k < limiters.size(); ++k) {
                const Tebik::TreeItem *limiter = limiters.at(k);
                // A band switched off limits nothing; one without the switch is always on.
                const Tebik::TreeItem *active = limiter->findChild(kActive);
                if (active && !active->value().toBool())
                    continue;
                const QString &thresholdTag = peak ? vpkTag : powerTag;
                const Tebik::TreeItem *threshold = limiter->findChild(thresholdTag);
                // The impedance is a divisor for peak thresholds only, so a zero or negative one
                // skips those but leaves RMS thresholds checked. Writing it as !(impedance > 0)
                // also catches NaN.
                if (!threshold || (peak && !(impedance > 0)))
                    continue;
                const double v = threshold->value().toDouble();
                // A peak threshold of 40 V into 8 ohms gives 1600 / 16 = 100 W.
                const double power = peak ? v * v / (2.0 * impedance) : v;
                // A threshold exactly at the maximum is accepted. The second address matters to
                // the validation report: it looks for maxw there, and without it a peak threshold
                // would get the sentence about the protocol's limit instead.
                if (power > maximum)
                    issues.append(Tebik::PresetIssue{Tebik::PresetIssue::OutOfRange,
                                                     {o.child(limiterTag, k).child(thresholdTag), o.child(maxwTag)}});
            }
        }
    }
    return issues;
}

// The order of the checks is visible to the user, because the validation report lists its rows in
// the order of the issues and keeps the first of those that read alike.
QList<Tebik::PresetIssue> validateDeveloperPreset(const Tebik::PresetDescription &description,
                                                  const Tebik::DPreset &preset)
{
    // The qualified name calls the base version even if the description's class overrides
    // validate. An override that itself calls this function would otherwise recurse without end.
    QList<Tebik::PresetIssue> issues = description.Tebik::PresetDescription::validate(&preset);

    if (!isXoverTypeConsistent(preset))
        issues.append(issue(Tebik::PresetIssue::RuleViolation, Tebik::TIAddr{kDevice, QStringLiteral("xover-type")}));
    appendSpeakerMetaIssues(preset, issues);

    const int outputs = Tebik::deviceOutputCount(preset);
    const Tebik::TreeItem *latency = preset.findItem(Tebik::deviceOutputAddr(0).child(QStringLiteral("fir-latency")));
    const int latency0 = latency ? latency->value().toInt() : 0;
    const bool oddDelaysAllowed = singleSampleDelaySteps(preset);
    for (int i = 0; i < outputs; ++i)
        appendOutputIssues(preset, i, latency0, oddDelaysAllowed, issues);

    // Input delays follow the same even-sample rule as the pre- and post-FIR delays of the
    // outputs.
    if (!oddDelaysAllowed) {
        const QList<Tebik::TIAddr> delays =
            preset.addresses(Tebik::TIBAList::fromString(QStringLiteral("/device/input[*]/delay")));
        for (const Tebik::TIAddr &address : delays) {
            if (isOdd(preset.value(address)))
                issues.append(issue(Tebik::PresetIssue::RuleViolation, address));
        }
    }

    issues += inputTypeIssues(preset);
    outputMapsInRange(preset, outputs, issues);

    const QList<Tebik::TIAddr> locks =
        preset.addresses(Tebik::TIBAList::fromString(QStringLiteral("/device/xover-lock[*]")));
    for (const Tebik::TIAddr &lock : locks) {
        // A lock joins two outputs, held as output-map 0 and 1; naming the same output twice is a
        // violation of the lock as a whole, so the issue carries the lock's address.
        const Tebik::TreeItem *item = preset.item(lock);
        if (item->childValue(QStringLiteral("output-map"), 0).toInt()
            == item->childValue(QStringLiteral("output-map"), 1).toInt())
            issues.append(issue(Tebik::PresetIssue::RuleViolation, lock));
    }
    appendLockIssues(preset, issues);

    for (const Tebik::TIAddr &address : preset.addresses(recommendedRangePatterns)) {
        // Both ends of the recommended range are still acceptable; only values beyond them are
        // reported.
        const std::pair<double, double> range = preset.recommendedRange(address);
        const double value = preset.value(address).toDouble();
        if (value < range.first || value > range.second)
            issues.append(issue(Tebik::PresetIssue::OutOfRange, address));
    }

    issues += peakLimiterPowerThresholdIssues(preset);
    issues += limiterThresholdPowerIssues(preset);
    issues += amplifierIssues(preset);
    return issues;
}

} // namespace Tebil
