/*
 * Keeps an amplifier's derived channel data in step with its preset: which outputs each input
 * feeds, how the channels are muted and how many EQ bands are free. The constructor loads the
 * preset, gives it a context and connects its signals to three update methods. Each of them
 * rebuilds one cached list from the preset and announces it; the getters and muteValues() work
 * from those lists. Setters for mutes write to the preset alone, and the cache follows through the
 * preset's signals. Ports, input channels and speaker checks are answered by shared helpers.
 */
#include "tebil/scenario/devices/amplifier2object.h"

#include "tebil/scenario/autoeq/eqbandreservations.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/scenariomodels.h"
#include "tebil/speakerdefs/libraries/speakerlibpresetfinder.h"

#include "tebik/binpreset/cuscon/cusconmutevalue.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/globalpresetcontext.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/config/deviceconfigrepo.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"

#include <QCoreApplication>
#include <QDebug>

namespace Tebil {

namespace {

const QString kDevice = QStringLiteral("device");
const QString kInput = QStringLiteral("input");
const QString kOutput = QStringLiteral("output");

QString lastTag(const Tebik::TIAddr &address)
{
    // The guard is needed because last() must not be called on an empty address.
    return address.isEmpty() ? QString() : address.last().tag;
}

} // namespace

Amplifier2Object::Amplifier2Object(AbstractPersistentObjectsModel *model, const QSqlRecord &record)
    : AmplifierGenericObject(model, record)
{
    // Without a DSP no preset is loaded and no signal is connected, which is why the methods below
    // test mPreset before they use it.
    if (dspId() < 0)
        return;
    loadStoredPreset();
    ScenarioDbManager *manager = scenarioManagerOf(this);
    const Tebik::DeviceConfigRepo *repository = manager ? manager->configRepo() : nullptr;
    mPresetContext = std::make_shared<GlobalPresetContext>(repository ? repository->hardwareConfig() : nullptr);
    // The context and device type are in place before the signals are connected, so setting them
    // up triggers no update; the updateAll() at the end fills the lists once.
    mPreset->setContext(mPresetContext);
    mPresetContext->setDeviceTypeId(typeId());

    connect(mPreset, &Tebik::DPreset::presetChanged, this, &Amplifier2Object::updateAll);
    connect(mPreset, &Tebik::DPreset::structureChanged, this,
            [this](const Tebik::TIAddr &parent, Tebik::ChangeType, const Tebik::TIAddr &relAddr) {
                // A change directly below the device can add or remove whole channels, so all
                // lists are rebuilt. An EQ added to or removed from an input alters only the free
                // band counts.
                if (parent == Tebik::TIAddr{kDevice})
                    updateAll();
                else if (lastTag(relAddr) == QLatin1String("eq") && lastTag(parent) == kInput)
                    updateFreeEqs();
            });
    connect(mPreset, &Tebik::DPreset::valueChanged, this, [this](const Tebik::TIAddr &address) {
        const QString tag = lastTag(address);
        if (tag == QLatin1String("input-ref")) {
            // One output changed its channel: the map and the channels' output mutes follow.
            updateChannelMap();
            updateMuteStates();
        } else if (tag == QLatin1String("mute")) {
            updateMuteStates();
        }
    });

    attachPresetLink();
    updatePresetModified();
    updateAll();
}

Amplifier2Object::~Amplifier2Object() = default;

void Amplifier2Object::updateAll()
{
    updateChannelMap();
    updateMuteStates();
    updateFreeEqs();
}

bool Amplifier2Object::usesInputMute()
{
    // Decides where a channel's mute lives. muteValues() and setChannelMute() both ask here, so
    // the state shown and the state written refer to the same place.
    return vendorId() != 4;
}

// Gives one value per input channel. With input mutes it is Muted or NotMuted. With output mutes
// it sums up the outputs the channel feeds: of two outputs, none muted gives NotMuted, one
// PartiallyMuted, both Muted.
QList<quint8> Amplifier2Object::muteValues()
{
    const bool outputMute = !usesInputMute();
    QList<quint8> values;
    values.reserve(mMuteStates.size());
    for (const Amp2::MuteStates &states : std::as_const(mMuteStates)) {
        Tebik::CusConMuteValue value = Tebik::CusConMuteValue::NotMuted;
        if (!outputMute) {
            if (states.isChanExplicitlyMuted())
                value = Tebik::CusConMuteValue::Muted;
        } else if (states.outputMutes().isEmpty()) {
            // Tested before the others so that a channel feeding no output gets NoState, not a
            // value derived from an empty set.
            value = Tebik::CusConMuteValue::NoState;
        } else if (states.areAllOutputsMuted()) {
            value = Tebik::CusConMuteValue::Muted;
        } else if (!states.areNoOutputsMuted()) {
            value = Tebik::CusConMuteValue::PartiallyMuted;
        }
        values << quint8(value);
    }
    return values;
}

// Does not touch mMuteStates: the preset reports the changed mute value, and the handler connected
// in the constructor rebuilds the states.
void Amplifier2Object::setChannelMute(int channelNo, bool isMute)
{
    if (!mPreset)
        return;
    const Tebik::TIAddr channel = Tebik::deviceInputAddr(channelNo);
    if (!usesInputMute())
        Amp2::setChannelOutputsMute(*mPreset, channel, isMute);
    else
        Tebik::setPresetValueIfPresent(*mPreset, channel.child(QStringLiteral("mute")), isMute);
}

void Amplifier2Object::setEqBandReservations(const EqBandReservations *reservations)
{
    mReservations = reservations;
    // The free bands depend on the reservations, so they are counted again at once. With null,
    // nothing counts as reserved.
    updateFreeEqs();
}

// Turns the outputs' input references round into a list of outputs per input. With two inputs and
// three outputs referring to 0, 1 and 0, the map is [[0, 2], [1]].
void Amplifier2Object::updateChannelMap()
{
    QList<QList<int>> map;
    if (mPreset) {
        const Tebik::TIAddr device{kDevice};
        const int inputs = mPreset->childCount(device, kInput);
        const int outputs = mPreset->childCount(device, kOutput);
        QList<int> refs;
        for (int o = 0; o < outputs; ++o) {
            const Tebik::TIAddr ref = Tebik::deviceOutputAddr(o).child(QStringLiteral("input-ref"));
            // An output without a reference gets -1, which equals no channel index, so it appears
            // under no input while the output numbering stays intact.
            refs << (mPreset->contains(ref) ? mPreset->value(ref).toInt() : -1);
        }
        for (int c = 0; c < inputs; ++c) {
            QList<int> fed;
            for (int o = 0; o < outputs; ++o) {
                if (refs.at(o) == c)
                    fed << o;
            }
            map << fed;
        }
    }
    // Output edits that leave the routing as it was end here without a signal.
    if (map == mChannelMap)
        return;
    mChannelMap = map;
    Q_EMIT channelMapChanged();
}

void Amplifier2Object::updateMuteStates()
{
    QList<Amp2::MuteStates> states;
    if (mPreset) {
        const QList<Tebik::TIAddr> inputs =
            mPreset->addresses(Tebik::TIBAList{kDevice, kInput, Tebik::TIBA::Wildcard{}});
        for (const Tebik::TIAddr &input : inputs)
            states << Amp2::MuteStates::fromPreset(*mPreset, input);
    }
    // Stored before the signals go out, so a slot that calls muteValues() sees the new states.
    // Unlike the other two updates, this one does not compare and signals on every call.
    mMuteStates = states;
    Q_EMIT muteStatesChanged();
    Q_EMIT muteValuesChanged();
}

// Computes the free bands of each input as the preset's maximum less the bands in use and those
// reserved by others: 10 allowed, 4 used and 2 reserved leave 4. Without a preset or its
// description the list is empty.
void Amplifier2Object::updateFreeEqs()
{
    qDebug() << "Updating FreeEQs" << name();
    QList<int> free;
    if (mPreset && mPreset->description()) {
        const int maxEq = mPreset->description()->maxChildren(kInput, QStringLiteral("eq"));
        const QList<Tebik::TIAddr> inputs =
            mPreset->addresses(Tebik::TIBAList{kDevice, kInput, Tebik::TIBA::Wildcard{}});
        for (int i = 0; i < inputs.size(); ++i) {
            const int used = mPreset->childCount(inputs.at(i), QStringLiteral("eq"));
            // The position in the address list doubles as the channel number, so the inputs must
            // be listed in channel order.
            const int reserved = mReservations ? mReservations->reservedEqBands(this, i) : 0;
            // The result is not clamped: 8 allowed, 6 used and 3 reserved give -1.
            free << maxEq - used - reserved;
        }
    }
    if (free == mFreeEqs)
        return;
    mFreeEqs = free;
    Q_EMIT freeEqsChanged();
}

QStringList Amplifier2Object::outPortIds()
{
    return amplifier2OutPortIds(mPreset);
}

QStringList Amplifier2Object::inPortIds()
{
    // Built from the device type with a default routing, so the preset has no influence on the
    // input ports.
    return amplifierInPortIds(Tebik::AmplifierCharacteristic(deviceTypeId(), Tebik::AmplifierRouting()));
}

// Returns the message to show, or an empty string when there is nothing to report, which includes
// a null preset. It tests the preset passed in, not mPreset, so a preset can be checked before it
// is adopted.
QString Amplifier2Object::verifyPreset(const Tebik::DPreset *preset)
{
    if (!preset)
        return QString();
    ScenarioDbManager *manager = scenarioManagerOf(this);
    const SpeakerLibrary *library = manager ? manager->speakerLibrary() : nullptr;
    const SpeakerLibPresetFinder finder(library);
    if (finder.containsAll(speakerPresetRefs(*preset)))
        return QString();
    return QCoreApplication::translate("Tebil::Amplifier2Object", "Missing speaker definition");
}

QList<InputChannelRef> Amplifier2Object::inputChannelsOfPort(const QString &outPortId)
{
    return amplifier2InputChannelsOfPort(mPreset, name(), outPortId);
}

Tebik::DPreset *Amplifier2Object::inputPreset(const Tebik::TIAddr &)
{
    // One preset serves all inputs, so the address is ignored.
    return mPreset;
}

} // namespace Tebil
