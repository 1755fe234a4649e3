/*
 * Builds the JSON of speaker definitions piece by piece and writes it to an archive. The pieces
 * refer to one another by plain strings: a DSP channel from speakerComponent names the limiter
 * "lim" that definition adds, and its piston names the file "spk/p.spk" that writeDefinition puts
 * in the archive. The caller nests the results, elements in a setup and setups in a system, so a
 * name changed on one side has to change on the other too.
 */
#include "installeddefinitions.h"

namespace InstalledDefinitions {

QJsonObject definition(const QString &dsdId, int version)
{
    QJsonObject d = ArchiveFixture::minimalDescriptor(dsdId);
    d["version"] = version;
    d["limiters"] = QJsonArray{QJsonObject{
        {"limiter_id", "lim"}, {"amp_max_power", 100}, {"speaker_impedance", 8}, {"bands", QJsonArray()}}};
    return d;
}

QJsonObject speakerComponent(const QString &id, const QList<int> &modelIds)
{
    QJsonObject c = ArchiveFixture::minimalComponent(id);
    c["filter_settings"] = QJsonArray{"default"};
    c["type"] = "single_radiator";
    c["element"] = QJsonObject{
        {"type", "piston"},       {"freq_resp_spk", "spk/p.spk"}, {"radius", 0.05},
        {"filter", QJsonArray{"bypass"}}, {"max_power_aes", 500},      {"impedance", 8}};
    QJsonArray dsps;
    for (int modelId : modelIds) {
        const QJsonObject channel{
            {"filter", "bypass"}, {"limiter", "lim"}, {"route", 0}, {"dac_out_dbu", 12.5}, {"amp_gain", 30}};
        dsps.append(QJsonObject{{"model_id", modelId}, {"channels", QJsonArray{channel}}});
    }
    // An empty modelIds leaves the "dsps" key out instead of writing an empty array.
    if (!dsps.isEmpty())
        c["dsps"] = dsps;
    return c;
}

QJsonObject element(const QString &componentId)
{
    return QJsonObject{
        {"component_id", componentId}, {"position", QJsonArray{0, 0, 0}}, {"direction", QJsonArray{1, 0, 0}}};
}

QJsonObject setup(const QString &id, const QJsonArray &elements, const QString &filterset)
{
    QJsonObject s{{"setup_id", id}, {"name", "Setup " + id}, {"elements", elements}};
    if (!filterset.isEmpty())
        s["filterset"] = filterset;
    return s;
}

QJsonObject system(const QString &id, const QString &name, int category, const QJsonArray &setups,
                   const QStringList &componentIds, int dspTypeId)
{
    QJsonObject s{{"speaker_system_id", id},   {"name", name},           {"manufacturer", "Maker"},
                  {"system_category", category}, {"dsp_type_id", dspTypeId}};
    if (!setups.isEmpty())
        s["setups"] = setups;
    if (!componentIds.isEmpty())
        s["component_ids"] = QJsonArray::fromStringList(componentIds);
    // Categories 0 and 3 get a "frame_ids" key although it is empty; for category 1 or 4 the key
    // is absent.
    if (category == 0 || category == 3)
        s["frame_ids"] = QJsonArray();
    return s;
}

void writeDefinition(const QString &path, const QJsonObject &descriptor, const QList<ArchiveFixture::Entry> &more)
{
    ArchiveFixture::writeArchive(path, descriptor,
                                 QList<ArchiveFixture::Entry>{{"spk/p.spk", ArchiveFixture::flatSpkFile()}} + more);
}

} // namespace InstalledDefinitions
