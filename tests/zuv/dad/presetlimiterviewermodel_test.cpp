// The viewer model over a beam system of two channels whose limiter carries
// two peak bands and one RMS band, the preset written from the definition
// and then changed item by item.

#include "beamproject.h"
#include "twochannelboxes.h"

#include "zuv/dad/presetlib/presetlimiterviewermodel.h"

#include "tebil/scenario/devices/amplifierobject.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"

#include <QSignalSpy>

namespace {

using Zuv::Dad::PresetLimiterViewerModel;

// The order follows the model's columns, so the names serve directly as column indexes and Eq is
// 5, the last of the six. The loops from Peak to Eq rely on the values being consecutive.
enum PlvColumn { Routing, Channel, Peak, Rms, Filter, Eq };

// Patches the speaker definition before it is installed. Each object or array taken out of the
// JSON is a copy, so every changed level has to be put back into its parent, up to d itself; a
// step left out would silently lose the change.
void threeBandLimiter(QJsonObject &d)
{
    TwoChannelBoxes::twoChannelBoxes(d);
    // Channel 0 at 0 dBu, channel 1 at 20 dBu: the two ends of the voltage conversion.
    QJsonArray components = d["speaker_components"].toArray();
    QJsonObject box = components.at(0).toObject();
    QJsonArray dsps = box["dsps"].toArray();
    QJsonObject dsp = dsps.at(0).toObject();
    QJsonArray channels = dsp["channels"].toArray();
    QJsonObject first = channels.at(0).toObject();
    first["dac_out_dbu"] = 0.0;
    QJsonObject second = channels.at(1).toObject();
    second["dac_out_dbu"] = 20.0;
    channels = QJsonArray{first, second};
    dsp["channels"] = channels;
    // The array is rebuilt with this one DSP, just as the channels above are rebuilt from exactly
    // two, so the definition side has a known number of channels.
    box["dsps"] = QJsonArray{dsp};
    components[0] = box;
    d["speaker_components"] = components;

    QJsonArray limiters = d["limiters"].toArray();
    QJsonObject lim = limiters.at(0).toObject();
    // This is the only EQ in the definition's bands. The viewer shows its type as "Bell", and its
    // frequency of 100 Hz is the reference that a later test departs from.
    const QJsonObject bell{{"type", 4}, {"freq", 100.0}, {"gain", -3.0}, {"q", 1.0}};
    // The thresholds differ, 0 W and 100 W, so the cell text reveals which definition band an
    // active preset band was paired with.
    lim["bands"] = QJsonArray{QJsonObject{{"power_threshold", 0.0}, {"eqs", QJsonArray{bell}}},
                              QJsonObject{{"power_threshold", 100.0}, {"eqs", QJsonArray()}}};
    lim["rms_bands"] = QJsonArray{QJsonObject{
        {"power_threshold", 50.0}, {"timeconstant", 1.0}, {"release_rate", 3.0}, {"eqs", QJsonArray()}}};
    limiters[0] = lim;
    d["limiters"] = limiters;
}

// Returns the first child under the tag whose "active" value is true, in the order of the tree, or
// null if none is active. Callers have to check for null before using it.
Tebik::TreeItem *plvFirstActive(const Tebik::TreeItem *item, const char *tag)
{
    for (Tebik::TreeItem *child : item->children(QString::fromLatin1(tag))) {
        if (child->childValue(QStringLiteral("active")).toBool())
            return child;
    }
    return nullptr;
}

class PresetLimiterViewerModelTest : public BeamProject::World
{
protected:
    void SetUp() override
    {
        // The patched definition must be installed before the system is added, and
        // resetBeamFilters then writes the preset from it. Each test therefore starts with a
        // preset that agrees with the definition apart from rounding.
        installSpeakers(threeBandLimiter);
        system = addBeamSystem();
        ASSERT_TRUE(system);
        system->resetBeamFilters();
        ASSERT_TRUE(system->dspPreset());
        // The wildcard collects every output of the device, here one for each of the two DSP
        // channels. The pointers refer to items inside the system's preset tree, so a test can
        // edit the preset through them.
        outputs = system->dspPreset()->items(Tebik::TIBAList::fromString(QStringLiteral("/device/output[*]")));
        ASSERT_EQ(outputs.size(), 2);
    }

    // Reads the display role. A cell without data turns into an empty string, which is what the
    // tests compare with where nothing should be shown.
    QString cell(int row, int column) const { return model.index(row, column).data().toString(); }

    Tebil::BeamLoudspeakerSystemObject *system = nullptr;
    QList<Tebik::TreeItem *> outputs;
    PresetLimiterViewerModel model;
};

TEST_F(PresetLimiterViewerModelTest, PresetWrittenFromTheDefinitionAgreesButForRoundedVoltages)
{
    // The spy has to exist before setDevice to count its reset. Filling the model must cost
    // exactly one reset, however many cells it has.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setDevice(system);
    EXPECT_EQ(resets.count(), 1);
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 6);

