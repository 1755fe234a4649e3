/*
 * Tests DCRUniversal, which loads numbered description files and a hardware file and builds
 * presets from them by configuration type. Most tests share one repository over the embedded files
 * and compare its descriptions, default trees, ranges and stored integers with tables or golden
 * text. Others build their own repository, because factories have to be registered before
 * construction or because the files are altered. Registrations are static, so each place that
 * constructs a repository in this process clears them first.
 */
#include "tebik/config/dcruniversal.h"

#include "tebik/config/presetbinaryfilemapperinterface.h"
#include "tebik/config/devicefamily.h"
#include "tebik/config/globalpresetcontext.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/device/hardwareconfig.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

using Tebik::DeviceSpecMini;
using Tebik::DeviceTypeId;
using Tebik::DPreset;
using Tebik::PresetDescription;
using Tebik::TIAddr;
using Tebik::TreeItem;
using Tebil::DCRUniversal;

namespace {

TIAddr addr(const char *text)
{
    return TIAddr::fromString(QString::fromLatin1(text));
}

// The same types as in the table of DescriptionsByConfigurationType. Each one needs its own golden
// tree file, so a type added here also needs a new tree-<type> file.
const QList<int> kDescribedTypes{250, 251, 252, 360, 2000, 4000, 4001, 4002, 4003, 6401, 6500, 6501, 6502, 6504};

// One repository from the embedded files for the whole suite.
class DcrEmbedded : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Must come before the constructor: factories left by another test would otherwise supply
        // this repository's descriptions.
        DCRUniversal::clearRegistrations();
        sRepo = new DCRUniversal(QDir(DCRUniversal::embeddedConfigDir()), DCRUniversal::FileNames::embedded());
    }
    static void TearDownTestSuite()
    {
        delete sRepo;
        sRepo = nullptr;
    }
    // Shared by all tests of the suite, so they should treat it as read-only and change only the
    // presets they create from it.
    static DCRUniversal *sRepo;
};
DCRUniversal *DcrEmbedded::sRepo = nullptr;

QString goldenPath(const QString &name)
{
    // The directory macro is joined to the literal at compile time, so it has to expand to a plain
    // string literal.
    return QStringLiteral(ZUV_TEST_DATA_DIR "/golden/%1.txt").arg(name);
}

// Compares text with its golden file; ZUV_UPDATE_GOLDEN=1 rewrites the file instead.
void expectGolden(const QString &name, const QString &text)
{
    const QString path = goldenPath(name);
    if (qEnvironmentVariableIntValue("ZUV_UPDATE_GOLDEN") == 1) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // A failed ASSERT leaves only this helper. The calling test goes on with its next golden
        // file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        return;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QStringList expected = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const QStringList actual = text.split(QLatin1Char('\n'));
    // Stops at the first differing line and reports its number counted from 1. Only the common
    // length is walked, so the size check afterwards is what catches missing or extra lines at the
    // end.
    for (int i = 0; i < qMin(expected.size(), actual.size()); ++i)
        ASSERT_EQ(actual.at(i), expected.at(i)) << name.toStdString() << " line " << i + 1;
    EXPECT_EQ(actual.size(), expected.size()) << name.toStdString();
}

// Address, value as written in preset XML and, for binary-valued items, the stored integer.
void dumpTree(const DPreset &preset, const TreeItem *item, QStringList &lines)
{
    QString line = preset.address(item).toString();
    // Void items are pure containers and are dumped as a bare address. Other items add their text
    // and, where they have one, the stored integer in brackets. A parent comes before its
    // children, so the lines follow the tree order.
    if (item->description()->type() != QMetaType::Void) {
        line += QStringLiteral(" = ") + item->valueText();
        if (item->usesBinaryValue() && item->value().isValid())
            line += QStringLiteral(" [%1]").arg(item->description()->binaryValue(item->value()));
    }
    lines << line;
    for (const TreeItem *child : item->childItems())
        dumpTree(preset, child, lines);
}

