#include "tebil/devconfig/resourceusage.h"

#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebil/db/padd/padddbmanager.h"
#include "tebil/db/models/paddpresetlistsqlmodel.h"

#include "devpresetfixture.h"

using namespace DevPresetTest;
using Tebil::ChannelGroup;
using Tebil::PresetResourceUsage;

namespace {

class Resources : public DevPresets
{
protected:
    //! A 6500 preset of physical outputs fed from Analog 1, without FIRs, delays, EQs or filters.
    std::unique_ptr<Tebik::DPreset> plain(int outputs)
    {
        auto p = preset(6500);
        shapeOutputs(*p, QByteArray(outputs, 'p').constData());
        QList<int> types;
        for (int i = 0; i < outputs; ++i)
            types.append(3);
        setOutputTypes(*p, types);
        p->deviceItem()->setChildCount(QStringLiteral("input"), 1);
        p->deviceItem()->child(QStringLiteral("input"))->setChildValue(QStringLiteral("delay"), 0);
        for (Tebik::TreeItem *o : p->deviceItem()->children(QStringLiteral("output"))) {
            o->child(QStringLiteral("crossover-fir"))->setChildValue(QStringLiteral("active"), false);
            o->setChildValue(QStringLiteral("delay"), 0);
            o->setChildCount(QStringLiteral("eq"), 0);
            o->setChildCount(QStringLiteral("filter"), 0);
        }
        return p;
    }

    //! Sets filter n, adding filters up to it as needed.
    static void setFilter(Tebik::TreeItem &output, bool active, bool special, int order, int maxOrder, int n = 0)
    {
        if (output.childCount(QStringLiteral("filter")) <= n)
            output.setChildCount(QStringLiteral("filter"), n + 1);
        Tebik::TreeItem *f = output.child(QStringLiteral("filter"), n);
        f->setChildValue(QStringLiteral("active"), active);
        f->setChildValue(QStringLiteral("is-special"), special);
        f->setChildValue(QStringLiteral("order"), order);
        f->setChildValue(QStringLiteral("max-order"), maxOrder);
    }

    //! eqs active bands and one active filter per order.
    static void setBiquads(Tebik::TreeItem &output, int eqs, const QList<int> &orders)
    {
        output.setChildCount(QStringLiteral("eq"), eqs);
        for (Tebik::TreeItem *eq : output.children(QStringLiteral("eq")))
            eq->setChildValue(QStringLiteral("active"), true);
        output.setChildCount(QStringLiteral("filter"), 0);
        for (int i = 0; i < orders.size(); ++i)
            setFilter(output, true, false, orders.at(i), 4, i);
    }

    static Tebik::TreeItem *output(const Tebik::DPreset &p, int i)
    {
        return p.deviceItem()->child(QStringLiteral("output"), i);
    }
};

} // namespace

TEST_F(Resources, BiquadsCountActiveAndSpecialBandsAndFilterSections)
{
    auto p = plain(1);
    Tebik::TreeItem *o = output(*p, 0);
    o->setChildCount(QStringLiteral("eq"), 3);
    const bool eqs[3][2] = {{true, false}, {false, true}, {false, false}};
    for (int i = 0; i < 3; ++i) {
        o->child(QStringLiteral("eq"), i)->setChildValue(QStringLiteral("active"), eqs[i][0]);
        o->child(QStringLiteral("eq"), i)->setChildValue(QStringLiteral("is-special"), eqs[i][1]);
    }
    setFilter(*o, true, false, 4, 8);
    EXPECT_EQ(Tebil::outputBiquadCount(*o), 4);

    // A special filter counts its maximum order, whatever it is set to now.
    for (bool active : {false, true}) {
        setFilter(*o, active, true, 8, 4);
        EXPECT_EQ(Tebil::filterBiquadCount(o->children(QStringLiteral("filter")), 0), 2) << active;
    }
    setFilter(*o, false, false, 8, 8);
    EXPECT_EQ(Tebil::filterBiquadCount(o->children(QStringLiteral("filter")), 5), 5);
}