    EXPECT_EQ(cell(0, Routing), QStringLiteral("SC #1: Box (1EL)<br/>DSP #1"));
    EXPECT_EQ(cell(1, Routing), QStringLiteral("SC #1: Box (2EL)<br/>DSP #1"));
    // Bold marks a value that departs from the definition. Only the rounded voltage does so here,
    // and it sits in the Channel column, so the columns from Peak on must be free of bold text.
    for (int row = 0; row < 2; ++row) {
        for (int column = Peak; column <= Eq; ++column)
            EXPECT_FALSE(cell(row, column).contains(QLatin1String("<b>"))) << row << column << cell(row, column).toStdString();
        EXPECT_FALSE(cell(row, Peak).contains(QLatin1String("Size mismatch"))) << row;
    }
    // The preset keeps the output voltage to two decimals: 0 dBu is 0.7746 V and 20 dBu ten times that.
    EXPECT_EQ(cell(0, Channel), QStringLiteral("<ul><li>extgain: 26 dB</li><li><b>maxv: 0.77 (~0.7746) V (RMS)</b></li>"
                                               "<li>delay: 0 samples</li><li>maxw: 400 </li><li>impedance: 8 Ohm</li></ul>"));
    // The value in brackets is the definition's: 20 dBu is 0.7746 V * 10 = 7.746 V, and the preset
    // keeps 7.75.
    EXPECT_TRUE(cell(1, Channel).contains(QLatin1String("<li><b>maxv: 7.75 (~7.746) V (RMS)</b></li>")))
        << cell(1, Channel).toStdString();
    // Only the first band carries an EQ, so the "-- EQ #1" part stands between the two headings
    // and the second band ends after its threshold.
    EXPECT_EQ(cell(0, Peak), QStringLiteral("<h4>Lim #1</h4><ul><li>powerthreshold: 0 W</li></ul>"
                                            "-- EQ #1<ul><li>eqtype: Bell</li><li>frequency: 100 Hz</li><li>quality: 1 </li>"
                                            "<li>gain: -3 dB</li></ul><h4>Lim #2</h4><ul><li>powerthreshold: 100 W</li></ul>"));
    EXPECT_TRUE(cell(0, Rms).contains(QLatin1String("<li>release-rate: 3 dB/s</li>"))) << cell(0, Rms).toStdString();
    // Roles other than the display text give an invalid variant, and so does the vertical header
    // further down.
    EXPECT_EQ(model.data(model.index(0, Channel), Qt::ToolTipRole), QVariant());
    EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("EQ (Biquad)"));
    EXPECT_EQ(model.headerData(0, Qt::Vertical), QVariant());
}

TEST_F(PresetLimiterViewerModelTest, InactiveBandsAreSkippedAndCountsCompared)
{
    // The first band off: one active band against two, numbered 1 and paired with the definition's first.
    outputs.at(0)->children(QStringLiteral("band-peaklimiter")).at(0)->setChildValue(QStringLiteral("active"), false);
    // The band is switched off before the device is set, so the model reads the changed preset on
    // its first fill and needs no reload.
    model.setDevice(system);
    // Pairing goes by position among the active bands, not by slot. The remaining preset band of
    // 100 W is therefore set against the definition's first band of 0 W and shown as "100 (~0)" in
    // bold.
    EXPECT_EQ(cell(0, Peak), QStringLiteral("<h3>Size mismatch!</h3><p>DSD: 2, Preset: 1</p>"
                                            "<h4>Lim #1</h4><ul><li><b>powerthreshold: 100 (~0) W</b></li></ul>"));
    // The change touched output 0 only; the other row still has two bands on both sides.
    EXPECT_FALSE(cell(1, Peak).contains(QLatin1String("Size mismatch")));

    // A band EQ off its definition is flagged too.
    Tebik::TreeItem *bandEq = plvFirstActive(outputs.at(1)->children(QStringLiteral("band-peaklimiter")).at(0), "eq");
    ASSERT_TRUE(bandEq);
    bandEq->setChildValue(QStringLiteral("frequency"), 120.0);
    // The device is still the same one, so the edited preset value reaches the cells through an
    // explicit reload.
    model.reload();
    EXPECT_TRUE(cell(1, Peak).contains(QLatin1String("-- EQ #1<ul><li>eqtype: "))) << cell(1, Peak).toStdString();
    EXPECT_TRUE(cell(1, Peak).contains(QLatin1String("<li><b>frequency: 120 (~100) "))) << cell(1, Peak).toStdString();

    // A second active RMS band has no definition band: shown without references, never bold.
    const QList<Tebik::TreeItem *> rms = outputs.at(1)->children(QStringLiteral("band-rmslimiter"));
    // The second RMS slot exists in the preset although it is inactive, and is switched on by
    // index below. Without this check, at(1) could run past the end of the list.
    ASSERT_GE(rms.size(), 2);
    rms.at(1)->setChildValue(QStringLiteral("active"), true);
    rms.at(1)->setChildValue(QStringLiteral("powerthreshold"), 999.0);
    model.reload();
    const QString rmsCell = cell(1, Rms);
    EXPECT_TRUE(rmsCell.startsWith(QLatin1String("<h3>Size mismatch!</h3><p>DSD: 1, Preset: 2</p>"))) << rmsCell.toStdString();
    // A plain item without a bracketed value: 999 W has nothing to be compared with, so even an
    // odd number is not flagged.
    EXPECT_TRUE(rmsCell.contains(QLatin1String("<h4>Lim #2</h4><ul><li>powerthreshold: 999 "))) << rmsCell.toStdString();
}

