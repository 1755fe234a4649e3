#pragma once

#include "tebil/designer/designerpresetmodel.h"

#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace Tebik {
class AmplifierCharacteristic;
class DeviceConfigRepo;
class DPreset;
} // namespace Tebik

namespace Tebil {
class DbManager;
class DefaultDeveloperPresets;
class DefaultFlatMeasurementListModel;
class HmxpPresetListSqlModel;
class MeasurementListModel;
class SignalFlowFeedbackManager;
class SignalFlowSim;
} // namespace Tebil

/*!
 * The Designer's model: a project of developer presets in the developer
 * project database and the one working preset that every editor, plot and
 * the signal-flow simulation share.
 *
 * The working preset is written back into its row only when the simulation's
 * FIRs are complete, so a row always holds finished FIRs. Work that needs the
 * row up to date is handed to schedulePresetWrite and runs after that write,
 * in the order queued; there is no timer.
 */
class PresetManager : public QObject
{
    Q_OBJECT

public:
    PresetManager(const Tebik::DeviceConfigRepo *repo, Tebil::DbManager *database, int flashSizeMbit,
                  QObject *parent = nullptr);
    ~PresetManager() override;

    Tebik::DPreset *workingPreset() const { return mWorkingPreset.get(); }
    Tebil::SignalFlowSim *signalFlowSim() const { return mSim; }
    Tebil::DbManager *database() const { return mDatabase; }
    Tebil::HmxpPresetListSqlModel *presetListModel() const { return mPresets; }
    const Tebik::DeviceConfigRepo *configRepo() const { return mRepo; }
    Hmx::PresetAddr workingPresetAddr() const { return mWorkingAddr; }
    bool isWorkingPresetDirty() const { return mDirty; }
    //! "flashrom" and "srec_cat" (with the platform's executable suffix) lie in the application directory.
    bool flashToolsAvailable() const { return mFlashToolsAvailable; }
    int flashSizeMbit() const { return mFlashSizeMbit; }
    Tebil::DefaultFlatMeasurementListModel *measurementModel() const;
    Tebil::MeasurementListModel *extraMeasurementModel() const;
    //! The project's amplifier model; the same object for the program's run.
    const Tebik::AmplifierCharacteristic &ampModel() const;
    int presetCount() const;
    //! project_settings.device_type_id, 0 when unset.
    int deviceTypeId() const;
    int configTypeId() const;
    QString workingPresetName() const;
    //! No row of the preset list reports an issue.
    bool allPresetsValid() const;

    //! A copy of a row's preset, named after the row when \a withName is set; null for an unreadable row.
    std::unique_ptr<Tebik::DPreset> projectPresetAt(int row, bool withName) const;
    //! A copy of the working preset with the simulation's results and the working row's name.
    std::unique_ptr<Tebik::DPreset> workingPresetForExport();
    //! The binary image at \a path and its C text at path + ".c"; throws Tebik::Exception when a write fails.
    void exportWorkingPresetBinary(const QString &path);
    //! Throws Tebik::PresetSaveFailed.
    void saveWorkingPresetXml(const QString &path);

    /*!
     * Works on another preset once the current one is in its row. With
     * \a omitLoading the working preset keeps its content and dirty flag.
     */
    void setWorkingPresetAddr(Hmx::PresetAddr addr, bool omitLoading = false);
    //! Throws std::out_of_range for a row outside the list.
    void loadWorkingPreset();
    void removePreset(int row);
    void swapPresets(int rowA, int rowB);

    bool loadProject(const QString &path);
    //! True when presets or measurement distances were repaired.
    bool finishProjectLoad();
    void clearProject();
    void saveProjectAs(const QString &path, std::function<void()> onSuccess, std::function<void()> onFailure);
    //! \a done receives the export's result: 0 exported, 1 target not replaced, 2 failed.
    void exportProject(const QString &path, std::function<void(int)> done);
    //! Copies presets of another project, with the measurements they use, by their ids there.
    void importPresets(Tebil::DbManager *source, const QSet<int> &presetIds);
    void findUnusedMeasurements(std::function<void(QList<int>)> done);
    void findUnusedExtraMeasurements(std::function<void(QList<int>)> done);
    //! The non-zero "measurement-id" children of the items \a pattern selects.
    static QSet<int> collectMeasurementIds(const Tebik::DPreset &preset, const Tebik::TIBAList &pattern);

