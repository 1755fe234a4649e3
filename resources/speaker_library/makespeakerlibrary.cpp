// Writes the built-in speaker library: one speaker-definition archive per
// descriptor file given, and the resource file that compiles them in under
// ":/vendor/speaker_library". A descriptor file holds the archive's name, its
// descriptor, and what the archive needs besides: the frequency responses of
// its pistons (smooth band passes, zero phase, one channel of the standard
// 8193-bin grid up to 24 kHz, in pascals at 1 m for 1 V: 1 Pa, 94 dB SPL, in
// the pass band unless "sensitivity_db" gives the level) and its cabinets
// (boxes drawn as their twelve edges), and its speaker presets: a signed
// preset database of crossover presets, one output per way with its
// crossover filters, written by the project database's own export as the
// Designer exports them. A descriptor marked "collects_presets" becomes the
// speaker preset library: its "xov_preset_lib" is the crossover preset index
// (as --xovIdx writes it) of the other archives, with the manufacturer names
// the descriptor gives. Its "extra_preset_libs" find their index files under
// "extra_preset_lib_indexes", keyed by the index file's name; the last
// version of each gets one amplifier preset per speaker preset of the other
// archives that the amplifier can run, its channels playing that speaker
// preset, and a line naming each loudspeaker it cannot run and why. The
// loudspeakers and their presets are made up for demonstration.
//
// The resource file lies outside the output folder: the folder is a speaker
// library of its own (the demo scenario is made from it), and every file in
// it is read as a definition archive.
//
// Usage: makespeakerlibrary <output folder> <resource file> <descriptor file>...

#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/curves/spkwriter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/util/exception.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"
#include "tebil/speakerdefs/archive/definitionarchive.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "zuv/scripts/speakerlibindex.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPair>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

void zuvRegisterLibraries();

namespace {

constexpr double kSampleRate = 48000.0;
constexpr unsigned kBins = 8193;

//! Magnitude of a Butterworth band pass of the given order at each edge.
double bandPass(double f, double highPass, double lowPass, int order)
{
    if (f <= 0.0)
        return 0.0;
    const double hp = std::pow(f / highPass, 2 * order);
    const double lp = std::pow(f / lowPass, 2 * order);
    return std::sqrt(hp / (1.0 + hp) / (1.0 + lp));
}

//! Pascals at 1 m for 1 V in the pass band: the level "sensitivity_db" gives in dB SPL, else 1 Pa.
double passBandPressure(const QJsonObject &response)
{
    const QJsonValue level = response.value(QStringLiteral("sensitivity_db"));
    if (level.isUndefined())
        return 1.0;
    if (!level.isDouble())
        throw Tebik::Exception(
            QStringLiteral("Bad sensitivity of %1").arg(response.value(QStringLiteral("file")).toString()));
    return 2e-5 * std::pow(10.0, level.toDouble() / 20.0);
}

QByteArray responseSpk(const QJsonObject &response)
{
    const double highPass = response.value(QStringLiteral("high_pass_hz")).toDouble();
    const double lowPass = response.value(QStringLiteral("low_pass_hz")).toDouble();
    const int order = response.value(QStringLiteral("order")).toInt(2);
    if (highPass <= 0.0 || lowPass <= highPass || order < 1)
        throw Tebik::Exception(
            QStringLiteral("Bad response %1").arg(response.value(QStringLiteral("file")).toString()));
    const double pressure = passBandPressure(response);
    auto stream = std::make_shared<std::ostringstream>();
    Tebik::SpkWriter writer(stream, Tebik::SamplingMetaData(kSampleRate, kBins), 1);
    std::vector<std::complex<float>> values(kBins);
    for (unsigned i = 0; i < kBins; ++i) {
        const double f = kSampleRate / 2.0 * double(i) / double(kBins - 1);
        values[i] = std::complex<float>(float(pressure * bandPass(f, highPass, lowPass, order)), 0.0f);
    }
    writer.writeData(values);
    return QByteArray::fromStdString(stream->str());
}

//! A box of width (x), depth (y) and height (z) hanging below the origin, centred in x and y.
QByteArray boxGeometry(const QJsonObject &cabinet)
{
    const QJsonArray size = cabinet.value(QStringLiteral("size")).toArray();
    if (size.size() != 3)
        throw Tebik::Exception(
            QStringLiteral("Bad cabinet %1").arg(cabinet.value(QStringLiteral("file")).toString()));
    const double x = size.at(0).toDouble() / 2.0;
    const double y = size.at(1).toDouble() / 2.0;
    const double z = -size.at(2).toDouble();
    const auto corner = [&](int i) { return QJsonArray{i & 1 ? x : -x, i & 2 ? y : -y, i & 4 ? z : 0.0}; };
    QJsonArray edges;
    for (int i = 0; i < 8; ++i) {
        for (int bit : {1, 2, 4}) {
            if (!(i & bit))
                edges.append(QJsonArray{corner(i), corner(i | bit)});
        }
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("format_version"), 1}, {QStringLiteral("edges"), edges}})
        .toJson(QJsonDocument::Compact);
}

