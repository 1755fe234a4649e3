/*
 * Converts beam settings to and from Base64 text of a compressed cereal portable binary archive,
 * and stores that text in a preset with an algorithm id and version. Writing uses the newest
 * layout; reading also takes older ones, choosing fields by the version numbers inside the archive
 * and leaving absent ones at their defaults. The archive names no fields, so writer and reader
 * must go through the same fields in the same order and widths. Read failures travel as exceptions
 * up to fromPreset, which turns them into a warning and an empty result.
 */
#include "tebil/scenario/beam/beamblob.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <cereal/archives/portable_binary.hpp>

#include <QDebug>
#include <QtEndian>

#include <sstream>
#include <string>

namespace Tebil {
namespace Mom {

namespace {

constexpr quint32 ExtendedAreaTypeVersion = 0;
// Written ahead of the settings and compared in readParams(), whose highest branch is v >= 4. A
// new field goes behind n_bins_preoptim, with a higher number here and a new branch there.
constexpr quint32 OptimizerParamsVersion = 4;
constexpr quint32 VirtualAreasVersion = 0;
// Blobs hold a few hundred bytes; a declared size beyond this is not a blob.
constexpr quint32 MaxUncompressedSize = 16u * 1024u * 1024u;

const Tebik::TIAddr &algorithmIdAddress()
{
    static const Tebik::TIAddr a = Tebik::TIAddr::fromString(QStringLiteral("/device/algorithm-id"));
    return a;
}
const Tebik::TIAddr &algorithmVersionAddress()
{
    static const Tebik::TIAddr a = Tebik::TIAddr::fromString(QStringLiteral("/device/algorithm-version"));
    return a;
}
const Tebik::TIAddr &blobAddress()
{
    static const Tebik::TIAddr a = Tebik::TIAddr::fromString(QStringLiteral("/device/beam-blob"));
    return a;
}

std::runtime_error shortRead(quint64 wanted, quint64 available)
{
    // The wording matches cereal's own message, so a refused count reads like a stream that ran
    // out of data.
    return cereal::Exception("Failed to read " + std::to_string(wanted) + " bytes from input stream! Read "
                             + std::to_string(available));
}

class Writer
{
public:
    Writer()
        : mArchive(mStream)
    {
    }
    // The argument's type alone decides how many bytes are written: a quint32 takes 4, a double 8.
    // Changing the type of a stored struct field therefore changes the format.
    template<typename T>
    void operator()(T value)
    {
        mArchive(value);
    }
    void boolean(bool value) { mArchive(quint8(value ? 1 : 0)); }
    void bytes(const QByteArray &value)
    {
        mArchive(cereal::make_size_tag(static_cast<cereal::size_type>(value.size())));
        mArchive(cereal::binary_data(value.constData(), std::size_t(value.size())));
    }
    QByteArray result() const
    {
        const std::string s = mStream.str();
        return QByteArray(s.data(), int(s.size()));
    }

private:
    // The stream must stay declared before the archive, whose constructor already writes a
    // byte-order mark into it.
    std::ostringstream mStream;
    cereal::PortableBinaryOutputArchive mArchive;
};

/*!
 * The archive's reader, which checks every count against the bytes left
 * before it allocates: blobs come from presets and project files.
 */
class Reader
{
public:
    // The data is copied into the stream, so a temporary may be passed. Empty data, which
    // qUncompress returns for corrupt input, already throws here, because the archive's
    // constructor reads the byte-order mark.
    explicit Reader(const QByteArray &data)
        : mStream(std::string(data.constData(), std::size_t(data.size())))
        , mSize(quint64(data.size()))
        , mArchive(mStream)
    {
    }
    template<typename T>
    T read()
    {
        T value{};
        mArchive(value);
        return value;
    }
    // Bytes other than 0 and 1 must not end up in a bool's storage.
    bool boolean() { return read<quint8>() != 0; }
    quint64 count(quint64 minElementSize)
    {
        cereal::size_type n = 0;
        mArchive(cereal::make_size_tag(n));
        const quint64 left = bytesLeft();
        // Dividing instead of multiplying keeps a huge count from overflowing the comparison. With
        // 20 bytes left and elements of at least 8, 20 / 8 gives 2, so a count of 3 throws. A
        // minElementSize of 0 turns the check off.
        if (minElementSize > 0 && n > left / minElementSize)
            throw shortRead(n * minElementSize, left);
        return n;
    }
    QByteArray bytes()
    {
        const quint64 n = count(1);
        QByteArray out(int(n), Qt::Uninitialized);
        mArchive(cereal::binary_data(out.data(), std::size_t(n)));
        return out;
    }

private:
    quint64 bytesLeft()
    {
        // Seeking by 0 from the current position only reports it: with 300 bytes in all and 9
        // read, 291 are left.
        const auto pos = mStream.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
        return pos < 0 ? 0 : mSize - quint64(pos);
    }

