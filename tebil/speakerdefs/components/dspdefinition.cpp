/*
 * Reads the DSP modules of a component and the routing of its inputs from JSON. A DspDefinition
 * builds its channels one by one, and each channel looks up its limiter and filter in the
 * component's library under the component's DSD id. The component must therefore already have its
 * library and id when a module is read, and its elements when readDspInputs is called. The first
 * fault throws and ends the reading.
 */
#include "tebil/speakerdefs/components/dspdefinition.h"

#include "tebil/speakerdefs/components/speakercomponentdescription.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"

#include <QSet>

namespace Tebil {

DspDefinition::Channel::Channel(const Tebik::JsonObjectJP &entry, const SpeakerComponentDescription &component)
{
    filter = entry.getString(QStringLiteral("filter"));
    const QString limiterId = entry.getString(QStringLiteral("limiter"));
    const SpeakerLibrary *library = component.library();
    // A component without a library gets a null limiter and so fails the next check, just like one
    // that names an unknown limiter.
    limiter = library ? library->limiter(component.dsdId(), limiterId) : nullptr;
    if (!limiter)
        throw Tebik::ConfigurationError(QStringLiteral("limiter"),
                                        QStringLiteral("Undefined limiter in DSP definition"));
    // Only the filters a DSP can run count; "$alias" is resolved by the filter set later.
    const bool known = filter == QLatin1String("bypass") || filter.startsWith(QLatin1Char('$'))
        || (library && library->hasDspFilter(component.dsdId(), filter));
    // "bypass" and names beginning with "$" pass without a lookup, so a misspelt alias is not
    // noticed at this point.
    if (!known)
        throw Tebik::ConfigurationError(QStringLiteral("filter"), QStringLiteral("Undefined filter in DSP definition"));
    route = entry.getInt(QStringLiteral("route"));
    dacOutDbu = entry.getDouble(QStringLiteral("dac_out_dbu"));
    ampGain = entry.getDouble(QStringLiteral("amp_gain"));
    isSubChannel = entry.boolOr(QStringLiteral("is_sub_channel"), false);
}

DspDefinition::DspDefinition(const Tebik::JsonObjectJP &entry, const SpeakerComponentDescription &component)
{
    const int model = entry.getInt(QStringLiteral("model_id"));
    // Must come before the cast to quint16, which would turn 65536 into 0 without any error.
    if (model < 0 || model > 0xFFFF)
        throw Tebik::ConfigurationErrorJP(entry.path.child(QStringLiteral("model_id")),
                                          QStringLiteral("Value %1 outside allowed range.").arg(model));
    const QList<Tebik::JsonObjectJP> channelEntries = entry.getArray(QStringLiteral("channels")).objects();
    for (const Tebik::JsonObjectJP &channel : channelEntries)
        channels << Channel(channel, component);
    modelId = quint16(model);
    dsdId = component.dsdId();
    // Without the key the optional stays empty, which keeps "not given" distinct from a level of 0
    // dBu.
    if (entry.contains(QStringLiteral("adc_in_dbu")))
        adcInDbu = entry.getDouble(QStringLiteral("adc_in_dbu"));
}

QStringList DspDefinition::channelFilters() const
{
    QStringList filters;
    // One entry per channel in channel order, repeats included, so an index here is also an index
    // into channels; channelRoutes does the same.
    for (const Channel &channel : channels)
        filters << channel.filter;
    return filters;
}

QList<int> DspDefinition::channelRoutes() const
{
    QList<int> routes;
    for (const Channel &channel : channels)
        routes << channel.route;
    return routes;
}

QList<QList<int>> readDspInputs(const SpeakerComponentDescription &component, const Tebik::JsonObjectJP &entry)
{
    QList<QList<int>> inputs;
    if (!entry.contains(QStringLiteral("inputs")))
        return inputs;
    // Lives outside the loop over the inputs, so a repeat is found across them too: routes [0, 1]
    // and then [1] throw at the second input.
    QSet<int> used;
    const QList<Tebik::JsonObjectJP> inputEntries = entry.getArray(QStringLiteral("inputs")).objects();
    for (const Tebik::JsonObjectJP &input : inputEntries) {
        const Tebik::JsonArrayJP routes = input.getArray(QStringLiteral("route"));
        QList<int> list;
        for (const QJsonValue &value : routes.array) {
            if (!value.isDouble())
                throw Tebik::ConfigurationErrorJP(routes.path, QStringLiteral("Expecting numbers"));
            const int route = value.toInt(0);
            // Depends on the component's element count being final; with 4 elements, 0 to 3 pass
            // and 4 throws.
            if (route < 0 || route >= component.elementCount())
                throw Tebik::ConfigurationErrorJP(routes.path, QStringLiteral("Route out of bounds"));
            if (used.contains(route))
                throw Tebik::ConfigurationErrorJP(routes.path, QStringLiteral("Duplicate route"));
            used.insert(route);
            list << route;
        }
        // An input with an empty route still adds its empty list, so positions in the result match
        // those in "inputs".
        inputs << list;
    }
    return inputs;
}

} // namespace Tebil