//! The device type and configuration of the amplifiers that take the crossover presets of a definition.
constexpr int kPresetDeviceType = 176;
constexpr int kXoverConfigType = 4000;
constexpr int kLowPass = 0;
constexpr int kHighPass = 1;
constexpr int kLinkwitzRiley = 3;
constexpr int kCrossoverOrder = 4;
//! The filter that takes away what lies below a preset's range.
constexpr int kRangeOrder = 2;

void addFilter(Tebik::DPreset &preset, const Tebik::TIAddr &output, int type, double frequency, int order)
{
    const int k = preset.childCount(output, QStringLiteral("filter"));
    preset.setChildCount(output, QStringLiteral("filter"), k + 1);
    const Tebik::TIAddr filter = output.child(QStringLiteral("filter"), k);
    preset.setValue(filter.child(QStringLiteral("filtertype")), type, false);
    preset.setValue(filter.child(QStringLiteral("characteristic")), kLinkwitzRiley, false);
    preset.setValue(filter.child(QStringLiteral("order")), order, false);
    preset.setValue(filter.child(QStringLiteral("frequency")), frequency, false);
    preset.setValue(filter.child(QStringLiteral("active")), true, false);
}

/*!
 * The outputs of a speaker preset: one per entry of "outputs", with its
 * channel category and crossover edges, and the preset's own high pass, if
 * it has one, on the lowest way.
 */
void setOutputs(Tebik::DPreset &preset, const QJsonArray &outputs, double highPass)
{
    const Tebik::TIAddr device{QStringLiteral("device")};
    if (outputs.isEmpty())
        throw Tebik::Exception(QStringLiteral("Speaker presets without outputs"));
    preset.setChildCount(device, QStringLiteral("output"), outputs.size());
    const Tebik::TreeItemDescription *category = preset.itemDescription(QStringLiteral("speaker-channel-category"));
    if (!category)
        throw Tebik::Exception(QStringLiteral("Speaker presets without channel categories"));
    const QStringList categories = category->valueList();
    for (int i = 0; i < outputs.size(); ++i) {
        const QJsonObject spec = outputs.at(i).toObject();
        const Tebik::TIAddr output = device.child(QStringLiteral("output"), i);
        const int value = categories.indexOf(spec.value(QStringLiteral("category")).toString());
        if (value < 0)
            throw Tebik::Exception(QStringLiteral("Bad channel category of output %1").arg(i));
        const Tebik::TIAddr meta = output.child(QStringLiteral("speaker-channel-meta"));
        preset.setValue(meta.child(QStringLiteral("speaker-channel-category")), value, false);
        if (i == 0 && highPass > 0.0)
            addFilter(preset, output, kHighPass, highPass, kRangeOrder);
        const auto edge = [&](const char *key, int type) {
            if (spec.contains(QLatin1String(key)))
                addFilter(preset, output, type, spec.value(QLatin1String(key)).toDouble(), kCrossoverOrder);
        };
        edge("high_pass_hz", kHighPass);
        edge("low_pass_hz", kLowPass);
    }
}

/*!
 * The signed preset database of a definition's "presets" object: one
 * crossover preset per entry of its "presets" list, all of the product line
 * and component it names, for the definition's vendor. The export stamps
 * each preset's name with its content id and time, as the Designer's export
 * of these presets does.
 */