TEST(PresetLimiterViewerCompare, RelativeToleranceWithExactZero)
{
    // The tolerance scales with the values, so a difference of 1e-13 around 1.0 passes and 1e-11
    // does not. Against zero there is nothing to scale by: 1e-15 and 0.0 differ in either order,
    // and only two exact zeros are equal. Equal magnitudes of opposite sign differ as well.
    const struct
    {
        double value;
        double reference;
        bool equal;
    } cases[] = {{0.0, 0.0, true},       {0.0, 1e-15, false},      {1e-15, 0.0, false},  {1.0, 1.0 + 1e-13, true},
                 {1.0, 1.0 + 1e-11, false}, {-5.0, -5.0, true},     {-5.0, 5.0, false},   {7.746, 7.746 * (1 + 2e-13), true}};
    for (const auto &c : cases)
        EXPECT_EQ(PresetLimiterViewerModel::nearlyEqual(c.value, c.reference), c.equal) << c.value << " " << c.reference;
}

TEST_F(PresetLimiterViewerModelTest, FiltersAreListedByActivePosition)
{
    Tebik::TreeItem *output = outputs.at(0);
    // Adds filters until there are two or the preset allows no more; the canAddChild condition
    // keeps the loop from running forever where the limit is lower.
    while (output->childCount(QStringLiteral("filter")) < 2 && output->canAddChild(QStringLiteral("filter")))
        output->addChild(QStringLiteral("filter"));
    const QList<Tebik::TreeItem *> filters = output->children(QStringLiteral("filter"));
    ASSERT_FALSE(filters.isEmpty());
    for (Tebik::TreeItem *filter : filters)
        filter->setChildValue(QStringLiteral("active"), false);
    // With all others switched off, the last filter is the only active one. It has to be listed as
    // number 1 although it is not in the first slot, because inactive filters do not use up a
    // number.
    Tebik::TreeItem *shown = filters.last();
    shown->setChildValue(QStringLiteral("active"), true);
    shown->setChildValue(QStringLiteral("frequency"), 250.0);
    model.setDevice(system);
    const QString filterCell = cell(0, Filter);
    EXPECT_TRUE(filterCell.startsWith(QLatin1String("<h4>filter #1</h4><ul><li>filtertype: "))) << filterCell.toStdString();
    EXPECT_FALSE(filterCell.contains(QLatin1String("filter #2")));
    EXPECT_TRUE(filterCell.contains(QLatin1String("<li>frequency: 250 "))) << filterCell.toStdString();
    // Filters are listed without a reference from the definition, so the changed frequency is not
    // marked.
    EXPECT_FALSE(filterCell.contains(QLatin1String("<b>")));
    EXPECT_EQ(cell(1, Filter), QString()) << "no active filter";
    EXPECT_EQ(cell(0, Eq), QString()) << "the beam preset's outputs carry no EQ";
}

TEST_F(PresetLimiterViewerModelTest, ChannelCountMismatchGivesOneRow)
{
    // The preset now has three outputs against the two channels of the definition. Rows can no
    // longer be paired, so the model gives a single row with a message in the first column and
    // nothing in the others.
    system->dspPreset()->setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output"), 3);
    model.setDevice(system);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(cell(0, Routing), QStringLiteral("??? Channel size mismatch: 3 (Preset), 2 (DSD) ???"));
    for (int column = Channel; column <= Eq; ++column)
        EXPECT_EQ(cell(0, column), QString()) << column;
}

TEST_F(PresetLimiterViewerModelTest, NoDeviceOrOtherDevicesShowNoComparison)
{
    model.setDevice(system);
    ASSERT_EQ(model.rowCount(), 2);
    // Setting null after a real device must remove the rows it had, not leave the old comparison
    // standing.
    model.setDevice(nullptr);
    EXPECT_EQ(model.rowCount(), 0);

    installDefinition();
    Tebil::DeviceObject *amp = addDevice(0, QStringLiteral("Amp"),
                                         {{"device_type_id", 65}, {"vendor_id", 4}, {"model_id", 7},
                                          {"user_preset", userPresetXml(0)}});
    ASSERT_TRUE(amp);
    // The amplifier does have a preset, so the message below comes from the kind of device and not
    // from a preset that is absent.
    ASSERT_TRUE(amp->dspPreset());
    model.setDevice(amp);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(cell(0, Routing), QStringLiteral("??? Unexpcted object type ???"));
}

} // namespace
