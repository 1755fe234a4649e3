/*
 * Reads the built-in default presets from their resource files and compares them with a table of
 * expected values, then checks how they behave in validation and repair. The presets loaded by a
 * test share the fixture's context, and a test plays a certain device or vendor by changing that
 * context before it calls validate(). Repair works from the issue list that validate() returned,
 * so the order is load, validate, repair and validate again, with an empty second list as the
 * goal. The choice of a file by device type and channel count is checked by name and then used to
 * load the defaults for real amplifiers.
 */
#include "tebil/devpresets/defaultdeveloperpresets.h"
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/rules/inputrouting.h"
#include "tebil/devpresets/validation/presetrepair.h"
#include "tebil/devpresets/validation/validationreport.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/config/presetxmlreader.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/treeitem.h"

#include "devpresetfixture.h"
#include "testutil.h"

#include <cmath>

using namespace DevPresetTest;
using Tebik::TIAddr;

namespace {

// Gives each test a context with a fixed measurement delay and three offered inputs, which the
// loaded presets are validated against. Tests that need another device overwrite these entries.
class DefaultPresets : public DevPresets
{
protected:
    void SetUp() override
    {
        // Comes before any load(), because the files are opened under a Qt resource path.
        Tebil::initDeveloperPresetResources();
        mContext->set("measurement-delay", 0.0, 0);
        mContext->set("available-inputs",
                      QVariant::fromValue(QList<Tebik::Inputtype>{Tebik::Inputtype::User1, Tebik::Inputtype::Analog1,
                                                                  Tebik::Inputtype::Analog2}));
    }

