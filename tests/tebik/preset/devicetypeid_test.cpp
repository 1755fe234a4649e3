#include "tebik/preset/device/devicetypeid.h"

#include "tebik/preset/tree/descriptionentry.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/device/modelidententry.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include "testutil.h"

#include <QHash>
#include <QSequentialIterable>
#include <QVariant>

#include <memory>
#include <vector>

using namespace Tebik;

namespace Tebik {
inline void PrintTo(const DeviceSpecMini &id, std::ostream *os) { *os << id.toStringList().join(QLatin1Char(',')).toStdString() << "|" << int(id.vendorId) << ":" << int(id.deviceTypeId); }
} // namespace Tebik

namespace {

QByteArray entry(int tag, int length, const QByteArray &payload = QByteArray())
{
    QByteArray e;
    e.append(char(tag));
    e.append(char(length));
    e.append(payload);
    return e;
}

QByteArray modelIdent(const QByteArray &name, quint16 modelId)
{
    return ModelIdentEntry::forUpload(QString::fromLatin1(name), modelId).toByteArray();
}

DeviceData deviceOfType(quint16 type, quint8 claimedComponents)
{
    DeviceData d;
    DeviceData::Block &b = *d.rawBlock();
    b[0] = quint8(type & 0xFF);
    b[1] = quint8(type >> 8);
    b[27] = claimedComponents;
    b[65] = 4;
    return d;
}

} // namespace

