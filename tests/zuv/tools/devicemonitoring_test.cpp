// The meter widget on hand-built monitoring data, and the monitoring window
// over a simulated amplifier registered with a real device manager, whose sync
// manager streams monitoring data while the window holds it.
#include "zuv/tools/devicemeterwidget.h"
#include "zuv/tools/simplemonitoringwindow.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/ledindicator.h"
#include "tebik/widgets/plots/levelmeter.h"
#include "tebik/widgets/plots/plotaccessories.h"
#include "tebik/config/defaultpresets.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebil/mock/amp2mockdevice.h"
#include "zuv/tools/designerpresetmodel.h"

#include "logcapture.h"
#include "monitoringpayloads.h"
#include "testdevice.h"
#include "testutil.h"
#include "waituntil.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QtEndian>

#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using Zuv::Mui::DeviceMeterWidget;
using Zuv::Mui::SimpleMonitoringWindow;
using ZuvTest::MonitoringSpec;
using ZuvTest::TestDevice;

namespace {

//! A test device that tells how many connections its signals have.
class CountingDevice : public TestDevice
{
public:
    using TestDevice::TestDevice;
    // receivers() is protected in QObject, so only a subclass can expose the count. It looks the
    // signal up by its signature text, which must match the declared parameter list.
    int monitoringReceivers() const { return receivers(SIGNAL(receivedMonitoringData(Tebik::Device*,Tebik::MonitoringData,int))); }
};

// Built on first use and shared by every test here, so a change one test makes to it is seen by
// the next.
Tebil::DCRUniversal &repository()
{
    static Tebil::DCRUniversal repo;
    return repo;
}

// Builds a raw device data block with only the fields these tests need; all other bytes are zero.
// Numbers are little-endian: type 300 is 0x012C, so bytes 0 and 1 hold 2C 01, and the DSP report
// is expected to print it as 012c after vendor 04.
Tebik::DeviceData::Block block(quint16 type, quint8 count, quint32 firmware = 0x01020304, quint8 vendor = 4)
{
    Tebik::DeviceData::Block b{};
    qToLittleEndian<quint16>(type, b.data());
    qToLittleEndian<quint32>(firmware, b.data() + 4);
    // The number of components the device claims to have, which need not equal the number of
    // blocks it is given. DspReport relies on that difference.
    b[27] = count;
    b[65] = vendor;
    return b;
}

// Emits the device's signal as if data had arrived. The widget handles it before the emit returns,
// so callers can check the meters on the next line without waiting.
void emitData(TestDevice &device, const MonitoringSpec &spec, int component)
{
    Q_EMIT device.receivedMonitoringData(&device, Tebik::MonitoringData(ZuvTest::monitoringPayload(spec)), component);
}

class Meters : public ::testing::Test
{
protected:
    Meters()
        : device(nullptr, Tebik::ConnectionInfo(), 2)
    {
        // Two blocks that each claim two components. The data is in place before setDevice() binds
        // the device, because the tests expect columns 0 and 1 to be visible with no further
        // signal.
        device.data = Tebik::DeviceData({block(300, 2), block(300, 2)});
        widget.setConfigRepo(&repository());
        widget.setDevice(&device);
        // Direct display, so that what a meter shows is what it was given.
        for (int i = 0; i < DeviceMeterWidget::ColumnCount; ++i) {
            for (Tebik::ScaleLevelMeter *m : {widget.outputMeter(i), widget.limiterMeter(i), widget.speakerRmsMeter(i),
                                              widget.psuRmsMeter(i)})
                m->meter()->setMeterMode(0);
        }
        // There is one input meter for the whole device, not one per column, so it is set outside
        // the loop.
        widget.inputMeter()->meter()->setMeterMode(0);
    }

