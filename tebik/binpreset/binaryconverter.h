#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace Tebik {

class AbstractPresetPreprocessor;
class DeviceConfigRepo;
class DeviceData;
class DPreset;
class CusConEqValue;
struct CusConValue;
struct CusConValues;
enum class CusConCtlType : quint8;

/*!
 * Turns preset trees into device images and back. Knows no family itself:
 * every conversion asks the repository for the mapper of the preset type id
 * (the preset's configuration type, or the id stored in the image header).
 */
class BinaryConverter : public QObject
{
    Q_OBJECT

public:
    //! The repository is not owned and must outlive the converter.
    BinaryConverter(const DeviceConfigRepo *repository, QObject *parent = nullptr);
    ~BinaryConverter() override;

    /*!
     * A new preset read from an image. Throws TreeImportFailure for an image
     * shorter than its header ("Filesize too small ...") or one whose type id
     * has no mapper ("Preset has unsupported type id: %1").
     */
    std::unique_ptr<DPreset> binaryToTree(const QByteArray &bytes) const;
    //! The image of a preset; TreeExportFailure "Unsupported PTI for binary export: %1" without mapper.
    QByteArray treeToBinary(const DPreset &preset) const;
    /*!
     * One image per device component, each part converted by the mapper of
     * its own type id. The parts the preprocessor made are deleted later.
     */
    QList<QByteArray> treeToBinaries(const DPreset &preset, const AbstractPresetPreprocessor &preprocessor,
                                     const DeviceData &deviceData) const;
    //! The preset type id stored in an image; throws TreeImportFailure for a short image.
    quint32 presetTypeIdOf(const QByteArray &bytes) const;
    //! A copy of the image with the preset name replaced.
    QByteArray patchPresetName(const QByteArray &bytes, const QString &name) const;

    /*!
     * Writes the image of the preset to a file, replacing it only when the
     * whole image was written. Returns false when the file cannot be written;
     * conversion errors are thrown before the file is touched.
     */
    static bool exportToFile(const BinaryConverter &converter, const DPreset &preset, const QString &path);
    //! The image as the text of a C array of 32-bit words; false when the file cannot be written.
    static bool exportCArray(const BinaryConverter &converter, const DPreset &preset, const QString &path,
                             bool swapBytes);
    //! The text exportCArray writes for an image.
    static QByteArray cArrayText(const QByteArray &image, bool swapBytes);

    // Custom-control values in device form (binaryconvertercuscon.cpp).
    //! Prefix and one type-length-value entry per control; IllegalCusConValue for an EQ beyond the length byte.
    QByteArray cusConValuesToTlv(const CusConValues &values) const;
    //! Empty for bytes that are no valid device form; IllegalCusConValue for a bad EQ band.
    std::optional<CusConValues> cusConValuesFromTlv(QByteArray bytes) const;
    //! The value bytes of one control, without entry head.
    QByteArray cusConValueToBytes(const CusConValue &value) const;
    //! One value read from the front of bytes (consumed) through the description of descriptionTypeId.
    std::optional<QVariant> cusConValueFromBytes(QByteArray &bytes, CusConCtlType type, int descriptionTypeId) const;
    //! 12 bytes per band.
    QByteArray eqValueToBytes(const CusConEqValue &value) const;
    //! bandCount bands of 12 bytes consumed from the front; SplitOffParseFailed when short.
    CusConEqValue eqValueFromBytes(QByteArray &bytes, int bandCount) const;

private:
    const DeviceConfigRepo *mRepository;
};

//! A converter without parent, owned by the caller.
std::unique_ptr<BinaryConverter> makeBinaryConverter(const DeviceConfigRepo *repository);

} // namespace Tebik
