#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QList>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace Tebik {
class DPreset;
}

namespace Tebil {

class SyncManagerAmp;
class SyncManagerAmp2;

namespace Cus {

/*!
 * How the custom-control editors see the channels of one device's live
 * preset: names, usability, free EQ bands and the preset changes that can
 * alter these answers. The preset is read afresh at every call, so a helper
 * is cheap to make and meant to be dropped right after use.
 */
struct PresetHelper
{
    virtual ~PresetHelper() = default;

    //! False for a channel the live preset does not hold.
    virtual bool isChannelUsable(const Tebik::TIAddr &addr) const = 0;
    virtual bool isChannelActive(const Tebik::TIAddr &addr) const = 0;
    //! The channel must exist: a missing item throws Tebik::ChildNotFoundError. May be 0.
    virtual int availableEqBands(const Tebik::TIAddr &addr) const = 0;
    //! Connections that call onChange when the answers may have changed; they end with context.
    virtual QList<QMetaObject::Connection> watchChannels(QObject *context, std::function<void()> onChange) const = 0;
    virtual QString channelName(const Tebik::TIAddr &addr) const = 0;
};

//! Channels of an amplifier module: outputs count only while switched active.
class PresetHelperAmp : public PresetHelper
{
public:
    explicit PresetHelperAmp(SyncManagerAmp *syncManager);

    bool isChannelUsable(const Tebik::TIAddr &addr) const override;
    bool isChannelActive(const Tebik::TIAddr &addr) const override;
    int availableEqBands(const Tebik::TIAddr &addr) const override;
    QList<QMetaObject::Connection> watchChannels(QObject *context, std::function<void()> onChange) const override;
    QString channelName(const Tebik::TIAddr &addr) const override;

private:
    Tebik::DPreset *preset() const;

    SyncManagerAmp *mSyncManager;
};

//! Channels of a second-generation amplifier: an input nothing is routed from is inactive.
class PresetHelperAmp2 : public PresetHelper
{
public:
    explicit PresetHelperAmp2(SyncManagerAmp2 *syncManager);

    bool isChannelUsable(const Tebik::TIAddr &addr) const override;
    bool isChannelActive(const Tebik::TIAddr &addr) const override;
    int availableEqBands(const Tebik::TIAddr &addr) const override;
    QList<QMetaObject::Connection> watchChannels(QObject *context, std::function<void()> onChange) const override;
    //! "<channel #3>" without a name, "<inactive channel #3>", else "routing source: name".
    QString channelName(const Tebik::TIAddr &addr) const override;

private:
    Tebik::DPreset *preset() const;

    SyncManagerAmp2 *mSyncManager;
};

//! Null for a null object and for sync managers of other device families.
std::unique_ptr<PresetHelper> makePresetHelper(QObject *syncManager);

} // namespace Cus
} // namespace Tebil