TEST_F(Resources, LargestOutputDecidesTheBiquadBudget)
{
    auto p = plain(2);
    setBiquads(*output(*p, 0), 10, {});
    setBiquads(*output(*p, 1), 20, {10});
    {
        const PresetResourceUsage usage(p.get(), nullptr, -1);
        EXPECT_EQ(usage.biquads.usage(), 25);
        EXPECT_EQ(usage.biquads.capacity(), 32);
        EXPECT_TRUE(usage.fitsDevice());
    }
    setBiquads(*output(*p, 1), 20, {16, 9});
    EXPECT_FALSE(PresetResourceUsage(p.get(), nullptr, -1).fitsDevice());

    // An output in no channel group does not count.
    set(*p, "/device/output[1]/inputtype", 16);
    const PresetResourceUsage usage(p.get(), nullptr, -1);
    EXPECT_EQ(usage.channelGroups(), QList<ChannelGroup>{ChannelGroup{0}});
    EXPECT_EQ(usage.biquads.usage(), 10);
    EXPECT_TRUE(usage.fitsDevice());
}

TEST_F(Resources, FiveInputsExceedTheInputBudget)
{
    auto p = plain(1);
    p->deviceItem()->setChildCount(QStringLiteral("input"), 5);
    const PresetResourceUsage usage(p.get(), nullptr, -1);
    EXPECT_EQ(usage.inputs.usage(), 5);
    EXPECT_DOUBLE_EQ(usage.inputs.utilisation(), 1.25);
    EXPECT_FALSE(usage.fitsDevice());
}

TEST_F(Resources, ChannelGroupsSkipVirtualAndOffOutputs)
{
    auto p = plain(4);
    shapeOutputs(*p, "vppp");
    setOutputTypes(*p, {3, 3, 16, 7});
    EXPECT_EQ(PresetResourceUsage(p.get(), nullptr, -1).channelGroups(),
              (QList<ChannelGroup>{ChannelGroup{1}, ChannelGroup{3}}));
}

// No embedded description has an output map; a small one shows how it is read.
TEST(ResourceChannelGroups, OutputMapNamesTheFedOutputs)
{
    Tebik::PresetDescription d;
    d.setName(QStringLiteral("in-test"));
    d.setRootTag(QStringLiteral("configuration"));
    d.setHasRoutingMatrix(false);
    d.addItemDescription(QStringLiteral("configuration"), QStringLiteral("configuration"), QMetaType::Void);
    d.addItemDescription(QStringLiteral("device"), QStringLiteral("device"), QMetaType::Void);
    d.addItemDescription(QStringLiteral("output"), QStringLiteral("output"), QMetaType::Void);
    d.addItemDescription(QStringLiteral("output-map"), QStringLiteral("output-map"), QMetaType::Int);
    d.connectChild(QStringLiteral("configuration"), QStringLiteral("device"), 1, 1);
    d.connectChild(QStringLiteral("device"), QStringLiteral("output"), 3, 3);
    d.connectChild(QStringLiteral("device"), QStringLiteral("output-map"), 3, 3);
    Tebik::DPreset p(&d);
    const int values[] = {0, 0, 5};
    for (int i = 0; i < 3; ++i)
        p.deviceItem()->child(QStringLiteral("output-map"), i)->setValue(values[i]);
    EXPECT_EQ(PresetResourceUsage(&p, nullptr, -1).channelGroups(),
              (QList<ChannelGroup>{ChannelGroup{0}, ChannelGroup{0}}));
}

TEST_F(Resources, DelayMemoryAddsLongestDelaysFirsAndInputDelays)
{
    auto p = plain(3);
    setOutputTypes(*p, {3, 3, 4});
    shapeOutputs(*p, "ppv");
    set(*p, "/device/output[0]/delay", 100);
    set(*p, "/device/output[1]/delay", 300);
    // A virtual output takes no delay memory.
    set(*p, "/device/output[2]/delay", 5000);
    set(*p, "/device/input[0]/delay", 50);
    EXPECT_EQ(Tebil::inputChannelGroups(*p), QList<ChannelGroup>{(ChannelGroup{0, 1})});
    const PresetResourceUsage usage(p.get(), nullptr, -1);
    EXPECT_EQ(usage.delayMem.usage(), 350);

    // A sum feeds both of its members' groups.
    setOutputTypes(*p, {3, 5, 4});
    shapeOutputs(*p, "ppv");
    EXPECT_EQ(Tebil::inputChannelGroups(*p), (QList<ChannelGroup>{ChannelGroup{0, 1}, ChannelGroup{1}}));
    EXPECT_EQ(usage.delayMem.usage(), 300 + 300 + 50);
}

