#include "tebil/speakerdefs/amp2globalpresetlib.h"

#include "tebik/preset/jsonjp.h"

namespace Tebil {

// The index file with its changelog and the preset files are read by the
// preset library reader; here the element's own keys are taken in.
Amp2GlobalPresetLib::Amp2GlobalPresetLib(const Tebik::JsonObjectJP &element, const QString &archivePath,
                                         const Tebik::DeviceConfigRepo *repository)
    : mArchivePath(archivePath)
{
    Q_UNUSED(repository)
    mDspTypeId = static_cast<quint32>(element.getInt(QStringLiteral("dsp_type_id")));
    mIndexFile = element.getString(QStringLiteral("index_file"));
    const QList<int> models = element.getArray(QStringLiteral("model_ids")).toIntList();
    for (int model : models)
        mModelIds.insert(static_cast<quint16>(model));
    const int slash = mIndexFile.lastIndexOf(QLatin1Char('/'));
    mIndexDir = slash < 0 ? QStringLiteral(".") : mIndexFile.left(slash);
}

int Amp2GlobalPresetLib::version() const
{
    return -1;
}

bool Amp2GlobalPresetLib::verifyHashes() const
{
    return true;
}

QStringList Amp2GlobalPresetLib::usedFiles() const
{
    return {mIndexFile};
}

} // namespace Tebil
