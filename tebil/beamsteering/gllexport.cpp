/*
 * Turns the responses of an array's DSP outputs into the text of a GLL configuration. Both size
 * checks in writeGllConfiguration() come before the first record, so a refused export leaves the
 * device untouched. After that all text goes through record(), which throws on a short write, so
 * the writers need no checks of their own. The position of a group in gllOverrideGroups() is the
 * index of the DSP output that feeds it, and this link must survive any change to how groups are
 * collected. GllExportFile is the device meant to hold the text until finish() puts it in place.
 */
#include "tebil/beamsteering/gllexport.h"

#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/simulation/beamsteeringarray.h"
#include "tebil/speakerdefs/components/speakercomponentdescription.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/filters/serialfilter.h"

#include <QIODevice>
#include <QLoggingCategory>

#include <charconv>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace Tebil {

namespace {

Q_LOGGING_CATEGORY(lcGllExport, "tebil.beamsteering.gllexport")

constexpr double kSampleRate = 48000.0;

const QString kUnknown = QStringLiteral("-- unknown --");

//! Whole values as their digits (a double would print "1e+06"), others in the shortest round-trip form.
template<typename Real>
QString numberText(Real value)
{
    // The limit keeps the cast exact: 1e15 is below 2^53 and far inside qint64. So 1000000.0 gives
    // "1000000", while 0.5, infinities and NaN go on to to_chars.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < Real(1e15))
        return QString::number(static_cast<qint64>(value));
    char buffer[64];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general);
    // to_chars writes no terminating zero, so the length has to come from result.ptr.
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

QString valueText(const QVariant &value)
{
    // The type stored in the variant decides the form. Float has a case of its own because
    // widening it first would spoil the shortest text: 0.1f would come out as 0.10000000149011612
    // instead of 0.1. Integers take the default branch.
    switch (value.userType()) {
    case QMetaType::QString:
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    case QMetaType::Double:
        return numberText(value.toDouble());
    case QMetaType::Float:
        return numberText(value.toFloat());
    default:
        return value.toString();
    }
}

QString orUnknown(const QString &text)
{
    return text.isEmpty() ? kUnknown : text;
}

//! Writes the record or stops the export with the device's reason.
void record(QIODevice &out, QVariantList values)
{
    // The list is taken by value because writeGllRecord() needs an lvalue that it can empty, while
    // the callers here pass braced lists.
    if (!writeGllRecord(out, values))
        throw GllExportError(QStringLiteral("Writing the GLL configuration failed: %1").arg(out.errorString()));
}

// The count must equal the number of "Filter" records the caller writes next: 1 in an override
// block, 0 for the external filter.
void writeFilterHead(QIODevice &out, int filterCount)
{
    record(out, {QStringLiteral("GFB")});
    record(out, {QStringLiteral("Format"), QStringLiteral("General Lspk")});
    record(out, {QStringLiteral("FormatVersion"), QStringLiteral("1.0")});
    record(out, {QStringLiteral("Bypass"), QStringLiteral("No")});
    record(out, {QStringLiteral("Gain"), 0});
    record(out, {QStringLiteral("Delay"), 0});
    record(out, {QStringLiteral("Invert Polarity"), QStringLiteral("No")});
    record(out, {QStringLiteral("Filters"), filterCount});
}

//! The FIR that replaces internal filter name: output's chain response with its nominal delay taken out.
void writeOverrideBlock(QIODevice &out, const BeamsteeringArray &array, std::size_t output, const QString &name,
                        const Tebik::SamplingMetaData &grid)
{
    std::shared_ptr<Tebik::Filter> chain = array.outputChain(output);
    // Read before the chain is moved into the serial filter below, which leaves this pointer null.
    const double latency = chain->latency();
    qCDebug(lcGllExport) << "nominal delay is" << latency;

    Tebik::SerialFilter exported(grid);
    exported.appendFilter(std::move(chain));
    // A delay of -latency cancels the nominal delay in the sampled phase. The same amount goes out
    // in the "Delay" record, scaled by 1000, so a latency of 0.004 is written as 4 and the delay
    // is not lost.
    exported.appendFilter(std::make_shared<Tebik::GainDelayPhaseFilter>(grid, -latency, 1.0, 0.0));
    const std::vector<std::complex<float>> samples = exported.responses();

    record(out, {QStringLiteral("Override Internal Filter"), name});
    writeFilterHead(out, 1);
    record(out, {QStringLiteral("Filter"), QString(), QString()});
    record(out, {QStringLiteral("Kind of Filter"), QStringLiteral("FIR Filter")});
    record(out, {QStringLiteral("Bypass"), QStringLiteral("No")});
    record(out, {QStringLiteral("Gain"), 0});
    record(out, {QStringLiteral("Delay"), latency * 1000.0});
    const int n = int(grid.nSamples);
    record(out, {QStringLiteral("Frequency Samples"), n});
    // N points from 0 to the Nyquist frequency, both included, describe a real signal of 2N - 2
    // samples: 513 points belong to 1024.
    record(out, {QStringLiteral("Time Samples"), 2 * n - 2});
    record(out, {QStringLiteral("Sample Rate"), int(kSampleRate)});
    // k * 24000 / (N - 1) rather than k * step / 2pi, so that the grid ends on 24000 exactly.
    const double nyquist = kSampleRate / 2.0;
    for (int k = 0; k < n; ++k) {
        // With n = 5 the frequencies are 0, 6000, 12000, 18000 and 24000. The divisor is at least
        // 1 because writeGllConfiguration() refuses fewer than two samples.
        const double frequency = double(k) * nyquist / double(n - 1);
        record(out, {QStringLiteral("Sample"), frequency, samples[std::size_t(k)].real(),
                     samples[std::size_t(k)].imag()});
    }
}

} // namespace