TEST(DeviceSpecMiniText, FormsAndParsing)
{
    const DeviceSpecMini empty;
    EXPECT_TRUE(empty.isNull());
    EXPECT_EQ(empty.toString(), QStringLiteral("0x??:????:????"));
    EXPECT_EQ(DeviceSpecMini::fromString(empty.toString()), empty);
    EXPECT_TRUE(empty.toStringList().isEmpty());

    const DeviceSpecMini parsed = DeviceSpecMini::fromString(QStringLiteral("0x04:00B0:0001"));
    EXPECT_EQ(parsed, DeviceSpecMini(4, DeviceTypeId(176), {1}));
    EXPECT_EQ(parsed.toString(), QStringLiteral("0x04:00b0:0001"));
    EXPECT_FALSE(parsed.isNull());

    EXPECT_EQ(DeviceSpecMini(4, DeviceTypeId(257), {7}).toString(), QStringLiteral("0x04:0101:0000"));
    EXPECT_EQ(DeviceSpecMini(4, DeviceTypeId(257), {7, 0xFFFF}).toStringList(),
              (QStringList{QStringLiteral("0x04:0101:0007"), QStringLiteral("0x04:0101:ffff")}));
    EXPECT_EQ(formatDeviceTypeId(0xab, 0x1c, 0xf), QStringLiteral("0xab:001c:000f"));

    for (const char *bad : {" 0x04:00b0:0001", "0x4:00b0:0001", "0x04:00b0:00010", "0x04:00b0:0001\n", "0X04:00b0:0001",
                            "0x04:00g0:0001", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(DeviceSpecMini::fromString(QString::fromLatin1(bad)), DeviceSpecMini());
    }
}

TEST(DeviceSpecMiniCompare, ModelListCountsInEqualityAndHash)
{
    const DeviceSpecMini one(4, DeviceTypeId(176), {1});
    const DeviceSpecMini two(4, DeviceTypeId(176), {1, 1});
    EXPECT_NE(one, two);
    EXPECT_EQ(one.firstModelId(), 1);
    EXPECT_EQ(two.firstModelId(), 1);
    EXPECT_EQ(DeviceSpecMini().firstModelId(), 0xFFFF);
    EXPECT_NE(one, DeviceSpecMini(5, DeviceTypeId(176), {1}));
    EXPECT_NE(one, DeviceSpecMini(4, DeviceTypeId(177), {1}));
    // isNull ignores the model ids.
    EXPECT_TRUE(DeviceSpecMini(0xFF, DeviceTypeId(0), {3}).isNull());

    QHash<DeviceSpecMini, int> table;
    table.insert(one, 1);
    table.insert(two, 2);
    table.insert(DeviceSpecMini::fromString(QStringLiteral("0x04:00b0:0001")), 3);
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(table.value(one), 3);
    EXPECT_EQ(qHash(one, 5), qHash(DeviceSpecMini(4, DeviceTypeId(176), {1}), 5));
}

TEST(DeviceSpecMiniVariant, MapWithIterableModelIds)
{
    const QVariantMap map = DeviceSpecMini(4, DeviceTypeId(176), {1, 2}).toVariantMap();
    EXPECT_EQ(map.keys(), (QStringList{QStringLiteral("deviceTypeId"), QStringLiteral("modelIds"), QStringLiteral("vendorId")}));
    EXPECT_EQ(map.value(QStringLiteral("vendorId")).userType(), int(QMetaType::Int));
    EXPECT_EQ(map.value(QStringLiteral("deviceTypeId")).toInt(), 176);
    const QVariant models = map.value(QStringLiteral("modelIds"));
    EXPECT_STREQ(models.typeName(), "QList<ushort>");
    ASSERT_TRUE(models.canConvert<QVariantList>());
    QList<int> seen;
    const QSequentialIterable it = models.value<QSequentialIterable>();
    for (const QVariant &v : it)
        seen.append(v.toInt());
    EXPECT_EQ(seen, (QList<int>{1, 2}));

    const QVariant typeVariant = QVariant::fromValue(DeviceTypeId(176));
    EXPECT_STREQ(typeVariant.typeName(), "Tebik::DeviceTypeId");
}

TEST(DeviceSpecMiniDevice, ModelIdsFromBlobs)
{
    const QList<QByteArray> twoBlobs{modelIdent("A", 0x11), entry(9, 10, QByteArray(8, 'x')) + modelIdent("B", 0x22)};

    const DeviceData big = deviceOfType(257, 3);
    EXPECT_TRUE(DeviceData::componentModelIds(big, twoBlobs).isEmpty());
    const DeviceSpecMini bigId = DeviceSpecMini::fromDeviceData(big, twoBlobs);
    EXPECT_EQ(bigId.vendorId, 4);
    EXPECT_EQ(int(bigId.deviceTypeId), 257);
    EXPECT_TRUE(bigId.modelIds.isEmpty());
    EXPECT_EQ(DeviceData::componentModelIds(deviceOfType(257, 2), twoBlobs), (QList<quint16>{0x11, 0x22}));

    EXPECT_EQ(DeviceData::componentModelIds(deviceOfType(176, 3), twoBlobs), (QList<quint16>{0x11, 0x22}));
    EXPECT_EQ(DeviceData::componentModelIds(deviceOfType(176, 0), {QByteArray(), modelIdent("C", 5)}),
              (QList<quint16>{0xFFFF, 5}));

    EXPECT_TRUE(isDeviceTypeAbove21(deviceOfType(22, 1)));
    EXPECT_FALSE(isDeviceTypeAbove21(deviceOfType(21, 1)));
    EXPECT_TRUE(isDeviceTypeAtLeast256(256));
    EXPECT_FALSE(isDeviceTypeAtLeast256(255));
}

struct BlobCase
{
    const char *name;
    QByteArray blob;
    int length;
    quint16 modelId;
    QString modelName; // null: no model ident
};

class DeviceSpecBlobs : public ::testing::TestWithParam<BlobCase>
{
};

TEST_P(DeviceSpecBlobs, ModelIdentReadSafely)
{
    const BlobCase &c = GetParam();
    const QList<QByteArray> blobs{c.blob};
    EXPECT_EQ(DeviceData::componentNameEntryLength(blobs, 0), c.length);
    EXPECT_EQ(DeviceData::componentTypeWord(blobs, 0), c.modelId);
    EXPECT_EQ(DeviceData::componentName(blobs, 0), c.modelName);
    EXPECT_EQ(DeviceData::componentName(blobs, 0).isNull(), c.modelName.isNull());
}

const QByteArray name24("ABCDEFGHIJKLMNOPQRSTUVWX");

INSTANTIATE_TEST_SUITE_P(
    DeviceSpec, DeviceSpecBlobs,
    ::testing::Values(
        BlobCase{"plain", modelIdent("AB", 0x1234), 50, 0x1234, QStringLiteral("AB")},
        BlobCase{"name24", modelIdent(name24, 7), 50, 7, QString::fromLatin1(name24)},
        BlobCase{"latin1", modelIdent("\xe9t\xe9", 7), 50, 7, QStringLiteral("\u00e9t\u00e9")},
        BlobCase{"after other entries", entry(1, 4, QByteArray("\x02\x00", 2)) + entry(9, 10, QByteArray(8, 'z')) + modelIdent("X", 3),
                 50, 3, QStringLiteral("X")},
        BlobCase{"longer entry cut to 50", entry(4, 60, QByteArray("LONG") + QByteArray(20, '\0') + QByteArray("\x09\x00", 2) + QByteArray(32, 'q')),
                 60, 9, QStringLiteral("LONG")},
        BlobCase{"truncated", modelIdent("AB", 0x1234).left(40), 0, 0xFFFF, QString()},
        BlobCase{"short entry reads only its own bytes", entry(4, 10, "SHORTNAME"), 10, 0, QStringLiteral("SHORTNAM")},
        BlobCase{"zero length entry of the tag", entry(4, 0, "abc"), 0, 0xFFFF, QString()},
        BlobCase{"zero length stops scan", entry(9, 0, "abc") + modelIdent("AB", 1), 0, 0xFFFF, QString()},
        BlobCase{"overrunning other entry stops scan", entry(9, 200, "x") + modelIdent("AB", 1), 0, 0xFFFF, QString()},
        BlobCase{"no entries", QByteArray(), 0, 0xFFFF, QString()},
        BlobCase{"two bytes", QByteArray("\x04\x32", 2), 0, 0xFFFF, QString()},
        BlobCase{"other tags only", entry(6, 8, "MACMAC"), 0, 0xFFFF, QString()},
        BlobCase{"repeated tag: later wins for content", modelIdent("FIRST", 1) + modelIdent("SECOND", 2), 50, 2,
                 QStringLiteral("SECOND")},
        BlobCase{"repeated tag, second truncated", modelIdent("FIRST", 1) + modelIdent("SECOND", 2).left(30), 50, 1,
                 QStringLiteral("FIRST")}),
    [](const ::testing::TestParamInfo<BlobCase> &info) {
        std::string n;
        for (const char *p = info.param.name; *p; ++p)
            n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

TEST(DeviceSpecBlobs, IndexOutsideListIsEmptyBlob)
{
    const QList<QByteArray> blobs{modelIdent("A", 1)};
    EXPECT_EQ(DeviceData::componentNameEntryLength(blobs, 1), 0);
    EXPECT_EQ(DeviceData::componentNameEntryLength(blobs, -1), 0);
    EXPECT_EQ(DeviceData::componentTypeWord(blobs, 5), 0xFFFF);
    EXPECT_TRUE(DeviceData::componentName(blobs, 5).isNull());
}

TEST(DeviceSpecBlobs, EntriesCopiedIntoZeroedRecords)
{
    const QByteArray blob = entry(3, 6, QByteArray("\x10\x00\x01\x00", 4)) + entry(3, 4, QByteArray("\x20\x00", 2));
    const auto rec = descriptionEntry(blob, 3, 6);
    ASSERT_TRUE(rec.has_value());
    EXPECT_EQ(*rec, QByteArray("\x03\x04\x20\x00\x00\x00", 6));
    EXPECT_FALSE(descriptionEntry(blob, 5, 66).has_value());
    EXPECT_EQ(descriptionEntry(entry(5, 66, QByteArray(64, '\x7f')), 5, 66)->size(), 66);
    EXPECT_FALSE(descriptionEntry(entry(5, 66, QByteArray(10, '\x7f')), 5, 66).has_value());
}

TEST(DeviceSpecBlobs, ModelIdentFields)
{
    QByteArray raw = modelIdent("NAME", 0xBEEF);
    EXPECT_EQ(raw.size(), 50);
    EXPECT_EQ(raw.left(2), QByteArray("\x04\x32"));
    raw[28] = 1;
    raw[30] = 0x39;
    raw[31] = 0x30;
    raw.replace(32, 5, "SER-1");
    const ModelIdentEntry e = DeviceData::componentNameEntry({raw}, 0);
    EXPECT_EQ(e.modelId(), 0xBEEF);
    EXPECT_TRUE(e.hasNumericVendorSerial());
    EXPECT_EQ(e.numericVendorSerial(), 0x3039);
    EXPECT_EQ(e.vendorSerialText(), QStringLiteral("SER-1"));
    const ModelIdentEntry upload = ModelIdentEntry::forUpload(QStringLiteral("A name longer than twenty-four"), 1);
    EXPECT_EQ(upload.modelName(), QStringLiteral("A name longer than twent"));
    EXPECT_EQ(upload.vendorSerialFlags(), 0);
    EXPECT_TRUE(upload.vendorSerialText().isEmpty());
}

TEST(DeviceSpecBlobs, SummaryName)
{
    const QByteArray x = modelIdent("X", 1);
    EXPECT_EQ(DeviceData::componentsSummaryName({x, x, x}), QStringLiteral("X (x3)"));
    EXPECT_EQ(DeviceData::componentsSummaryName({x, modelIdent("Y", 1)}), QString());
    EXPECT_EQ(DeviceData::componentsSummaryName({x}), QStringLiteral("X"));
    EXPECT_TRUE(DeviceData::componentsSummaryName({QByteArray()}).isNull());
    EXPECT_TRUE(DeviceData::componentsSummaryName({}).isEmpty());
}

namespace {

//! spec > {vendor-id, device-type-id, model-id[0..4]}, as the device specification of a preset.
class DeviceSpecPreset : public ::testing::Test
{
protected:
    DeviceSpecPreset()
    {
        spec = make(QStringLiteral("Spec"), QStringLiteral("spec"), QMetaType::Void);
        TreeItemDescription *vendor = make(QStringLiteral("Vendor"), QStringLiteral("vendor-id"), QMetaType::Int);
        vendor->minimum = 0;
        vendor->maximum = 255;
        TreeItemDescription *type = make(QStringLiteral("Type"), QStringLiteral("device-type-id"), QMetaType::Int);
        type->minimum = 0;
        type->maximum = 65535;
        TreeItemDescription *model = make(QStringLiteral("Model"), QStringLiteral("model-id"), QMetaType::Int);
        model->minimum = 0;
        model->maximum = 65535;
        spec->addChild(vendor, 1, 1);
        spec->addChild(type, 1, 1);
        spec->addChild(model, 0, 4);
    }

    TreeItemDescription *make(const QString &n, const QString &tag, int type)
    {
        descriptions.push_back(std::make_unique<TreeItemDescription>(n, tag, type));
        return descriptions.back().get();
    }
    std::unique_ptr<TreeItem> newItem() { return std::make_unique<TreeItem>(spec, true, nullptr); }

    std::vector<std::unique_ptr<TreeItemDescription>> descriptions;
    TreeItemDescription *spec = nullptr;
};

TEST_F(DeviceSpecPreset, ReadsAndWritesTheThreeValues)
{
    auto source = newItem();
    source->setChildValue(QStringLiteral("vendor-id"), 4);
    source->setChildValue(QStringLiteral("device-type-id"), 0xB1);
    source->setChildCount(QStringLiteral("model-id"), 2);
    source->child(QStringLiteral("model-id"), 0)->setValue(0x0101);
    source->child(QStringLiteral("model-id"), 1)->setValue(0x0202);

    const DeviceSpecMini id = DeviceSpecMini::fromPreset(source.get());
    EXPECT_EQ(id, DeviceSpecMini(4, DeviceTypeId(0xB1), {0x0101, 0x0202}));

    // The target starts with more model ids than the id has: the surplus goes.
    auto target = newItem();
    target->setChildCount(QStringLiteral("model-id"), 3);
    id.writeToPreset(target.get());
    EXPECT_EQ(target->childValue(QStringLiteral("vendor-id")).toInt(), 4);
    EXPECT_EQ(target->childValue(QStringLiteral("device-type-id")).toInt(), 0xB1);
    EXPECT_EQ(target->childCount(QStringLiteral("model-id")), 2);
    EXPECT_EQ(DeviceSpecMini::fromPreset(target.get()), id);
}

TEST_F(DeviceSpecPreset, NullItemAndTooManyModels)
{
    EXPECT_TRUE(DeviceSpecMini::fromPreset(nullptr).isNull());
    EXPECT_TRUE(DeviceSpecMini::fromPreset(nullptr).modelIds.isEmpty());

    auto item = newItem();
    const DeviceSpecMini tooMany(4, DeviceTypeId(0xB1), {1, 2, 3, 4, 5});
    EXPECT_THROW(tooMany.writeToPreset(item.get()), Tebik::Exception);
}

} // namespace
