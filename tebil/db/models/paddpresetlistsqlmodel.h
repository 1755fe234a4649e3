#pragma once

#include "tebil/db/models/presetlistsqlmodel.h"

#include <QPixmap>

namespace Tebil {

//! The presets of a power-amplifier library, each with an optional picture; never flagged.
class PaddPresetListSqlModel : public PresetListSqlModel
{
    Q_OBJECT

public:
    enum PictureColumn { PictureDataColumn = 4, PictureFormatColumn = 5 };

    using PresetListSqlModel::PresetListSqlModel;
    ~PaddPresetListSqlModel() override;

    bool checkPreset(Tebik::DPreset *preset, int row) override;
    int presetState(int row) const override;

    //! The row's picture; null when it has no bytes, no format name or does not decode.
    QPixmap picture(int row) const;

    bool addPreset(const QString &name, const Tebik::DPreset &preset, const QByteArray &pictureData,
                   const QString &pictureFormat);
};

} // namespace Tebil
