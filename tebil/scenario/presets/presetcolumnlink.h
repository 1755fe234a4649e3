#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace Tebik {
class DPreset;
} // namespace Tebik

namespace Tebil {

class AbstractPersistentObject;

/*!
 * Ties a preset to the column of its owner that stores it. Every change of
 * the preset reports "calc.preset_audio" on the owner (a value change only
 * when it is more than a "name" or "colour" item), marks the link dirty and
 * queues the owner for writing; the owner's prepareWrite then calls
 * writeBack, which stores the preset XML enciphered in the column.
 */
class PresetColumnLink
{
public:
    //! column is the qualified column name, for example "dsp.user_preset".
    explicit PresetColumnLink(QString column);
    ~PresetColumnLink();
    PresetColumnLink(const PresetColumnLink &) = delete;
    PresetColumnLink &operator=(const PresetColumnLink &) = delete;

    /*!
     * Follows the preset from now on; scheduleOwner queues the owner with its
     * change scheduler. The connections end with the owner or the preset.
     */
    void attach(Tebik::DPreset *preset, AbstractPersistentObject *owner, std::function<void()> scheduleOwner);
    //! Stores the preset in the column when dirty and a preset exists; the link is clean afterwards.
    void writeBack();

    bool isDirty() const { return mDirty; }
    const QString &column() const { return mColumn; }
    static const QString &presetAudioKey();

private:
    void presetTouched(bool reportAudio);

    const QString mColumn;
    QPointer<Tebik::DPreset> mPreset;
    AbstractPersistentObject *mOwner = nullptr;
    std::function<void()> mScheduleOwner;
    QList<QMetaObject::Connection> mConnections;
    bool mDirty = false;
};

} // namespace Tebil