    // Declared before the widget, so it is destroyed after it and the widget never outlives the
    // device it is bound to.
    CountingDevice device;
    DeviceMeterWidget widget;
};

TEST_F(Meters, ColumnsFollowTheComponentCountAndHiddenColumnsStillUpdate)
{
    EXPECT_FALSE(widget.outputMeter(0)->isHidden());
    EXPECT_FALSE(widget.outputMeter(1)->isHidden());
    EXPECT_TRUE(widget.outputMeter(2)->isHidden());
    EXPECT_TRUE(widget.psuRmsMeter(19)->isHidden());
    EXPECT_FALSE(widget.inputMeter()->isHidden());

    ZuvTest::LogCapture log;
    MonitoringSpec spec;
    // The meter shows the loudest channel: 0.5 gives 20 * log10(0.5), about -6.02 dB, whereas the
    // first channel's 0.1 would give -20 dB.
    spec.outputs = {0.1f, 0.5f, 0.5f};
    // The speaker value is a byte scaled to percent, so 255 reads as 100.
    spec.summary->speaker = 255;
    // Component 5 lies beyond the two the device has but still within the meter columns, so it is
    // taken without a log line.
    emitData(device, spec, 5);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_NEAR(widget.outputMeter(5)->displayedValue(), 20 * std::log10(0.5), 1e-4);
    EXPECT_NEAR(widget.speakerRmsMeter(5)->displayedValue(), 100.0, 1e-4);

    // Column 19 is the last, so 20 is the first index out of range. The log was empty up to here,
    // so the warning can only come from this call.
    emitData(device, spec, 20);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Received Tebik::MonitoringData for component out of range: 20")));
}

TEST_F(Meters, ValuesOfAComponent)
{
    MonitoringSpec spec;
    spec.inputs = {0.1f, 1.0f, 1.0f};
    spec.outputs = {0.01f};
    spec.summary->speaker = 0;
    // 51 of 255 is one fifth, hence the expected 20 percent.
    spec.summary->psu = 51;
    // The gains are multiplied together. With this one halved the product is 0.5, which the
    // limiter meter shows as 20 * log10(0.5) = -6.0206 dB.
    spec.summary->gains[2] = 0.5f;
    emitData(device, spec, 1);
    EXPECT_NEAR(widget.inputMeter()->displayedValue(), 0.0, 1e-4);
    EXPECT_NEAR(widget.outputMeter(1)->displayedValue(), -40.0, 1e-3);
    EXPECT_NEAR(widget.limiterMeter(1)->displayedValue(), -6.0206, 1e-3);
    EXPECT_NEAR(widget.speakerRmsMeter(1)->displayedValue(), 0.0, 1e-4);
    EXPECT_NEAR(widget.psuRmsMeter(1)->displayedValue(), 20.0, 1e-4);

    // A gain product that is not positive has no level: the limiter meter keeps what it shows.
    spec.summary->gains[0] = 0.0f;
    emitData(device, spec, 1);
    EXPECT_NEAR(widget.limiterMeter(1)->displayedValue(), -6.0206, 1e-3);
}

TEST_F(Meters, IncompleteDataIsRejectedInOrder)
{
    ZuvTest::LogCapture log;
    // Lacks both the levels and the summary, so the log tells which check comes first: only the
    // missing levels may be reported, and the summary check must not be reached.
    MonitoringSpec noOutputs;
    noOutputs.outputs.clear();
    noOutputs.summary.reset();
    emitData(device, noOutputs, 0);
    EXPECT_TRUE(log.contains(QtWarningMsg,
                             QStringLiteral("Received Tebik::MonitoringData has no input or output levels. Ignoring.")));
    EXPECT_FALSE(log.contains(QtWarningMsg, QStringLiteral("SpeakerSummary")));

    MonitoringSpec noSummary;
    noSummary.summary.reset();
    noSummary.outputs = {1.0f};
    emitData(device, noSummary, 0);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Received Tebik::MonitoringData has no SpeakerSummary extension.")));
    // -60 is the meter's reading before any data. Had the output of 1.0 been applied despite the
    // missing summary, it would read 0 dB.
    EXPECT_NEAR(widget.outputMeter(0)->displayedValue(), -60.0, 1e-4) << "nothing shown";
}

TEST_F(Meters, RebindingKeepsOneConnectionAndANullDeviceDisconnects)
{
    // The fixture has already bound this device. Binding it again must replace the connection; a
    // second one would handle each signal twice and make the receiver count 2.
    widget.setDevice(&device);
    MonitoringSpec spec;
    spec.outputs = {0.5f};
    emitData(device, spec, 0);
    EXPECT_EQ(device.monitoringReceivers(), 1);
    widget.setDevice(nullptr);
    const double shown = widget.outputMeter(0)->displayedValue();
    // Differs from the earlier 0.5 on purpose: if the widget were still connected, the meter would
    // move from about -6 dB to 0 dB.
    spec.outputs = {1.0f};
    emitData(device, spec, 0);
    EXPECT_EQ(widget.outputMeter(0)->displayedValue(), shown);
}

// --- the monitoring window

class Namer : public Zuv::Mui::DeviceModelNamer
{
public:
    // Returns a name containing markup, so that the report shows whether names are escaped. The
    // expectation inside fails whichever test leads the window to ask for a detailed name.
    QString modelName(const Tebik::Device *, bool detailed) const override
    {
        EXPECT_FALSE(detailed);
        return QStringLiteral("DA <b>Four</b>");
    }
};

class Monitoring : public ::testing::Test
{
protected:
    Monitoring()
        : manager(&repository(), QHostAddress(QStringLiteral("127.0.0.242")))
    {
        Tebik::DeviceData data;
        data.append(Tebik::DeviceData::Block{});
        // Low byte of the device type, 176, matching the type id passed to the mock below. Byte 27
        // stays zero, so this device claims no components.
        data.first()[0] = 176;
        data.setName(QStringLiteral("Amp <i>A</i>"));
        const Tebik::DeviceSpecMini typeId(4, Tebik::DeviceTypeId(176), {1});
        device = std::make_unique<Tebil::Amp2MockDevice>(data, &repository(), typeId, 0x5EED0242u);
        const std::unique_ptr<Tebik::DPreset> running = Tebil::createDefaultPresetForType(&repository(), typeId);
        // The live preset is set before the manager gets the device, so the device is complete
        // when syncing can begin.
        device->setLivePreset(*running);
        manager.addDevice(device.get());
        sync = manager.syncManagerFor(device.get());
    }
    // Runs before the members are destroyed, so pulsing stops while the device and the manager
    // both still exist.
    ~Monitoring() override
    {
        if (sync)
            sync->stopPulsing();
    }