    // Takes the bare file name and adds the resource directory itself. The result is null if the
    // file can't be read, so callers assert on it before use. The preset is attached to the
    // fixture's context, and later changes to mContext therefore count in its next validate().
    std::unique_ptr<Tebik::DPreset> load(const QString &file)
    {
        auto p = Tebik::readPresetXmlFile(QStringLiteral(":/hmxdeveloper/presets/") + file, sRepo);
        if (p)
            p->setContext(mContext);
        return p;
    }
};

// Expected content of one file. The output lists hold one entry per output in output order, except
// hardwareMap, which goes by hardware output, and lockMaps. An empty list means that the pattern
// finds no values in that file, as with the input types of configuration types 2000 and 4000.
struct Golden
{
    const char *file;
    int configType;
    const char *name;
    int inputs;
    QList<int> inputTypes;
    QList<int> outputTypes;
    // Neighbouring ways normally share an edge: in the 2-way file the first band is 90 to 2000 and
    // the second 2000 to 20000. In the vx4 file the first output has 1000 below and 200 above; it
    // is also the one output there with low-pass-only set.
    QList<double> lower, upper; // crossover FIR edges in Hz
    QList<int> lowerCharacteristic, upperCharacteristic;
    QList<int> taps;
    QList<double> impedance, maxw;
    QList<int> hardwareMap;
    // The output indexes of all locks in one flat list, to be read in pairs. The 3-way file's {0,
    // 1, 1, 2} is one lock between outputs 0 and 1 and another between 1 and 2. The mfdw file has
    // no pair {2, 3}, so its two groups of three outputs aren't locked to each other.
    QList<int> lockMaps;
    // One flag stands for the frequency, order and characteristic locks of all crossover locks in
    // the file.
    bool locked;
};

// Returns the matching values in the order valuesUnder() finds them, so for an output[*] pattern
// the position in the list is compared with the output's position in the table. A value that
// doesn't convert becomes 0.0 and shows up as a mismatch rather than an error.
QList<double> doubles(const Tebik::DPreset &p, const char *pattern)
{
    QList<double> result;
    for (const QVariant &v : Tebik::valuesUnder(p, patterns(pattern)))
        result.append(v.toDouble());
    return result;
}

const QList<Golden> &goldenFiles()
{
    // The numbers are the values stored under crossover-fir/characteristic; the short names only
    // keep the table columns readable.
    const int BW = 2, LR = 3, Be = 1;
    // Built on the first call and kept, so the returned reference stays valid and no Qt container
    // has to be set up before main().
    static const QList<Golden> files{
        {"default-hmx-1way.xml",
         6500,
         "<Unnamed Preset>",
         1,
         {0},
         {0},
         {90},
         {20000},
         {BW},
         {BW},
         {2048},
         {4},
         {500},
         {0},
         {},
         true},
        {"default-hmx-2way.xml",
         6500,
         "<Unnamed Preset>",
         1,
         {0},
         {0, 0},
         {90, 2000},
         {2000, 20000},
         {BW, LR},
         {LR, BW},
         {1536, 512},
         {4, 8},
         {500, 220},
         {0, 1},
         {0, 1},
         true},
        {"default-hmx-3way.xml",
         6500,
         "<Unnamed Preset>",
         1,
         {0},
         {0, 0, 0},
         {90, 1000, 3000},
         {1000, 3000, 20000},
         {BW, LR, LR},
         {LR, LR, BW},
         {1280, 512, 256},
         {4, 8, 4},
         {500, 220, 490},
         {0, 1, -1, 2},
         {0, 1, 1, 2},
         true},
        {"default-hmx-4way.xml",
         6500,
         "<Unnamed Preset>",
         1,
         {0},
         {0, 0, 0, 0},
         {50, 200, 1000, 5000},
         {200, 1000, 5000, 22000},
         {BW, LR, LR, LR},
         {LR, LR, LR, BW},
         {1024, 512, 256, 256},
         {4, 8, 4, 4},
         {500, 220, 490, 490},
         {0, 1, 2, 3},
         {0, 1, 1, 2, 2, 3},
         true},
        {"default-zline.xml",
         6500,
         "NoName",
         1,
         {0},
         {0, 0, 0, 0},
         {1000, 1000, 1000, 1000},
         {1000, 1000, 1000, 1000},
         {Be, Be, Be, Be},
         {Be, Be, Be, Be},
         {512, 512, 512, 512},
         {4, 4, 4, 4},
         {625, 625, 625, 625},
         {-1, -1, -1, -1, -1, -1},
         {0, 1, 1, 2, 2, 3},
         false},
        {"default-mfdw.xml",
         6401,
         "NoName",
         2,
         {3, 4},
         {3, 3, 3, 4, 4, 4},
         {90, 1000, 3000, 90, 1000, 3000},
         {1000, 3000, 20000, 1000, 3000, 20000},
         {BW, LR, LR, BW, LR, LR},
         {LR, LR, BW, LR, LR, BW},
         {512, 256, 256, 512, 256, 256},
         {4, 4, 4, 4, 4, 4},
         {490, 490, 1050, 5000, 5000, 5000},
         {},
         {0, 1, 1, 2, 3, 4, 4, 5},
         true},
        {"default-vx4.xml",
         2000,
         "<Unnamed Preset>",
         1,
         {},
         {},
         {1000, 200, 1000, 5000},
         {200, 1000, 5000, 22000},
         {Be, LR, LR, LR},
         {LR, LR, LR, Be},
         {512, 512, 512, 512},
         {4, 4, 4, 4},
         {1000, 1000, 1000, 1000},
         {},
         {0, 1, 1, 2, 2, 3},
         true},
        {"default-xover.xml",
         4000,
         "NoName",
         1,
         {},
         {},
         {1000, 500, 3000},
         {500, 3000, 22000},
         {Be, LR, LR},
         {LR, LR, Be},
         {1280, 512, 256},
         {4, 4, 4},
         {},
         {},
         {0, 1, 1, 2},
         true},
    };
    return files;
}

} // namespace

