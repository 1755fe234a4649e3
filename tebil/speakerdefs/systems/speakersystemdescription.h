#pragma once

#include "tebil/speakerdefs/systems/failuremode.h"
#include "tebil/speakerdefs/components/filterset.h"
#include "tebil/speakerdefs/systems/setupparameters.h"
#include "tebil/speakerdefs/components/speakercomponentinfo.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

namespace Tebik {
struct JsonObjectJP;
}

namespace Tebil {

class SpeakerLibrary;
class SpeakerSystemDescription;
struct RiggingSummary;

//! How a speaker system is composed ("system_category").
enum SystemCategory {
    LineArray = 0,
    Cluster = 1,
    SingleSpeaker = 2,
    LineArrayWithDsp = 3,
    ClusterWithDsp = 4,
};

//! One component or rigging frame placed by a setup, at a position given by expressions.
class SystemElement
{
public:
    SystemElement() = default;
    //! Throws the Tebik::ConfigurationError family.
    SystemElement(const Tebik::JsonObjectJP &entry, const SpeakerLibrary *library, const QString &dsdId);

    QString componentId;
    QString elementName;
    TermVec3 position;
    TermVec3 direction;

    using Placement = std::pair<std::array<double, 3>, std::array<double, 3>>;
    //! Position and direction; nothing when a parameter they use has no value.
    std::optional<Placement> evaluate(const ParameterValues &values) const;
    QSet<QString> parameterNames() const;
};

//! A fixed configuration of a cluster system. Default-constructed: the empty setup lookups return.
class SystemSetup
{
public:
    SystemSetup() = default;
    //! Throws the Tebik::ConfigurationError family.
    SystemSetup(const Tebik::JsonObjectJP &entry, const SpeakerSystemDescription &system,
                const SpeakerLibrary *library);

    QString setupId;
    QString filterset;
    QString name;
    bool isOpen = false;
    int nExtraComponentsDefault = 0;
    double heightDefault = 0.0;
    bool mayTilt = false;
    //! 0 "standard", 1 "2d".
    int beamsteeringMode = 0;
    QString xglcBoxType;
    QString xglcInternalFilter;
    QString xglcFrame;
    QList<SystemElement> elements;
    QList<ParameterDescription> parameters;
    QList<FallbackGroup> fallbackGroups;

    bool hasElements() const { return !elements.isEmpty(); }
    //! Every element names a component or frame the library holds.
    bool isComplete(const SpeakerLibrary *library) const;
    quint32 dspCount(const SpeakerLibrary *library) const;
    //! Empty records when nothing carries the id.
    FailureMode failureMode(const QString &id) const;
    FallbackGroup fallbackGroup(const QString &id) const;
    QStringList failureModeIds() const;
    QList<FailureMode> failureModes() const;
    //! Every filter set the setup may run must name every alias its components use.
    void checkFiltersets(const SpeakerSystemDescription &system, const SpeakerLibrary *library) const;
};

/*!
 * A loudspeaker system of a speaker definition ("speaker_systems"): how it is
 * composed, which components and frames it may use, its setups and, with
 * its own DSP, the filter sets it can run. An immutable value; the owning
 * library is the only shared part.
 */
class SpeakerSystemDescription
{
public:
    using Setup = SystemSetup;
    using Element = SystemElement;

    //! Picks a filter set when the placed system holds enough of some components.
    struct FiltersetRule
    {
        FiltersetRule() = default;
        explicit FiltersetRule(const Tebik::JsonObjectJP &entry);

        //! Component id -> least number of such components.
        QHash<QString, int> conditions;
        QString filtersetId;

        bool matches(const RiggingSummary &summary) const;
    };

    SpeakerSystemDescription() = default;
    //! Reads and checks one entry of "speaker_systems" against what the library
    //! holds already; throws the Tebik::ConfigurationError family.
    SpeakerSystemDescription(const Tebik::JsonObjectJP &entry, const QString &dsdId, const QString &id,
                             const SpeakerLibrary *library);

    const QString &id() const { return mId; }
    const QString &dsdId() const { return mDsdId; }
    const QString &name() const { return mName; }
    const QString &manufacturer() const { return mManufacturer; }
    int systemCategory() const { return mCategory; }
    //! Device type of the DSP that drives the system; 0 when it names none.
    quint32 dspTypeId() const { return mDspTypeId; }
    bool mayFlip() const { return mMayFlip; }
    int nMaxComponents() const { return mNMaxComponents; }
    int nDefaultComponents() const { return mNDefaultComponents; }
    const QStringList &filtersetIds() const { return mFiltersetIds; }
    const QList<FiltersetRule> &filtersetRules() const { return mFiltersetRules; }
    const QList<Setup> &setups() const { return mSetups; }
    const SpeakerLibrary *library() const { return mLibrary; }

    //! Component ids the system may use that the owning library holds, in order.
    QStringList componentIds() const;
    //! Frame ids the system may use that the owning library holds, in order.
    QStringList frameIds() const;
    //! A copy of the first setup with that id; the empty setup when none has it.
    Setup setup(const QString &setupId) const;
    QStringList completeSetupIds() const;
    //! The library's filter set for every filterset id; empty records for ids it lacks.
    QList<FilterSet> filtersets() const;
    QString firstFiltersetId() const;
    SpeakerComponentInfo componentInfo(const QString &id) const;
    bool hasOwnDsp() const { return mCategory == LineArrayWithDsp || mCategory == ClusterWithDsp; }
    bool hasSetups() const { return mCategory == Cluster || mCategory == ClusterWithDsp; }
    bool hasFiltersets() const;
    //! Whether parts may be added freely: categories 0 and 3, else the setup's "is_open".
    bool isExtensible(const QString &setupId) const;
    //! Inverted routing: the parts of a placed system are numbered from the bottom.
    bool isFlyingRoutedFromBottom() const { return mIsFlyingRoutedFromBottom; }
    //! 255 when the library holds no definition with the system's DSD id.
    quint8 vendorId() const;
    //! Every filter set of an extensible system must name every alias its components use.
    void checkFiltersets() const;

private:
    QString mDsdId;
    QString mName;
    QString mId;
    QString mManufacturer;
    int mCategory = 0;
    quint32 mDspTypeId = 0;
    bool mIsFlyingRoutedFromBottom = false;
    bool mMayFlip = false;
    int mNMaxComponents = 0;
    int mNDefaultComponents = 0;
    QStringList mComponentIds;
    QStringList mFrameIds;
    QStringList mFiltersetIds;
    QList<FiltersetRule> mFiltersetRules;
    QList<Setup> mSetups;
    const SpeakerLibrary *mLibrary = nullptr;
};

//! An id of the definition's own list: "~." stands for the DSD id and a dot.
QString expandLocalId(const QString &id, const QString &dsdId);

} // namespace Tebil
