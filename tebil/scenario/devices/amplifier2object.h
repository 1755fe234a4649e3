#pragma once

#include "tebil/scenario/devices/amplifiergenericobject.h"

#include "tebik/binpreset/da/mutestates.h"

#include <QList>

#include <memory>

namespace Tebil {

class EqBandReservations;
class GlobalPresetContext;

/*!
 * A second-generation amplifier of the scenario with its whole DSP preset.
 * From the preset it keeps, per input channel, the outputs the channel feeds,
 * the mute states of the channel and those outputs, and the EQ bands still
 * free, each following every change of the preset.
 */
class Amplifier2Object : public AmplifierGenericObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Tebil::Amp2::MuteStates> muteStates READ muteStates NOTIFY muteStatesChanged)
    Q_PROPERTY(QList<int> freeEqs READ freeEqs NOTIFY freeEqsChanged)
    Q_PROPERTY(QList<QList<int>> channelMap READ channelMap NOTIFY channelMapChanged)
    Q_PROPERTY(bool usesInputMute READ usesInputMute)
    Q_PROPERTY(QList<quint8> muteValues READ muteValues NOTIFY muteValuesChanged)

public:
    //! Throws ScenarioDataInconsistency when the stored preset cannot be used; no object is made then.
    Amplifier2Object(AbstractPersistentObjectsModel *model, const QSqlRecord &record);
    ~Amplifier2Object() override;

    const QList<Amp2::MuteStates> &muteStates() const { return mMuteStates; }
    const QList<int> &freeEqs() const { return mFreeEqs; }
    const QList<QList<int>> &channelMap() const { return mChannelMap; }
    //! Whether a channel mutes at its input; a vendor 4 amplifier mutes the outputs the channel feeds.
    bool usesInputMute();
    //! One Tebik::CusConMuteValue per input channel.
    QList<quint8> muteValues();

    Q_INVOKABLE void setChannelMute(int channelNo, bool isMute);

    //! Not owned; without one no EQ band counts as reserved.
    void setEqBandReservations(const EqBandReservations *reservations);
    void updateChannelMap();
    void updateMuteStates();
    void updateFreeEqs();

    QStringList outPortIds() override;
    QStringList inPortIds() override;
    QString verifyPreset(const Tebik::DPreset *preset) override;
    QList<InputChannelRef> inputChannelsOfPort(const QString &outPortId) override;
    //! The preset, whatever the input.
    Tebik::DPreset *inputPreset(const Tebik::TIAddr &input) override;

Q_SIGNALS:
    void muteStatesChanged();
    void muteValuesChanged();
    void freeEqsChanged();
    void channelMapChanged();

private:
    void updateAll();

    std::shared_ptr<GlobalPresetContext> mPresetContext;
    QList<Amp2::MuteStates> mMuteStates;
    QList<int> mFreeEqs;
    QList<QList<int>> mChannelMap;
    const EqBandReservations *mReservations = nullptr;
};

} // namespace Tebil