TEST_F(DefaultPresets, FilesHoldTheirTables)
{
    // Only the counts are compared, so the rows may stand in any order, but a default file added
    // without a row here fails at once.
    ASSERT_EQ(Tebil::defaultDeveloperPresetFiles().size(), goldenFiles().size());
    for (const Golden &g : goldenFiles()) {
        SCOPED_TRACE(g.file);
        auto p = load(QString::fromLatin1(g.file));
        // Leaves the whole test, not just this pass: after an unreadable file the remaining rows
        // aren't checked. SCOPED_TRACE names the file in the failure.
        ASSERT_TRUE(p);
        EXPECT_EQ(p->configTypeId(), g.configType);
        EXPECT_EQ(get(*p, "/device/name").toString(), QString::fromLatin1(g.name));
        EXPECT_EQ(p->childCount(addr("/device"), QStringLiteral("input")), g.inputs);
        EXPECT_EQ(Tebil::childEnumValues(*p, patterns("/device/input[*]/inputtype")), g.inputTypes);
        EXPECT_EQ(Tebil::childEnumValues(*p, patterns("/device/output[*]/inputtype")), g.outputTypes);
        EXPECT_EQ(doubles(*p, "/device/output[*]/crossover-fir/frequency[0]"), g.lower);
        EXPECT_EQ(doubles(*p, "/device/output[*]/crossover-fir/frequency[1]"), g.upper);
        EXPECT_EQ(Tebil::childEnumValues(*p, patterns("/device/output[*]/crossover-fir/characteristic[0]")),
                  g.lowerCharacteristic);
        EXPECT_EQ(Tebil::childEnumValues(*p, patterns("/device/output[*]/crossover-fir/characteristic[1]")),
                  g.upperCharacteristic);
        EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/output[*]/crossover-fir/taps")), g.taps);
        EXPECT_EQ(doubles(*p, "/device/output[*]/impedance"), g.impedance);
        EXPECT_EQ(doubles(*p, "/device/output[*]/maxw"), g.maxw);
        EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/hardwareoutput[*]/output-map")), g.hardwareMap);
        EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/xover-lock[*]/output-map[*]")), g.lockMaps);
        for (const char *lock : {"/device/xover-lock[*]/frequency-locked", "/device/xover-lock[*]/order-locked",
                                 "/device/xover-lock[*]/characteristic-locked"}) {
            // With no locks in the file the loop body doesn't run and the check passes, as for the
            // 1-way file. That the locks exist at all is proved by the lockMaps comparison before
            // it.
            for (int on : Tebil::childIntValues(*p, patterns(lock)))
                EXPECT_EQ(on != 0, g.locked) << lock;
        }
        EXPECT_EQ(get(*p, "/device/samplerate").toInt(), 48000);
        EXPECT_TRUE(get(*p, "/device/auto-pre-delay").toBool());
        // Every output of the types with input types is fed by an input.
        for (int i = 0; i < Tebik::deviceOutputCount(*p); ++i)
            EXPECT_FALSE(Tebil::inputsFeedingOutput(*p, Tebik::deviceOutputAddr(i)).isEmpty()) << i;
    }
}

TEST_F(DefaultPresets, HmxFilesShareTheirCommonSettings)
{
    for (int ways = 1; ways <= 4; ++ways) {
        auto p = load(QStringLiteral("default-hmx-%1way.xml").arg(ways));
        ASSERT_TRUE(p);
        // The full list also fixes the number of EQs at ten, which the is-special loop further
        // down relies on: that loop alone would pass with no EQs.
        EXPECT_EQ(doubles(*p, "/device/input/eq[*]/frequency"),
                  (QList<double>{20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 15000}));
        EXPECT_EQ(Tebil::childEnumValues(*p, patterns("/device/input/eq[*]/eqtype")),
                  (QList<int>{3, 4, 4, 4, 4, 4, 4, 4, 4, 8}));
        for (int special : Tebil::childIntValues(*p, patterns("/device/input/eq[*]/is-special")))
            EXPECT_EQ(special, 1);
        // One entry per output: mid(0, 3) leaves {2, 2, 2} for the 3-way file. The 1-way file
        // differs from the others both in this value and in its algorithm id.
        EXPECT_EQ(Tebil::childEnumValues(*p, patterns("/device/output[*]/crossover-fir/equalize-measurement")),
                  QList<int>(ways == 1 ? QList<int>{0} : QList<int>{2, 2, 2, 2}.mid(0, ways)));
        for (int id : Tebil::childIntValues(*p, patterns("/device/output[*]/crossover-fir/algorithm-id")))
            EXPECT_EQ(id, ways == 1 ? 4 : 1);
        // The value is sqrt(2 * 1000 * 4) = 89.44 at a resolution of a tenth. It is the threshold
        // that repair writes in OlderPeakLimitersAreReportedAndRepaired, so these files need no
        // repair.
        for (double threshold : doubles(*p, "/device/output[*]/band-peaklimiter[*]/threshold-vpk"))
            EXPECT_DOUBLE_EQ(threshold, 89.4);
        EXPECT_EQ(Tebil::childEnumValues(*p, patterns("/device/output[0]/filter[*]/filtertype")), (QList<int>{1, 0}));
        // Nothing to report or repair before a device is known.
        EXPECT_TRUE(p->validate().isEmpty()) << Tebil::presetValidationReport(p->validate(), false).toStdString();
    }
}