    // Declared before the device, so the manager is destroyed last. The sync pointer is obtained
    // from the manager and is not deleted here.
    Tebil::DeviceManager manager;
    std::unique_ptr<Tebil::Amp2MockDevice> device;
    Tebil::SyncManagerBase *sync = nullptr;
    Namer namer;
};

TEST_F(Monitoring, ShowingHoldsMonitoringAndTheMetersGetTheData)
{
    ASSERT_NE(sync, nullptr);
    SimpleMonitoringWindow window(sync, &repository(), &namer);
    // The window title is plain text and keeps the name as it is, while the heading is rich text
    // and needs its angle brackets escaped.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Monitoring: Amp <i>A</i>"));
    EXPECT_EQ(window.heading->text(), QStringLiteral("<h2>Monitoring: Amp &lt;i&gt;A&lt;/i&gt;</h2>"));
    // Constructing the window must not hold the category; the hold follows visibility, being taken
    // on show and released on both hide and close.
    EXPECT_FALSE(sync->isHeld(Tebil::SyncCategory::Monitoring));

    // The spy and the log capture are set up before show(), so that the first data and its warning
    // cannot be missed.
    QSignalSpy data(device.get(), &Tebik::Device::receivedMonitoringData);
    ZuvTest::LogCapture log;
    window.show();
    EXPECT_TRUE(sync->isHeld(Tebil::SyncCategory::Monitoring));
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return data.count() >= 1; }, 10000));
    // The simulated amplifier sends no SpeakerSummary: the meters see the data and turn it down.
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Received Tebik::MonitoringData has no SpeakerSummary extension.")));

    window.hide();
    EXPECT_FALSE(sync->isHeld(Tebil::SyncCategory::Monitoring));
    window.show();
    EXPECT_TRUE(sync->isHeld(Tebil::SyncCategory::Monitoring));
    window.close();
    EXPECT_FALSE(sync->isHeld(Tebil::SyncCategory::Monitoring));
}

