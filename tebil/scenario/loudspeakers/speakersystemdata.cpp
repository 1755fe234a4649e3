/*
 * Joins the identity of one loudspeaker system with its library definitions and answers rigging
 * questions from the resulting record. The constructor copies ids, components and parameters and
 * fetches the system description; the setters then fill in placement and angles. The queries build
 * on one another: where the system has setups, the current setup decides the frame, the frame
 * takes part in deciding which angles a joint allows, and those angles bound what snapping can
 * return.
 */
#include "tebil/scenario/loudspeakers/speakersystemdata.h"

#include "tebil/speakerdefs/systems/deviceidentity.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace Tebil::Dad {

SpeakerSystemData::SpeakerSystemData(const SpeakerLibrary *library, const DeviceIdentity &identity)
    : mLibrary(library)
    , mSystemId(identity.systemType)
    , mSetupId(identity.clusterSetup)
{
    Q_ASSERT(library);
    mComponents.reserve(identity.components.size());
    for (const ComponentRef &ref : identity.components)
        mComponents.append({ref.componentType, ref.mountAngle});
    // A null pointer keeps the empty default set, so parameterValues() can be dereferenced without
    // a check.
    if (identity.parameterValues)
        mParameterValues = identity.parameterValues;
    if (mLibrary)
        mDescription = mLibrary->system(mSystemId);
    // One default state per component keeps the getters that index with at(i) in range until
    // setComponentStates replaces the list.
    mComponentStates.reserve(mComponents.size());
    for (int i = 0; i < mComponents.size(); ++i)
        mComponentStates.append(ComponentState{});
}

void SpeakerSystemData::setPlacement(const QVector3D &position, double dirPhi, bool isFlipped)
{
    mPosition = position;
    mDirPhi = dirPhi;
    mIsFlipped = isFlipped;
}

void SpeakerSystemData::setComponentValues(const std::vector<double> &angles)
{
    Q_ASSERT(angles.size() <= static_cast<size_t>(mComponents.size()));
    // Where asserts are compiled out, surplus angles are dropped here. With 5 components and 3
    // angles, components 3 and 4 keep the angles they had.
    const int n = std::min(static_cast<int>(angles.size()), componentCount());
    for (int i = 0; i < n; ++i)
        mComponents[i].angle = angles[static_cast<size_t>(i)];
}

QStringList SpeakerSystemData::componentIds() const
{
    QStringList ids;
    ids.reserve(mComponents.size());
    for (const Component &component : mComponents)
        ids << component.componentId;
    return ids;
}

std::vector<double> SpeakerSystemData::componentAngles() const
{
    std::vector<double> angles;
    angles.reserve(static_cast<size_t>(mComponents.size()));
    for (const Component &component : mComponents)
        angles.push_back(component.angle);
    return angles;
}

SpeakerComponentDescription SpeakerSystemData::componentDescription(int i) const
{
    return mLibrary ? mLibrary->component(mComponents.at(i).componentId) : SpeakerComponentDescription();
}

SpeakerComponentInfo SpeakerSystemData::componentInfo(int i) const
{
    return mLibrary ? mLibrary->componentInfo(mComponents.at(i).componentId) : SpeakerComponentInfo();
}

SpeakerSystemDescription::Setup SpeakerSystemData::currentSetup() const
{
    return mDescription.setup(mSetupId);
}

int SpeakerSystemData::setupElementCount() const
{
    const SpeakerSystemDescription::Setup setup = currentSetup();
    return setup.setupId.isEmpty() ? 1 : setup.elements.size();
}

ComponentHeader SpeakerSystemData::frameHeader() const
{
    if (!mLibrary)
        return ComponentHeader();
    if (mDescription.hasSetups()) {
        const SpeakerSystemDescription::Setup setup = currentSetup();
        // A setup without elements gives an empty header; component 0 is not used as a substitute.
        return setup.elements.isEmpty() ? ComponentHeader()
                                        : mLibrary->frameDescription(setup.elements.last().componentId);
    }
    return mComponents.isEmpty() ? ComponentHeader() : mLibrary->frameDescription(mComponents.first().componentId);
}

int SpeakerSystemData::isStackedChain() const
{
    // A setup that cannot be extended counts as standing, whatever its frame is.
    if (!mDescription.isExtensible(mSetupId))
        return 1;
    return frameHeader().kindWord() != 0 ? 1 : 0;
}

// joint must lie in [1, componentCount()), because joint - 1 is used as an index too.
QList<double> SpeakerSystemData::allowedAngles(int joint) const
{
    return RiggingGeometry::lookup(componentInfo(joint - 1), componentInfo(joint), frameHeader()).allowed_angles;
}

double SpeakerSystemData::snapAngle(double angle, int componentIndex) const
{
    if (componentIndex == 0)
        return angle;
    QList<double> allowed = allowedAngles(componentIndex);
    // With nothing to snap to, the component keeps its current angle; the requested one is not
    // returned.
    if (allowed.isEmpty())
        return componentAngle(componentIndex);
    std::sort(allowed.begin(), allowed.end());
    // With 0, 2 and 4 allowed, a request for 3 moves from 0 to 2 and stays there, because 4 is no
    // nearer.
    double best = allowed.first();
    for (double candidate : allowed) {
        // Ascending order and a strict comparison keep the smaller one of two at equal distance.
        if (std::abs(candidate - angle) < std::abs(best - angle))
            best = candidate;
    }
    return best;
}

} // namespace Tebil::Dad