TEST_F(DefaultPresets, OlderPeakLimitersAreReportedAndRepaired)
{
    for (const char *file : {"default-zline.xml", "default-mfdw.xml"}) {
        auto p = load(QString::fromLatin1(file));
        ASSERT_TRUE(p);
        const QList<Tebik::PresetIssue> issues = p->validate();
        const int outputs = Tebik::deviceOutputCount(*p);
        // Two issues per output make 8 for the four outputs of the zline file and 12 for the six
        // of the mfdw file. It is an assert because the following steps work on exactly these
        // issues.
        ASSERT_EQ(issues.size(), 2 * outputs) << file << Tebil::presetValidationReport(issues, false).toStdString();
        for (const Tebik::PresetIssue &issue : issues)
            EXPECT_EQ(issue.addresses.first().last().tag, QStringLiteral("powerthreshold"));
        // The returned list has one entry for each issue passed in, so equal sizes mean that none
        // was left out.
        EXPECT_EQ(Tebil::repairPresetErrors(*p, issues).size(), issues.size());
        // The peak voltage for a power P into a load R is sqrt(2 * P * R). The 4.0 is the
        // impedance that both files give all their outputs. The exact result 89.44 is read back as
        // 89.4, which the tolerance of 0.05 just covers.
        for (double threshold : doubles(*p, "/device/output[*]/band-peaklimiter[*]/threshold-vpk"))
            // Stored in tenths of a volt.
            EXPECT_NEAR(threshold, std::sqrt(2.0 * 1000.0 * 4.0), 0.05) << file;
        EXPECT_TRUE(p->validate().isEmpty()) << file;
    }
}

TEST_F(DefaultPresets, GeneratedFirsStoreTheirTaps)
{
    // The coefficients themselves are the simulation's designs (the Designer's tests compare them).
    for (const auto &file : {std::make_pair("default-vx4.xml", QList<int>{512, 512, 512, 512}),
                             std::make_pair("default-xover.xml", QList<int>{1280, 512, 256})}) {
        auto p = load(QString::fromLatin1(file.first));
        ASSERT_TRUE(p);
        // Asserted before the loop, which takes its bounds from the expected list and would
        // otherwise address outputs that the preset doesn't have.
        ASSERT_EQ(Tebik::deviceOutputCount(*p), file.second.size());
        for (int i = 0; i < file.second.size(); ++i) {
            const Tebik::TIAddr output = Tebik::deviceOutputAddr(i);
            // A missing or differently typed value converts to an empty vector, so its size of 0
            // fails here too. The stored coefficients and the taps setting must agree, as both are
            // compared with the same number.
            EXPECT_EQ(p->value(output.child(QStringLiteral("fir"))).value<Tebik::FloatVector>().size(), file.second.at(i))
                << file.first << " " << i;
            EXPECT_EQ(p->value(output.child(QStringLiteral("crossover-fir")).child(QStringLiteral("taps"))).toInt(),
                      file.second.at(i));
            EXPECT_EQ(p->value(output.child(QStringLiteral("crossover-fir")).child(QStringLiteral("algorithm-id"))).toInt(), 4);
        }
    }
}