QByteArray presetDatabase(const Tebil::DCRUniversal &repository, const QJsonObject &presets, int vendorId,
                          const QPair<int, int> &nominalBand)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        throw Tebik::Exception(QStringLiteral("No temporary folder for the preset database"));
    std::unique_ptr<Tebil::DbManager> db =
        Tebil::DbManager::createWorkingProject(&repository, nullptr, dir.filePath(QStringLiteral("project")));
    if (!db)
        throw Tebik::Exception(QStringLiteral("Cannot make a preset database"));
    db->setDeviceTypeId(kPresetDeviceType);
    db->projectSettings()->setValue(QStringLiteral("vendor_id"), vendorId);
    db->projectSettings()->setValue(QStringLiteral("model_id"), 1);
    db->projectSettings()->setValue(QStringLiteral("model_name"), QStringLiteral("Speaker presets"));
    db->projectSettings()->setValue(QStringLiteral("revision"), 1);
    const auto text = [&presets](const char *key) { return presets.value(QLatin1String(key)).toString(); };
    const Tebik::TIAddr meta{QStringLiteral("device"), QStringLiteral("speaker-meta")};
    for (const QJsonValue &entry : presets.value(QStringLiteral("presets")).toArray()) {
        const QJsonObject object = entry.toObject();
        const QString id = object.value(QStringLiteral("id")).toString();
        const QString name = object.value(QStringLiteral("name")).toString();
        std::unique_ptr<Tebik::DPreset> preset = repository.createOwnedPreset(kXoverConfigType);
        if (!preset || id.isEmpty() || name.isEmpty())
            throw Tebik::Exception(QStringLiteral("Bad speaker preset %1").arg(id));
        const std::pair<const char *, QString> values[] = {
            {"product-line-id", text("product_line_id")},   {"product-line-name", text("product_line_name")},
            {"speaker-component-id", text("component_id")}, {"speaker-component-name", text("component_name")},
            {"preset-id", id},                              {"preset-display-name", name}};
        for (const auto &[item, value] : values)
            preset->setValue(meta.child(QLatin1String(item)), value, false);
        if (nominalBand.first <= nominalBand.second) {
            preset->setValue(meta.child(QStringLiteral("nominal-band"), 0), nominalBand.first, false);
            preset->setValue(meta.child(QStringLiteral("nominal-band"), 1), nominalBand.second, false);
        }
        setOutputs(*preset, presets.value(QStringLiteral("outputs")).toArray(),
                   object.value(QStringLiteral("high_pass_hz")).toDouble());
        if (!db->presetModel()->addPreset(name, *preset))
            throw Tebik::Exception(QStringLiteral("Cannot store the speaker preset %1").arg(id));
    }
    db->reloadModels();
    const QString target = dir.filePath(QStringLiteral("presets.ddd"));
    if (db->exportDdd(target, false, true, true) != 0)
        throw Tebik::Exception(QStringLiteral("Cannot export the speaker presets"));
    db.reset();
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly))
        throw Tebik::Exception(QStringLiteral("Cannot read %1").arg(target));
    return file.readAll();
}

/*!
 * The "xov_preset_lib" of the collecting descriptor: the crossover preset
 * index of the archives written so far, its manufacturers named as the
 * descriptor names them.
 */
QJsonObject presetLibrary(const Tebil::DCRUniversal &repository, const QDir &output, const QStringList &archives,
                          const QJsonObject &given)
{
    Tebil::SpeakerLibrary library(&repository);
    for (const QString &archive : archives)
        library.loadDescriptor(output.filePath(archive));
    QJsonObject index = Zuv::buildXovPresetLibIndex(library);
    QJsonArray manufacturers = index.value(QStringLiteral("manufacturers")).toArray();
    for (const QJsonValue &value : given.value(QStringLiteral("manufacturers")).toArray()) {
        const QJsonObject named = value.toObject();
        const QString id = named.value(QStringLiteral("id")).toString();
        QPair<int, QJsonObject> found = Zuv::findOrAppendById(manufacturers, id);
        found.second.insert(QStringLiteral("name"), named.value(QStringLiteral("name")));
        manufacturers.replace(found.first, found.second);
    }
    index.insert(QStringLiteral("manufacturers"), manufacturers);
    if (index.value(QStringLiteral("ddd_signatures")).toArray().isEmpty())
        throw Tebik::Exception(QStringLiteral("The speaker preset library lists no presets"));
    return index;
}

//! The characters a preset's name keeps in the device's list, and a channel's name in the preset.
constexpr int kDeviceListNameWidth = 23;
constexpr int kChannelNameWidth = 23;

/*!
 * Why the amplifier cannot run the loudspeaker of a descriptor file, or
 * nothing when it can run each of its speaker presets.
 */
