/*
 * Writes a speaker archive with the definition "sd" into a temporary folder and loads it, so that
 * tests work on a library read the regular way. The helpers build the JSON of boxes, frames and
 * setup elements, and descriptor() puts them together into the systems. The Library constructor
 * lets the caller change that JSON, packs it with a generated response file and loads the result.
 * From then on identity() turns short ids into full ones, and system() joins such an identity to
 * the loaded library.
 */
#include "speakersystemfixture.h"

#include "archivefixture.h"

#include "tebik/curves/spkwriter.h"
#include "tebik/preset/util/exception.h"

#include <gtest/gtest.h>

#include <QJsonArray>

#include <complex>
#include <sstream>
#include <vector>

using namespace ArchiveFixture;

namespace SpeakerSystemFixture {

namespace {

QJsonArray vec(double x, double y, double z)
{
    return QJsonArray{x, y, z};
}

QJsonArray angles(std::initializer_list<double> list)
{
    QJsonArray array;
    for (double a : list)
        array.append(a);
    return array;
}

QByteArray spkFile()
{
    auto stream = std::make_shared<std::ostringstream>();
    // The length 9 given here has to match the number of values written below.
    Tebik::SpkWriter writer(stream, Tebik::SamplingMetaData(48000.0, 9), 1);
    // Nine equal values of 1 + 0i, a magnitude of 1 and a phase of 0, so the response does not
    // colour a result.
    std::vector<std::complex<float>> values(9, {1.0f, 0.0f});
    writer.writeData(values);
    // The stream is shared with the writer, so its content can be read here while the writer still
    // exists.
    return QByteArray::fromStdString(stream->str());
}

//! A box with one piston radiator and the given filter settings.
QJsonObject box(const QString &id, const QString &name, const QStringList &settings)
{
    QJsonObject c = minimalComponent(id);
    c["name"] = name;
    c["weight"] = 20.0;
    c["is_turned_on_ground"] = false;
    c["ground_position"] = vec(0.0, 0.1, 0.2);
    c["gravity_centre"] = vec(0.05, 0.0, -0.25);
    c["next_pivot"] = vec(0.0, 0.0, -0.5);
    c["reference_point"] = vec(0.3, 0.0, -0.25);
    c["filter_settings"] = QJsonArray::fromStringList(settings);
    // One filter for each setting: {"flat", "cut"} gives two entries, so a setting's index is also
    // valid in the filter list.
    QJsonArray filters;
    for (int i = 0; i < settings.size(); ++i)
        filters.append("bypass");
    c["type"] = "single_radiator";
    // The response name must be that of the entry which the Library constructor puts into the
    // archive.
    c["element"] = QJsonObject{{"type", "piston"},      {"freq_resp_spk", "spk/p.spk"}, {"radius", 0.05},
                               {"filter", filters},      {"max_power_aes", 500},         {"impedance", 8}};
    return c;
}

QJsonObject connection(const QString &to, const QJsonArray &allowed)
{
    return QJsonObject{{"to", to}, {"allowed_angles", allowed}};
}

QJsonObject frame(const QString &id, const QString &name, int category, const QJsonArray &nextPivot)
{
    // Both frames connect to "~.box" and to nothing else, so a chain that starts at a frame needs
    // the box among the system's components. The insertion tests build a system without it to get
    // a refusal.
    return QJsonObject{{"component_id", id},
                       {"frame_category", category},
                       {"name", name},
                       {"weight", 10.0},
                       {"cabinet", componentCabinetEntry().first},
                       {"next_pivot", nextPivot},
                       {"gravity_centre", vec(0.0, 0.0, 0.05)},
                       {"pin_points", QJsonArray{vec(-0.2, 0.0, 0.1), vec(0.2, 0.0, 0.1)}},
                       {"connections", QJsonArray{connection("~.box", angles({0, 1, 2, 3, 4}))}}};
}

QJsonObject element(const QString &componentId, const QJsonArray &position, const QJsonArray &direction)
{
    return QJsonObject{{"component_id", componentId}, {"position", position}, {"direction", direction}};
}

QJsonObject descriptor()
{
    QJsonObject d = minimalDescriptor(QStringLiteral("sd"));
    QJsonObject plainBox = box("~.box", "Box", {"flat", "cut"});
    // Listed unsorted: the snapping sorts them.
    plainBox["connections"] = QJsonArray{connection("~.box", angles({6, 0, 4, 2})),
                                         connection("~.fixed", angles({3})), connection("~.sub", angles({0}))};
    QJsonObject fixed = box("~.fixed", "Fixed", {"default"});
    // The fixed box may be followed by a box at 0 to 4 degrees, but it follows a box at 3 degrees
    // and no other angle.
    fixed["connections"] = QJsonArray{connection("~.box", angles({0, 1, 2, 3, 4}))};
    QJsonObject sub = box("~.sub", "Sub", {"default"});
    sub["is_sub"] = true;
    d["speaker_components"] = QJsonArray{plainBox, fixed, sub};
    // The pivot for the next part lies at negative z for the flown frame and at positive z for the
    // ground stack, so a chain goes down from the one and up from the other.
    d["frames"] = QJsonArray{frame("~.fly", "Fly", 0, vec(0.0, 0.0, -0.1)),
                             frame("~.stack", "Stack", 1, vec(0.0, 0.0, 0.1))};
    const QJsonArray zero = vec(0, 0, 0);
    const QJsonObject line{{"name", "Line"},
                           {"manufacturer", "Maker"},
                           {"frame_ids", QJsonArray{"~.fly", "~.stack"}},
                           {"component_ids", QJsonArray{"~.box", "~.fixed", "~.sub"}},
                           {"n_max_components", 40}};
    // Both arrays start as copies of one object and differ in id, category and DSP type. They
    // share the name "Line", which the rigging summary test expects for either.
    QJsonObject lineArray = line;
    lineArray["speaker_system_id"] = "~.line";
    lineArray["system_category"] = 0;
    QJsonObject dspLine = line;
    dspLine["speaker_system_id"] = "~.dspline";
    dspLine["system_category"] = 3;
    dspLine["dsp_type_id"] = 77;
    const QJsonObject single{{"speaker_system_id", "~.single"}, {"name", "Single"},
                             {"manufacturer", ""},              {"system_category", 2},
                             {"component_ids", QJsonArray{"~.box"}}, {"may_flip", true}};
    // Text in place of a number is a formula over the parameter values: with h = 0.5 the second
    // box sits at z = -0.5 and the frame at z = 0.5. The tests refer to parts by index, so the
    // order of the elements matters.
    const QJsonArray closedElements{element("~.box", zero, zero),
                                    element("~.box", QJsonArray{1, 0, "-h"}, QJsonArray{0, "2*t", 0}),
                                    element("~.fly", QJsonArray{0, 0, "h"}, zero)};
    // The frame is the last element, which is where the chain of an open setup goes on.
    const QJsonArray openElements{element("~.box", QJsonArray{0, 0, "-h"}, zero), element("~.fly", zero, zero)};
    const QJsonObject cluster{
        {"speaker_system_id", "~.cluster"},
        {"name", "Cluster"},
        {"manufacturer", "Maker"},
        {"system_category", 1},
        {"setups",
         QJsonArray{QJsonObject{{"setup_id", "closed"}, {"name", "Closed"}, {"elements", closedElements}},
                    QJsonObject{{"setup_id", "open"}, {"name", "Open"}, {"is_open", true}, {"elements", openElements}},
                    QJsonObject{{"setup_id", "ghost"},
                                {"name", "Ghost"},
                                {"elements", QJsonArray{element("~.ghost", zero, zero)}}}}}};
    d["speaker_systems"] = QJsonArray{lineArray, dspLine, single, cluster};
    return d;
}

} // namespace

// The folder is declared before the library in the class, so it is created first and removed last,
// after the library is gone.
Library::Library(const std::function<void(QJsonObject &)> &edit, const QList<QPair<QString, QByteArray>> &files)
    : mLibrary(std::make_unique<Tebil::SpeakerLibrary>(nullptr))
{
    QJsonObject d = descriptor();
    // Calling an empty std::function throws, and the default argument is an empty one.
    if (edit)
        edit(d);
    const QString path = mDir.filePath(QStringLiteral("systems.tvsd"));
    writeArchive(path, d, QList<Entry>{{"spk/p.spk", spkFile()}} + files);
    // A load that fails becomes a test failure instead of an exception out of the constructor. The
    // object still exists afterwards, with whatever was loaded until then, so later checks in the
    // same test may fail as well.
    try {
        mLibrary->loadDescriptor(path);
    } catch (const Tebik::Exception &e) {
        ADD_FAILURE() << e.message().toStdString();
    }
}

Tebil::DeviceIdentity Library::identity(const QString &systemId, const QList<QPair<QString, double>> &components,
                                        const QString &setupId, const Tebil::ParameterValues &values)
{
    Tebil::DeviceIdentity identity;
    identity.category = Tebil::DeviceIdentity::SpeakerSystem;
    identity.systemType = QStringLiteral("sd.") + systemId;
    identity.clusterSetup = setupId;
    // Order and repeats are kept, since two boxes of the same type are two parts: {"box", "box",
    // "fly"} gives three entries.
    for (const auto &component : components)
        identity.components.append({QStringLiteral("sd.") + component.first, component.second});
    // Each call makes a new shared object, so identities from two calls never compare equal by
    // pointer, even with the same values.
    identity.parameterValues = std::make_shared<const Tebil::ParameterValues>(values);
    return identity;
}

Tebil::Dad::SpeakerSystemData Library::system(const QString &systemId,
                                              const QList<QPair<QString, double>> &components,
                                              const QString &setupId, const Tebil::ParameterValues &values) const
{
    // The data keeps a pointer to the library and does not own it, so this Library has to outlive
    // the systems it gives out.
    return Tebil::Dad::SpeakerSystemData(mLibrary.get(), identity(systemId, components, setupId, values));
}

} // namespace SpeakerSystemFixture
