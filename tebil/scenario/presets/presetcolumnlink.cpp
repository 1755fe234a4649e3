/*
 * The preset signals connected in attach end in presetTouched, which sets a dirty flag and runs
 * the owner's scheduling callback but writes nothing itself. The costly step, XML plus encryption,
 * waits for writeBack, so ten edits before one write are encoded once. attach has to run first:
 * without a preset and an owner, writeBack returns early.
 */
#include "tebil/scenario/presets/presetcolumnlink.h"

#include "tebil/db/persistence/abstractpersistentobject.h"

#include "tebik/config/presetcipher.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/dpreset.h"

namespace Tebil {

PresetColumnLink::PresetColumnLink(QString column)
    : mColumn(std::move(column))
{
}

PresetColumnLink::~PresetColumnLink()
{
    // The lambdas capture this while their context object is the owner, so Qt would still call
    // them after the link is gone if the connections stayed.
    for (const QMetaObject::Connection &connection : std::as_const(mConnections))
        QObject::disconnect(connection);
}

const QString &PresetColumnLink::presetAudioKey()
{
    static const QString key = QStringLiteral("calc.preset_audio");
    return key;
}

void PresetColumnLink::attach(Tebik::DPreset *preset, AbstractPersistentObject *owner,
                              std::function<void()> scheduleOwner)
{
    for (const QMetaObject::Connection &connection : std::as_const(mConnections))
        QObject::disconnect(connection);
    mConnections.clear();
    mPreset = preset;
    mOwner = owner;
    mScheduleOwner = std::move(scheduleOwner);
    // A null preset or owner leaves the link detached, as the old connections are already gone.
    if (!preset || !owner)
        return;
    mConnections << QObject::connect(preset, &Tebik::DPreset::presetChanged, owner,
                                     [this]() { presetTouched(true); });
    mConnections << QObject::connect(preset, &Tebik::DPreset::structureChanged, owner,
                                     [this]() { presetTouched(true); });
    mConnections << QObject::connect(preset, &Tebik::DPreset::valueChanged, owner,
                                     [this](const Tebik::TIAddr &address) {
                                         // Names and colours change nothing that sounds.
                                         const QString tag = address.isEmpty() ? QString() : address.last().tag;
                                         presetTouched(tag != QLatin1String("name") && tag != QLatin1String("colour"));
                                     });
}

void PresetColumnLink::presetTouched(bool reportAudio)
{
    // A name edit skips only this report; it still marks the link dirty, because it has to be
    // saved.
    if (reportAudio && mOwner)
        Q_EMIT mOwner->somethingChanged(presetAudioKey());
    mDirty = true;
    if (mScheduleOwner)
        mScheduleOwner();
}

void PresetColumnLink::writeBack()
{
    if (!mDirty || !mPreset || !mOwner)
        return;
    mOwner->setValue(mColumn, Tebik::PresetCipher::encrypt(Tebik::presetToXml(*mPreset)));
    mDirty = false;
}

} // namespace Tebil