TEST_F(Resources, DelayMemoryCapacityFollowsTheModuleAndItsFeatures)
{
    struct Row
    {
        int deviceType;
        quint32 features;
        int capacity;
    } rows[] = {{0, 0x100, 9548}, {130, 0, 9548},
                {130, 0x100, 32304}};
    for (const Row &row : rows) {
        mContext->set("device-type-id", row.deviceType);
        mContext->set("required-hw-features", row.features);
        auto p = plain(1);
        EXPECT_EQ(PresetResourceUsage(p.get(), nullptr, -1).delayMem.capacity(), row.capacity) << row.deviceType;
    }
}

TEST_F(Resources, FirTapsSumPerChannelGroup)
{
    auto p = plain(2);
    for (int i = 0; i < 2; ++i) {
        Tebik::TreeItem *fir = output(*p, i)->child(QStringLiteral("crossover-fir"));
        fir->setChildValue(QStringLiteral("active"), true);
        fir->setChildValue(QStringLiteral("algorithm-id"), 1);
        fir->setChildValue(QStringLiteral("taps"), 1024 + i);
    }
    const PresetResourceUsage usage(p.get(), nullptr, -1);
    EXPECT_EQ(usage.firTaps.usage(), 2049);
    EXPECT_EQ(usage.firTaps.capacity(), 2048);
    EXPECT_FALSE(usage.fitsDevice());
}

namespace {

std::unique_ptr<Tebik::DPreset> crossover(Tebil::DCRUniversal &repo, const char *presetId)
{
    auto p = repo.createOwnedPreset(4000);
    Tebik::TreeItem *meta = p->deviceItem()->child(QStringLiteral("speaker-meta"));
    meta->setChildValue(QStringLiteral("product-line-id"), QStringLiteral("X1"));
    meta->setChildValue(QStringLiteral("speaker-component-id"), QStringLiteral("C7"));
    meta->setChildValue(QStringLiteral("preset-id"), QString::fromLatin1(presetId));
    return p;
}

} // namespace

TEST_F(Resources, CrossoverPresetWithTheIdsOfAnotherIsADuplicate)
{
    struct Row
    {
        const char *name;
        QList<const char *> list; //!< preset ids of the rows; "" is a 6500 preset
        int ownRow;
        bool duplicate;
    } rows[] = {
        {"same ids later in the list", {"p2", "p1"}, -1, true},
        {"own row skipped", {"p1"}, 0, false},
        {"other type first", {"", "p1"}, -1, false},
        {"no equal ids", {"p2", "p3"}, -1, false},
    };
    for (const Row &row : rows) {
        auto db = Tebil::PaddDbManager::createTemporary(sRepo);
        ASSERT_EQ(db->state(), Tebil::PaddDbManager::Ready);
        Tebil::PaddPresetListSqlModel *list = db->paddPresetModel();
        for (const char *id : row.list) {
            const auto item = *id ? crossover(*sRepo, id) : sRepo->createOwnedPreset(6500);
            ASSERT_TRUE(list->addPreset(QString::fromLatin1(id), *item, {}, {}));
        }
        ASSERT_TRUE(list->select());
        const auto own = crossover(*sRepo, "p1");
        const PresetResourceUsage usage(own.get(), list, row.ownRow);
        EXPECT_EQ(usage.duplicateCrossover(), row.duplicate) << row.name;
        EXPECT_EQ(usage.hasDuplicateCrossover(), row.duplicate) << row.name;
        if (row.duplicate) {
            EXPECT_FALSE(usage.fitsDevice()) << row.name;
        }
    }
}
