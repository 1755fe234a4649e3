/*
 * Checks how the developer rules rewrite an output's limiters when a limiter type is chosen, and
 * the crossover items of the outputs when a crossover type is chosen. Some tests call
 * adaptToLimiterType or adaptToXoverType directly, others write limiter-type or xover-type into
 * the preset and rely on its rules to run the adaptation. A signal spy on valueChanged records
 * which items change and in which order, and other checks read the final values. Many start values
 * are set to differ from the expected result, so that a skipped item shows up.
 */
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/rules/typeadaptation.h"
#include "tebil/devpresets/validation/validation.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"

#include "devpresetfixture.h"
#include "testutil.h"

#include <QSignalSpy>

using namespace DevPresetTest;
using Tebik::TIAddr;

namespace {

QStringList changedAddresses(const QSignalSpy &spy)
{
    // Keeps the order of the signals and any repeats, so comparing the list checks the sequence of
    // changes too.
    QStringList result;
    for (const QList<QVariant> &arguments : spy)
        result.append(arguments.first().value<TIAddr>().toString());
    return result;
}

// Passing the short addresses through addr and toString gives them the same spelling as the
// recorded ones, with the indices written out as in "/device[0]/output[1]".
QStringList texts(std::initializer_list<const char *> addresses)
{
    QStringList result;
    for (const char *address : addresses)
        result.append(addr(address).toString());
    return result;
}

} // namespace

TEST_F(DevPresets, SimpleLimiterWritesInItsOrder)
{
    auto p = preset(6500);
    for (const char *band : {"band-peaklimiter", "band-rmslimiter"}) {
        const QByteArray base = QByteArray("/device/output/") + band;
        set(*p, (base + "[0]/eq/active").constData(), true);
        set(*p, (base + "[1]/active").constData(), true);
    }
    set(*p, "/device/output/limiter-configurable", true);
    // Created after the preparation, so the writes above are not recorded.
    QSignalSpy spy(p.get(), &Tebik::DPreset::valueChanged);
    Tebil::adaptToLimiterType(*p, addr("/device/output"), Tebil::SimpleLimiter);
    // The limiter kinds come one after the other here: both peak bands, then both RMS bands. Band
    // 0 reports its active item and its eq, band 1 its active item alone.
    EXPECT_EQ(changedAddresses(spy),
              texts({"/device/output/band-peaklimiter[0]/active", "/device/output/band-peaklimiter[0]/eq/active",
                     "/device/output/band-peaklimiter[1]/active", "/device/output/band-rmslimiter[0]/active",
                     "/device/output/band-rmslimiter[0]/eq/active", "/device/output/band-rmslimiter[1]/active"}));
    // The simple type leaves this flag as it was, while the custom and off types clear it.
    EXPECT_TRUE(get(*p, "/device/output/limiter-configurable").toBool());
}

TEST_F(DevPresets, TwoBandLimiterWritesInItsOrder)
{
    auto p = preset(6500);
    set(*p, "/device/output/limiter-configurable", true);
    QSignalSpy spy(p.get(), &Tebik::DPreset::valueChanged);
    Tebil::adaptToLimiterType(*p, addr("/device/output"), Tebil::TwoBandLimiter);
    QStringList expected;
    // The band is the outer order here: peak and RMS of band 0, then of band 1, with active,
    // eq/active and eqtype for each. limiter-configurable has to come last.
    for (const char *band :
         {"band-peaklimiter[0]", "band-rmslimiter[0]", "band-peaklimiter[1]", "band-rmslimiter[1]"}) {
        const QByteArray base = QByteArray("/device/output/") + band;
        expected += texts(
            {(base + "/active").constData(), (base + "/eq/active").constData(), (base + "/eq/eqtype").constData()});
    }
    expected += texts({"/device/output/limiter-configurable"});
    EXPECT_EQ(changedAddresses(spy), expected);
}

TEST_F(DevPresets, TwoBandLimiterKeepsOneActiveFilterPerBand)
{
    auto p = preset(4000);
    for (const char *band : {"band-peaklimiter", "band-rmslimiter"}) {
        for (int k = 0; k < 2; ++k)
            p->item(TIAddr{QStringLiteral("device"), QStringLiteral("output"), QString::fromLatin1(band), k})
                ->setChildCount(QStringLiteral("eq"), 3);
    }
    // Written through the preset instead of calling the adaptation, so the rule behind
    // limiter-type has to do the work. It must also cut the three eqs of each band down to one.
    p->setValue(addr("/device/output/limiter-type"), Tebil::TwoBandLimiter);
    for (const char *band : {"band-peaklimiter", "band-rmslimiter"}) {
        for (int k = 0; k < 2; ++k) {
            const TIAddr b{QStringLiteral("device"), QStringLiteral("output"), QString::fromLatin1(band), k};
            EXPECT_EQ(p->childCount(b, QStringLiteral("eq")), 1) << band << k;
            EXPECT_TRUE(p->value(b.child(QStringLiteral("active"))).toBool());
            EXPECT_TRUE(p->value(b.child(QStringLiteral("eq")).child(QStringLiteral("active"))).toBool());
            EXPECT_EQ(p->value(b.child(QStringLiteral("eq")).child(QStringLiteral("eqtype"))).toInt(), k == 0 ? 1 : 3);
        }
    }
    EXPECT_TRUE(Tebil::isLimiterTypeConsistent(*p, 0));
}

