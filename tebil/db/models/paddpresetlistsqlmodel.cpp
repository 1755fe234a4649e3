#include "tebil/db/models/paddpresetlistsqlmodel.h"

#include "tebik/preset/tree/dpreset.h"

namespace Tebil {

PaddPresetListSqlModel::~PaddPresetListSqlModel() = default;

bool PaddPresetListSqlModel::checkPreset(Tebik::DPreset *preset, int row)
{
    Q_UNUSED(preset)
    Q_UNUSED(row)
    return true;
}

int PaddPresetListSqlModel::presetState(int row) const
{
    Q_UNUSED(row)
    return 0;
}

QPixmap PaddPresetListSqlModel::picture(int row) const
{
    const QSqlRecord rowRecord = record(row);
    const QByteArray bytes = rowRecord.value(PictureDataColumn).toByteArray();
    const QString format = rowRecord.value(PictureFormatColumn).toString();
    QPixmap pixmap;
    if (bytes.isEmpty() || format.isEmpty())
        return pixmap;
    if (!pixmap.loadFromData(bytes, format.toUtf8().constData()))
        return QPixmap();
    return pixmap;
}

bool PaddPresetListSqlModel::addPreset(const QString &name, const Tebik::DPreset &preset, const QByteArray &pictureData,
                                       const QString &pictureFormat)
{
    QSqlRecord record = makePresetRecord(name, preset);
    record.setValue(QStringLiteral("picture_data"), pictureData);
    record.setValue(QStringLiteral("picture_format"), pictureFormat);
    return addPresetRecord(record);
}

} // namespace Tebil
