#pragma once
// A line controller's world: one simulated second-generation amplifier that
// the real device manager finds on loopback UDP (manager on 127.0.0.167, the
// amplifier on .168), the custom-control manager with a device watcher of the
// amplifier, and a preset of the amplifier's type whose input 0 has three EQ
// bands: Bell 100 Hz +6 dB Q 1 and Bell 5 kHz -4 dB Q 2 on, Bell 1 kHz +3 dB
// Q 1 off. The custom controls it installs act on the amplifier's inputs.

#include "hostedampfixture.h"

#include "countingiconprovider.h"
#include "logcapture.h"

#include "tebil/cus/cusconeq.h"
#include "tebil/cus/devicesyncer.h"
#include "tebil/cus/devicewatcher.h"
#include "tebil/cus/submissionmodel.h"
#include "tebik/binpreset/cuscon/cusconeqvalue.h"
#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/preset/signal/biquadparam.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/preseteditorstyle.h"

#include <QPixmap>

#include <QSignalSpy>

#include <cmath>
#include <complex>

namespace LineConTest {

using namespace HostedCus;
using Tebik::CusConCtlType;
using Tebik::TIAddr;
using Tebil::Cus::CusValueAddress;
using Tebil::Cus::DeviceWatcher;
using ZuvTest::waitUntil;

constexpr double Pi = 3.14159265358979323846;

//! One band as the test writes it.
struct Band
{
    double frequency;
    double gain;
    double quality;
    bool active = true;
    int type = 4;
};

//! Positions of the controls of the panel controller.
enum PanelControl { EqIn0 = 0, EqIn1 = 1, LevelIn0 = 2, DelayIn0 = 3 };

inline TIAddr eqAddr(int channel, int band)
{
    return inputAddr(channel).child(QStringLiteral("eq"), band);
}

/*!
 * The magnitude in dB of a Bell band, from its analogue prototype
 * (s^2 + s A/(Q cos w0) + 1) / (s^2 + s/(Q cos w0) + 1), with numerator and
 * denominator exchanged for a cut, mapped by the bilinear transform: the
 * digital response at f is the prototype's at s = j tan(pi f/fs) / tan(pi f0/fs).
 */
inline double bellDb(const Band &band, double sampleRate, double f)
{
    const double theta = Pi * band.frequency / sampleRate;
    const double A = std::pow(10.0, std::abs(band.gain) / 20.0);
    const double damping = 1.0 / (band.quality * std::cos(theta));
    const std::complex<double> s(0.0, std::tan(Pi * f / sampleRate) / std::tan(theta));
    std::complex<double> num = s * s + s * A * damping + 1.0;
    std::complex<double> den = s * s + s * damping + 1.0;
    if (band.gain < 0)
        std::swap(num, den);
    return 20 * std::log10(std::abs(num / den));
}

inline double sumDb(const QList<Band> &bands, double sampleRate, double f)
{
    double db = 0;
    for (const Band &band : bands) {
        if (band.active)
            db += bellDb(band, sampleRate, f);
    }
    return db;
}

inline QVariant gainValue(double dB)
{
    return QVariant::fromValue(Tebik::CusConGainValue{false, dB});
}

inline QVariant eqValue(const QList<Band> &bands)
{
    auto list = std::make_shared<Tebik::CusConEqValue::Bands>();
    for (const Band &b : bands)
        list->push_back({Tebik::BiquadParam{b.frequency, b.type, b.quality, b.gain}, b.active});
    return QVariant::fromValue(Tebik::CusConEqValue(list));
}

//! The icons the line controller's style handed out, for every test of this program.
inline WidgetsTest::ProviderLog &lineConIconLog()
{
    static WidgetsTest::ProviderLog log;
    return log;
}

//! The application's style, applied once for all tests, its icons counted in lineConIconLog().
inline void ensureLineConStyle()
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    if (!style->iconProvider())
        style->applyStyle(QString(), QString(), std::make_unique<WidgetsTest::CountingIconProvider>(&lineConIconLog()));
}

class LineConFixture : public HostedAmpFixture
{
protected:
    LineConFixture()
        : HostedAmpFixture(167, {168})
    {
        ensureLineConStyle();
        // The plot makes one marker per number icon.
        Tebik::PresetEditorStyle &icons = Tebik::PresetEditorStyle::instance();
        if (icons.numberIcons.isEmpty()) {
            for (int i = 0; i < 32; ++i) {
                QPixmap pixmap(24, 24);
                pixmap.fill(QColor::fromHsv(i * 10, 200, 200));
                icons.numberIcons << QIcon(pixmap);
            }
            icons.iconExtent = 14;
            icons.markerExtent = 24;
        }
        preset = Tebil::createDefaultPresetForType(&repository(), amp2TypeId());
        preset->setChildCount(TIAddr{QStringLiteral("device")}, QStringLiteral("input"), 3);
        setOwnBands({{100, 6, 1}, {5000, -4, 2}, {1000, 3, 1, false}});
    }