TEST_F(DevPresets, CustomAndOffLimitersTakeTheLimitersFromTheUser)
{
    for (int type : {Tebil::CustomLimiter, Tebil::LimiterOff}) {
        auto p = preset(6500);
        set(*p, "/device/output/limiter-configurable", true);
        set(*p, "/device/output/band-peaklimiter[1]/active", true);
        set(*p, "/device/output/band-rmslimiter[0]/active", true);
        Tebil::adaptToLimiterType(*p, addr("/device/output"), type);
        EXPECT_FALSE(get(*p, "/device/output/limiter-configurable").toBool());
        const QList<int> actives = Tebil::childIntValues(*p, patterns("/device/output/band-peaklimiter[*]/active"))
            + Tebil::childIntValues(*p, patterns("/device/output/band-rmslimiter[*]/active"));
        // The values are peak bands 0 and 1 followed by RMS bands 0 and 1. Custom keeps the two
        // that were on, peak 1 and RMS 0; off switches them off as well.
        EXPECT_EQ(actives, type == Tebil::LimiterOff ? (QList<int>{0, 0, 0, 0}) : (QList<int>{0, 1, 1, 0}));
    }
    // An unknown type changes nothing.
    auto p = preset(6500);
    set(*p, "/device/output/limiter-configurable", true);
    QSignalSpy spy(p.get(), &Tebik::DPreset::valueChanged);
    Tebil::adaptToLimiterType(*p, addr("/device/output"), 9);
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(DevPresets, FirCrossoverTypesAlignEveryOutputWithTheFirst)
{
    for (int type : {Tebil::XoverFirPlain, Tebil::XoverFirCompensated}) {
        auto p = preset(6500);
        p->deviceItem()->setChildCount(QStringLiteral("output"), 3);
        for (int i = 0; i < 3; ++i) {
            const TIAddr o = Tebik::deviceOutputAddr(i);
            // Delays of 5, 6 and 7 and levels of 90, 91 and 92 differ per output, so the equal
            // lists expected later can come from output 0 alone.
            p->item(o.child(QStringLiteral("crossover-fir")).child(QStringLiteral("target-delay")))->setValue(5.0 + i);
            p->item(o.child(QStringLiteral("crossover-fir")).child(QStringLiteral("target-spl")))->setValue(90.0 + i);
            p->item(o.child(QStringLiteral("crossover-fir")).child(QStringLiteral("active")))->setValue(true);
            p->item(o)->setChildCount(QStringLiteral("filter"), 2);
            p->item(o.child(QStringLiteral("filter"), 1).child(QStringLiteral("active")))->setValue(true);
        }
        set(*p, "/device/output[2]/crossover-fir/algorithm-id", 254);
        set(*p, "/device/output[1]/crossover-fir/algorithm-id", 3);

        EXPECT_TRUE(p->setValue(addr("/device/xover-type"), type));
        EXPECT_TRUE(get(*p, "/device/spl-locked").toBool());
        EXPECT_TRUE(get(*p, "/device/delay-locked").toBool());
        EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/output[*]/crossover-fir/active")), (QList<int>{1, 1, 1}));
        // Two filters on each of three outputs give six values. Filter 1 was switched on in each
        // output above, so the type change has to turn it off.
        EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/output[*]/filter[*]/active")),
                  (QList<int>{0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/output[*]/iirs-configurable")), (QList<int>{0, 0, 0}));
        EXPECT_EQ(Tebik::valuesUnder(*p, patterns("/device/output[*]/crossover-fir/target-delay")),
                  (QVariantList{5.0, 5.0, 5.0}));
        EXPECT_EQ(Tebik::valuesUnder(*p, patterns("/device/output[*]/crossover-fir/target-spl")),
                  (QVariantList{90.0, 90.0, 90.0}));
        EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/output[*]/crossover-fir/ir-windowing")),
                  (QList<int>{1, 1, 1}));
        // The two types part at this item: the plain one writes 2, the compensated one writes 0.
        // The other expectations in the loop are the same for both.
        const int equalize = type == Tebil::XoverFirPlain ? 2 : 0;
        EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/output[*]/crossover-fir/equalize-measurement")),
                  (QList<int>{equalize, equalize, equalize}));
        // FIRs that were on already: only the custom one is reset, other ids stay.
        EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/output[*]/crossover-fir/algorithm-id")),
                  (QList<int>{0, 3, 0}));
    }
}