QString unrunnableReason(const QJsonObject &root, int outputCount)
{
    const QJsonObject presets = root.value(QStringLiteral("presets")).toObject();
    if (presets.value(QStringLiteral("presets")).toArray().isEmpty()) {
        for (const QJsonValue &system :
             root.value(QStringLiteral("descriptor")).toObject().value(QStringLiteral("speaker_systems")).toArray()) {
            const QJsonValue own = system.toObject().value(QStringLiteral("dsp_type_id"));
            if (!own.isUndefined())
                return QStringLiteral("it has no speaker preset; its own processing (device type %1) sets each of "
                                      "its channels")
                    .arg(own.toInt());
        }
        return QStringLiteral("it has no speaker preset");
    }
    const int ways = presets.value(QStringLiteral("outputs")).toArray().size();
    if (ways > outputCount)
        return QStringLiteral("its %1 ways need more than the %2 outputs of this amplifier").arg(ways).arg(outputCount);
    return QString();
}

/*!
 * An amplifier preset for one speaker preset: as many channels as the
 * amplifier's outputs take of the loudspeaker's ways, each playing the
 * speaker preset, its outputs routed way by way.
 */
std::unique_ptr<Tebik::DPreset> amplifierPreset(const Tebil::DCRUniversal &repository,
                                                const Tebik::DeviceSpecMini &type, const QJsonObject &presets,
                                                const QJsonObject &speakerPreset)
{
    std::unique_ptr<Tebik::DPreset> preset = Tebil::createDefaultPresetForType(&repository, type);
    const Tebik::TIAddr device{QStringLiteral("device")};
    const int outputs = preset->childCount(device, QStringLiteral("output"));
    const int ways = presets.value(QStringLiteral("outputs")).toArray().size();
    const int channels = ways > 0 ? outputs / ways : 0;
    const QString component = presets.value(QStringLiteral("component_id")).toString();
    const QString componentName = presets.value(QStringLiteral("component_name")).toString();
    const QString presetId = speakerPreset.value(QStringLiteral("id")).toString();
    const QString name =
        component.toUpper() + QLatin1Char(' ') + speakerPreset.value(QStringLiteral("name")).toString();
    const auto channelName = [&](int c) {
        return channels > 1 ? QStringLiteral("%1 %2").arg(componentName).arg(c + 1) : componentName;
    };
    if (channels < 1 || name.size() > kDeviceListNameWidth || channelName(channels - 1).size() > kChannelNameWidth)
        throw Tebik::Exception(QStringLiteral("No amplifier preset for %1/%2").arg(component, presetId));
    preset->setValue(device.child(QStringLiteral("name")), name, false);
    preset->setChildCount(device, QStringLiteral("input"), channels);
    for (int c = 0; c < channels; ++c) {
        const Tebik::TIAddr input = device.child(QStringLiteral("input"), c);
        const Tebik::TIAddr ref = input.child(QStringLiteral("speaker-preset-ref"));
        preset->setValue(ref.child(QStringLiteral("product-line-id")),
                         presets.value(QStringLiteral("product_line_id")).toString(), false);
        preset->setValue(ref.child(QStringLiteral("speaker-component-id")), component, false);
        preset->setValue(ref.child(QStringLiteral("preset-id")), presetId, false);
        preset->setValue(input.child(QStringLiteral("name")), channelName(c), false);
        for (int way = 0; way < ways; ++way) {
            const Tebik::TIAddr output = device.child(QStringLiteral("output"), c * ways + way);
            preset->setValue(output.child(QStringLiteral("input-ref")), c, false);
            preset->setValue(output.child(QStringLiteral("speaker-component-channel-id")), way, false);
        }
    }
    return preset;
}

/*!
 * The presets of a collecting descriptor's extra preset library: added to
 * the last version of its index, their files beside the index file, and one
 * description line per loudspeaker of the other descriptor files that the
 * library's amplifier cannot run.
 */
