#pragma once
// The rating model of automatic splay: rating points with a target level
// profile along the selected listener areas, the sound field of one candidate
// splay at those points, and one score per candidate that the search
// minimises.

#include "tebil/beamsteering/beamtargets.h"

#include "tebik/dsp/audiosystem/audiosystem.h"
#include "tebik/dsp/geometry/point3d.h"
#include "tebik/preset/signal/octavebandset.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

namespace Tebil {
class ListenerAreaObject;
class LoudspeakerSystemObject;
namespace Dad {
class SpeakerSystemData;
}
} // namespace Tebil

namespace Zuv {
namespace Dad {

struct AutoSplayParams;

//! A straight piece of audience: start and end point, target at the start and its change to the end (dB).
using TargetSegment = Tebil::Mom::SoundSegment;

//! The score of one splay configuration; scoreT is what the search minimises.
struct SplayScore
{
    //! Reference mean level over the candidate's mean level (linear).
    double scoreL = 0.0;
    //! Mean squared deviation (dB^2) of the level profile from the target profile.
    double scoreD = 0.0;
    //! Always 0; printed only in the debug text.
    double scoreS = 0.0;
    double scoreT = 0.0;

    //! "BS 1.23(L=0.50, D=0.73, S=0.00)".
    QString debugText() const;
};

/*!
 * One candidate splay as eight choice bytes (byte i is bits 8i .. 8i+7 of the
 * search's option key); 255 marks a byte without a choice. Ordered by the
 * bytes as unsigned values from the first.
 */
struct SplayingOption
{
    static constexpr quint8 NoChoice = 0xFF;

    std::array<quint8, 8> bytes{NoChoice, NoChoice, NoChoice, NoChoice, NoChoice, NoChoice, NoChoice, NoChoice};

    static SplayingOption fromKey(quint64 key);
    quint64 key() const;
    //! Eight bytes without a choice.
    bool isNone() const;
};

bool operator<(const SplayingOption &a, const SplayingOption &b);
bool operator==(const SplayingOption &a, const SplayingOption &b);
inline bool operator!=(const SplayingOption &a, const SplayingOption &b)
{
    return !(a == b);
}

//! The options of the search's keys, in order.
std::vector<SplayingOption> splayingOptions(const std::vector<quint64> &keys);

/*!
 * Everything needed to rate candidates of one system for one set of areas.
 * Points, target profile and reference means are empty until setReference.
 */
class SplayRatingContext
{
public:
    SplayRatingContext(std::vector<TargetSegment> segments, double loudnessWeight, double distributionWeight,
                       const Tebik::OctaveBandSet &bands, double sampleDistance, double sampleAngle);

    //! Weights, band set and sampling from the parameters; the distribution weight is 1.
    static SplayRatingContext fromParams(std::vector<TargetSegment> segments, const AutoSplayParams &params);

    /*!
     * Samples the segments as seen from the first speaker of the system and
     * takes the field of that system (the reference splay) as the reference
     * levels. Throws Tebik::Exception "mean(): object has no elements" when
     * the segments give no rating point, or when the system has no speaker.
     */
    void setReference(const Tebik::AudioSystem &system);
    //! The score of the system against the reference; needs setReference.
    SplayScore rate(const Tebik::AudioSystem &system) const;

    const std::vector<TargetSegment> &segments() const { return mSegments; }
    const Tebik::OctaveBandSet &bands() const { return mBands; }
    const std::vector<Tebik::Point3d> &points() const { return mPoints; }
    const std::vector<double> &targetProfile() const { return mTargetProfile; }
    const std::vector<double> &referenceMeans() const { return mReferenceMeans; }
    double loudnessWeight() const { return mLoudnessWeight; }
    double distributionWeight() const { return mDistributionWeight; }
    double sampleDistance() const { return mSampleDistance; }
    double sampleAngle() const { return mSampleAngle; }

private:
    std::vector<TargetSegment> mSegments;
    double mSampleDistance;
    double mSampleAngle;
    double mLoudnessWeight;
    double mDistributionWeight;
    Tebik::OctaveBandSet mBands;
    std::vector<Tebik::Point3d> mPoints;
    std::vector<double> mTargetProfile;
    std::vector<double> mReferenceMeans;
};

//! The outcome of rating a list of options: the best score and option, and every option's score.
struct SplayOptionResult
{
    SplayScore bestScore = initialBest();
    SplayingOption bestOption;
    //! Shared copy on write.
    QMap<SplayingOption, SplayScore> scores;

    static SplayScore initialBest();
};

/*!
 * The target segments of the areas along the system's aim (5000 m): the
 * target is 0 dB at 5 m from the acoustic centre and falls by the slope of
 * the SPL distribution code per doubling of distance; nearer than 3 m counts
 * as 3 m.
 */
std::vector<TargetSegment> audienceTargetSegments(Tebil::LoudspeakerSystemObject *system,
                                                  const QList<Tebil::ListenerAreaObject *> &areas,
                                                  int splDistribution);

//! The twenty-fourth-octave frequencies spanning the band, both edges included; none for a type outside 0..6.
Tebik::OctaveBandSet ratingBandSet(int bandType, int bandIndex);

/*!
 * An audio system holding the one speaker of the system data with its
 * current component values. Processes events other than user input until
 * the speaker is built. Throws Tebik::Exception "SpeakerPromise not running"
 * when the build is not under way, and passes on the build's failure.
 */
Tebik::AudioSystem buildSingleSpeakerAudioSystem(const Tebil::Dad::SpeakerSystemData &systemData);

/*!
 * Sets the reference from the reference angles, then rates every option in
 * list order; ties keep the option rated first. The system data keeps the
 * values of the last option rated. Throws what the rating or the option
 * decoder throws (std::out_of_range for an option of more than eight choices).
 */
SplayOptionResult rateSplayingOptions(SplayRatingContext &context, const std::vector<SplayingOption> &options,
                                      Tebil::Dad::SpeakerSystemData &systemData,
                                      const std::vector<double> &referenceAngles);

//! The weight of each rated frequency: the unnormalised C-weighting magnitude over the number of frequencies.
std::vector<double> splayFrequencyWeights(const Tebik::OctaveBandSet &bands);

} // namespace Dad
} // namespace Zuv