bool writeGllRecord(QIODevice &out, QVariantList &values)
{
    QStringList texts;
    texts.reserve(values.size());
    for (const QVariant &value : values)
        texts << valueText(value);
    values.clear();
    const QByteArray line = (texts.join(QStringLiteral(", ")) + QLatin1Char('\n')).toUtf8();
    // The comparison is in UTF-8 bytes, not characters. A result of -1 for an error fails it just
    // as a partial write does.
    return out.write(line) == line.size();
}

QList<QStringList> gllOverrideGroups(const BeamsteeringArray &array, BeamLoudspeakerSystemObject &system,
                                     const SpeakerLibrary &library)
{
    QList<QStringList> groups;
    int names = 0;
    const SpeakerSystemDescription::Setup setup = system.currentSetup();
    for (const SpeakerSystemDescription::Element &element : setup.elements) {
        const SpeakerComponentDescription component = library.component(element.componentId);
        for (const QStringList &routes : component.elementRoutes()) {
            // An element without routes still adds its empty list. Dropping it would move the
            // later groups down by one and pair them with the wrong DSP output.
            groups << routes;
            names += routes.size();
        }
    }
    if (names > 0)
        return groups;
    // Only empty lists can be here when no name was counted. They go first, so that "S0" lands at
    // index 0; three channel slots then give S0, S1 and S2.
    groups.clear();
    for (std::size_t i = 0; i < array.channels().size(); ++i)
        groups << QStringList{QStringLiteral("S%1").arg(i)};
    return groups;
}

void writeGllConfiguration(QIODevice &out, const BeamsteeringArray &array, BeamLoudspeakerSystemObject &system,
                           const SpeakerLibrary &library, int sampleCount)
{
    // With one sample the frequency step would divide by zero in writeOverrideBlock().
    if (sampleCount < 2)
        throw GllExportError(QStringLiteral("GLL export needs at least two frequency samples, not %1").arg(sampleCount));
    const QList<QStringList> groups = gllOverrideGroups(array, system, library);
    // Group i is fed by DSP output i: a definition with more groups than the array has outputs does not fit it.
    if (std::size_t(groups.size()) > array.outputCount())
        throw GllExportError(QStringLiteral("GLL export: the speaker definition routes %1 element groups, but the "
                                            "array has only %2 DSP outputs")
                                 .arg(groups.size())
                                 .arg(array.outputCount()));
    // Counts names rather than groups, as the loop below writes one block per name: groups {A, B}
    // and {C} announce 3 overrides.
    int overrideCount = 0;
    for (const QStringList &group : groups)
        overrideCount += group.size();

    const SpeakerSystemDescription description = system.systemDescription();
    const SpeakerSystemDescription::Setup setup = system.currentSetup();
    const QString systemName = orUnknown(description.name());

    record(out, {QStringLiteral("GLC")});
    record(out, {QStringLiteral("Format"), QStringLiteral("GLL Configuration")});
    record(out, {QStringLiteral("FormatVersion"), QStringLiteral("1.01")});
    record(out, {QStringLiteral("Configuration")});
    record(out, {QStringLiteral("Used System"), systemName, systemName, QStringLiteral("LA"), 2,
                 orUnknown(description.manufacturer())});
    record(out, {QStringLiteral("Frame"), setup.xglcFrame});
    record(out, {QStringLiteral("Pinpoint Used"), QStringLiteral("No")});
    record(out, {QStringLiteral("Pinpoint"), 0});
    record(out, {QStringLiteral("Angle"), 0});
    record(out, {QStringLiteral("Elements"), 1});

    record(out, {QStringLiteral("Element")});
    record(out, {QStringLiteral("Box Type"), setup.xglcBoxType});
    record(out, {QStringLiteral("Connecting Angle"), 0});
    record(out, {QStringLiteral("Gain"), 0});
    record(out, {QStringLiteral("Input Config"), QStringLiteral("FIR")});
    record(out, {QStringLiteral("Inputs"), 1});
    record(out, {QStringLiteral("Input")});
    record(out, {QStringLiteral("Internal Filter"), setup.xglcInternalFilter});
    record(out, {QStringLiteral("Override Setting"), QStringLiteral("MOM Algo")});
    record(out, {QStringLiteral("Internal Filters To Override"), overrideCount});

    const Tebik::SamplingMetaData grid(kSampleRate, quint64(sampleCount));
    for (int i = 0; i < groups.size(); ++i) {
        // Names in one group each get a full block with the same output's response. An empty group
        // writes nothing but still uses up its index i.
        for (const QString &name : groups[i])
            writeOverrideBlock(out, array, std::size_t(i), name, grid);
    }

    record(out, {QStringLiteral("External Filter")});
    writeFilterHead(out, 0);
}

GllExportFile::GllExportFile(const QString &path)
    : QSaveFile(path)
{
    // A failed open is not reported here. It shows in finish(), which returns false while
    // errorString() still holds the reason.
    open(QIODevice::WriteOnly | QIODevice::Text);
}

bool GllExportFile::finish()
{
    if (!isOpen())
        return false;
    // commit() may rename a file whose last buffered flush failed: check the flush first.
    if (!flush()) {
        // Saved first, because the calls that follow can replace the error text. After
        // cancelWriting(), commit() discards the temporary file instead of renaming it.
        const QString reason = errorString();
        cancelWriting();
        commit();
        setErrorString(reason);
        return false;
    }
    // QSaveFile remembers earlier write errors, so this also returns false when a write failed
    // long before the end.
    return commit();
}

} // namespace Tebil