    //! Runs \a continuation once the working preset is in the database.
    void schedulePresetWrite(std::function<void()> continuation);
    void writeWorkingPreset();
    void checkAndRepairProject();
    void repairWorkingPreset();
    bool repairProject();
    void resetWorkingPresetToDefault();
    /*!
     * A crossover working preset whose preset id another preset of the list
     * has for the same product line and speaker takes a free one
     * (Tebil::freePresetId): a new preset is no duplicate of the one it
     * started from.
     */
    void freeWorkingPresetId();
    /*!
     * Marks the generated FIRs equalising the measurement as outdated
     * (algorithm id 253); an "equalize-measurement" out of range skips its
     * output with a warning. True when the preset changed.
     */
    static bool markFirsOfMeasurementOutdated(Tebik::DPreset &preset, int measurementId);
    //! The address's last tag is "preset-id", "product-line-id" or "speaker-component-id".
    static bool isPresetIdentityAddr(const Tebik::TIAddr &addr);

    //! The presets of the project fit the device type as they are.
    bool canConvertTo(int deviceTypeId) const;
    void switchDeviceType(int deviceTypeId);
    void setDeviceConfiguration(const QJsonObject &configuration);

    /*!
     * Builds the flash image of the project in the model's temporary
     * directory and flashes it; flashProjectFinished reports the programmer's
     * exit code, -1 when the image or the start failed. \a hardwareVersion is
     * 0 for v1 to v3, 1 for v4.
     */
    void flashProject(int hardwareVersion);
    //! Builds a flash image at \a path once the working preset is in its row.
    void exportFlashImage(const QString &path, int hardwareVersion, std::function<void()> onSuccess,
                          std::function<void()> onFailure);
    //! The loader image and every preset's binary image at its slot, filled up to the flash size.
    void buildFlashImage(const QString &path, int hardwareVersion, const std::function<void()> &onSuccess,
                         const std::function<void()> &onFailure);
    void runFlashrom(const QString &imagePath);
    //! Kills a running programmer; its end is reported as usual.
    void cancelFlashing();
    bool isFlashing() const;

    /*!
     * Test seam: how the model asks whether the simulation's FIRs are
     * complete. The default asks the simulation.
     */
    void setFirCompletionCheck(std::function<bool()> check);

    void onWorkingPresetValueChanged(const Tebik::TIAddr &addr);
    void onWorkingPresetStructureChanged();
    void onMeasurementCalibrationChanged(int rowId, double value);
    void onAllFirsCompleted();
    void onAboutToQuit();

Q_SIGNALS:
    void deviceTypeChanged(Tebik::DeviceTypeId deviceTypeId);
    void currentVendoIdChanged();
    void workingPresetAddrChanged(Hmx::PresetAddr addr);
    void projectSmudged();
    void projectLoaded();
    void projectStateChanged();
    void logOutputAvailable(QString logOutput);
    void flashProjectFinished(int errorCode);
    void savingPreset(QString name);
    void finishedSavingPreset();
    void downloadingPreset(QString name);
    void finishedDownloadingPreset(bool success);
    void finishedImportingPresets();

private:
    QString flashTempDirectory();
    void appendWorkingPresetAsNew();
    //! The working row when it has a preset in the list, else -1.
    int storableRow() const;
    void markDirty();
    //! Writes a write that waits, with its queue, before the project is replaced.
    void finishPendingWrite();
    QList<int> unusedIds(const Tebik::TIBAList &references, Tebil::MeasurementListModel *list, int firstRow) const;

    bool mFlashToolsAvailable = false;
    int mFlashSizeMbit;
    const Tebik::DeviceConfigRepo *mRepo;
    Tebil::DbManager *mDatabase;
    Tebil::HmxpPresetListSqlModel *mPresets;
    std::unique_ptr<Tebil::DefaultDeveloperPresets> mDefaults;
    std::unique_ptr<Tebik::DPreset> mWorkingPreset;
    Tebil::SignalFlowSim *mSim = nullptr;
    Tebil::SignalFlowFeedbackManager *mFeedback = nullptr;
    Hmx::PresetAddr mWorkingAddr;
    bool mDirty = false;
    bool mWritePending = false;
    QList<std::function<void()>> mContinuations;
    bool mRepairing = false;
    bool mFinishingLoad = false;
    bool mLoading = false;
    std::function<bool()> mFirsComplete;
    std::unique_ptr<QTemporaryDir> mFlashTempDir;
    QPointer<QProcess> mFlashProcess;
};

/*!
 * One line of the routing summary: "O1 → 1(+)+2(-) BTL" for an output that
 * drives hardware outputs in opposite phase, "O3 → 3(+) SE" otherwise.
 * \a targets holds (hardware output, inverted) pairs.
 */
QString outputRoutingText(int output, const QList<QPair<int, bool>> &targets);
