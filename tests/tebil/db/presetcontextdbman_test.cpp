#include "tebil/db/models/binarypresetlistsqlmodel.h"
#include "tebil/db/brandmapsource.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/defaultflatmeasurementlistmodel.h"
#include "tebil/db/presetcontextdbman.h"
#include "tebil/db/projectsettings.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/preset/signal/inputtype.h"

#include "projectfixtures.h"
#include "testutil.h"

#include <QColor>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace ProjectFixture;
using Tebik::TIAddr;
using Tebil::DbManager;

namespace {

TIAddr ctx(const char *tag, int index = 0)
{
    return TIAddr{QStringLiteral("context"), QString::fromLatin1(tag), index};
}

class DbPresetContext : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPath = mDir.filePath("project");
        mManager = DbManager::createWorkingProject(nullptr, nullptr, mPath);
        QSqlQuery q(mManager->connection());
        q.prepare("INSERT INTO measurements(id, name, spk, offset_ms, measurement_voltage, measurement_mic_distance) "
                  "VALUES (12, 'Woofer', ?, 2.5, 4.0, NULL), (13, 'Tweeter', ?, 0.5, 2.0, 1.25)");
        q.addBindValue(spkBlob(17, 2.0f));
        q.addBindValue(spkBlob(17, 3.0f));
        ASSERT_TRUE(q.exec());
        mManager->reloadModels();
    }

    QTemporaryDir mDir;
    QString mPath;
    std::unique_ptr<DbManager> mManager;
};

//! The measurement and binary preset lists over the same project.
class PresetListModels : public DbPresetContext
{
};

} // namespace

TEST_F(DbPresetContext, ValuesComeFromSettingsMeasurementsAndAmplifier)
{
    mManager->setDeviceTypeId(177);
    mManager->projectSettings()->setValue("required_hw_features", 6);
    auto c = mManager->presetContext();
    EXPECT_EQ(c->value(ctx("device-type-id")).toInt(), 177);
    EXPECT_DOUBLE_EQ(c->value(ctx("measurement-delay", 12)).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(c->value(ctx("measurement-voltage", 13)).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(c->value(ctx("measurement-mic-distance", 12)).toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(c->value(ctx("measurement-mic-distance", 13)).toDouble(), 1.25);
    EXPECT_EQ(c->value(ctx("required-hw-features")).userType(), int(QMetaType::ULong));
    EXPECT_EQ(c->value(ctx("required-hw-features")).toULongLong(), 6u);
    EXPECT_EQ(c->value(ctx("full-user-selection-mode")).userType(), int(QMetaType::Bool));
    EXPECT_EQ(c->value(ctx("amplifier-characteristic")).value<const Tebik::AmplifierCharacteristic *>(),
              &mManager->amplifierCharacteristic());
    EXPECT_DOUBLE_EQ(c->value(ctx("adc-in-dbu")).toDouble(),
                     Tebik::defaultDeviceTypeLevelDb(mManager->amplifierCharacteristic()));
    QList<Tebik::Inputtype> expected;
    for (int t : mManager->amplifierCharacteristic().availableInputs(false))
        expected.append(Tebik::Inputtype(t));
    EXPECT_EQ(c->value(ctx("available-inputs")).value<QList<Tebik::Inputtype>>(), expected);

    EXPECT_TRUE(c->hasValue(ctx("adc-in-dbu", 3)));
    EXPECT_FALSE(c->hasValue(ctx("device-type-id")));
    EXPECT_TRUE(c->hasValue(ctx("measurement-delay", 12)));
    EXPECT_FALSE(c->hasValue(ctx("measurement-delay", 14)));
    EXPECT_FALSE(c->hasValue(ctx("measurement-mic-distance", 12)));

    const Tebik::DeviceSpecMini id = c->deviceTypeId();
    EXPECT_EQ(id.vendorId, 255);
    EXPECT_EQ(int(id.deviceTypeId), 177);
    EXPECT_EQ(id.modelIds, QList<quint16>({0}));
}

TEST_F(DbPresetContext, ProductLineBrandsAreUnrestrictedAndTheBrandTableIsKnown)
{
    // Without a brand table only the empty id, which allows every brand.
    auto c = mManager->presetContext();
    EXPECT_TRUE(c->hasValue(ctx("allowed-brand-ids")));
    EXPECT_EQ(c->value(ctx("allowed-brand-ids")).toStringList(), QStringList{QString()});
    EXPECT_TRUE(c->value(ctx("vendor-prefix")).toString().isEmpty());

    struct Brands : Tebil::BrandMapSource
    {
        QMap<QString, QString> brandMap() const override { return {{"zeta", "Zeta"}, {"beta", "Beta"}}; }
    } brands;
    const std::unique_ptr<DbManager> branded =
        DbManager::createWorkingProject(nullptr, &brands, mDir.filePath("branded"));
    ASSERT_TRUE(branded);
    EXPECT_EQ(branded->presetContext()->value(ctx("allowed-brand-ids")).toStringList(),
              (QStringList{QString(), "beta", "zeta"}));
}

TEST_F(DbPresetContext, SignalsFollowSettingsInOrder)
{
    auto c = mManager->presetContext();
    QSignalSpy spy(c.get(), &Tebik::PresetContext::valueChanged);
    mManager->projectSettings()->setValue("is_full_user_selection_mode", true);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).value<TIAddr>(), ctx("full-user-selection-mode"));
    EXPECT_EQ(spy.at(1).at(0).value<TIAddr>(), ctx("available-inputs"));
    mManager->projectSettings()->setValue("is_full_user_selection_mode", true);
    mManager->projectSettings()->setValue("vendor_id", 4);
    EXPECT_EQ(spy.count(), 2);

    spy.clear();
    mManager->setDeviceTypeId(176);
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).value<TIAddr>(), ctx("amplifier-characteristic"));
    EXPECT_EQ(spy.at(1).at(0).value<TIAddr>(), ctx("device-type-id"));
    EXPECT_EQ(spy.at(2).at(0).value<TIAddr>(), ctx("available-inputs"));

    spy.clear();
    mManager->measurementsModel()->setMeasurementMicDistance(12, 3.0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<TIAddr>(), ctx("measurement-mic-distance", 12));
}

