#include "zuv/scripts/dadscriptrecords.h"

#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/preset/util/exception.h"

namespace Zuv {

namespace {

struct ScriptTextCode
{
    const char *text;
    int code;
};

constexpr ScriptTextCode scriptDistributions[] = {
    {"equal", 1},     {"slope_1dB", 2}, {"slope_2dB", 3}, {"slope_3dB", 0},
    {"slope_4dB", 4}, {"slope_5dB", 5}, {"slope_6dB", 6},
};

// 3 ("Custom...") is the window's own choice: a script cannot name it.
constexpr ScriptTextCode scriptQualities[] = {
    {"quick", 0}, {"high", 1}, {"insane", 2}, {"splitbeam1", 4}, {"splitbeam2", 5},
};

constexpr int maxScriptContrast = 4;

template<std::size_t N>
int scriptCodeOf(const ScriptTextCode (&table)[N], const QString &text)
{
    for (const ScriptTextCode &entry : table) {
        if (text == QLatin1String(entry.text))
            return entry.code;
    }
    return -1;
}

//! "~.top" names a part of the definition itself: the library keys it ".top".
QString scriptPartId(const QString &id)
{
    return id.startsWith(QLatin1String("~.")) ? id.mid(1) : id;
}

} // namespace

int scriptDistributionCode(const QString &text)
{
    return scriptCodeOf(scriptDistributions, text);
}

int scriptQualityCode(const QString &text)
{
    return scriptCodeOf(scriptQualities, text);
}

SpeakerGroupDef parseSpeakerGroupDef(const Tebik::JsonObjectJP &json)
{
    SpeakerGroupDef def;
    def.name = json.getString(QStringLiteral("name"));
    const Tebik::JsonObjectJP hardware = json.getObject(QStringLiteral("speaker_hardware"));
    def.systemId = hardware.getString(QStringLiteral("system_id"));
    for (const QString &id : hardware.getStringList(QStringLiteral("component_ids")))
        def.componentIds << scriptPartId(id);
    def.deltaZs = json.getDoubleList(QStringLiteral("delta_zs"));
    const Tebik::JsonObjectJP autoEq = json.getObject(QStringLiteral("auto_eq"));
    def.autoEq.lfLimit = autoEq.getDouble(QStringLiteral("lf_limit"));
    def.autoEq.hfLimit = autoEq.getDouble(QStringLiteral("hf_limit"));
    def.autoEq.lfOrder = autoEq.getInt(QStringLiteral("lf_order"));
    def.autoEq.hfOrder = autoEq.getInt(QStringLiteral("hf_order"));
    def.autoEq.nBiquads = autoEq.getInt(QStringLiteral("n_biquads"));
    def.autoEq.shortenArea = autoEq.boolOr(QStringLiteral("shorten_area"), true);
    def.thetaMin = json.doubleOr(QStringLiteral("theta_min"), 0.0);
    def.thetaMax = json.doubleOr(QStringLiteral("theta_max"), 0.0);
    def.fixToPinpoints = json.boolOr(QStringLiteral("fix_to_pinpoints"), false);
    def.prefilterGeom = json.getBool(QStringLiteral("prefilter_geom"));
    def.loudnessWeight = json.doubleOr(QStringLiteral("loudness_weight"), 10.0);
    def.prefilterOctaves = json.getBool(QStringLiteral("prefilter_octaves"));
    def.soundAreaSpacingDist = json.getDouble(QStringLiteral("sound_area_spacing_dist"));
    for (const Tebik::JsonArrayJP &pair : json.getArray(QStringLiteral("audiences")).arrays()) {
        const Tebik::JsonVec2 v = Tebik::jsonToVec2(pair);
        def.audiences << qMakePair(v[0], v[1]);
    }
    if (def.prefilterGeom) {
        def.pfGeomThreshold = json.getDouble(QStringLiteral("pf_geom_threshold"));
        def.pfGeomNScoresMin = json.getInt(QStringLiteral("pf_geom_n_scores_min"));
        def.pfGeomNScoresMax = json.getInt(QStringLiteral("pf_geom_n_scores_max"));
    }
    return def;
}

BeamPresetDef parseBeamPresetDef(const Tebik::JsonObjectJP &json)
{
    BeamPresetDef def;
    const Tebik::JsonObjectJP mom = json.getObject(QStringLiteral("mom"));
    const QString distribution = mom.getString(QStringLiteral("spl_distribution"));
    def.distribution = scriptDistributionCode(distribution);
    if (def.distribution < 0)
        throw Tebik::Exception(QStringLiteral("Unknown distribution:") + distribution);
    const QString quality = mom.getString(QStringLiteral("quality"));
    def.quality = scriptQualityCode(quality);
    if (def.quality < 0)
        throw Tebik::Exception(QStringLiteral("Unknown quality:") + quality);
    def.contrast = mom.getInt(QStringLiteral("contrast"));
    if (def.contrast < 0 || def.contrast > maxScriptContrast)
        throw Tebik::Exception(QStringLiteral("Illegal contrast (must be 0..%1)").arg(maxScriptContrast));
    def.name = json.getString(QStringLiteral("name"));
    def.soundAreas = json.getStringList(QStringLiteral("sound_areas"));
    def.silentAreas = json.getStringList(QStringLiteral("silent_areas"));
    if (def.soundAreas.isEmpty())
        throw Tebik::Exception(QStringLiteral("%1 must have at least 1 sound area").arg(def.name));
    return def;
}

PresetLibDef parsePresetLibDef(const Tebik::JsonObjectJP &json)
{
    PresetLibDef def;
    def.fnam = json.getString(QStringLiteral("fnam"));
    for (const Tebik::JsonObjectJP &preset : json.getArray(QStringLiteral("presets")).objects())
        def.presets << parseBeamPresetDef(preset);
    return def;
}

InvertDef parseInvertDef(const Tebik::JsonObjectJP &json)
{
    InvertDef def;
    def.fnam = json.getString(QStringLiteral("fnam"));
    def.nChansInvert = json.getInt(QStringLiteral("n_chans_invert"));
    return def;
}

QList<Tebil::RiggingSummary::Component> resolveComponents(const QStringList &ids,
                                                          const Tebil::SpeakerLibrary &library)
{
    QList<Tebil::RiggingSummary::Component> components;
    for (const QString &id : ids) {
        Tebil::RiggingSummary::Component component;
        if (library.hasComponent(id))
            component.description = library.component(id);
        else {
            component.frame = library.frameDescription(id);
            component.filterSetting = -1;
        }
        components << component;
    }
    return components;
}

QList<Tebil::ListenerAreaObject *> resolveAreasByName(const QStringList &names,
                                                      const QList<Tebil::ListenerAreaObject *> &areas)
{
    QList<Tebil::ListenerAreaObject *> resolved;
    for (const QString &name : names) {
        Tebil::ListenerAreaObject *found = nullptr;
        for (Tebil::ListenerAreaObject *area : areas) {
            if (area && area->value(QStringLiteral("name")).toString() == name) {
                found = area;
                break;
            }
        }
        resolved << found;
    }
    return resolved;
}

} // namespace Zuv
