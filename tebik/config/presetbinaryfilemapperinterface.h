#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace Tebik {

class DPreset;

//! Converts between preset trees and the binary images of one device family.
class PresetBinaryFileMapperInterface
{
public:
    //! A new preset read from an image; throws TreeImportFailure (and the tree errors).
    virtual std::unique_ptr<DPreset> binaryToTree(const QByteArray &bytes) const = 0;
    //! The image of a preset; throws TreeExportFailure, IllegalItemData.
    virtual QByteArray treeToBinary(const DPreset &preset) const = 0;
    //! A copy of the image with the preset name replaced.
    virtual QByteArray patchName(const QByteArray &bytes, const QString &name) const = 0;
    virtual ~PresetBinaryFileMapperInterface();
};

} // namespace Tebik
