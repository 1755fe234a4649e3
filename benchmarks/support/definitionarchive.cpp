/*
 * Builds the parts of a small speaker-definition archive in memory and hands them to the library's
 * writer. The descriptor refers to its drawing and its response by entry name, so the names in the
 * JSON and those in the archive have to agree. The drawing is added on every write, whereas the
 * bytes from flatSpk() reach the archive only if the caller passes them among the further entries.
 * No state is kept between calls.
 */
#include "definitionarchive.h"

#include "tebik/preset/util/exception.h"
#include "tebil/speakerdefs/archive/definitionarchive.h"
#include "tebik/curves/spkwriter.h"

#include <complex>
#include <memory>
#include <sstream>
#include <vector>

namespace BenchmarkSupport {

bool writeDefinitionArchive(const QString &path, const QJsonObject &descriptor,
                            const QList<QPair<QString, QByteArray>> &more)
{
    QList<Tebil::ArchiveEntry> entries{
        {QStringLiteral("geo/c.geom"), QByteArrayLiteral(R"({"format_version":1,"edges":[[[0,0,0],[0,0,0.5]]]})")}};
    // Names aren't compared here: a further entry also called "geo/c.geom" would be handed on
    // beside the built-in one.
    entries += more;
    try {
        Tebil::writeDefinitionArchive(path, descriptor, entries);
    } catch (const Tebik::Exception &) {
        // Only the library's own exception type becomes false; anything else, such as
        // std::bad_alloc, passes through to the caller.
        return false;
    }
    return true;
}

namespace {

QJsonArray vec(double x, double y, double z)
{
    return QJsonArray{x, y, z};
}

// The connection is stored in the upper component and names the one hanging below it, so both the
// frame and the box point to "~.box".
QJsonObject anglesTo(const QString &to, const QJsonArray &angles)
{
    return QJsonObject{{"to", to}, {"allowed_angles", angles}};
}

} // namespace

QJsonObject lineArrayDescriptor(const LineArrayBox &spec)
{
    const QString cabinet = QStringLiteral("geo/c.geom");
    QJsonObject box{{"component_id", "~.box"},
                    {"name", "Box"},
                    {"weight", 20.0},
                    {"cabinet", cabinet},
                    {"next_pivot", vec(0, 0, spec.pivotZ)},
                    {"gravity_centre", spec.gravityCentre},
                    {"reference_point", spec.referencePoint},
                    {"filter_settings", spec.filterSettings},
                    {"is_sub", false},
                    {"connections", QJsonArray{anglesTo("~.box", spec.boxAngles)}}};
    // A box for rigging only gets neither "type" nor "element", and its descriptor then needs no
    // "spk/p.spk" entry.
    if (spec.piston) {
        box.insert("type", "single_radiator");
        box.insert("element", QJsonObject{{"type", "piston"},
                                          {"freq_resp_spk", "spk/p.spk"},
                                          {"radius", 0.05},
                                          {"filter", QJsonArray{"bypass"}},
                                          {"max_power_aes", 500},
                                          {"impedance", 8}});
    }
    const QJsonObject frame{{"component_id", "~.fly"},
                            {"frame_category", 0},
                            {"name", "Fly"},
                            {"weight", 10.0},
                            {"cabinet", cabinet},
                            {"next_pivot", vec(0, 0, -0.1)},
                            {"pin_points", QJsonArray{vec(0.2, 0, 0.1)}},
                            {"connections", QJsonArray{anglesTo("~.box", spec.frameAngles)}}};
    // These ids repeat the "component_id" values of the frame and box above; rename them together.
    const QJsonObject line{{"speaker_system_id", "~.line"},
                           {"name", "Line"},
                           {"manufacturer", "Maker"},
                           {"system_category", 0},
                           {"n_max_components", 24},
                           {"frame_ids", QJsonArray{"~.fly"}},
                           {"component_ids", QJsonArray{"~.box"}}};
    return QJsonObject{{"format_version", 4},      {"dsd_id", "bm"},           {"name", "Benchmark"},
                       {"version", 1},             {"vendor_id", 4},           {"filters", QJsonArray()},
                       {"measurements", QJsonArray()}, {"speaker_components", QJsonArray{box}},
                       {"frames", QJsonArray{frame}},  {"speaker_systems", QJsonArray{line}}};
}

QByteArray flatSpk()
{
    // Shared with the writer, so the bytes can be read back here after writing.
    auto stream = std::make_shared<std::ostringstream>();
    Tebik::SpkWriter writer(stream, Tebik::SamplingMetaData(48000.0, 9), 1);
    // Nine values of 1+0i, one for each point of the grid given to the writer; change both counts
    // together.
    writer.writeData(std::vector<std::complex<float>>(9, {1.0f, 0.0f}));
    return QByteArray::fromStdString(stream->str());
}

} // namespace BenchmarkSupport
