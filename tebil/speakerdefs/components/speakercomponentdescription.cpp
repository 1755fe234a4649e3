/*
 * Turns one loudspeaker component entry into composite radiators, one per filter setting. The
 * constructor fills the fields from the entry, then runs a check build for each setting, which
 * supplies the element names, routes, positions and count. buildRadiator walks the top-level
 * elements, buildElement returns a future for each, and combineRadiators joins them in the same
 * order, so names, positions and radiators share one index. Setup faults are thrown in the calling
 * thread, while later steps run as main-thread continuations, so that thread must process events
 * for a build to finish. Builds requested through radiator() are cached.
 */
#include "tebil/speakerdefs/components/speakercomponentdescription.h"

#include "tebil/speakerdefs/archive/dsdid.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/dsp/filters/measuredfilter.h"
#include "tebik/dsp/radiators/measuredradiator.h"
#include "tebik/dsp/radiators/pistonradiator.h"
#include "tebik/dsp/radiators/radiatormeasurement.h"
#include "tebik/preset/util/asyncfuture.h"
#include "tebik/preset/util/exception.h"

#include <QDebug>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

#include <cmath>

namespace Tebil {

namespace AF = Tebik::AsyncFuture;

namespace {

using Vec3 = SpeakerComponentDescription::Vec3;
using RadiatorPtr = std::shared_ptr<Tebik::Radiator>;

constexpr double degreesToRadians = M_PI / 180.0;

Vec3 operator+(const Vec3 &a, const Vec3 &b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

Vec3 scaled(const Vec3 &v, double factor)
{
    return {v[0] * factor, v[1] * factor, v[2] * factor};
}

//! One future per element, copies of repeated elements included, in order.
struct ElementPlan
{
    Tebik::JsonObjectJP element;
    // Added to the element's own "position", so it is zero for an unrepeated element and for the
    // first copy.
    Vec3 offset{};
    int copy = -1; //!< -1 for an element without "repeat"
};

//! Expands "repeat": count copies shifted by shift × j; a count of 0 or less gives none.
QList<ElementPlan> expandRepeats(const Tebik::JsonObjectJP &element)
{
    // An element without "repeat" still gives one plan, so callers can loop over the plans without
    // a special case.
    if (!element.contains(QStringLiteral("repeat")))
        return {ElementPlan{element, Vec3{}, -1}};
    const Tebik::JsonObjectJP repeat = element.getObject(QStringLiteral("repeat"));
    const int count = repeat.getInt(QStringLiteral("count"));
    const Vec3 shift = repeat.getVec3(QStringLiteral("shift"));
    QList<ElementPlan> plans;
    // A count of 3 with a shift of {0, 0, -0.2} gives the offsets {0, 0, 0}, {0, 0, -0.2} and {0,
    // 0, -0.4} for the copies 0, 1 and 2.
    for (int j = 0; j < count; ++j)
        plans << ElementPlan{element, scaled(shift, j), j};
    return plans;
}

//! A composite of copies of the finished radiators, made in the main thread.
QFuture<Tebik::CompositeRadiator> combineRadiators(const QList<QFuture<RadiatorPtr>> &futures)
{
    // The lambda holds its own copy of the futures, which keeps the finished radiators alive until
    // they are read. It runs after the combined future is done, so result() does not make the main
    // thread wait.
    return AF::then(AF::combine(futures), AF::mainThreadContext(), [futures]() {
        Tebik::CompositeRadiator composite;
        // Keeping the order of the futures matters: runCheckBuild uses a radiator's index to look
        // up its element name.
        for (const QFuture<RadiatorPtr> &future : futures)
            composite.addRadiator(future.result()->clone());
        return composite;
    });
}

} // namespace

// Builds shared by all copies of a description through one shared pointer. The mutex must be held
// for every access to the hash, since copies may be used from different threads.
struct SpeakerComponentDescription::RadiatorCache
{
    QMutex mutex;
    // Keyed by the index of the filter setting. A future is stored as soon as its build is set up,
    // so it may still be running when it is handed out.
    QHash<int, QFuture<Tebik::CompositeRadiator>> builds;
};

SpeakerComponentDescription::SpeakerComponentDescription(const Tebik::JsonObjectJP &entry, const QString &dsdId,
                                                         const QString &id, const QString &archivePath,
                                                         SpeakerLibrary *library)
    : mLibrary(library)
    , mRadiatorCache(std::make_shared<RadiatorCache>())
{
    // This comes first because it sets the id, which id() returns to the error messages of the
    // later steps.
    mInfo = RiggingGeometry::parsePart(entry, dsdId, id, archivePath, true);
    mReferencePoint = entry.getVec3(QStringLiteral("reference_point"));
    mFilterSettings = entry.getStringList(QStringLiteral("filter_settings"));
    mIsSub = entry.getBool(QStringLiteral("is_sub"));
    // The check build reads the entry, the definition id and the filter settings from the fields,
    // so they must be set before runCheckBuild().
    mEntry = entry;
    mDsdId = dsdId;
    if (entry.contains(QStringLiteral("dsps"))) {
        const QList<Tebik::JsonObjectJP> dsps = entry.getArray(QStringLiteral("dsps")).objects();
        // Each definition receives the component while it is still being built: the id, reference
        // point and filter settings are set, but the element names and count are not.
        for (const Tebik::JsonObjectJP &dsp : dsps)
            mDsps << DspDefinition(dsp, *this);
    }
    // The inputs are read after this call, so readDspInputs receives a component whose element
    // lists and count are already filled.
    runCheckBuild();
    mInputs = readDspInputs(*this, entry);
}

// Builds the radiator for every filter setting in check-only mode and waits for each build before
// starting the next. Without filter settings nothing is built, the element lists stay empty and
// the count stays 0.
void SpeakerComponentDescription::runCheckBuild()
{
    for (int i = 0; i < mFilterSettings.size(); ++i) {
        RadiatorBuild build = buildRadiator(i, true);
        // These lists depend on the entry and not on the filter setting, so each pass stores the
        // same values again.
        mElementNames = build.elementNames;
        mElementRoutes = build.elementRoutes;
        mElementPositions = build.elementPositions;

        // The element continuations run in the main thread and measurements
        // load on the pool: keep this thread's events flowing meanwhile.
        if (!build.radiator.isFinished()) {
            QEventLoop loop;
            QFutureWatcher<Tebik::CompositeRadiator> watcher;
            // Connected before setFuture(), so that a future finishing right away cannot signal
            // before the loop is listening.
            QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
            watcher.setFuture(build.radiator);
            // The build may have finished since the first test, and then there is nothing left to
            // wait for.
            if (!build.radiator.isFinished())
                loop.exec();
        }
        // A cancelled build also counts as finished but has no result to read, so this test must
        // come before result().
        if (!AF::hasResult(build.radiator))
            throw Tebik::ConfigurationError(QStringLiteral("speaker_component"), QStringLiteral("Test build failed"));

        const Tebik::CompositeRadiator radiator = build.radiator.result();
        // Counts the top-level radiators, with each copy of a repeated element counted separately.
        // The sub-elements of a composite element are not counted.
        mElementCount = int(radiator.radiators().size());
        for (int j = 0; j < mElementCount; ++j) {
            // An undefined maximum rejects the whole component, while an overdefined one is only
            // logged and loading goes on.
            switch (radiator.radiators()[std::size_t(j)]->speakerMaxState()) {
            case Tebik::Radiator::SpeakerMaxState::Undefined:
                throw Tebik::ConfigurationError(QStringLiteral("speaker_component"),
                                                QStringLiteral("Speaker Max undefined on %1 -> %2")
                                                    .arg(id(), elementName(j)));
            case Tebik::Radiator::SpeakerMaxState::Overdefined:
                qWarning().noquote() << "Speaker Max overdefined on" << DsdId::Dsd(id()) << "->" << elementName(j);
                break;
            case Tebik::Radiator::SpeakerMaxState::Defined:
                break;
            }
        }
    }
}

// Returns the cached build of a setting or starts a new one. The future is returned without
// waiting for the radiator to be finished.
QFuture<Tebik::CompositeRadiator> SpeakerComponentDescription::radiator(int filterSetting) const
{
    // A default-constructed description has no cache, so its builds are not kept.
    if (!mRadiatorCache)
        return buildRadiator(filterSetting, false).radiator;
    // The lock covers both the lookup and the setup of the build, so two threads asking for the
    // same setting share one build. QMutex is not recursive by default, so nothing called from
    // buildRadiator() may call radiator() on the same cache.
    QMutexLocker lock(&mRadiatorCache->mutex);
    const auto known = mRadiatorCache->builds.constFind(filterSetting);
    if (known != mRadiatorCache->builds.constEnd() && !known->isCanceled())
        return *known;
    const QFuture<Tebik::CompositeRadiator> build = buildRadiator(filterSetting, false).radiator;
    // Replaces a cancelled build of the same setting. If buildRadiator() throws, this line is not
    // reached and the next call tries again.
    mRadiatorCache->builds.insert(filterSetting, build);
    return build;
}

// Each future is appended together with its element name and position, which keeps the lists
// parallel. Only the names and positions of top-level elements are recorded.
SpeakerComponentDescription::RadiatorBuild SpeakerComponentDescription::buildRadiator(int filterSetting,
                                                                                      bool checkOnly) const
{
    RadiatorBuild build;
    QList<QFuture<RadiatorPtr>> futures;
    const QString type = mEntry.getString(QStringLiteral("type"));
    if (type == QLatin1String("single_radiator")) {
        const Tebik::JsonObjectJP element = mEntry.getObject(QStringLiteral("element"));
        futures << buildElement(element, filterSetting, checkOnly, Vec3{});
        build.elementNames << element.stringOr(QStringLiteral("name"), QStringLiteral("Speaker"));
        build.elementPositions << element.vec3Or(QStringLiteral("position"), Vec3{});
    } else if (type == QLatin1String("composite_radiator")) {
        const QList<Tebik::JsonObjectJP> elements = mEntry.getArray(QStringLiteral("elements")).objects();
        for (int k = 0; k < elements.size(); ++k) {
            const Tebik::JsonObjectJP &element = elements[k];
            // Unnamed elements are numbered from 1 in entry order, so the first one is called
            // "1EL".
            const QString name = element.stringOr(QStringLiteral("name"), QStringLiteral("%1EL").arg(k + 1));
            const QStringList routes = element.contains(QStringLiteral("xglc_route"))
                ? element.getStringList(QStringLiteral("xglc_route"))
                : QStringList();
            const Vec3 position = element.vec3Or(QStringLiteral("position"), Vec3{});
            const QList<ElementPlan> plans = expandRepeats(element);
            for (const ElementPlan &plan : plans) {
                futures << buildElement(element, filterSetting, checkOnly, plan.offset);
                const bool repeated = plan.copy >= 0;
                // Copies count from 1 in the name: "LF" with a count of 2 gives "LF1" and "LF2",
                // and an unnamed first element gives "1EL1" and "1EL2".
                build.elementNames << (repeated ? name + QLocale().toString(plan.copy + 1) : name);
                // Copies get an empty route list even when the element has "xglc_route". The empty
                // entry keeps the routes parallel to the names.
                build.elementRoutes << (repeated ? QStringList() : routes);
                build.elementPositions << position + plan.offset;
            }
        }
    } else {
        throw Tebik::ConfigurationError(QStringLiteral("type (of component %1)").arg(id()),
                                        QStringLiteral("type \"") + type + QStringLiteral("\" not supported."));
    }
    build.radiator = combineRadiators(futures);
    return build;
}

// The type decides how the bare radiator is made, and the deferred brings the immediate and the
// asynchronous cases together in one future. Placement, power rating and filter are then applied
// in the same way to every type.
QFuture<RadiatorPtr> SpeakerComponentDescription::buildElement(const Tebik::JsonObjectJP &element, int filterSetting,
                                                               bool checkOnly, const Vec3 &offset) const
{
    const QString subject = QStringLiteral("element (of component %1)").arg(id());
    const QString type = element.getString(QStringLiteral("type"));
    AF::Deferred<RadiatorPtr> deferred;

    if (type == QLatin1String("piston")) {
        const QString file = element.getString(QStringLiteral("freq_resp_spk"));
        // The same element is built again for each filter setting and each copy, so the file is
        // added only when it is not yet listed.
        if (!mFrequencyResponseFiles.contains(file))
            mFrequencyResponseFiles << file;
        const double radius = element.getDouble(QStringLiteral("radius"));
        auto piston = std::make_shared<Tebik::PistonRadiator>(radius);
        if (!mLibrary)
            throw Tebik::ConfigurationError(subject, QStringLiteral("No speaker library"));
        // Measured responses are shared read-only; the piston only evaluates its target.
        piston->setTargetResponse(std::const_pointer_cast<Tebik::MeasuredFilter>(
            mLibrary->measuredFilter(mDsdId, file, 0)));
        deferred.complete(RadiatorPtr(std::move(piston)));
    } else if (type == QLatin1String("measured")) {
        const QString measurementId = element.getString(QStringLiteral("measurement"));
        if (!mLibrary)
            throw Tebik::ConfigurationError(subject, QStringLiteral("No speaker library"));
        const QFuture<MeasurementPtr> measurement = mLibrary->measurement(mDsdId, measurementId, checkOnly);
        deferred.complete(AF::then(measurement, AF::mainThreadContext(),
                                   [checkOnly, subject, measurementId](const MeasurementPtr &data) -> RadiatorPtr {
                                       // A check-only load may deliver no data, and the radiator
                                       // is then made from a null measurement so that the check
                                       // can go on. In a full build null data is an error, which
                                       // cancels the future because it is thrown in a
                                       // continuation.
                                       if (!data && !checkOnly)
                                           throw Tebik::ConfigurationError(
                                               subject,
                                               QStringLiteral("Meaurement \"%1\" not known.").arg(measurementId));
                                       return std::make_shared<Tebik::MeasuredRadiator>(data);
                                   }));
    } else if (type == QLatin1String("composite")) {
        QList<QFuture<RadiatorPtr>> subFutures;
        const QList<Tebik::JsonObjectJP> subElements = element.getArray(QStringLiteral("elements")).objects();
        for (const Tebik::JsonObjectJP &sub : subElements) {
            const QList<ElementPlan> plans = expandRepeats(sub);
            // The recursion applies the same checks to each sub-element, so each needs its own
            // filter list with one name per filter setting. The composite's own placement and
            // filter are added at the end of this call.
            for (const ElementPlan &plan : plans)
                subFutures << buildElement(sub, filterSetting, checkOnly, plan.offset);
        }
        deferred.complete(AF::then(combineRadiators(subFutures), AF::mainThreadContext(),
                                   [](const Tebik::CompositeRadiator &composite) -> RadiatorPtr {
                                       return std::make_shared<Tebik::CompositeRadiator>(composite);
                                   }));
    } else {
        throw Tebik::ConfigurationError(subject, QStringLiteral("Unknown type"));
    }

    const Vec3 position = element.vec3Or(QStringLiteral("position"), Vec3{}) + offset;
    const Vec3 direction = element.vec3Or(QStringLiteral("direction"), Vec3{});
    const bool zInverted = element.boolOr(QStringLiteral("is_z_inverted"), false);
    const std::optional<double> maxPower = element.optDouble(QStringLiteral("max_power_aes"));
    const std::optional<double> impedance = element.optDouble(QStringLiteral("impedance"));
    const QStringList filters = element.getStringList(QStringLiteral("filter"));
    if (maxPower.has_value() != impedance.has_value())
        throw Tebik::ConfigurationError(
            subject, QStringLiteral("On each element define either both max_power_aes and impedance or none of it"));
    // The lists are matched by index: with three filter settings each element needs three filter
    // names, and setting 1 takes the second.
    if (filters.size() != mFilterSettings.size())
        throw Tebik::ConfigurationError(
            subject,
            QStringLiteral("%1 filters, but %2 filter_settings").arg(filters.size()).arg(mFilterSettings.size()));
    std::shared_ptr<Tebik::Filter> filter;
    const QString filterName = filters.value(filterSetting);
    // The name "bypass" leaves the filter pointer null, and the continuation then sets no filter
    // on the radiator.
    if (filterName != QLatin1String("bypass")) {
        filter = mLibrary ? mLibrary->filter(mDsdId, filterName) : nullptr;
        if (!filter)
            throw Tebik::ConfigurationError(subject, QStringLiteral("filter %1 is not defined").arg(filterName));
    }

    // The placement turns about y first, then z (the vertical axis), then x.
    const Tebik::Placement placement(direction[1] * degreesToRadians, direction[0] * degreesToRadians,
                                     direction[2] * degreesToRadians,
                                     Tebik::Point3d{position[0], position[1], position[2]}, zInverted);
    std::optional<double> rating;
    // Power times impedance is the squared voltage: 100 W into 8 ohms gives 800 V², about 28.3 V.
    if (maxPower && impedance)
        rating = *maxPower * *impedance;
    // Values are captured by copy because this call returns before the continuation runs. The
    // radiator is changed in place, and combineRadiators() clones it only after this future has
    // finished.
    return AF::then(deferred.future(), AF::mainThreadContext(),
                    [placement, rating, filter](const RadiatorPtr &radiator) {
                        radiator->setPlacement(placement);
                        if (rating)
                            radiator->setMaxSquaredVoltage(rating);
                        if (filter)
                            radiator->setFilter(filter);
                        return radiator;
                    });
}

QString SpeakerComponentDescription::elementName(int index) const
{
    if (index >= 0 && index < mElementNames.size())
        return mElementNames[index];
    return QStringLiteral("EL %1").arg(index);
}

QStringList SpeakerComponentDescription::referencedFiles() const
{
    return mInfo.referencedFiles() + mFrequencyResponseFiles;
}

int SpeakerComponentDescription::dspChannelCount() const
{
    int count = 0;
    for (const DspDefinition &dsp : mDsps)
        count += dsp.channels.size();
    return count;
}

// Returns a set, so an alias used by several channels or DSP definitions appears once.
QSet<QString> SpeakerComponentDescription::filterAliases() const
{
    QSet<QString> aliases;
    for (const DspDefinition &dsp : mDsps) {
        for (const DspDefinition::Channel &channel : dsp.channels) {
            if (channel.filter.startsWith(QLatin1Char('$')))
                aliases.insert(channel.filter);
        }
    }
    return aliases;
}

} // namespace Tebil
