#include "volumesource.h"

#include <QStorageInfo>

namespace Zuv::Sui {

namespace {
VolumeSource *gInstalled = nullptr;
} // namespace

VolumeSource::~VolumeSource() = default;

QList<MountedVolume> VolumeSource::mountedVolumes() const
{
    QList<MountedVolume> volumes;
    const QList<QStorageInfo> infos = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &info : infos)
        volumes.append({QString::fromLocal8Bit(info.device()), info.rootPath(), info.name(), info.bytesTotal(),
                        info.isReady()});
    return volumes;
}

VolumeSource &VolumeSource::instance()
{
    static VolumeSource platform;
    return gInstalled ? *gInstalled : platform;
}

void VolumeSource::install(VolumeSource *source)
{
    gInstalled = source;
}

} // namespace Zuv::Sui