void addAmplifierPresets(const Tebil::DCRUniversal &repository, const QJsonObject &lib, int vendorId,
                         const QList<QJsonObject> &speakers, QJsonObject &index, QList<Tebil::ArchiveEntry> &entries)
{
    const QString indexFile = lib.value(QStringLiteral("index_file")).toString();
    const int slash = indexFile.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QStringLiteral(".") : indexFile.left(slash);
    const QJsonArray models = lib.value(QStringLiteral("model_ids")).toArray();
    if (models.isEmpty())
        throw Tebik::Exception(QStringLiteral("The preset library \"%1\" names no model").arg(indexFile));
    const Tebik::DeviceSpecMini type(quint8(vendorId),
                                     Tebik::DeviceTypeId(lib.value(QStringLiteral("dsp_type_id")).toInt()),
                                     {quint16(models.first().toInt())});
    const int outputCount = Tebil::createDefaultPresetForType(&repository, type)->childCount(
        Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output"));

    QJsonArray changelog = index.value(QStringLiteral("changelog")).toArray();
    QJsonObject last = changelog.last().toObject();
    QJsonArray changes = last.value(QStringLiteral("presets")).toArray();
    QJsonArray description = last.value(QStringLiteral("description")).toArray();
    for (const QJsonObject &root : speakers) {
        const QString reason = unrunnableReason(root, outputCount);
        if (!reason.isEmpty()) {
            const QJsonObject speaker = root.value(QStringLiteral("descriptor")).toObject();
            description.append(
                QStringLiteral("No preset for %1: %2.").arg(speaker.value(QStringLiteral("name")).toString(), reason));
            continue;
        }
        const QJsonObject presets = root.value(QStringLiteral("presets")).toObject();
        const QString component = presets.value(QStringLiteral("component_id")).toString();
        for (const QJsonValue &entry : presets.value(QStringLiteral("presets")).toArray()) {
            const QString presetId = entry.toObject().value(QStringLiteral("id")).toString();
            const QByteArray xml = Tebik::presetToXml(*amplifierPreset(repository, type, presets, entry.toObject()));
            const QString file = component + QLatin1Char('-') + presetId + QStringLiteral(".xml");
            entries.append({folder + QLatin1Char('/') + file, xml});
            changes.append(QJsonObject{
                {QStringLiteral("fnam"), file},
                {QStringLiteral("change"), QStringLiteral("add")},
                {QStringLiteral("checksum"),
                 QString::fromLatin1(QCryptographicHash::hash(xml, QCryptographicHash::Md5).toHex())},
                {QStringLiteral("id"), component + QLatin1Char('.') + presetId}});
        }
    }
    if (changes.isEmpty())
        throw Tebik::Exception(QStringLiteral("The preset library \"%1\" holds no preset").arg(indexFile));
    last.insert(QStringLiteral("presets"), changes);
    last.insert(QStringLiteral("description"), description);
    changelog.replace(changelog.size() - 1, last);
    index.insert(QStringLiteral("changelog"), changelog);
}

/*!
 * The index files that the descriptor's extra preset libraries name, taken
 * from the descriptor file; a collecting descriptor's get the amplifier
 * presets of the other descriptor files. Each ends at the definition's
 * version: the speaker library refuses a library whose version differs from
 * its definition's.
 */
QList<Tebil::ArchiveEntry> presetLibIndexes(const Tebil::DCRUniversal &repository, const QJsonObject &descriptor,
                                            const QJsonObject &indexes, const QList<QJsonObject> *speakers)
{
    QList<Tebil::ArchiveEntry> entries;
    const int version = descriptor.value(QStringLiteral("version")).toInt(-1);
    for (const QJsonValue &lib : descriptor.value(QStringLiteral("extra_preset_libs")).toArray()) {
        const QString name = lib.toObject().value(QStringLiteral("index_file")).toString();
        QJsonObject index = indexes.value(name).toObject();
        const QJsonArray changelog = index.value(QStringLiteral("changelog")).toArray();
        if (changelog.isEmpty()
            || changelog.last().toObject().value(QStringLiteral("lib_version")).toInt(-2) != version)
            throw Tebik::Exception(
                QStringLiteral("The preset library index \"%1\" does not end at version %2").arg(name).arg(version));
        if (speakers)
            addAmplifierPresets(repository, lib.toObject(), descriptor.value(QStringLiteral("vendor_id")).toInt(),
                                *speakers, index, entries);
        entries.append({name, QJsonDocument(index).toJson()});
    }
    return entries;
}

QJsonObject readDescriptorFile(const QString &descriptorPath)
{
    QFile file(descriptorPath);
    if (!file.open(QIODevice::ReadOnly))
        throw Tebik::Exception(QStringLiteral("Cannot read %1").arg(descriptorPath));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject())
        throw Tebik::Exception(QStringLiteral("%1: %2").arg(descriptorPath, error.errorString()));
    return document.object();
}

/*!
 * Writes the archive of one descriptor file into output; its file name. A
 * collecting descriptor indexes the archives written before it, whose
 * descriptor files are given in the same order.
 */
