/*
 * Turns the JSON entries of a speaker definition into filters and limiters. "strategy" picks the
 * reader: parseFilter builds a single response and calls itself for serial chains, while
 * parseDspFilterStack sorts its entries into the crossovers, EQs and gain stage of a
 * ChannelFilterStack. Both paths share the helpers for IIR, EQ and gain/delay entries, so a change
 * there affects simulation and DSP alike. Limiter bands build their EQs through parseBandFilters.
 * Faults leave as exceptions, so a caller gets no half-read result back.
 */
#include "tebil/speakerdefs/components/definitionfilters.h"

#include "tebil/speakerdefs/components/channelfilterstack.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/filters/iirfilter.h"
#include "tebik/dsp/filters/measuredfilter.h"
#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"

#include <cmath>

namespace Tebil {

namespace {

constexpr double pi = 3.141592653589793;
constexpr int lastBiquadType = 10;
/*!
 * Every IIR order builds (order + 1) / 2 sections; real crossovers stay far
 * below this, and a definition asking for more would only cost memory and time.
 */
constexpr int maxIirOrder = 32;

const QString strategyKey = QStringLiteral("strategy");
const QString typeKey = QStringLiteral("type");

// Plain names just the key in the error, AtPath gives the full JSON path of the entry.
enum class TypeError { Plain, AtPath };

// In the order of Tebik::CrossoverCharacteristic.
const QStringList &characteristicNames()
{
    // The position in this list is the number handed to the IIR filter, "butterworth" being 2, so
    // reordering the names would silently change the filters built.
    static const QStringList names{QStringLiteral("critical"), QStringLiteral("bessel"),
                                   QStringLiteral("butterworth"), QStringLiteral("linkwitz-riley")};
    return names;
}

// The filter reader and the DSP stack reader report a bad pass type differently.
std::shared_ptr<Tebik::IirFilter> readIir(const Tebik::JsonObjectJP &entry, TypeError typeError)
{
    // The type is read first but judged only after the characteristic and the order are read. An
    // entry with both an unknown "char" and type 5 is therefore reported for its "char".
    const int type = entry.getInt(typeKey);
    const double frequency = entry.getDouble(QStringLiteral("freq"));
    const QString name = entry.getString(QStringLiteral("char"));
    const int characteristic = characteristicNames().indexOf(name);
    if (characteristic < 0)
        throw Tebik::ConfigurationErrorJP(entry.path, QStringLiteral("Unknown filter type \"%1\"").arg(name));
    const int order = entry.getInt(QStringLiteral("order"));
    if (type != 0 && type != 1) {
        const QString reason = QStringLiteral("Allowed values for x_filter.type are 0 (LP) or 1 (HP).");
        if (typeError == TypeError::AtPath)
            throw Tebik::ConfigurationErrorJP(entry.path.child(typeKey), reason);
        throw Tebik::ConfigurationError(typeKey, reason);
    }
    // Checked before the filter is built, as the order sets the amount of work: 32 passes and
    // gives (32 + 1) / 2 = 16 sections, 33 is refused.
    if (order > maxIirOrder)
        throw Tebik::ConfigurationErrorJP(entry.path.child(QStringLiteral("order")),
                                          QStringLiteral("Allowed values for x_filter.order are up to %1.")
                                              .arg(maxIirOrder));
    return std::make_shared<Tebik::IirFilter>(frequency, type, characteristic, order, Tebik::standardGrid());
}

// Values of a "gain_delay" entry with the delay already converted to seconds; the gain stays in dB
// because one user needs a factor and the other takes dB.
struct GainDelay
{
    double gainDb;
    double delaySeconds;
    bool inverted;
};

GainDelay readGainDelay(const Tebik::JsonObjectJP &entry)
{
    const double gainDb = entry.getDouble(QStringLiteral("gain_db"));
    const double delayMs = entry.getDouble(QStringLiteral("delay_ms"));
    // A delay_ms of 2.5 becomes 0.0025 s. Without "phase_invert" the polarity is normal.
    return {gainDb, delayMs / 1000.0, entry.boolOr(QStringLiteral("phase_invert"), false)};
}

std::shared_ptr<Tebik::BiquadFilter> readEq(const Tebik::JsonObjectJP &entry)
{
    return std::make_shared<Tebik::BiquadFilter>(parseBiquadParam(entry), Tebik::standardGrid());
}

} // namespace

std::shared_ptr<Tebik::Filter> parseFilter(SpeakerLibrary &library, const QString &dsdId,
                                           const Tebik::JsonObjectJP &entry)
{
    // Decides which other keys are read; keys belonging to a different strategy are not looked at
    // here.
    const QString strategy = entry.getString(strategyKey);
    if (strategy == QLatin1String("measured")) {
        const Tebik::JsonObjectJP spk = entry.getObject(QStringLiteral("spk"));
        const QString file = spk.getString(QStringLiteral("file"));
        const int channel = spk.getInt(QStringLiteral("channel"));
        // Noted before the measurement is fetched, so the file is on record even when fetching it
        // throws, and also when the cache already has the filter.
        library.noteSpkFile(dsdId, file);
        // Filters are never changed once built; the cache hands them out as const.
        return std::const_pointer_cast<Tebik::MeasuredFilter>(library.measuredFilter(dsdId, file, channel));
    }
    if (strategy == QLatin1String("serial")) {
        auto serial = std::make_shared<Tebik::SerialFilter>(Tebik::standardGrid());
        // Members go through parseFilter again, so chains may be nested and may contain measured
        // filters. The members keep the order of the list, and an empty list gives a chain without
        // members.
        for (const Tebik::JsonObjectJP &member : entry.getArray(QStringLiteral("filters")).objects())
            serial->appendFilter(parseFilter(library, dsdId, member));
        return serial;
    }
    if (strategy == QLatin1String("gain_delay")) {
        const GainDelay g = readGainDelay(entry);
        // This filter wants a linear factor, so -20 dB becomes 0.1; an inverted polarity is
        // expressed as a phase of pi.
        return std::make_shared<Tebik::GainDelayPhaseFilter>(Tebik::standardGrid(), g.delaySeconds,
                                                             std::pow(10.0, g.gainDb / 20.0), g.inverted ? pi : 0.0);
    }
    if (strategy == QLatin1String("iir"))
        return readIir(entry, TypeError::Plain);
    if (strategy == QLatin1String("eq"))
        return readEq(entry);
    throw Tebik::ConfigurationError(
        strategyKey, QStringLiteral("Allowed values for x_filter.strategy are \"iir\", \"gain_delay\", \"serial\", "
                                    "\"measured\" and \"eq\"."));
}

std::shared_ptr<ChannelFilterStack> parseDspFilterStack(const Tebik::JsonObjectJP &entry)
{
    // A missing "class" counts as simulation. The test comes before the strategy is read, so
    // entries of other classes yield null without their content being checked.
    if (entry.stringOr(QStringLiteral("class"), QStringLiteral("simulation")) != QLatin1String("dsp"))
        return nullptr;
    const QString strategy = entry.getString(strategyKey);
    auto stack = std::make_shared<ChannelFilterStack>();
    // Unlike in parseFilter, "serial" is understood only at this outer level. addToDspFilterStack
    // does not know it, so a serial entry inside another one throws. Any other entry is treated as
    // a list of one.
    if (strategy == QLatin1String("serial")) {
        for (const Tebik::JsonObjectJP &member : entry.getArray(QStringLiteral("filters")).objects())
            addToDspFilterStack(*stack, member);
    } else {
        addToDspFilterStack(*stack, entry);
    }
    return stack;
}

void addToDspFilterStack(ChannelFilterStack &stack, const Tebik::JsonObjectJP &entry)
{
    const QString strategy = entry.getString(strategyKey);
    if (strategy == QLatin1String("gain_delay")) {
        const GainDelay g = readGainDelay(entry);
        // The setters overwrite, so several "gain_delay" entries do not add up: -3 dB followed by
        // -6 dB leaves -6 dB, along with the delay and polarity of the last entry. Crossovers and
        // EQs, in contrast, accumulate.
        stack.setGainDb(g.gainDb);
        stack.setDelay(g.delaySeconds);
        stack.setInverted(g.inverted);
        return;
    }
    if (strategy == QLatin1String("iir")) {
        // Goes in as a crossover and not as a plain chain member, so that crossoverFilters() can
        // list it apart from the EQs.
        stack.addCrossover(readIir(entry, TypeError::AtPath));
        return;
    }
    if (strategy == QLatin1String("eq")) {
        stack.addEq(readEq(entry));
        return;
    }
    throw Tebik::ConfigurationError(
        strategyKey,
        QStringLiteral("Allowed values for class dsp filter.strategy are \"iir\", \"gain_delay\", and \"eq\"."));
}

Tebik::BiquadParam parseBiquadParam(const Tebik::JsonObjectJP &object)
{
    Tebik::BiquadParam param;
    param.eqtype = object.getInt(typeKey);
    param.frequency = object.getDouble(QStringLiteral("freq"));
    param.gain = object.getDouble(QStringLiteral("gain"));
    param.quality = object.getDouble(QStringLiteral("q"));
    // All four values are read before the range is judged, so a fault in reading "q" is reported
    // ahead of a type of 11. Both ends are inclusive, 0 and 10 being valid.
    if (param.eqtype < 0 || param.eqtype > lastBiquadType)
        throw Tebik::ConfigurationErrorJP(object.path.child(typeKey),
                                          QStringLiteral("Allowed values for x_filter.type (biquad) are 0..10:\n"
                                                         "LP6, LP12, HP6, HP12, Peak,LS6, LS12, HS6, HS12, AP6, AP12"));
    return param;
}

QList<std::shared_ptr<Tebik::BiquadFilter>> parseBandFilters(const Tebik::JsonObjectJP &band)
{
    QList<std::shared_ptr<Tebik::BiquadFilter>> filters;
    const QString activeKey = QStringLiteral("eq_active");
    const QString eqTypeKey = QStringLiteral("eq_type");
    if (band.contains(QStringLiteral("eqs"))) {
        // The list form takes precedence. Its entries are parsed before the mix with the older
        // keys is refused, so a faulty EQ is reported first. An empty list is valid and gives a
        // band without filters.
        for (const Tebik::JsonObjectJP &eq : band.getArray(QStringLiteral("eqs")).objects())
            filters << readEq(eq);
        // The mere presence of an older key is enough, even "eq_active" set to false.
        if (band.contains(activeKey) || band.contains(eqTypeKey))
            throw Tebik::ConfigurationError(
                QStringLiteral("eqs"),
                QStringLiteral("\"eqs\" can't be used together with deprecated \"eq_type\", \"eq_active\""));
        return filters;
    }
    // A band counts as active when the key is absent. Switched off, it returns before the other
    // "eq_" keys are read, so their values do not matter then.
    if (!band.boolOr(activeKey, true))
        return filters;
    const int type = band.getInt(eqTypeKey);
    if (type < 0 || type > lastBiquadType)
        throw Tebik::ConfigurationError(eqTypeKey,
                                        QStringLiteral("Allowed values for x_filter.type (limiter.band) are 0..10:\n"
                                                       "LP6, LP12, HP6, HP12, Peak,LS6, LS12, HS6, HS12, AP6, AP12"));
    const double gain = band.getDouble(QStringLiteral("eq_gain"));
    const double quality = band.getDouble(QStringLiteral("eq_q"));
    const double frequency = band.getDouble(QStringLiteral("eq_freq"));
    // Quality comes before gain in this call. Both are doubles, so swapping them would still
    // compile and build a different filter.
    filters << std::make_shared<Tebik::BiquadFilter>(frequency, type, quality, gain, Tebik::standardGrid());
    return filters;
}

std::shared_ptr<SpeakerComponentDescription::Limiter> parseLimiter(const Tebik::JsonObjectJP &entry)
{
    using Limiter = SpeakerComponentDescription::Limiter;
    auto limiter = std::make_shared<Limiter>();
    limiter->ampMaxPower = entry.getDouble(QStringLiteral("amp_max_power"));
    limiter->speakerImpedance = entry.getDouble(QStringLiteral("speaker_impedance"));
    const QString thresholdKey = QStringLiteral("power_threshold");
    // Bands keep the order of the definition. Each is appended only once its filters and threshold
    // have been read.
    for (const Tebik::JsonObjectJP &object : entry.getArray(QStringLiteral("bands")).objects()) {
        Limiter::Band band;
        band.filters = parseBandFilters(object);
        band.powerThreshold = object.getDouble(thresholdKey);
        limiter->bands << band;
    }
    const QString rmsKey = QStringLiteral("rms_bands");
    // "rms_bands" is optional, and without it the list stays empty. Its entries share the EQ rules
    // of the plain bands and add a time constant and a release rate.
    if (entry.contains(rmsKey)) {
        for (const Tebik::JsonObjectJP &object : entry.getArray(rmsKey).objects()) {
            Limiter::RmsBand band;
            band.filters = parseBandFilters(object);
            band.powerThreshold = object.getDouble(thresholdKey);
            band.timeConstant = object.getDouble(QStringLiteral("timeconstant"));
            band.releaseRate = object.getDouble(QStringLiteral("release_rate"));
            limiter->rmsBands << band;
        }
    }
    return limiter;
}

} // namespace Tebil