// Type ids of registered types differ between runs and Qt versions; names do not.
QString typeName(int type)
{
    // Tested first because EnumType belongs to TreeItemDescription, so its name is not left to Qt.
    if (type == Tebik::TreeItemDescription::EnumType)
        return QStringLiteral("enum");
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Spelled out because Qt 6 finds the name of a GUI type only when the GUI library is loaded.
    if (type == QMetaType::QColor)
        return QStringLiteral("QColor");
    return QString::fromLatin1(QMetaType(type).name());
#else
    return QString::fromLatin1(QMetaType::typeName(type));
#endif
}

// An empty colour is invalid without the GUI library on Qt 6 and empty on Qt 5;
// once another test of the program has loaded the GUI library it is an invalid
// QColor, whose text is "#000000": the dump must not depend on the test order.
bool hasDefault(const Tebik::TreeItemDescription &d)
{
    if (d.type() == QMetaType::QColor) {
        const QVariant &value = d.defaultVariant();
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        // A default-constructed colour for comparison. Without the GUI library this variant is
        // itself invalid, which is why its validity is tested before the two are compared.
        const QVariant noColour(QMetaType(QMetaType::QColor), nullptr);
#else
        const QVariant noColour(QMetaType::QColor, nullptr);
#endif
        return value.isValid() && !value.toString().isEmpty() && !(noColour.isValid() && value == noColour);
    }
    return d.defaultVariant().isValid();
}