QString writeArchive(const Tebil::DCRUniversal &repository, const QString &descriptorPath, const QDir &output,
                     const QStringList &written, const QList<QJsonObject> &writtenRoots)
{
    const QJsonObject root = readDescriptorFile(descriptorPath);
    const bool collects = root.value(QStringLiteral("collects_presets")).toBool();
    const QString archive = root.value(QStringLiteral("archive")).toString();
    if (archive.isEmpty() || QFileInfo(archive).fileName() != archive)
        throw Tebik::Exception(QStringLiteral("%1: no plain archive name").arg(descriptorPath));

    QList<Tebil::ArchiveEntry> entries;
    // The speaker presets name the band the drivers cover together.
    QPair<int, int> nominalBand{std::numeric_limits<int>::max(), 0};
    for (const QJsonValue &response : root.value(QStringLiteral("responses")).toArray()) {
        const QJsonObject object = response.toObject();
        entries.append({object.value(QStringLiteral("file")).toString(), responseSpk(object)});
        nominalBand.first = std::min(nominalBand.first, object.value(QStringLiteral("high_pass_hz")).toInt());
        nominalBand.second = std::max(nominalBand.second, object.value(QStringLiteral("low_pass_hz")).toInt());
    }
    for (const QJsonValue &cabinet : root.value(QStringLiteral("cabinets")).toArray()) {
        const QJsonObject object = cabinet.toObject();
        entries.append({object.value(QStringLiteral("file")).toString(), boxGeometry(object)});
    }
    QJsonObject descriptor = root.value(QStringLiteral("descriptor")).toObject();
    const QJsonObject presets = root.value(QStringLiteral("presets")).toObject();
    if (!presets.isEmpty())
        entries.append({QStringLiteral("presets.ddd"),
                        presetDatabase(repository, presets, descriptor.value(QStringLiteral("vendor_id")).toInt(),
                                       nominalBand)});
    entries += presetLibIndexes(repository, descriptor,
                                root.value(QStringLiteral("extra_preset_lib_indexes")).toObject(),
                                collects ? &writtenRoots : nullptr);
    if (collects)
        descriptor.insert(QStringLiteral("xov_preset_lib"),
                          presetLibrary(repository, output, written,
                                        descriptor.value(QStringLiteral("xov_preset_lib")).toObject()));
    Tebil::writeDefinitionArchive(output.filePath(archive), descriptor, entries);
    return archive;
}

void writeResourceFile(const QDir &output, const QString &resourceFile, const QStringList &archives)
{
    // rcc finds the files relative to the resource file; the aliases keep the archives' own names.
    const QDir base = QFileInfo(resourceFile).absoluteDir();
    QByteArray text("<RCC>\n    <qresource prefix=\"/vendor/speaker_library\">\n");
    for (const QString &archive : archives) {
        text += "        <file alias=\"" + archive.toHtmlEscaped().toUtf8() + "\">"
                + base.relativeFilePath(output.absoluteFilePath(archive)).toHtmlEscaped().toUtf8() + "</file>\n";
    }
    text += "    </qresource>\n</RCC>\n";
    QSaveFile file(resourceFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush()) {
        file.cancelWriting();
        throw Tebik::Exception(QStringLiteral("Cannot write %1").arg(file.fileName()));
    }
    if (!file.commit())
        throw Tebik::Exception(QStringLiteral("Cannot write %1").arg(file.fileName()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: makespeakerlibrary <output folder> <resource file> <descriptor file>...\n");
        return 2;
    }
    const QDir output(args.at(1));
    const QString resourceFile = args.at(2);
    if (QFileInfo(resourceFile).absoluteDir() == QDir(output.absolutePath())) {
        std::fprintf(stderr, "the resource file must lie outside %s\n", qPrintable(args.at(1)));
        return 2;
    }
    if (!output.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(args.at(1)));
        return 1;
    }
    zuvRegisterLibraries();
    try {
        const Tebil::DCRUniversal repository;
        // The collecting descriptors come last, when every speaker preset is written.
        QStringList descriptors = args.mid(3);
        std::stable_partition(descriptors.begin(), descriptors.end(), [](const QString &path) {
            return !readDescriptorFile(path).value(QStringLiteral("collects_presets")).toBool();
        });
        QStringList archives;
        QList<QJsonObject> roots;
        for (const QString &descriptor : qAsConst(descriptors)) {
            archives << writeArchive(repository, descriptor, output, archives, roots);
            roots << readDescriptorFile(descriptor);
        }
        writeResourceFile(output, resourceFile, archives);
    } catch (const Tebik::Exception &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