    std::istringstream mStream;
    quint64 mSize;
    cereal::PortableBinaryInputArchive mArchive;
};

void writeParams(Writer &w, const OptimizerParams &p)
{
    w(OptimizerParamsVersion);
    w(p.order);
    w(p.loudness_weighting);
    w(p.silence_weighting);
    w(p.spacing);
    w(p.spacing_angle);
    w(p.inertia_weight);
    w.boolean(p.mixed_phase_terms);
    w.boolean(p.gauss_x);
    w.boolean(p.use_2step_pre_optim);
    w.boolean(p.use_postoptim);
    w(p.n_freq_nodes);
    w(p.not_below);
    w(p.de_par_f);
    w(p.de_init_bounds_factor);
    w(p.freq_itp);
    w.boolean(p.tighten_ulf);
    w(p.n_beams);
    w.boolean(p.allow_relative_phase);
    w(p.go_strategy);
    w(p.go_population);
    w.boolean(p.go_reduced_ansatz);
    w.boolean(p.force_symmetry);
    w(p.masterplan);
    w(p.n_gens);
    w.boolean(p.regularize_high_coeffs);
    w.boolean(p.allow_freq_shift);
    w.boolean(p.proper_interpolation);
    w.boolean(p.reproduce_116);
    w(p.order_y);
    w.boolean(p.gauss_y);
    w(p.flow_weighting);
    w.boolean(p.delay_diff_penalty);
    w(p.n_bins_preoptim);
}

void readParams(Reader &r, OptimizerParams &p)
{
    const quint32 v = r.read<quint32>();
    p.order = r.read<qint32>();
    p.loudness_weighting = r.read<double>();
    p.silence_weighting = r.read<double>();
    p.spacing = r.read<double>();
    p.spacing_angle = r.read<double>();
    p.inertia_weight = r.read<double>();
    p.mixed_phase_terms = r.boolean();
    p.gauss_x = r.boolean();
    p.use_2step_pre_optim = r.boolean();
    p.use_postoptim = r.boolean();
    p.n_freq_nodes = r.read<qint32>();
    p.not_below = r.read<double>();
    p.de_par_f = r.read<double>();
    p.de_init_bounds_factor = r.read<double>();
    p.freq_itp = r.read<qint32>();
    p.tighten_ulf = r.boolean();
    // Each higher version has its fields behind those of the lower ones, so the branches build on
    // each other. A version 2 archive yields n_beams to force_symmetry, while masterplan and
    // everything after it keep what p held on entry.
    if (v >= 1) {
        p.n_beams = r.read<qint32>();
        p.allow_relative_phase = r.boolean();
        p.go_strategy = r.read<qint32>();
        p.go_population = r.read<qint32>();
        p.go_reduced_ansatz = r.boolean();
    }
    if (v >= 2)
        p.force_symmetry = r.boolean();
    if (v >= 3) {
        p.masterplan = r.read<qint32>();
        p.n_gens = r.read<qint32>();
        p.regularize_high_coeffs = r.boolean();
        p.allow_freq_shift = r.boolean();
        p.proper_interpolation = r.boolean();
        p.reproduce_116 = r.boolean();
    }
    if (v >= 4) {
        p.order_y = r.read<qint32>();
        p.gauss_y = r.boolean();
        p.flow_weighting = r.read<double>();
        p.delay_diff_penalty = r.boolean();
        p.n_bins_preoptim = r.read<qint32>();
    }
}

//! The archive inside Base64 text of qCompress output; checks the declared size before inflating.
QByteArray archiveFromText(const QString &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::runtime_error("Beam blob is not Base64 text");
    const QByteArray &compressed = *decoded;
    // qCompress puts the uncompressed size into the first four bytes, big-endian, so the bytes 00
    // 00 01 2C mean 300. Shorter data has no such number to read.
    if (compressed.size() < 4)
        throw shortRead(4, quint64(compressed.size()));
    const quint32 declared = qFromBigEndian<quint32>(compressed.constData());
    if (declared > MaxUncompressedSize)
        throw shortRead(declared, MaxUncompressedSize);
    return qUncompress(compressed);
}

} // namespace

void registerAreaTypeMetaType()
{
    // The static initialiser runs the lambda once, even when several threads call. The checks
    // inside skip conversions already registered, which QMetaType would refuse with a warning.
    static const bool registered = [] {
        qRegisterMetaType<AreaType>("Tebil::Mom::AreaType");
        if (!QMetaType::hasRegisteredConverterFunction<int, AreaType>())
            QMetaType::registerConverter<int, AreaType>([](int value) { return AreaType(value); });
        if (!QMetaType::hasRegisteredConverterFunction<AreaType, int>())
            QMetaType::registerConverter<AreaType, int>([](AreaType type) { return int(type); });
        return true;
    }();
    Q_UNUSED(registered)
}

QDebug operator<<(QDebug debug, AreaType type)
{
    const QDebugStateSaver saver(debug);
    switch (type) {
    case AreaType::Sound:
        return debug.noquote() << "Sound";
    case AreaType::Silence:
        return debug.noquote() << "Silence";
    case AreaType::Ignore:
        return debug.noquote() << "Ignore";
    }
    return debug.nospace() << "AreaType(" << qint32(type) << ")";
}

QString optimizerParamsToString(const OptimizerParams &params)
{
    Writer w;
    writeParams(w, params);
    return QString::fromLatin1(qCompress(w.result()).toBase64());
}

OptimizerParams optimizerParamsFromString(const QString &text)
{
    Reader r(archiveFromText(text));
    OptimizerParams params;
    readParams(r, params);
    return params;
}

QString BeamBlob::toString(const BeamBlob &blob)
{
    Writer w;
    w(ClassVersion);
    w(static_cast<cereal::size_type>(blob.areas.size()));
    bool first = true;
    for (const auto &[id, area] : blob.areas) {
        w(id);
        // cereal stores a class version once per type and archive, at the first object, so only
        // the first area has it, between id and role. Two areas take 20 + 16 bytes; without areas
        // the version is absent.
        if (first)
            w(ExtendedAreaTypeVersion);
        first = false;
        w(qint32(area.type));
        w(area.adjust);
    }
    w(blob.spl_distribution);
    w(blob.quality);
    writeParams(w, blob.optimizer_params);
    w(VirtualAreasVersion);
    w.boolean(blob.virtual_areas.mute_ceiling);
    w.boolean(blob.virtual_areas.mute_floor);
    w.boolean(blob.virtual_areas.mute_wall);
    w.bytes(blob.scenario_hash);
    w(blob.contrast);
    w(blob.reserved);
    return QString::fromLatin1(qCompress(w.result()).toBase64());
}

BeamBlob BeamBlob::fromString(const QString &text)
{
    const QByteArray archive = archiveFromText(text);
    BeamBlob blob;
    Reader r(archive);
    const quint32 version = r.read<quint32>();
    // Every element is at least an id and a role.
    const quint64 areaCount = r.count(8);
    for (quint64 i = 0; i < areaCount; ++i) {
        const qint32 id = r.read<qint32>();
        ExtendedAreaType area;
        // From version 2 on an area holds a role and an adjustment; below that it is a bare role,
        // and adjust stays 0.0.
        if (version >= 2) {
            if (i == 0)
                r.read<quint32>();
            area.type = AreaType(r.read<qint32>());
            area.adjust = r.read<double>();
        } else {
            area.type = AreaType(r.read<qint32>());
        }
        blob.areas[id] = area;
    }
    blob.spl_distribution = r.read<qint32>();
    blob.quality = r.read<qint32>();
    readParams(r, blob.optimizer_params);
    // The version of the virtual areas is not used, but its 4 bytes must be consumed, or the flags
    // behind it would be read from the wrong place.
    r.read<quint32>();
    blob.virtual_areas.mute_ceiling = r.boolean();
    blob.virtual_areas.mute_floor = r.boolean();
    blob.virtual_areas.mute_wall = r.boolean();
    blob.scenario_hash = r.bytes();
    // A version 0 blob keeps contrast at -1, and one below version 3 keeps reserved at 0.
    if (version >= 1)
        blob.contrast = r.read<qint32>();
    if (version >= 3)
        blob.reserved = r.read<quint8>();
    return blob;
}

std::optional<BeamBlob> BeamBlob::fromPreset(const Tebik::DPreset &preset)
{
    const int algorithmId = preset.value(algorithmIdAddress()).toInt();
    const int algorithmVersion = preset.value(algorithmVersionAddress()).toInt();
    // Ids 2, 3 and 5 pass. Algorithm versions below 7 are accepted, higher ones are not.
    if ((algorithmId != AlgorithmIdOn && algorithmId != AlgorithmIdOff && algorithmId != 5)
        || algorithmVersion > AlgorithmVersion)
        return std::nullopt;
    const QString text = preset.value(blobAddress()).toString();
    try {
        return fromString(text);
    } catch (const std::exception &e) {
        qWarning().noquote() << "Preset beam blob not readable:" << QString::fromLocal8Bit(e.what()) << ":" << text;
        return std::nullopt;
    }
}

void BeamBlob::toPreset(Tebik::DPreset &preset, const BeamBlob &blob, int algorithmId)
{
    // The id is stored as given: with one that fromPreset does not accept, the blob written here
    // is not read back.
    preset.setValue(blobAddress(), toString(blob));
    preset.setValue(algorithmVersionAddress(), AlgorithmVersion);
    preset.setValue(algorithmIdAddress(), algorithmId);
}

} // namespace Mom
} // namespace Tebil
