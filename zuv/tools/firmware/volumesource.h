#pragma once

#include <QList>
#include <QString>

namespace Zuv::Sui {

//! One mounted volume as the drive update sees it.
struct MountedVolume
{
    QString device; //!< the platform's device name; with the root path the volume's identity
    QString rootPath;
    QString name;
    qint64 bytesTotal = 0;
    bool ready = false;

    bool isSameVolume(const MountedVolume &other) const
    {
        return device == other.device && rootPath == other.rootPath;
    }
};

/*!
 * Lists the mounted volumes. Removable drives are the operating system's
 * business; the default source asks QStorageInfo, tests install their own
 * listing of temporary folders.
 */
class VolumeSource
{
public:
    virtual ~VolumeSource();
    virtual QList<MountedVolume> mountedVolumes() const;

    //! The installed source; the QStorageInfo one unless replaced.
    static VolumeSource &instance();
    //! Installs \a source (not owned); null restores the default.
    static void install(VolumeSource *source);
};

} // namespace Zuv::Sui
