#pragma once

#include "tebik/config/deviceconfigrepo.h"

#include <QDir>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace Tebik {
class BinaryConverter;
} // namespace Tebik

namespace Tebil {

/*!
 * The device configuration repository of the application: the preset
 * descriptions of every configuration type, read from the description files,
 * and the hardware configuration file.
 *
 * The binary mappers, the preprocessors, the binary converter and the
 * developer and user preset description classes belong to higher layers. They
 * register factories here before a repository is built; without them the
 * repository serves plain descriptions, empty mappers and no preprocessors.
 */
class DCRUniversal : public Tebik::DeviceConfigRepo
{
    Q_OBJECT

public:
    //! Index 0: common base description; 1 to 10: one description each; 11: hardware configuration.
    struct FileNames
    {
        static constexpr int Count = 12;
        static constexpr int BaseIndex = 0;
        static constexpr int HardwareIndex = 11;

        std::array<QString, Count> names = {
            QStringLiteral("system_base.zux"),    QStringLiteral("hmx.zux"),
            QStringLiteral("vx4.zux"),            QStringLiteral("mfdw2.zux"),
            QStringLiteral("hmx_user.zux"),       QStringLiteral("virtual_matrix.zux"),
            QStringLiteral("xw.zux"),             QStringLiteral("tkro.zux"),
            QStringLiteral("dsp_amp_xover.zux"),  QStringLiteral("dsp_amp_global.zux"),
            QStringLiteral("dsp_amp_amp.zux"),    QString()};

        //! The names of the embedded files the application starts with.
        static FileNames embedded();
    };

    //! Directory of the embedded configuration files.
    static QString embeddedConfigDir();

    using MapperFactory = std::function<std::unique_ptr<Tebik::PresetBinaryFileMapperInterface>(
        const Tebik::PresetDescription *description)>;
    using DescriptionFactory =
        std::function<std::unique_ptr<Tebik::PresetDescription>(const Tebik::HardwareConfig *hardware)>;
    using PreprocessorFactory =
        std::function<std::shared_ptr<Tebik::AbstractPresetPreprocessor>(const Tebik::DeviceConfigRepo *repository)>;
    //! Builds the converter on repository, with repository as QObject parent.
    using ConverterFactory = std::function<Tebik::BinaryConverter *(Tebik::DeviceConfigRepo *repository)>;

    //! The mapper of a configuration type that has a binary layout.
    static void registerBinaryMapper(int configTypeId, MapperFactory factory);
    //! The class of the description that serves configuration type configTypeId.
    static void registerDescriptionClass(int configTypeId, DescriptionFactory factory);
    static void registerPreprocessors(PreprocessorFactory trivial, PreprocessorFactory multiComponent);
    static void registerBinaryConverter(ConverterFactory factory);
    //! Forgets every registration (for tests).
    static void clearRegistrations();

    /*!
     * Reads the hardware configuration (when names has one) and the
     * description files, resolved against configDir. Any error in them ends
     * the program with a fatal log message.
     */
    DCRUniversal(const QDir &configDir, const FileNames &names, QObject *parent = nullptr);
    //! The embedded files.
    explicit DCRUniversal(QObject *parent = nullptr);
    ~DCRUniversal() override;

    const Tebik::PresetDescription *presetDescription(int configTypeId) const override;
    std::unique_ptr<Tebik::PresetBinaryFileMapperInterface> createBinaryMapper(int configTypeId) const override;
    //! The multi-component preprocessor for device types of configuration
    //! type 251 or 252, the trivial one otherwise; null while none is registered.
    Tebik::AbstractPresetPreprocessor *presetPreprocessor(int deviceTypeId) const override;
    Tebik::HardwareConfig *hardwareConfig() const override;

    //! Null while no converter factory is registered.
    Tebik::BinaryConverter *binaryConverter() const { return mBinaryConverter; }
    //! Description i of the file table (1 to 10).
    const Tebik::PresetDescription *description(int index) const;

private:
    std::unique_ptr<Tebik::HardwareConfig> mHardwareConfig;
    std::array<std::unique_ptr<Tebik::PresetDescription>, 11> mDescriptions; // index 0 unused
    std::shared_ptr<Tebik::AbstractPresetPreprocessor> mTrivialPreprocessor;
    std::shared_ptr<Tebik::AbstractPresetPreprocessor> mMultiComponentPreprocessor;
    Tebik::BinaryConverter *mBinaryConverter = nullptr;
};

} // namespace Tebil