TEST_F(DefaultPresets, CrossoverFilesAreConsistentFirDesigns)
{
    auto xover = load(QStringLiteral("default-xover.xml"));
    ASSERT_TRUE(xover);
    // Shorter filters get more delay in front. For the second and third output, half the taps plus
    // the delay give the same sum: 256 + 224 = 480 and 128 + 352 = 480.
    EXPECT_EQ(Tebil::childIntValues(*xover, patterns("/device/output[*]/pre-fir-delay")), (QList<int>{0, 224, 352}));
    // Equal to the pre-FIR delays, so no part of the output delay lies behind the FIR.
    EXPECT_EQ(Tebil::childIntValues(*xover, patterns("/device/output[*]/delay")), (QList<int>{0, 224, 352}));
    EXPECT_EQ(
        Tebil::childEnumValues(*xover, patterns("/device/output[*]/speaker-channel-meta/speaker-channel-category")),
        (QList<int>{3, 5, 7}));
    EXPECT_EQ(get(*xover, "/device/speaker-meta/product-line-id").toString(), QStringLiteral(".xyzline"));
    // The product line has no brand yet; the project's vendor gives it one.
    mContext->set("allowed-brand-ids", QVariant::fromValue(QSet<QString>{QString()}));
    mContext->set("vendor-prefix", QStringLiteral("ven"));
    // validate() reads the context at the time of the call, so the entries set after loading
    // already count here and produce the single issue.
    const QList<Tebik::PresetIssue> issues = xover->validate();
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(Tebil::repairPresetErrors(*xover, issues).size(), 1);
    // Repair keeps the stored part and puts the vendor prefix in front of it: ".xyzline" becomes
    // "ven.xyzline".
    EXPECT_EQ(get(*xover, "/device/speaker-meta/product-line-id").toString(), QStringLiteral("ven.xyzline"));
    EXPECT_TRUE(xover->validate().isEmpty());

    auto vx4 = load(QStringLiteral("default-vx4.xml"));
    ASSERT_TRUE(vx4);
    // This file is loaded under the changed brand entries and still has to pass without any
    // repair.
    EXPECT_TRUE(vx4->validate().isEmpty()) << Tebil::presetValidationReport(vx4->validate(), false).toStdString();
    EXPECT_EQ(Tebil::childIntValues(*vx4, patterns("/device/output-map[*]")), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(Tebil::childIntValues(*vx4, patterns("/device/output[*]/crossover-fir/low-pass-only")),
              (QList<int>{1, 0, 0, 0}));
}

TEST_F(DefaultPresets, NewPresetsStartFromTheirDevicesDefault)
{
    struct Row
    {
        int deviceType, channels;
        const char *file;
    };
    // Only names are compared and no file is read. The first five device types have a file of
    // their own, while type 128 goes by its channels: 0 counts like 1, and 6 ends at the 4-way
    // file.
    for (const Row &row :
         {Row{64, 6, "default-mfdw.xml"}, Row{65, 4, "default-hmx-4way.xml"}, Row{134, 4, "default-vx4.xml"},
          Row{154, 4, "default-zline.xml"}, Row{176, 3, "default-xover.xml"}, Row{128, 0, "default-hmx-1way.xml"},
          Row{128, 1, "default-hmx-1way.xml"}, Row{128, 2, "default-hmx-2way.xml"}, Row{128, 3, "default-hmx-3way.xml"},
          Row{128, 6, "default-hmx-4way.xml"}}) {
        EXPECT_EQ(Tebil::defaultDeveloperPresetFile(row.deviceType, row.channels),
                  QStringLiteral(":/hmxdeveloper/presets/") + QString::fromLatin1(row.file));
    }
}

TEST_F(DefaultPresets, DevicesDefaultsValidateAndRepairForTheirAmplifier)
{
    for (int deviceType : {64, 65, 134, 154, 176}) {
        // Everything the rules need to know about the device goes into the context before the
        // preset is loaded and validated, and each pass overwrites the entries of the one before.
        const Tebik::AmplifierCharacteristic amplifier(deviceType, Tebik::AmplifierRouting());
        mContext->setAmplifier(&amplifier);
        // Replaces the three inputs from SetUp() with those the amplifier really offers.
        mContext->set("available-inputs", QVariant::fromValue(amplifier.availableInputs(false)));
        mContext->set("allowed-brand-ids", QVariant::fromValue(QSet<QString>{QStringLiteral("ven")}));
        // The function returns a full resource path, but load() adds the directory again. mid(23)
        // therefore cuts off ":/hmxdeveloper/presets/", which is 23 characters long; a changed
        // directory name needs a changed number here.
        auto p = load(Tebil::defaultDeveloperPresetFile(deviceType, amplifier.outputCount()).mid(23));
        ASSERT_TRUE(p) << deviceType;
        auto fresh = p->clone();
        // The number of issues isn't checked, since a file may fit its amplifier from the start.
        // What counts is that one round of repair leaves nothing for the second validation.
        const QList<Tebik::PresetIssue> issues = fresh->validate();
        Tebil::repairPresetErrors(*fresh, issues);
        const QList<Tebik::PresetIssue> left = fresh->validate();
        EXPECT_TRUE(left.isEmpty()) << deviceType << " " << Tebil::presetValidationReport(left, false).toStdString();
    }
}
