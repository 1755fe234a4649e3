#pragma once

#include "tebil/speakerdefs/archive/componentheader.h"
#include "tebil/speakerdefs/systems/setupparameters.h"
#include "tebil/speakerdefs/components/speakercomponentdescription.h"
#include "tebil/speakerdefs/components/speakercomponentinfo.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector3D>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace Tebil {

class SpeakerLibrary;
struct DeviceIdentity;

namespace Dad {

/*!
 * Everything the acoustic model needs to know of one placed loudspeaker
 * system, joined from its scenario rows and the installed speaker
 * definitions. Built on the GUI thread and copied into worker tasks: the
 * library is borrowed (it must outlive every copy) and copies share the
 * parameter values, which nobody changes after construction.
 */
class SpeakerSystemData
{
public:
    struct Component
    {
        QString componentId;
        //! Degrees between this component and the one above; for component 0 the tilt of the array.
        double angle = 0.0;
    };

    struct ComponentState
    {
        double gainDb = 0.0;
        //! Index into the component's "filter_settings".
        int filterSettingIndex = 0;
        QSet<int> mutedElements;
    };

    //! The empty record: no library.
    SpeakerSystemData() = default;
    SpeakerSystemData(const SpeakerLibrary *library, const DeviceIdentity &identity);

    void setGainDb(double dB) { mGainDb = dB; }
    void setPlacement(const QVector3D &position, double dirPhi, bool isFlipped);
    void setComponentStates(QList<ComponentState> states) { mComponentStates = std::move(states); }
    //! Angles of the first components; the vector must not be longer than the component list.
    void setComponentValues(const std::vector<double> &angles);
    void setTopAngleCandidates(QList<double> candidates) { mTopAngleCandidates = std::move(candidates); }
    void setBalanceTop(bool balanceTop) { mBalanceTop = balanceTop; }

    const SpeakerLibrary *library() const { return mLibrary; }
    bool isNull() const { return mLibrary == nullptr; }
    const QString &systemId() const { return mSystemId; }
    const QString &setupId() const { return mSetupId; }
    const SpeakerSystemDescription &description() const { return mDescription; }
    double gainDb() const { return mGainDb; }
    double dirPhi() const { return mDirPhi; }
    const QVector3D &position() const { return mPosition; }
    bool isFlipped() const { return mIsFlipped; }
    const QList<double> &topAngleCandidates() const { return mTopAngleCandidates; }
    bool balanceTop() const { return mBalanceTop; }
    const QList<Component> &components() const { return mComponents; }
    const QList<ComponentState> &componentStates() const { return mComponentStates; }

    // Index arguments must lie in [0, componentCount()).
    int componentCount() const { return mComponents.size(); }
    QStringList componentIds() const;
    double componentAngle(int i) const { return mComponents.at(i).angle; }
    std::vector<double> componentAngles() const;
    //! Empty id when the library holds no loudspeaker component of that id (frames included).
    SpeakerComponentDescription componentDescription(int i) const;
    //! The rigging block of the component or frame; empty id when the library lacks it.
    SpeakerComponentInfo componentInfo(int i) const;
    double componentGainDb(int i) const { return mComponentStates.at(i).gainDb; }
    int filterSettingIndex(int i) const { return mComponentStates.at(i).filterSettingIndex; }
    bool isElementMuted(int i, int element) const { return mComponentStates.at(i).mutedElements.contains(element); }

    SpeakerSystemDescription::Setup currentSetup() const;
    //! Elements of the current setup; 1 when the description has no setup of that id.
    int setupElementCount() const;
    const std::shared_ptr<const ParameterValues> &parameterValues() const { return mParameterValues; }
    //! The frame that carries the system: the last setup element's, else component 0's.
    ComponentHeader frameHeader() const;
    //! 1 when the chain stands (a closed setup, or a frame on the ground), 0 when it hangs.
    int isStackedChain() const;

    //! The allowed angles between component joint - 1 and component joint, under the system's frame.
    QList<double> allowedAngles(int joint) const;
    //! The allowed angle of joint i nearest to angle; ties go to the smaller one.
    double snapAngle(double angle, int componentIndex) const;
    /*!
     * Every combination of the angles the splay search varies, packed one
     * byte per varying dimension (0xFF: unused byte), first dimension
     * slowest. Throws std::length_error when there are more combinations
     * than the process can hold.
     */
    std::vector<quint64> splayOptions() const;

private:
    const SpeakerLibrary *mLibrary = nullptr;
    QString mSystemId;
    QString mSetupId;
    QList<Component> mComponents;
    std::shared_ptr<const ParameterValues> mParameterValues = std::make_shared<const ParameterValues>();
    SpeakerSystemDescription mDescription;
    double mGainDb = 0.0;
    double mDirPhi = 0.0;
    QVector3D mPosition;
    bool mIsFlipped = false;
    QList<double> mTopAngleCandidates;
    bool mBalanceTop = false;
    QList<ComponentState> mComponentStates;
};

} // namespace Dad
} // namespace Tebil