TEST_F(Monitoring, LinkStateAndOffline)
{
    SimpleMonitoringWindow window(sync, &repository(), &namer);
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    ASSERT_NE(style, nullptr);
    // The link state at this moment is not fixed by the test, so the expected text is worked out
    // from whatever state the sync manager reports.
    const QString expected = sync->overallLinkState() == Tebil::AbstractSyncManager::InSync ? QStringLiteral("Connected")
        : sync->overallLinkState() == Tebil::AbstractSyncManager::Syncing               ? QStringLiteral("Communicating...")
        : sync->overallLinkState() == Tebil::AbstractSyncManager::OutOfSync ? QStringLiteral("Communication Problems")
                                                                            : QStringLiteral("State Unreadable");
    EXPECT_EQ(window.linkStateDisplay->text(), expected);

    device->setOnline(false);
    EXPECT_EQ(window.linkStateDisplay->text(), QStringLiteral("Offline"));
    EXPECT_EQ(window.linkStateLed->brush().color(), style->meterBackground());
    // Even a connection reported as in sync must not replace the offline text. Calling
    // updateLinkState() directly forces a refresh to prove it.
    sync->setItemState(Tebil::SyncCategory::Connection, Tebil::AbstractSyncManager::InSync);
    window.updateLinkState();
    EXPECT_EQ(window.linkStateDisplay->text(), QStringLiteral("Offline")) << "whatever the link state";
}

// At the window's smallest the link state field still shows each of its texts whole: a line edit cut short
// shows the end of its text, so "Connected" read "onnected".
TEST_F(Monitoring, TheLinkStateIsShownWholeAtTheSmallest)
{
    SimpleMonitoringWindow window(sync, &repository(), &namer);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    struct Case {
        Tebil::AbstractSyncManager::LinkState state;
        bool online;
    };
    // The last case pairs InSync with an offline device, so the text is "Offline" and not
    // "Connected".
    const QList<Case> cases{{Tebil::AbstractSyncManager::Syncing, true},
                            {Tebil::AbstractSyncManager::OutOfSync, true},
                            {Tebil::AbstractSyncManager::InSync, false}};
    QStringList seen;
    for (const Case &c : cases) {
        device->setOnline(c.online);
        sync->setItemState(Tebil::SyncCategory::Connection, c.state);
        window.updateLinkState();
        QLineEdit *edit = window.linkStateDisplay;
        const QString text = edit->text();
        SCOPED_TRACE(text.toStdString());
        seen << text;
        // Done anew for each text, since the smallest size may change with what the window shows.
        window.resize(window.minimumSizeHint());
        // A null receiver delivers the pending layout requests of all widgets, so the field has
        // its final width before it is measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_GE(edit->width(), Tebik::lineEditWidthShowing(edit, text))
            << "window " << window.width() << " px wide";
    }
    // Makes sure each case really produced its text; otherwise the width check could pass on a
    // shorter one.
    EXPECT_EQ(seen, QStringList({QStringLiteral("Communicating..."), QStringLiteral("Communication Problems"),
                                 QStringLiteral("Offline")}));
    window.close();
}