TEST_F(DbPresetContext, ProjectWithoutVendorColumnHasNoDeviceId)
{
    const QString old = mDir.filePath("old.hmxp");
    writeProjectFile(old, 3);
    ASSERT_TRUE(execOn(old, "DELETE FROM presets"));
    auto m = DbManager::openReadOnly(nullptr, old);
    ASSERT_NE(m->projectSettings(), nullptr);
    const Tebik::DeviceSpecMini id = m->presetContext()->deviceTypeId();
    EXPECT_EQ(id.vendorId, 255);
    EXPECT_EQ(int(id.deviceTypeId), 0);
    EXPECT_TRUE(id.modelIds.isEmpty());
}

TEST_F(DbPresetContext, ContextOutlivesItsManager)
{
    mManager->setDeviceTypeId(177);
    std::shared_ptr<Tebil::PresetContextDbMan> c = mManager->presetContext();
    ASSERT_EQ(c->value(ctx("device-type-id")).toInt(), 177);
    mManager.reset();
    EXPECT_FALSE(c->value(ctx("device-type-id")).isValid());
    EXPECT_FALSE(c->value(ctx("measurement-delay", 12)).isValid());
    EXPECT_FALSE(c->hasValue(ctx("measurement-delay", 12)));
    const Tebik::DeviceSpecMini id = c->deviceTypeId();
    EXPECT_EQ(id.vendorId, 255);
    EXPECT_EQ(int(id.deviceTypeId), 0);
    EXPECT_TRUE(id.modelIds.isEmpty());
}

