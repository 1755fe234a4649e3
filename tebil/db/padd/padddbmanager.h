#pragma once

#include "tebil/db/padd/abstractpaddpresetdb.h"

#include <QByteArray>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <memory>

QT_BEGIN_NAMESPACE
class QSqlQuery;
class QTemporaryDir;
QT_END_NAMESPACE

namespace Tebik {
class DeviceConfigRepo;
} // namespace Tebik

namespace Tebil {

class PresetContextPadd;

/*!
 * One power-amplifier library database: a working database in a temporary
 * folder that the library builder fills and exports signed, or an exported
 * file opened read-only.
 */
class PaddDbManager : public QObject, public AbstractPaddPresetDb
{
    Q_OBJECT

public:
    enum State { Created = 0, Opened = 1, Ready = 2 };

    PaddDbManager(const QString &connectionName, const Tebik::DeviceConfigRepo *repository, bool withContext = false);
    ~PaddDbManager() override;

    static std::unique_ptr<PaddDbManager> openReadOnly(const Tebik::DeviceConfigRepo *repository, const QString &path);
    static std::unique_ptr<PaddDbManager> createTemporary(const Tebik::DeviceConfigRepo *repository);

    //! 0 written, 1 written but the old file not replaced, 2 failed.
    int exportPadd(const QString &path);
    //! 0 valid, 1 not a usable file, 3 not open, 4 newer file version, 5 wrong signature.
    int checkSignature() const;
    QByteArray computeSignature() const;
    static bool createTables(QSqlQuery &query);

    PresetListSqlModel *presetModel() const override;
    bool hasBinaryPresets() const override { return false; }
    std::unique_ptr<BinaryPresetListSqlModel> binaryPresetModel() const override;
    PaddPresetListSqlModel *paddPresetModel() const override { return mPresets; }
    PaddProjectSettings *paddSettings() const override { return mSettings; }

    int state() const { return mState; }
    QSqlDatabase connection() const { return mDb; }
    std::shared_ptr<PresetContextPadd> presetContext() const { return mContext; }

private:
    void createModels();

    QSqlDatabase mDb;
    PaddPresetListSqlModel *mPresets = nullptr;
    PaddProjectSettings *mSettings = nullptr;
    const Tebik::DeviceConfigRepo *mRepository;
    std::shared_ptr<PresetContextPadd> mContext;
    std::unique_ptr<QTemporaryDir> mTemporaryDirectory;
    int mState = Created;
};

//! 0 a usable library file, 1 missing tables, settings row or a negative version, 4 a newer version.
int checkPaddStructure(const QSqlDatabase &database);

} // namespace Tebil
