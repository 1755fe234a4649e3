/*
 * Builds the fixtures for the XW tests on one shared repository. repository() registers the
 * conversions and mappers, and presets are created through it, so a test needs no setup of its
 * own. xwPreset() creates a preset and has fillXwPreset() write values that differ between
 * neighbouring items, so that a mixed-up index or field shows after a round trip. deviceData()
 * supplies the matching device side as a single raw block.
 */
#pragma once

// Shared by the binary converter, preprocessing and XW mapper tests: the real
// repository with this library's conversions registered, and sample presets.

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/presetdescriptionreader.h"
#include "tebik/preset/tree/treeitem.h"

#include <memory>

namespace XwTest {

//! The application's repository over the embedded descriptions.
inline const Tebil::DCRUniversal &repository()
{
    // Built at the first call and shared from then on. The conversions are registered inside the
    // initialiser, ahead of the constructor, so they are in place when the repository is created.
    static const std::unique_ptr<Tebil::DCRUniversal> repo = [] {
        Tebik::registerPresetConversion();
        return std::make_unique<Tebil::DCRUniversal>();
    }();
    // Mappers are looked up at each call; keep ours in place whatever other suites register.
    Tebik::registerXwBinaryMappers();
    return *repo;
}

//! A fresh copy of the shipped XW description, for tests that extend it.
inline std::unique_ptr<Tebik::PresetDescription> loadXwDescription()
{
    repository(); // makes the embedded files available
    // One reader handles both files, base file first, so that what it defines is known when xw.zux
    // is read.
    Tebik::PresetDescriptionReader reader;
    reader.readBaseFile(QStringLiteral(":/zux/system_base.zux"));
    auto description = std::make_unique<Tebik::PresetDescription>();
    reader.readFile(QStringLiteral(":/zux/xw.zux"), *description);
    return description;
}

// Two ramps of length 97 and 5 overlap, so the pattern repeats after 485 taps and a shifted or cut
// vector differs. With scale 0.001, tap 7 is 0.007 - 0.5 = -0.493. A count of zero gives an empty
// vector.
inline Tebik::FloatVector taps(int count, float scale)
{
    Tebik::FloatVector v;
    for (int i = 0; i < count; ++i)
        v.append(scale * float(i % 97) - 0.25f * float(i % 5));
    return v;
}

// Derives all five values from n so that neighbouring filters differ. For n = 3: type code 3,
// 851.5, -7.5, 1.25 and inactive. The modulo keeps the type code within 0 to 10 for any n from 0
// up.
inline void fillEq(Tebik::TreeItem *eq, int n)
{
    eq->setChildBinaryValue(QStringLiteral("eqtype"), n % 11);
    eq->setChildValue(QStringLiteral("frequency"), 100.0 + 250.5 * n);
    eq->setChildValue(QStringLiteral("gain"), -12.0 + 1.5 * n);
    eq->setChildValue(QStringLiteral("quality"), 0.5 + 0.25 * n);
    eq->setChildValue(QStringLiteral("active"), n % 2 == 0);
}

/*!
 * A preset of the XW description with a value off its default in every item
 * the image carries, three hardware inputs and full FIR areas.
 */
inline void fillXwPreset(Tebik::DPreset &preset, int outputs)
{
    using Tebik::TreeItem;
    // The items are addressed by name, so the preset's description must have all the children used
    // below.
    TreeItem *dev = preset.deviceItem();
    dev->setChildValue(QStringLiteral("name"), QStringLiteral("Main hall"));
    dev->setChildBinaryValue(QStringLiteral("samplerate"), 3);
    dev->setChildBinaryValue(QStringLiteral("algorithm-id"), 7);
    dev->setChildBinaryValue(QStringLiteral("algorithm-version"), 3);
    dev->setChildValue(QStringLiteral("beam-blob"), QStringLiteral("tilt=2;spread=30"));
    TreeItem *power = dev->child(QStringLiteral("powerlimiter"));
    power->setChildValue(QStringLiteral("timeconstant"), 30.0);
    power->setChildValue(QStringLiteral("powerthreshold"), 1200.0);
    power->setChildValue(QStringLiteral("active"), true);
    power->setChildValue(QStringLiteral("release-rate"), 12.5);

    // The count comes first, because child() with index 1 or 2 needs the items to exist.
    dev->setChildCount(QStringLiteral("xhardwareinput"), 3);
    // Input 1 stands out on purpose of the pattern: it is inactive and has the switch on, while 0
    // and 2 are the other way round. Input 2 gets gain -6 and code 2 in both binary fields.
    for (int k = 0; k < 3; ++k) {
        TreeItem *hw = dev->child(QStringLiteral("xhardwareinput"), k);
        hw->setChildValue(QStringLiteral("gain"), -3.0 * k);
        hw->setChildBinaryValue(QStringLiteral("xw-inputtype"), k);
        hw->setChildValue(QStringLiteral("active"), k != 1);
        hw->setChildValue(QStringLiteral("aesspdifswitch"), k == 1);
        hw->setChildBinaryValue(QStringLiteral("stereo-channel"), k);
    }

    TreeItem *in = dev->child(QStringLiteral("input"));
    in->setChildValue(QStringLiteral("gain"), -6.5);
    in->setChildValue(QStringLiteral("delay"), 120);
    in->setChildValue(QStringLiteral("mute"), true);
    in->setChildValue(QStringLiteral("phase-inversion"), true);
    in->setChildValue(QStringLiteral("attenuate"), true);
    in->setChildValue(QStringLiteral("pilot-active"), true);
    in->setChildValue(QStringLiteral("pilot-frequency"), 18000.0);
    in->setChildValue(QStringLiteral("pilot-threshold"), -20);
    // The input takes 1024 taps, each output 512.
    in->setChildValue(QStringLiteral("fir"), QVariant::fromValue(taps(1024, 0.001f)));
    // The number of filters is read from the preset rather than set, so the loop follows the
    // description.
    for (int j = 0; j < in->childCount(QStringLiteral("eq")); ++j)
        fillEq(in->child(QStringLiteral("eq"), j), j);

    if (outputs == 0)
        dev->clearChildren(QStringLiteral("output")); // below the description's minimum, as a device may hold
    else
        dev->setChildCount(QStringLiteral("output"), outputs);
    // Values depend on o to tell outputs apart: output 1 is "Out 2" with delay 11, muted, and maxw
    // 801. With no outputs the loop is skipped.
    for (int o = 0; o < outputs; ++o) {
        TreeItem *out = dev->child(QStringLiteral("output"), o);
        out->setChildValue(QStringLiteral("name"), QStringLiteral("Out %1").arg(o + 1));
        out->setChildValue(QStringLiteral("delay"), 10 * o + 1);
        out->setChildValue(QStringLiteral("mute"), o % 2 == 1);
        out->setChildValue(QStringLiteral("impedance"), 8.0);
        out->setChildValue(QStringLiteral("maxw"), 800.0 + o);
        out->setChildValue(QStringLiteral("maxv"), 40.0);
        out->setChildValue(QStringLiteral("extgain"), 26.0);
        // The scale grows with the output, -0.002 for output 0 and -0.006 for output 2, so no two
        // outputs share a FIR.
        out->setChildValue(QStringLiteral("fir"), QVariant::fromValue(taps(512, -0.002f * float(o + 1))));
        // The shift by o makes filter 0 of output 1 equal to filter 1 of output 0, while the same
        // filter position differs from one output to the next.
        for (int j = 0; j < out->childCount(QStringLiteral("eq")); ++j)
            fillEq(out->child(QStringLiteral("eq"), j), j + o);
        // Both bands are written without setting a count, so the description must provide two of
        // each limiter. Their filters use n = 3 and 4 for peak, 5 and 6 for RMS, which keeps the
        // four apart within an output.
        for (int k = 0; k < 2; ++k) {
            TreeItem *peak = out->child(QStringLiteral("band-peaklimiter"), k);
            peak->setChildValue(QStringLiteral("attack-rate"), 50.0 + k);
            peak->setChildValue(QStringLiteral("release-rate"), 2.5 + k);
            peak->setChildValue(QStringLiteral("powerthreshold"), 300.0 + o);
            peak->setChildValue(QStringLiteral("active"), true);
            peak->setChildValue(QStringLiteral("lookahead"), k == 0);
            fillEq(peak->child(QStringLiteral("eq")), 3 + k);
            TreeItem *rms = out->child(QStringLiteral("band-rmslimiter"), k);
            rms->setChildValue(QStringLiteral("timeconstant"), 20.0 + k);
            rms->setChildValue(QStringLiteral("release-rate"), 4.0);
            rms->setChildValue(QStringLiteral("powerthreshold"), 200.0 + o);
            rms->setChildValue(QStringLiteral("active"), k == 1);
            fillEq(rms->child(QStringLiteral("eq")), 5 + k);
        }
    }
}

// outputs may be 0, which leaves a preset without any output. The caller owns the result.
inline std::unique_ptr<Tebik::DPreset> xwPreset(int configType, int outputs)
{
    auto preset = repository().createOwnedPreset(configType);
    fillXwPreset(*preset, outputs);
    return preset;
}

//! Device data of one block: type, claimed component count and name.
inline Tebik::DeviceData deviceData(int deviceType, int components, const QString &name = QStringLiteral("Amp"))
{
    Tebik::DeviceData data(QList<Tebik::DeviceData::Block>{Tebik::DeviceData::Block{}});
    // The block is edited in place inside data, so nothing has to be written back.
    Tebik::DeviceData::Block &block = *data.rawBlock();
    // The type is stored low byte first: 273 is 0x0111, giving 0x11 in byte 0 and 0x01 in byte 1.
    // Two bytes hold types up to 65535.
    block[0] = quint8(deviceType & 0xFF);
    block[1] = quint8(deviceType >> 8);
    // One byte, so counts above 255 would wrap.
    block[27] = quint8(components);
    data.setName(name);
    return data;
}

} // namespace XwTest