TEST_F(PresetListModels, FlatRowAndStoredRows)
{
    auto *model = mManager->measurementsModel();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), "Flat, 94 dB");
    EXPECT_EQ(model->data(model->index(0, 0)), QVariant(0));
    EXPECT_EQ(model->columnCount(), 2);
    const auto flat = model->data(model->index(0, 0), Tebil::MeasurementListModel::CurveRole).value<Tebik::ComplexCurve>();
    ASSERT_EQ(flat.values.size(), 16385);
    EXPECT_EQ(flat.samplingData.sr, 96000.0);
    EXPECT_EQ(flat.samplingData.nSamples, 16385u);
    EXPECT_EQ(flat.values.first(), std::complex<float>(1.0f, 0.0f));
    EXPECT_EQ(flat.values.last(), std::complex<float>(1.0f, 0.0f));
    EXPECT_FALSE(model->data(model->index(0, 0), Tebil::MeasurementListModel::IdRole).isValid());
    EXPECT_EQ(model->data(model->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_FALSE(model->data(model->index(1, 1), Qt::ForegroundRole).isValid());

    EXPECT_EQ(model->data(model->index(1, 1)).toString(), "Woofer");
    EXPECT_EQ(model->data(model->index(1, 0), Tebil::MeasurementListModel::IdRole).toInt(), 12);
    const auto woofer = model->data(model->index(1, 0), Tebil::MeasurementListModel::CurveRole).value<Tebik::ComplexCurve>();
    ASSERT_EQ(woofer.values.size(), 17);
    EXPECT_EQ(woofer.values.first(), std::complex<float>(2.0f, 0.0f));
    EXPECT_DOUBLE_EQ(woofer.samplingData.offset, 2.5);

    // Every stored row shows what the plain list shows one row higher.
    Tebil::MeasurementListModel plain(QStringLiteral("measurements"), mManager->connection());
    ASSERT_FALSE(plain.lastError().isValid());
    ASSERT_EQ(plain.rowCount(), 2);
    for (int row = 0; row < plain.rowCount(); ++row) {
        for (int column = 0; column < plain.columnCount(); ++column) {
            for (int role : {int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::ForegroundRole),
                             int(Tebil::MeasurementListModel::IdRole)}) {
                EXPECT_EQ(model->data(model->index(row + 1, column), role), plain.data(plain.index(row, column), role))
                    << row << " " << column << " " << role;
            }
            const auto curve = model->data(model->index(row + 1, column), Tebil::MeasurementListModel::CurveRole)
                                   .value<Tebik::ComplexCurve>();
            const auto expected = plain.data(plain.index(row, column), Tebil::MeasurementListModel::CurveRole)
                                      .value<Tebik::ComplexCurve>();
            EXPECT_EQ(curve.values, expected.values);
            EXPECT_EQ(curve.samplingData, expected.samplingData);
        }
    }

    EXPECT_EQ(model->measurementMicDistance(0), std::optional<double>(0.0));
    EXPECT_EQ(model->measurementMicDistance(12), std::nullopt);
    EXPECT_EQ(model->offsetMs(0), 0.0);
    EXPECT_EQ(model->measurementVoltage(0), 0.0);

    // Empty table: exactly the flat row.
    QSqlQuery(mManager->connection()).exec("DELETE FROM measurements");
    model->refresh();
    EXPECT_EQ(model->rowCount(), 1);
}

TEST_F(PresetListModels, BinaryPresetsOnlyWithTheirTable)
{
    EXPECT_FALSE(mManager->hasBinaryPresets());
    EXPECT_EQ(mManager->binaryPresetModel(), nullptr);
    QSqlQuery q(mManager->connection());
    ASSERT_TRUE(q.exec("CREATE TABLE binary_presets(id INTEGER PRIMARY KEY, name TEXT NOT NULL, data BLOB NOT NULL)"));
    ASSERT_TRUE(q.exec("INSERT INTO binary_presets(name, data) VALUES ('b', x'0203'), ('a', x'01')"));
    auto binary = mManager->binaryPresetModel();
    ASSERT_NE(binary, nullptr);
    ASSERT_EQ(binary->rowCount(), 2);
    EXPECT_EQ(binary->nameAt(0), "b");
    EXPECT_EQ(binary->dataAt(0), QByteArray("\x02\x03"));
    EXPECT_EQ(binary->nameAt(1), "a");
}