// Every item description: tag, display name, type, unit, range, default,
// scaling, value list with alternative texts, and child rules.
QString dumpDescription(const PresetDescription &pd)
{
    QStringList lines{QStringLiteral("name=%1 root=%2 matrix=%3")
                          .arg(pd.name(), pd.rootTag())
                          .arg(pd.hasRoutingMatrix() ? QStringLiteral("true") : QStringLiteral("false"))};
    for (auto it = pd.itemDescriptions().cbegin(); it != pd.itemDescriptions().cend(); ++it) {
        const Tebik::TreeItemDescription &d = *it.value();
        QStringList values;
        for (int i = 0; i < d.valueList().size(); ++i) {
            QString v = d.valueList().at(i);
            QStringList alts;
            for (auto a = d.altValues().cbegin(); a != d.altValues().cend(); ++a) {
                if (a.value() == i)
                    alts << a.key();
            }
            // Sorting makes the text independent of the map's order: alternatives b and a for a
            // value v always print as v(a/b).
            alts.sort();
            if (!alts.isEmpty())
                v += QStringLiteral("(") + alts.join(QLatin1Char('/')) + QStringLiteral(")");
            values << v;
        }
        QStringList children;
        for (const auto &spec : d.childSpecs())
            children << QStringLiteral("%1[%2..%3]").arg(spec.child->xmlTag()).arg(spec.minElements).arg(spec.maxElements);
        // An open range end is held as the extreme double and printed as a word. Other limits get
        // 12 significant digits, which hides rounding noise in the last places.
        const auto number = [](double x) {
            return x <= std::numeric_limits<double>::lowest() ? QStringLiteral("-inf")
                   : x >= std::numeric_limits<double>::max() ? QStringLiteral("inf")
                                                              : QString::number(x, 'g', 12);
        };
        // Each arg() call fills the lowest-numbered markers still left, so the calls must stay in
        // column order. Changing a column means regenerating the golden description files.
        lines << QStringLiteral("%1 | %2 | %3 | %4 | %5..%6 | %7 | *%8+%9 | %10 | %11")
                     .arg(d.xmlTag(), d.name())
                     .arg(typeName(d.type()))
                     .arg(d.unit(), number(d.minimum), number(d.maximum))
                     .arg(hasDefault(d) ? QStringLiteral("\"%1\"").arg(d.defaultVariant().toString())
                                        : QStringLiteral("-"))
                     .arg(d.transformFactor())
                     .arg(d.transformOffset())
                     .arg(values.join(QLatin1Char(',')), children.join(QLatin1Char(',')));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Supplies only a device identity. Ranges that depend on the device can then be looked up, while
// the context offers no values of its own.
class TestContext : public Tebik::PresetContext
{
public:
    explicit TestContext(const DeviceSpecMini &id)
        : mId(id)
    {
    }
    QVariant value(const TIAddr &) const override { return QVariant(); }
    bool hasValue(const TIAddr &) const override { return false; }
    DeviceSpecMini deviceTypeId() const override { return mId; }

private:
    DeviceSpecMini mId;
};

} // namespace

TEST_F(DcrEmbedded, DescriptionsByConfigurationType)
{
    // The index is the file slot from which the description is loaded. Several types may share a
    // slot, as 250, 251 and 360 do with slot 6, and the pointer comparison below proves that they
    // get the very same object and not equal copies.
    const struct
    {
        int configType;
        int index;
        const char *name;
    } table[] = {{250, 6, "xw"},         {251, 6, "xw"},        {360, 6, "xw"},
                 {252, 7, "xw-core"},    {2000, 2, "vx4"},      {4000, 8, "dsp-amp-xover"},
                 {4001, 9, "dsp-amp-global"}, {4003, 9, "dsp-amp-global"}, {4002, 10, "dsp-amp-amp"},
                 {6401, 3, "hmx"},       {6500, 1, "hmx"},      {6501, 4, "hmx-user"},
                 {6502, 5, "virtual-matrix"}, {6504, 5, "virtual-matrix"}};
    for (const auto &row : table) {
        const PresetDescription *pd = sRepo->presetDescription(row.configType);
        ASSERT_NE(pd, nullptr) << row.configType;
        EXPECT_EQ(pd, sRepo->description(row.index)) << row.configType;
        EXPECT_EQ(pd->name(), QLatin1String(row.name)) << row.configType;
        EXPECT_EQ(pd->rootTag(), QStringLiteral("configuration")) << row.configType;
        EXPECT_FALSE(pd->hasRoutingMatrix()) << row.configType;
    }
    // An unknown type gives a null description here, while createPreset() throws for it.
    for (int unknown : {2100, 0, 6503, -3, 253})
        EXPECT_EQ(sRepo->presetDescription(unknown), nullptr) << unknown;

    // Only the user, global and amplifier descriptions apply device preset limits.
    for (int i = 1; i <= 10; ++i) {
        const bool withLimits = i == 4 || i == 9 || i == 10;
        EXPECT_EQ(sRepo->description(i)->hardwareConfiguration() != nullptr, withLimits) << i;
        if (withLimits) {
            // Compared by address: the limited descriptions all refer to the repository's one
            // hardware configuration.
            EXPECT_EQ(sRepo->description(i)->hardwareConfiguration(), sRepo->hardwareConfig());
        }
    }
}

TEST_F(DcrEmbedded, GoldenDefaultTrees)
{
    for (int type : kDescribedTypes) {
        const std::unique_ptr<DPreset> preset = sRepo->createOwnedPreset(type);
        EXPECT_EQ(preset->configTypeId(), type);
        // With no parent, the unique_ptr is the sole owner. With no context there is no device
        // either, so the golden trees are free of device limits.
        EXPECT_EQ(preset->parent(), nullptr);
        EXPECT_EQ(preset->context(), nullptr);
        QStringList lines;
        dumpTree(*preset, preset->root(), lines);
        expectGolden(QStringLiteral("tree-%1").arg(type), lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
}

TEST_F(DcrEmbedded, GoldenDescriptions)
{
    const DCRUniversal::FileNames names = DCRUniversal::FileNames::embedded();
    // Slots 1 to 10 hold descriptions. The golden file is named after the base name of the slot's
    // file, so renaming a description file also means renaming its golden file.
    for (int i = 1; i <= 10; ++i)
        expectGolden(QStringLiteral("description-%1").arg(QFileInfo(names.names[i]).completeBaseName()),
                     dumpDescription(*sRepo->description(i)));
}

TEST_F(DcrEmbedded, DefaultTreeShapes)
{
    // The counts are those of an untouched preset, so they show which children the description
    // creates by itself and which start at zero.
    const std::unique_ptr<DPreset> hmx = sRepo->createOwnedPreset(6500);
    EXPECT_EQ(hmx->childCount(TIAddr(), QStringLiteral("device")), 1);
    const TIAddr device = addr("/device");
    EXPECT_EQ(hmx->childCount(device, QStringLiteral("input")), 1);
    EXPECT_EQ(hmx->childCount(device, QStringLiteral("output")), 1);
    EXPECT_EQ(hmx->childCount(device, QStringLiteral("hardwareoutput")), 1);
    EXPECT_EQ(hmx->childCount(device, QStringLiteral("stereo-link")), 0);
    EXPECT_EQ(hmx->childCount(device, QStringLiteral("xover-lock")), 0);
    EXPECT_EQ(hmx->childCount(addr("/device/output"), QStringLiteral("band-peaklimiter")), 2);
    EXPECT_EQ(hmx->childCount(addr("/device/output"), QStringLiteral("band-rmslimiter")), 2);
    EXPECT_EQ(hmx->childCount(addr("/device/output"), QStringLiteral("eq")), 0);

    // Global presets start without channels but allow up to ten of each kind. Code that addresses
    // an input must therefore first call setChildCount(), as the hardware limit tests do.
    const std::unique_ptr<DPreset> global = sRepo->createOwnedPreset(4001);
    for (const char *tag : {"input", "output", "amp"}) {
        EXPECT_EQ(global->childCount(device, QLatin1String(tag)), 0) << tag;
        EXPECT_EQ(global->description()->maxChildren(QStringLiteral("device"), QLatin1String(tag)), 10) << tag;
    }

    const PresetDescription *matrix = sRepo->presetDescription(6502);
    EXPECT_EQ(matrix->maxChildren(QStringLiteral("device"), QStringLiteral("output")), 999);
    EXPECT_EQ(matrix->maxChildren(QStringLiteral("input"), QStringLiteral("eq")), 24);
    EXPECT_EQ(matrix->maxChildren(QStringLiteral("output"), QStringLiteral("eq")), 24);

    const std::unique_ptr<DPreset> core = sRepo->createOwnedPreset(252);
    const TIAddr spec = addr("/device/component-spec-mini");
    EXPECT_EQ(core->childCount(spec, QStringLiteral("model-id")), 1);
    // Both ends of the rule are tried: 32 is the last count accepted, 33 is above the maximum and
    // 0 is below the minimum of one.
    core->setChildCount(spec, QStringLiteral("model-id"), 32);
    EXPECT_EQ(core->childCount(spec, QStringLiteral("model-id")), 32);
    EXPECT_ANY_THROW(core->setChildCount(spec, QStringLiteral("model-id"), 33));
    EXPECT_ANY_THROW(core->setChildCount(spec, QStringLiteral("model-id"), 0));
}

TEST_F(DcrEmbedded, StoredBinaryValues)
{
    const PresetDescription *hmx = sRepo->presetDescription(6500);
    // Expected integers for one description. Gain runs from 0 at -80 to 1000 at 20, which is ten
    // steps per unit. For texts the integer is an index: "true" is 0 for one item and 1 for
    // another, so it must not be assumed to be 1.
    const struct
    {
        const char *tag;
        QVariant value;
        int binary;
    } cases[] = {
        {"order", 4, 3},          {"samplerate", 48000, 1}, {"max-order", 10, 4},  {"gain", -80.0, 0},
        {"gain", 20.0, 1000},     {"quality", 0.7, 280},    {"frequency", 1000.0, 2000},
        {"impedance", 4.0, 400},  {"eqtype", QStringLiteral("Bell"), 4},
        {"equalize-measurement", QStringLiteral("true"), 0}, {"ir-windowing", QStringLiteral("true"), 1},
        {"inputtype", QStringLiteral("Ultimo2"), 11},        {"inputtype", QStringLiteral("Off"), 16},
    };
    for (const auto &c : cases) {
        const Tebik::TreeItemDescription *d = hmx->itemDescription(QLatin1String(c.tag));
        ASSERT_NE(d, nullptr) << c.tag;
        // Text is looked up in the item's value list, while numbers go through its binary
        // conversion.
        const int stored = c.value.userType() == QMetaType::QString ? d->valueIndex(c.value.toString())
                                                                    : d->binaryValue(c.value);
        EXPECT_EQ(stored, c.binary) << c.tag << " " << c.value.toString().toStdString();
    }
    // Kind-specific items differ between descriptions.
    EXPECT_EQ(sRepo->presetDescription(6500)->valueRange(QStringLiteral("analog-gain")), std::make_pair(-100.0, 20.0));
    // The same tag has a different range in each description, so a range must be asked of the
    // description that belongs to the preset's type.
    EXPECT_EQ(sRepo->presetDescription(6401)->valueRange(QStringLiteral("analog-gain")), std::make_pair(-80.0, 50.0));
    EXPECT_EQ(sRepo->presetDescription(4001)->valueRange(QStringLiteral("analog-gain")), std::make_pair(-100.0, 40.0));
    EXPECT_EQ(sRepo->presetDescription(6502)->itemDescription(QStringLiteral("extgain")), nullptr);
}

TEST_F(DcrEmbedded, HardwareConfigurationLimitsGlobalPresets)
{
    const DeviceSpecMini device(4, DeviceTypeId(176), {1});
    const std::unique_ptr<DPreset> preset = sRepo->createOwnedPreset(4001);
    // The limits depend on the device, which the preset learns only from its context, so this has
    // to precede the range query.
    preset->setContext(std::make_shared<TestContext>(device));
    preset->setChildCount(addr("/device"), QStringLiteral("input"), 1);
    preset->setChildCount(addr("/device/input"), QStringLiteral("eq"), 1);
    const TIAddr gain = addr("/device/input[0]/eq[0]/gain");
    // The description alone allows -80 to 20, as WithoutHardwareFileDescriptionRangesApply shows.
    // The device narrows this to -25 to 15.
    EXPECT_EQ(preset->valueRange(gain), std::make_pair(-25.0, 15.0));
    // 19 is within the description's range but above the device's, so a stored 15 can come only
    // from the device limit.
    preset->setValue(gain, 19.0, true);
    EXPECT_EQ(preset->value(gain).toDouble(), 15.0);

    // The same item of a crossover preset, whose description has no limits.
    const std::unique_ptr<DPreset> xover = sRepo->createOwnedPreset(4000);
    xover->setContext(std::make_shared<TestContext>(device));
    xover->setChildCount(addr("/device/output"), QStringLiteral("eq"), 1);
    EXPECT_EQ(xover->valueRange(addr("/device/output[0]/eq[0]/gain")), std::make_pair(-80.0, 20.0));
}

TEST_F(DcrEmbedded, PresetsWithParentAndDeviceTypeNames)
{
    // The owner deletes the preset when it goes out of scope, so the test must not delete it.
    QObject owner;
    DPreset *preset = sRepo->createPreset(6502, &owner);
    EXPECT_EQ(preset->parent(), &owner);
    EXPECT_EQ(preset->configTypeId(), 6502);
    EXPECT_THROW(sRepo->createPreset(2100, nullptr), Tebik::Exception);

    EXPECT_EQ(Tebil::deviceTypeNameLookup(176), QStringLiteral("DA 176"));
    EXPECT_EQ(Tebil::deviceTypeNameLookup(273), QStringLiteral("TKRO 273"));
    EXPECT_TRUE(Tebil::deviceTypeNameLookup(9999).isEmpty());
    for (int type : {64, 65, 72, 128, 134, 154, 157, 176, 177, 257, 273, 1025})
        EXPECT_FALSE(Tebil::deviceTypeNameLookup(type).isEmpty()) << type;
}

TEST_F(DcrEmbedded, DeviceTypesFindTheirDescriptions)
{
    // One device type can have two descriptions: 176 leads to configuration type 4000 for its
    // preset and to 4001 for its user preset.
    EXPECT_EQ(Tebil::presetDescriptionForDeviceType(sRepo, 176), sRepo->presetDescription(4000));
    EXPECT_EQ(Tebil::userPresetDescriptionForDeviceType(sRepo, 176), sRepo->presetDescription(4001));
    EXPECT_EQ(Tebil::presetDescriptionForDeviceType(sRepo, 140), sRepo->presetDescription(6500));
    EXPECT_EQ(Tebil::presetDescriptionForDeviceType(sRepo, 72), nullptr) << "2100 has limits but no description";
    // The lookup also accepts a pointer to the base class, so callers need not know the concrete
    // repository.
    const Tebik::DeviceConfigRepo *base = sRepo;
    EXPECT_EQ(Tebil::presetDescriptionForDeviceType(base, 273), sRepo->presetDescription(252));
}

TEST(DcrComponentCount, TableAndClaimedCounts)
{
    DCRUniversal::clearRegistrations();
    const DCRUniversal repo;
    // Builds device data with the type in bytes 0 and 1, low byte first, and the claimed count in
    // byte 27. Type 273 is 0x0111, so byte 0 becomes 0x11 and byte 1 becomes 1.
    const auto data = [](int type, int claimed) {
        Tebik::DeviceData d;
        Tebik::DeviceData::Block *block = d.rawBlock();
        (*block)[0] = quint8(type & 0xFF);
        (*block)[1] = quint8(type >> 8);
        (*block)[27] = quint8(claimed);
        return d;
    };
    // For some types the claimed count is ignored: type 18 claims 1 and gets 16. Types 257, 273
    // and 1025 get just what they claim, including 0.
    const struct
    {
        int type;
        int claimed;
        int expected;
    } cases[] = {{18, 1, 16}, {4, 0, 2},   {20, 9, 36}, {15, 3, 2},  {6, 5, 1},   {0, 4, 1},
                 {257, 0, 0}, {257, 3, 3}, {273, 7, 7}, {1025, 2, 2}, {255, 3, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(repo.componentCount(data(c.type, c.claimed)), c.expected) << c.type << "/" << c.claimed;
    EXPECT_EQ(repo.componentCounts().size(), 15);
}

TEST(DcrRegistries, HigherLayersPlugInByConfigurationType)
{
    DCRUniversal::clearRegistrations();
    // Descriptions of the developer and user preset kinds.
    struct Developer : PresetDescription
    {
        using PresetDescription::PresetDescription;
    };
    QList<const Tebik::HardwareConfig *> hardwareSeen;
    for (int type : {6500, 6501}) {
        DCRUniversal::registerDescriptionClass(type, [&hardwareSeen](const Tebik::HardwareConfig *hw) {
            hardwareSeen << hw;
            return std::make_unique<Developer>(hw);
        });
    }
    // Mappers: the factory sees the description of its type.
    QList<const PresetDescription *> mapperDescriptions;
    // The factory records the description and returns null, so the checks below can tell from the
    // list whether it was called at all.
    for (int type : {4001, 4003, 6500})
        DCRUniversal::registerBinaryMapper(type, [&mapperDescriptions](const PresetDescription *pd) {
            mapperDescriptions << pd;
            return std::unique_ptr<Tebik::PresetBinaryFileMapperInterface>();
        });
    // Preprocessors are only compared by address here.
    int trivialMarker = 0;
    int multiMarker = 0;
    auto owner = std::make_shared<int>(0);
    const Tebik::DeviceConfigRepo *seenRepo = nullptr;
    DCRUniversal::registerPreprocessors(
        [&](const Tebik::DeviceConfigRepo *) {
            // This shared_ptr shares ownership of owner but points at a local int, so the int is
            // never deleted. The pointer may be compared but not dereferenced, as no such object
            // exists behind it.
            return std::shared_ptr<Tebik::AbstractPresetPreprocessor>(
                owner, reinterpret_cast<Tebik::AbstractPresetPreprocessor *>(&trivialMarker));
        },
        [&](const Tebik::DeviceConfigRepo *repo) {
            seenRepo = repo;
            return std::shared_ptr<Tebik::AbstractPresetPreprocessor>(
                owner, reinterpret_cast<Tebik::AbstractPresetPreprocessor *>(&multiMarker));
        });
    Tebik::DeviceConfigRepo *converterRepo = nullptr;
    DCRUniversal::registerBinaryConverter([&converterRepo](Tebik::DeviceConfigRepo *repo) {
        // Returns no converter. Recording the argument is enough to show which repository the
        // factory was given.
        converterRepo = repo;
        return nullptr;
    });

    {
        // Constructed after all registrations, so that its descriptions come from the factories
        // above.
        const DCRUniversal repo;
        EXPECT_NE(dynamic_cast<const Developer *>(repo.presetDescription(6500)), nullptr);
        EXPECT_NE(dynamic_cast<const Developer *>(repo.presetDescription(6501)), nullptr);
        EXPECT_EQ(dynamic_cast<const Developer *>(repo.presetDescription(6401)), nullptr);
        // An ASSERT, because the next lines index the list. Entry 0 belongs to 6500 and entry 1 to
        // 6501.
        ASSERT_EQ(hardwareSeen.size(), 2);
        EXPECT_EQ(hardwareSeen.at(0), nullptr) << "developer presets never apply device limits";
        EXPECT_EQ(hardwareSeen.at(1), repo.hardwareConfig());
        EXPECT_NE(repo.presetDescription(6500)->itemDescription(QStringLiteral("xover-type")), nullptr)
            << "a registered class is filled from its file";

        EXPECT_FALSE(repo.createBinaryMapper(4003)) << "global channel presets have no binary layout";
        EXPECT_FALSE(repo.createBinaryMapper(4001));
        EXPECT_FALSE(repo.createBinaryMapper(6500));
        EXPECT_FALSE(repo.createBinaryMapper(4002)) << "nothing registered";
        // Type 4003 was registered too but left no entry, so its null result came without a call
        // to the factory. Types 4001 and 4003 share a description, so it is the length of the list
        // that shows this.
        EXPECT_EQ(mapperDescriptions,
                  (QList<const PresetDescription *>{repo.presetDescription(4001), repo.presetDescription(6500)}));

        for (int deviceType : {257, 1025, 273})
            EXPECT_EQ(repo.presetPreprocessor(deviceType), reinterpret_cast<void *>(&multiMarker)) << deviceType;
        // The other preprocessor serves 257, 1025 and 273. The rest tried here, even 0, get the
        // trivial one.
        for (int deviceType : {64, 251, 252, 176, 0})
            EXPECT_EQ(repo.presetPreprocessor(deviceType), reinterpret_cast<void *>(&trivialMarker)) << deviceType;
        EXPECT_EQ(seenRepo, &repo);
        // Holds before binaryConverter() is called, so the factory does not wait for that first
        // request.
        EXPECT_EQ(converterRepo, &repo);
        EXPECT_EQ(repo.binaryConverter(), nullptr);
    }
    // The factories refer to locals of this test, so they must be gone before those locals are.
    // The bare repository then shows the behaviour with nothing registered.
    DCRUniversal::clearRegistrations();
    const DCRUniversal bare;
    EXPECT_EQ(bare.presetPreprocessor(257), nullptr);
    EXPECT_EQ(dynamic_cast<const Developer *>(bare.presetDescription(6500)), nullptr);
}

TEST(DcrFiles, WithoutHardwareFileDescriptionRangesApply)
{
    DCRUniversal::clearRegistrations();
    DCRUniversal::FileNames names = DCRUniversal::FileNames::embedded();
    // An empty name means that no hardware file is used, and start-up succeeds. A name whose file
    // does not exist is fatal, as the death test shows.
    names.names[DCRUniversal::FileNames::HardwareIndex].clear();
    const DCRUniversal repo(QDir(DCRUniversal::embeddedConfigDir()), names);
    // The hardware configuration still exists without a file. It merely holds no limits, so
    // callers get a valid pointer.
    EXPECT_TRUE(repo.hardwareConfig()->limits.isEmpty());
    const DeviceSpecMini device(4, DeviceTypeId(176), {1});
    EXPECT_FALSE(repo.hardwareConfig()->presetLimit(4001, device, addr("/device/input[0]/eq[0]/gain")));
    const std::unique_ptr<DPreset> preset = repo.createOwnedPreset(4001);
    preset->setContext(std::make_shared<TestContext>(device));
    preset->setChildCount(addr("/device"), QStringLiteral("input"), 1);
    preset->setChildCount(addr("/device/input"), QStringLiteral("eq"), 1);
    // The same address gives -25 to 15 when the hardware file is loaded. Here the description's
    // own range remains.
    EXPECT_EQ(preset->valueRange(addr("/device/input[0]/eq[0]/gain")), std::make_pair(-80.0, 20.0));
}

TEST(DcrFilesDeathTest, BrokenFilesEndStartUpWithFatalMessage)
{
    // In this style the child process runs the test program afresh instead of continuing from a
    // fork, which is the dependable choice when threads may be running. The set-up below is
    // therefore repeated in each child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    const QDir embedded(DCRUniversal::embeddedConfigDir());
    const DCRUniversal::FileNames embeddedNames = DCRUniversal::FileNames::embedded();
    // All files are copied so that each case can replace a single slot and leave the others
    // intact. The expected message then belongs to that slot alone.
    for (const QString &name : embeddedNames.names)
        QFile::copy(embedded.absoluteFilePath(name), dir.filePath(name));
    const QDir configDir(dir.path());

    DCRUniversal::FileNames missing = embeddedNames;
    missing.names[3] = QStringLiteral("absent.zux");
    EXPECT_DEATH(DCRUniversal(configDir, missing), "PresetDescriptionError in .*absent\\.zux: Could not open");

    // The file is well formed but inherits from a base that is not loaded. The message names the
    // configuration, x, and not the file.
    ZuvTest::writeFile(dir, QStringLiteral("broken.zux"), "<configuration name=\"x\"><inherit>none</inherit></configuration>");
    DCRUniversal::FileNames broken = embeddedNames;
    broken.names[7] = QStringLiteral("broken.zux");
    EXPECT_DEATH(DCRUniversal(configDir, broken), "PresetDescriptionError in x: Base none not available");

    // The list holds a number where an object is expected, so the file parses and fails only when
    // its structure is read. The message gives the path inside the JSON.
    ZuvTest::writeFile(dir, QStringLiteral("bad.json"), R"({"preset_limits": [1], "hardware_params": []})");
    DCRUniversal::FileNames badHardware = embeddedNames;
    badHardware.names[11] = QStringLiteral("bad.json");
    EXPECT_DEATH(DCRUniversal(configDir, badHardware), "bad\\.json::\\$\\.preset_limits.*Expected an array of objects");
    DCRUniversal::FileNames noHardware = embeddedNames;
    // Unlike the cleared name in the test above, a name without a file ends start-up.
    noHardware.names[11] = QStringLiteral("absent.json");
    EXPECT_DEATH(DCRUniversal(configDir, noHardware), "absent\\.json");
}

TEST_F(DcrEmbedded, DefaultPresetXmlIsTheXmlOfANewPreset)
{
    for (int type : {6500, 4001, 252}) {
        const QByteArray xml = sRepo->defaultPresetXml(type);
        DPreset *preset = sRepo->createPreset(type, nullptr);
        EXPECT_EQ(xml, Tebik::presetToXml(*preset)) << type;
        // Created without a parent, so the test owns it and has to delete it.
        delete preset;
        // Types can share a description, so the XML must carry the type number itself. QByteArray
        // has no arg(), hence the replace().
        EXPECT_TRUE(xml.contains(QByteArrayLiteral("preset-type-id=\"%1\"").replace("%1", QByteArray::number(type))))
            << xml.left(300).constData();
    }
}