    static WidgetsTest::ProviderLog &iconLog() { return lineConIconLog(); }

    void SetUp() override
    {
        ASSERT_TRUE(findAll());
        watcher = std::make_unique<DeviceWatcher>(cus.get(), device(0));
    }

    void TearDown() override { watcher.reset(); }

    //! Replaces the bands of input 0.
    void setOwnBands(const QList<Band> &bands)
    {
        preset->setChildCount(inputAddr(0), QStringLiteral("eq"), bands.size());
        for (int i = 0; i < bands.size(); ++i) {
            const TIAddr band = eqAddr(0, i);
            preset->setValue(band.child(QStringLiteral("eqtype")), bands.at(i).type);
            preset->setValue(band.child(QStringLiteral("frequency")), bands.at(i).frequency);
            preset->setValue(band.child(QStringLiteral("gain")), bands.at(i).gain);
            preset->setValue(band.child(QStringLiteral("quality")), bands.at(i).quality);
            preset->setValue(band.child(QStringLiteral("active")), bands.at(i).active);
        }
        ownBands = bands;
    }

    //! A control of the amplifier's input.
    Tebik::CusConCtlDefinition control(const char *name, CusConCtlType type, int input, int eqBands = 0)
    {
        Tebik::CusConCtlDefinition c;
        c.name = name;
        c.type = type;
        c.connections.push_back({amp(0).uniqueId(), inputAddr(input)});
        if (type == CusConCtlType::EqParametric)
            c.defaultValueEq = Tebil::Cus::defaultEqValue(eqBands);
        return c;
    }

    //! Installs the controller on the amplifier and waits until the watcher follows it with its values read.
    void install(const QByteArray &id, std::vector<Tebik::CusConCtlDefinition> controls)
    {
        auto def = std::make_shared<Tebik::CusConDefinition>(QString::fromLatin1(id), QColor(40, 50, 60), id);
        for (Tebik::CusConCtlDefinition &c : controls)
            def->addControl(std::move(c));
        Tebil::Cus::SubmissionModel submission(cus.get(), nullptr);
        QSignalSpy finished(&submission, &Tebil::Cus::SubmissionModel::submissionFinished);
        submission.submitDefinition({device(0)}, def);
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 5000));
        ASSERT_TRUE(awaitSyncer(id, Tebil::Cus::DefinitionState::Complete, 1));
        ASSERT_TRUE(waitUntil([&] { return watcher->watchedIds().contains(id); }, 5000));
        ASSERT_TRUE(waitUntil(
            [&] { return !cus->syncer(id)->valuesOnDevice(device(0)).ctlValues.isEmpty(); }, 5000));
        // A new controller makes the device's others read their values again;
        // a value set while they read would meet the old one as a conflict.
        const QList<QByteArray> ids = watcher->watchedIds();
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const QByteArray &other : ids) {
                    const auto *syncer = cus->syncer(other);
                    if (syncer && syncer->valueState() != Tebil::Cus::ValueState::InSync)
                        return false;
                }
                return true;
            },
            15000));
    }

    /*!
     * The panel: a 2-band EQ on input 0 (Bell 1 kHz +6 dB Q 2, Bell 8 kHz
     * -3 dB Q 1), a 1-band EQ on input 1, a gain and a delay on input 0.
     */
    void installPanel()
    {
        install("panel", {control("EqA", CusConCtlType::EqParametric, 0, 2),
                          control("EqB", CusConCtlType::EqParametric, 1, 1),
                          control("Level", CusConCtlType::Gain, 0), control("Delay", CusConCtlType::Delay, 0)});
        setValue("panel", EqIn0, eqValue(panelBands));
    }

    //! Sets a control's value and waits until the watcher reports it from the device.
    void setValue(const QByteArray &id, int pos, const QVariant &value)
    {
        QSignalSpy reported(watcher.get(), &DeviceWatcher::cusConValuesChanged);
        cus->syncer(id)->setValue(pos, value);
        ASSERT_TRUE(waitUntil(
            [&] {
                for (const QList<QVariant> &args : qAsConst(reported)) {
                    const auto address = args.at(0).value<CusValueAddress>();
                    if (address.cusConId == id && (address.ctlPos == pos || address.ctlPos < 0))
                        return true;
                }
                return false;
            },
            5000));
    }

    const QList<Band> panelBands = {{1000, 6, 2}, {8000, -3, 1}};
    QList<Band> ownBands;
    std::unique_ptr<Tebik::DPreset> preset;
    std::unique_ptr<DeviceWatcher> watcher;
};

} // namespace LineConTest