TEST_F(DevPresets, AutoLcpmSetsTheOptimiserFreeDesign)
{
    auto p = preset(6500);
    p->deviceItem()->setChildCount(QStringLiteral("output"), 2);
    set(*p, "/device/output[0]/crossover-fir/target-delay", 7.0);
    set(*p, "/device/output[1]/crossover-fir/low-pass-only", true);
    set(*p, "/device/output[1]/crossover-fir/use-optimizer", true);
    set(*p, "/device/output[1]/crossover-fir/equalize-measurement", 2);
    set(*p, "/device/output[1]/crossover-fir/algorithm-id", 254);
    // Output 1 starts with the opposite of the flags this type needs, while output 0 supplies the
    // target delay of 7 that both must share.
    Tebil::adaptToXoverType(*p, Tebil::XoverFirAutoLcpm);
    EXPECT_FALSE(get(*p, "/device/output[1]/crossover-fir/low-pass-only").toBool());
    EXPECT_FALSE(get(*p, "/device/output[1]/crossover-fir/use-optimizer").toBool());
    EXPECT_EQ(get(*p, "/device/output[1]/crossover-fir/equalize-measurement").toInt(), 0);
    EXPECT_EQ(get(*p, "/device/output[1]/crossover-fir/target-delay").toDouble(), 7.0);
    EXPECT_EQ(get(*p, "/device/output[1]/crossover-fir/algorithm-id").toInt(), 0);
    EXPECT_TRUE(get(*p, "/device/output[1]/crossover-fir/active").toBool());
}

TEST_F(DevPresets, IirCrossoverOnlySwitchesFirsOffAndCustomWritesNothing)
{
    auto p = preset(6500);
    p->deviceItem()->setChildCount(QStringLiteral("output"), 2);
    for (const char *o : {"/device/output[0]", "/device/output[1]"}) {
        p->item(addr(o).child(QStringLiteral("crossover-fir")).child(QStringLiteral("active")))->setValue(true);
        p->item(addr(o))->setChildCount(QStringLiteral("filter"), 1);
        p->item(addr(o).child(QStringLiteral("filter")).child(QStringLiteral("active")))->setValue(true);
    }
    set(*p, "/device/output[1]/crossover-fir/target-delay", 9.0);

    QSignalSpy custom(p.get(), &Tebik::DPreset::valueChanged);
    Tebil::adaptToXoverType(*p, Tebil::XoverCustom);
    EXPECT_EQ(custom.count(), 0);

    // A second spy starts its own count, so the list below holds the changes of the IIR switch
    // alone.
    QSignalSpy spy(p.get(), &Tebik::DPreset::valueChanged);
    Tebil::adaptToXoverType(*p, Tebil::XoverIir);
    for (const QString &address : changedAddresses(spy)) {
        // The FIRs go off; their own rules clear the pre-FIR delay and refresh the output delay.
        EXPECT_TRUE(address.contains(QLatin1String("crossover-fir[0]/active"))
                    || address.contains(QLatin1String("delay")))
            << address.toStdString();
    }
    EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/output[*]/crossover-fir/active")), (QList<int>{0, 0}));
    // The filters must stay on, since they carry the crossover once the FIRs are off.
    EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/output[*]/filter[*]/active")), (QList<int>{1, 1}));
    // The word "delay" in the loop above would also let a write to target-delay through, so the
    // value is checked here: 9 stays and is not aligned with output 0.
    EXPECT_EQ(get(*p, "/device/output[1]/crossover-fir/target-delay").toDouble(), 9.0);
}

TEST_F(DevPresets, AdaptationsCompleteWithoutTheUserReleaseItems)
{
    // One preset goes through the types in turn without a reset, so each adaptation starts from
    // what the one before left. A release item that this preset lacks has to be passed over
    // without an exception.
    auto p = preset(6401);
    for (int type = 0; type <= 5; ++type)
        EXPECT_NO_THROW(p->setValue(addr("/device/xover-type"), type)) << type;
    for (int type = 0; type <= 3; ++type)
        EXPECT_NO_THROW(p->setValue(addr("/device/output[5]/limiter-type"), type)) << type;
}