TEST_F(Monitoring, DspReport)
{
    SimpleMonitoringWindow window(sync, &repository(), &namer);
    TestDevice dev(nullptr, Tebik::ConnectionInfo(), 2);
    // Three counts can disagree: the components claimed in byte 27 of a block, the blocks present,
    // and the description entries. Each case sets them separately and lists text the report must
    // and must not contain.
    struct Case {
        const char *what;
        QList<Tebik::DeviceData::Block> blocks;
        int entries;
        QStringList contains;
        QStringList absent;
    };
    // For example, one block claiming two components gives "2 claimed, 1 found" and no DSP list.
    // Firmware words that differ only in the last byte count as inconsistent, and each DSP then
    // shows its own.
    const QList<Case> cases{
        {"consistent", {block(300, 2), block(300, 2)}, 2,
         {"<strong>Device Model</strong>: DA &lt;b&gt;Four&lt;/b&gt;<br/>", "<strong>Firmware</strong>: ",
          "<h3>2 DSPs:</h3><ol><li>0x04:012c:", "</li></ol>"},
         {"inconsistent", ", FW: ", "Mismatch", " ("}},
        {"inconsistent firmware", {block(300, 2, 0x01020304), block(300, 2, 0x01020305)}, 2,
         {"<strong>Firmware</strong>: inconsistent<br/>", ", FW: "},
         {"Mismatch"}},
        {"fewer blocks than claimed", {block(300, 2)}, 1,
         {"<p>Mismatch of component count: 2 claimed, 1 found</p>"},
         {"DSPs:"}},
        {"fewer entries than claimed", {block(300, 2), block(300, 2)}, 1,
         {"<p>Mismatch of component count (2): 2 claimed, 1 found</p>"},
         {"DSPs:"}},
        {"no claim", {block(300, 0)}, 0, {"<strong>Firmware</strong>"}, {"Mismatch", "DSPs:"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dev.data = Tebik::DeviceData(c.blocks);
        // Cleared every round because the entries are appended below; they are left empty, as only
        // their number varies between cases.
        dev.descriptions = QByteArrayList();
        for (int i = 0; i < c.entries; ++i)
            dev.descriptions << QByteArray();
        // The report is built from the device passed in, not from the one the window monitors, so
        // one window serves all cases.
        const QString report = window.dspReport(&dev);
        for (const QString &s : c.contains)
            EXPECT_TRUE(report.contains(s)) << s.toStdString() << " in " << report.toStdString();
        for (const QString &s : c.absent)
            EXPECT_FALSE(report.contains(s)) << s.toStdString() << " in " << report.toStdString();
    }
    EXPECT_EQ(window.dspReport(device.get()).count(QStringLiteral("<li>")), 0) << "claims no components";
}

TEST_F(Monitoring, TheDspReportIsShownWholeBesideTheMeters)
{
    // An amplifier that lists its one DSP, as the demo devices do.
    Tebik::DeviceData data;
    data.append(Tebik::DeviceData::Block{});
    data.first()[0] = 176;
    // Claims one component, which is what makes the report list a DSP, in the singular form "1
    // DSP:".
    data.first()[27] = 1;
    data.setName(QStringLiteral("Amp B"));
    const Tebik::DeviceSpecMini typeId(4, Tebik::DeviceTypeId(176), {1});
    // Has its own unique id, because the fixture's device is registered with the same manager.
    Tebil::Amp2MockDevice listing(data, &repository(), typeId, 0x5EED0243u);
    manager.addDevice(&listing);
    Tebil::SyncManagerBase *listingSync = manager.syncManagerFor(&listing);
    ASSERT_NE(listingSync, nullptr);
    {
        // The window lives in an inner scope so that it is gone before pulsing stops and before
        // the local device it monitors is destroyed.
        SimpleMonitoringWindow window(listingSync, &repository(), &namer);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // As small as the window lets itself be made: the meters give way, the report does not.
        window.resize(window.minimumSizeHint());
        // A shown window lays its widgets out within the resize; what that changes in their size hints comes
        // back as posted layout requests, handled here instead of waited for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTextBrowser *report = window.dspReportDisplay;
        // Checked first, since a report without the DSP list would be shorter and would fit too
        // easily.
        ASSERT_TRUE(report->toPlainText().contains(QStringLiteral("1 DSP:"))) << report->toPlainText().toStdString();
        EXPECT_FALSE(report->verticalScrollBar()->isVisible());
        EXPECT_FALSE(report->horizontalScrollBar()->isVisible());
        // The document height is fractional and the viewport height is whole pixels, so one pixel
        // of rounding is allowed.
        EXPECT_LE(report->document()->size().height(), report->viewport()->height() + 1)
            << "document " << report->document()->size().height() << " in " << report->viewport()->height();
        window.close();
    }
    listingSync->stopPulsing();
}

TEST_F(Monitoring, ReopenedItKeepsTheNarrowerWidthItWasLeftAt)
{
    QSettings().remove(QStringLiteral("monitoringWindowGeometry")); // opened for the first time
    SimpleMonitoringWindow window(sync, &repository(), &namer);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int least = window.minimumSizeHint().width();
    ASSERT_LT(least, window.width()) << "a window that cannot be narrowed shows nothing here";
    // Halfway between the smallest and the current width, for example 600 for 400 and 800, so that
    // neither the minimum nor the opening width can be mistaken for it.
    const int narrower = (least + window.width()) / 2;
    window.resize(narrower, window.height());
    // The window system may apply a resize later, so the new width is awaited before the window is
    // hidden.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return window.width() == narrower; }, 10000));
    window.hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Lets any pending layout request act first, as that could still widen the window after it is
    // shown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(window.width(), narrower);
    window.close();
}

TEST_F(Monitoring, SelfDiagnosticMarksProblems)
{
    SimpleMonitoringWindow window(sync, &repository(), &namer);
    const bool alert = window.diagnosticDisplay->property("isAlert").toBool();
    // Passes for either outcome as long as the two agree: the alert property must be set exactly
    // when the text does not say that there are no errors.
    EXPECT_EQ(alert, !window.diagnosticDisplay->toPlainText().contains(QStringLiteral("reports no errors")));
}

TEST_F(Monitoring, TheSelfDiagnosticSentenceNeverLeavesItsLastWordAloneOnALine)
{
    SimpleMonitoringWindow window(sync, &repository(), &namer);
    // The wrapping rule is tested on the sentence for a device without errors, so an alert text
    // would make the test meaningless.
    ASSERT_FALSE(window.diagnosticDisplay->property("isAlert").toBool());
    QTextDocument *document = window.diagnosticDisplay->document();
    const QFontMetrics metrics(document->defaultFont());
    // Width of the whole sentence on one line; the loop narrows from here in steps of 3 pixels.
    const int widest = metrics.horizontalAdvance(document->toPlainText());
    // Every width at which the sentence wraps, down to a few letters a line.
    const int narrowest = std::max(metrics.horizontalAdvance(QStringLiteral("diagnostic")),
                                   metrics.horizontalAdvance(QStringLiteral("no errors")));
    for (int width = widest; width > narrowest; width -= 3) {
        document->setTextWidth(width);
        document->size(); // lays the text out at that width
        const QTextBlock block = document->firstBlock();
        QTextLayout *layout = block.layout();
        ASSERT_NE(layout, nullptr);
        // At this width the sentence still fits on one line, so there is no last line to judge.
        if (layout->lineCount() < 2)
            continue;
        const QTextLine last = layout->lineAt(layout->lineCount() - 1);
        // Read from the block because toPlainText() turns non-breaking spaces into ordinary ones.
        // Trimming keeps a trailing space from making a lone word look like two.
        const QString line = block.text().mid(last.textStart(), last.textLength()).trimmed();
        EXPECT_TRUE(line.contains(QLatin1Char(' ')) || line.contains(QChar(0x00A0)))
            << "at " << width << " px the last line reads \"" << line.toStdString() << "\"";
    }
}

} // namespace
