#include "zuv/dad/autoeq/autoeqparameterfile.h"

#include "tebil/cus/cusconjsonshape.h"

#include "tebik/preset/signal/biquadparamcereal.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>

#include <cereal/archives/json.hpp>
#include <cereal/types/utility.hpp>
#include <cereal/types/vector.hpp>

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// The member-wise form of the parameter set. It lives here, the only place
// that writes or reads it, so that no header carries cereal.
namespace Tebik {

//! The members in file order, for writing (const set) and reading alike.
template <class Archive, class Parameters>
void parameterMembers(Archive &archive, Parameters &p, std::vector<EqBand> &bands)
{
    archive(cereal::make_nvp("lowCutOffFilterChar", p.lowCutOffFilterChar),
            cereal::make_nvp("lowCutOffFreq", p.lowCutOffFreq), cereal::make_nvp("lowCutOffOrder", p.lowCutOffOrder),
            cereal::make_nvp("highCutOffFilterChar", p.highCutOffFilterChar),
            cereal::make_nvp("highCutOffFreq", p.highCutOffFreq),
            cereal::make_nvp("highCutOffOrder", p.highCutOffOrder), cereal::make_nvp("slopeDbOctave", p.slopeDbOctave),
            cereal::make_nvp("logSmoothBWOctFraction", p.logSmoothBWOctFraction),
            cereal::make_nvp("maxBoost_dB", p.maxBoost_dB), cereal::make_nvp("nTaps", p.nTaps),
            cereal::make_nvp("biquads", bands));
}

template <class Archive>
void save(Archive &archive, const AutoEqConfig &p, const std::uint32_t /*version*/)
{
    std::vector<EqBand> bands(p.biquads.cbegin(), p.biquads.cend());
    parameterMembers(archive, p, bands);
}

template <class Archive>
void load(Archive &archive, AutoEqConfig &p, const std::uint32_t /*version*/)
{
    std::vector<EqBand> bands;
    parameterMembers(archive, p, bands);
    p.biquads = QList<EqBand>(bands.cbegin(), bands.cend());
}

} // namespace Tebik

namespace Zuv {
namespace Dad {

namespace {

// A parameter file holds a few hundred bytes per band; anything this large is no parameter file.
constexpr qint64 MaxFileSize = 4 * 1024 * 1024;
// Far deeper than the file's three levels; keeps the recursive parser off a hostile nesting.
constexpr int MaxNesting = 16;

//! What the JSON types let through but the set cannot take: orders that would exhaust memory.
void checkReadValues(const Tebik::AutoEqConfig &p)
{
    if (p.lowCutOffOrder > MaxCutOffOrder || p.highCutOffOrder > MaxCutOffOrder)
        throw std::runtime_error("cut-off order above " + std::to_string(MaxCutOffOrder));
    bool finite = std::isfinite(p.lowCutOffFreq) && std::isfinite(p.highCutOffFreq) && std::isfinite(p.slopeDbOctave)
                  && std::isfinite(p.logSmoothBWOctFraction) && std::isfinite(p.maxBoost_dB);
    for (const Tebik::EqBand &band : p.biquads)
        finite = finite && std::isfinite(band.first.frequency) && std::isfinite(band.first.quality)
                 && std::isfinite(band.first.gain);
    if (!finite)
        throw std::runtime_error("a number that is not finite");
}

} // namespace

void writeAutoEqParameterFile(const Tebik::AutoEqConfig &parameters, const QString &path)
{
    std::ostringstream out;
    {
        cereal::JSONOutputArchive archive(out);
        archive(cereal::make_nvp("AutoEqConfig", parameters));
    }
    const std::string text = out.str();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    // A failed last flush could otherwise still be committed over the old file.
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.flush()) {
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        throw std::runtime_error(reason);
    }
    if (!file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

std::optional<Tebik::AutoEqConfig> readAutoEqParameterFile(const QString &path)
{
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(file.errorString().toStdString());
        if (file.size() > MaxFileSize)
            throw std::runtime_error("the file is too large");
        const QByteArray bytes = file.readAll();
        const std::string text(bytes.constData(), size_t(bytes.size()));
        Tebil::Cus::JsonTextArchive json(text, MaxNesting, "Auto EQ parameter file");
        cereal::JSONInputArchive &archive = json.archive();
        Tebik::AutoEqConfig parameters;
        // Unnamed: the first member of the root, whatever its key.
        archive(parameters);
        checkReadValues(parameters);
        return parameters;
    } catch (const std::exception &e) {
        qWarning().noquote() << "Auto EQ config" << path << "not readable:" << QString::fromLocal8Bit(e.what());
        return std::nullopt;
    }
}

} // namespace Dad
} // namespace Zuv
