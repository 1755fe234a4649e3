#pragma once

#include "tebil/speakerdefs/components/dspdefinition.h"
#include "tebil/speakerdefs/components/speakercomponentinfo.h"
#include "tebil/speakerdefs/components/speakerlimiter.h"

#include "tebik/dsp/radiators/compositeradiator.h"
#include "tebik/preset/util/jsonjp.h"

#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace Tebik {
class Radiator;
}

namespace Tebil {

class SpeakerLibrary;

/*!
 * A loudspeaker component of a speaker definition ("speaker_components"): a
 * cabinet with radiating elements, the filter settings it runs, the DSP
 * modules that drive it and the inputs that feed them.
 *
 * Construction builds the component's radiator once per filter setting in
 * check-only mode, which proves every element, filter and measurement
 * reference and yields the element names, routes and positions. A finished
 * description is a plain value; the entry is kept so that the radiator can be
 * built again on request.
 */
class SpeakerComponentDescription
{
public:
    using Limiter = SpeakerLimiter;
    using Vec3 = Tebik::JsonVec3;

    //! What one radiator build yields besides the radiator itself.
    struct RadiatorBuild
    {
        //! One per top-level element, repeated elements once per copy.
        QStringList elementNames;
        //! One per element of a composite radiator; none for a single radiator.
        QList<QStringList> elementRoutes;
        QList<Vec3> elementPositions;
        //! Canceled when an element failed asynchronously.
        QFuture<Tebik::CompositeRadiator> radiator;
    };

    SpeakerComponentDescription() = default;
    //! Reads and checks one entry of "speaker_components"; throws the Tebik::ConfigurationError family.
    SpeakerComponentDescription(const Tebik::JsonObjectJP &entry, const QString &dsdId, const QString &id,
                                const QString &archivePath, SpeakerLibrary *library);

    const QString &id() const { return mInfo.id; }
    const QString &dsdId() const { return mDsdId; }
    SpeakerLibrary *library() const { return mLibrary; }
    //! The component's rigging block (name, weight, drawing, connections).
    const SpeakerComponentInfo &info() const { return mInfo; }
    const Vec3 &referencePoint() const { return mReferencePoint; }
    const QList<DspDefinition> &dsps() const { return mDsps; }
    const QList<QList<int>> &inputs() const { return mInputs; }
    const QStringList &elementNames() const { return mElementNames; }
    const QList<QStringList> &elementRoutes() const { return mElementRoutes; }
    const QStringList &filterSettings() const { return mFilterSettings; }
    QList<Vec3> elementPositions() const { return mElementPositions; }
    bool isSub() const { return mIsSub; }
    int elementCount() const { return mElementCount; }
    //! The SPK entries of the piston elements, each once, in the order first met.
    const QStringList &frequencyResponseFiles() const { return mFrequencyResponseFiles; }
    const Tebik::JsonObjectJP &entry() const { return mEntry; }

    //! "EL %1" with the index itself for an index beyond the named elements.
    QString elementName(int index) const;
    //! The cabinet, the picture when there is one, then the frequency response files.
    QStringList referencedFiles() const;
    //! Sum of the channel counts of the DSP definitions.
    int dspChannelCount() const;
    //! Every channel filter name that begins with '$', with the '$'.
    QSet<QString> filterAliases() const;

    /*!
     * The component's radiator for one filter setting. Built once per setting
     * and shared by the copies of the description; every reader of the
     * future's result gets a copy of its own. A build that was cancelled is
     * not reused.
     */
    QFuture<Tebik::CompositeRadiator> radiator(int filterSetting) const;
    /*!
     * Builds the radiator for one filter setting. Faults found while setting
     * the build up are thrown; a failure of a measured element later cancels
     * the radiator future. Continuations run in the application's main thread.
     */
    RadiatorBuild buildRadiator(int filterSetting, bool checkOnly) const;
    //! One radiator element, placed at its position plus offset.
    QFuture<std::shared_ptr<Tebik::Radiator>> buildElement(const Tebik::JsonObjectJP &element, int filterSetting,
                                                           bool checkOnly, const Vec3 &offset) const;

private:
    struct RadiatorCache;

    void runCheckBuild();

    SpeakerLibrary *mLibrary = nullptr;
    SpeakerComponentInfo mInfo;
    Vec3 mReferencePoint{};
    QList<DspDefinition> mDsps;
    QList<QList<int>> mInputs;
    QStringList mElementNames;
    QList<QStringList> mElementRoutes;
    QStringList mFilterSettings;
    QList<Vec3> mElementPositions;
    bool mIsSub = false;
    int mElementCount = 0;
    //! The one field a radiator build writes, while it is being set up.
    mutable QStringList mFrequencyResponseFiles;
    Tebik::JsonObjectJP mEntry;
    QString mDsdId;
    //! The systems of a scenario share few components: their radiators are built once each.
    std::shared_ptr<RadiatorCache> mRadiatorCache;
};

} // namespace Tebil
