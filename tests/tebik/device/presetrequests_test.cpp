// Reading and writing whole presets: the commands, the images and their trees.
#include "tebik/device/presets/retrievepresetrequest.h"
#include "tebik/device/presets/submitpresetrequest.h"

#include "tebik/binpreset/abstractpresetpreprocessor.h"
#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/presetlookups.h"
#include "tebik/binpreset/preprocessexceptions.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/protocol/v2/basicheader.h"

#include "answers.h"
#include "logcapture.h"

#include <QPointer>

#include <memory>

using Tebik::AbstractRequest;
using Tebik::DeviceCommand;
using Tebik::DPreset;
using Tebik::PresetInfoList;
using Tebik::RetrievePresetRequest;
using Tebik::SubmitPresetRequest;
using ZuvTest::hex;
using ZuvTest::LogCapture;
using ZuvTest::pump;
using ZuvTest::RequestSpy;

namespace {

// A stored amplifier-module preset: its mapper is single-component.
constexpr int ImageType = 6500;

const Tebil::DCRUniversal &repository()
{
    // Built on the first call and then shared by the tests, each of which makes its own converter
    // from this address. Being static, it outlives those converters.
    static const auto repo = std::make_unique<Tebil::DCRUniversal>();
    return *repo;
}

//! The image of the shipped default preset of the type, named so that images can be told apart.
QByteArray defaultImage(const Tebik::BinaryConverter &converter, const QString &name)
{
    const std::unique_ptr<DPreset> preset = repository().createOwnedPreset(ImageType);
    // The name is patched into the finished image and not set in the tree, so images made here
    // differ only by the name given.
    return converter.patchPresetName(converter.treeToBinary(*preset), name);
}

//! Joins parts by name, so that a merge of two can be seen; throws for one named "clash".
class JoiningPreprocessor : public Tebik::AbstractPresetPreprocessor
{
public:
    // Splitting is not needed, since only reads use this class and they call unprocess alone.
    QList<DPreset *> process(const DPreset &, const Tebik::DeviceData &) const override { return {}; }
    DPreset *unprocess(const QList<DPreset *> &parts, const Tebik::DeviceData &) const override
    {
        for (const DPreset *p : parts) {
            if (Tebik::deviceNameOf(*p) == QLatin1String("clash"))
                throw Tebik::PresetUnprocessingError(int(parts.size()), QStringLiteral("parts disagree"));
        }
        // No new preset is made: the result is one of the parts, and for two parts the one that
        // came last. Any other number of parts gives null, which stands for a merge without a
        // result.
        return parts.size() == 2 ? parts.last() : nullptr;
    }
};

class PresetRequests : public ZuvTest::OneComponentFixture
{
protected:
    PresetRequests()
        : converter(Tebik::makeBinaryConverter(&repository()))
    {
        device.setBinaryConverter(converter.get());
    }

    RetrievePresetRequest *retrieve(PresetInfoList::Index index, std::optional<quint8> component = std::nullopt,
                                    bool raw = false)
    {
        return started(new RetrievePresetRequest(&device, index, component, raw));
    }

    std::unique_ptr<Tebik::BinaryConverter> converter;
};

TEST_F(PresetRequests, ReadCommandsCarryUpFlagAndPositionButNoBank)
{
    struct Case
    {
        const char *what;
        PresetInfoList::Index index;
        std::optional<quint8> component;
        QList<int> components;
        QByteArray payload;
    };
    // The first payload byte is the up flag and the third the position: {5, true, 3} becomes 01 00
    // 05 00, with the bank 3 nowhere in it. Without a component the read goes to the device's own,
    // while a component asked for is used as given.
    const Case cases[] = {
        {"bank not sent", {5, true, 3}, std::nullopt, {0}, hex("01 00 05 00")},
        {"live slot", {255, false, 0}, std::nullopt, {0}, hex("00 00 ff 00")},
        {"one component asked", {7, false, 0}, quint8(254), {254}, hex("00 00 07 00")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        communicator.queued.clear();
        RetrievePresetRequest *request = retrieve(c.index, c.component, true);
        ASSERT_EQ(communicator.queued.size(), c.components.size());
        for (int i = 0; i < c.components.size(); ++i) {
            const auto *h = static_cast<const Tebik::BasicHeader *>(communicator.queued.at(i).header.data());
            EXPECT_EQ(h->type(), 6);
            EXPECT_TRUE(h->testFlag(Tebik::BasicHeader::EXP));
            EXPECT_TRUE(h->testFlag(Tebik::BasicHeader::REQ));
            EXPECT_EQ(h->component(), c.components.at(i));
            EXPECT_EQ(h->payload(), c.payload);
        }
        // Nobody answers this read, so it is ended before the next case empties the queue and
        // starts another.
        request->abort();
        pump();
    }
}

TEST_F(PresetRequests, OneComponentGivesOneImageOnePartAndThatPartAsPreset)
{
    const QByteArray image = defaultImage(*converter, QStringLiteral("Front fill"));
    RetrievePresetRequest *request = retrieve({3, false, 0});
    RequestSpy spy(request);
    QList<QByteArray> images;
    QList<DPreset *> parts;
    std::unique_ptr<DPreset> kept;
    QObject::connect(request, &AbstractRequest::finished, [&] {
        images = request->rawImages();
        parts = request->partPresets();
        // The preset belongs to the request and would be deleted with it. Taking it out of the
        // parent chain has to happen in this handler, as the request no longer exists when the
        // checks run.
        kept.reset(request->preset());
        kept->setParent(nullptr);
    });
    ASSERT_EQ(communicator.queued.size(), 1);
    communicator.answer(communicator.queued.first(), 0, image);
    pump();

    ASSERT_EQ(spy.finished, 1);
    EXPECT_EQ(images, QList<QByteArray>{image});
    ASSERT_EQ(parts.size(), 1);
    // With a single component nothing is merged, and the preset is the part itself. This compares
    // addresses, and the part is still alive because it is the object that was kept.
    EXPECT_EQ(kept.get(), parts.first());
    EXPECT_EQ(kept->configTypeId(), ImageType);
    EXPECT_EQ(Tebik::deviceNameOf(*kept), QStringLiteral("Front fill"));
    EXPECT_TRUE(spy.request.isNull()); // gone, the kept preset with it only if not re-parented
}

TEST_F(PresetRequests, RawModeKeepsBytesThatAreNoPreset)
{
    RetrievePresetRequest *request = retrieve({3, false, 0}, std::nullopt, true);
    RequestSpy spy(request);
    QList<QByteArray> images;
    bool noPreset = false;
    bool noParts = false;
    QObject::connect(request, &AbstractRequest::finished, [&] {
        images = request->rawImages();
        noPreset = request->preset() == nullptr;
        noParts = request->partPresets().isEmpty();
    });
    // Without raw mode these bytes would be put through the import and fail there. In raw mode
    // they are handed on as they came, and no tree is built.
    communicator.answer(communicator.queued.first(), 0, QByteArray("not an image"));
    pump();
    EXPECT_EQ(spy.finished, 1);
    EXPECT_EQ(images, QList<QByteArray>{QByteArray("not an image")});
    EXPECT_TRUE(noPreset);
    EXPECT_TRUE(noParts);
}

TEST_F(PresetRequests, ImportAndMergeFailuresFailWithError)
{
    JoiningPreprocessor joining;
    struct Case
    {
        const char *what;
        QByteArrayList images; // one per component
        Tebik::AbstractPresetPreprocessor *preprocessor;
        const char *warning;
    };
    const QByteArray good = defaultImage(*converter, QStringLiteral("Good"));
    const QByteArray clash = defaultImage(*converter, QStringLiteral("clash"));
    // The first row fails at the import, before any merge. The others import well and fail while
    // merging: two parts without a preprocessor set, a throw because of the name "clash", and a
    // null result because the joining class wants exactly two parts.
    const Case cases[] = {
        {"unreadable image", {QByteArray(40, '\x11')}, nullptr, "Failed to import the received preset:"},
        {"two parts for a one-part preprocessor", {good, good}, nullptr, "Failed to re-assemble Preset:"},
        {"parts that cannot be joined", {good, clash}, &joining, "Failed to re-assemble Preset:"},
        {"a merge that yields nothing", {good}, &joining, "Failed to re-assemble Preset:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // One component for each image, so that each queued read can be answered with the image at
        // the same place in the row.
        ZuvTest::TestDevice dev(&communicator, device.connectionInfo(), int(c.images.size()));
        dev.setBinaryConverter(converter.get());
        dev.setPresetPreprocessor(c.preprocessor);
        communicator.queued.clear();
        // Started by hand further down, so that the spy and the log capture are both in place
        // before anything can fail.
        auto *request = new RetrievePresetRequest(&dev, {1, false, 0}, std::nullopt, false);
        RequestSpy spy(request);
        LogCapture log;
        request->start();
        pump();
        ASSERT_EQ(communicator.queued.size(), c.images.size());
        for (int i = 0; i < c.images.size(); ++i)
            communicator.answer(communicator.queued.at(i), 0, c.images.at(i));
        pump();
        EXPECT_EQ(spy.failed, QList<AbstractRequest::FailureReason>{AbstractRequest::Error});
        EXPECT_EQ(spy.finished, 0);
        // All rows end with the same reason, Error, so only the logged text tells whether the
        // import or the merge went wrong.
        EXPECT_TRUE(log.contains(QtWarningMsg, QString::fromLatin1(c.warning))) << log.lines().join('\n').toStdString();
        EXPECT_TRUE(spy.request.isNull());
    }
}

TEST_F(PresetRequests, TwoComponentsAreMergedAfterBothAnswered)
{
    JoiningPreprocessor joining;
    ZuvTest::TestDevice dev(&communicator, device.connectionInfo(), 2);
    dev.setBinaryConverter(converter.get());
    dev.setPresetPreprocessor(&joining);
    auto *request = started(new RetrievePresetRequest(&dev, {1, false, 0}, std::nullopt, false));
    RequestSpy spy(request);
    QString mergedName;
    // The name is read while the request still holds the merged preset.
    QObject::connect(request, &AbstractRequest::finished, [&] { mergedName = Tebik::deviceNameOf(*request->preset()); });
    ASSERT_EQ(communicator.queued.size(), 2);
    // Progress is the mean over the components: (0 + 0.5) / 2 = 0.25.
    communicator.reportProgress(communicator.queued.at(1), 0.5);
    // Component 1 is answered first, to show that one part alone does not end the read and that
    // the order of answers is free.
    communicator.answer(communicator.queued.at(1), 0, defaultImage(*converter, QStringLiteral("second")));
    pump();
    EXPECT_EQ(spy.endings(), 0);
    EXPECT_DOUBLE_EQ(spy.progressed.value(0), 0.25);
    communicator.answer(communicator.queued.at(0), 0, defaultImage(*converter, QStringLiteral("first")));
    pump();
    EXPECT_EQ(spy.finished, 1);
    // The joining class returns the last part. Component 0 answered last, so its image, named
    // "first", is the one that wins.
    EXPECT_EQ(mergedName, QStringLiteral("first")); // the parts in arrival order
}

// --- submission

class PresetSubmission : public PresetRequests
{
protected:
    static QByteArray payloadOf(const DeviceCommand &cmd)
    {
        // The cast is not checked at run time, so this is only for commands whose header really is
        // a BasicHeader.
        return static_cast<const Tebik::BasicHeader *>(cmd.header.data())->payload();
    }
};

TEST_F(PresetSubmission, ImagesGoOneAfterTheOtherToTheirComponents)
{
    const QByteArray first = defaultImage(*converter, QStringLiteral("one"));
    const QByteArray second = defaultImage(*converter, QStringLiteral("two"));
    // The image's place in the list decides its component: the first goes to component 0, the
    // second to component 1.
    auto *request = new SubmitPresetRequest(&device, {first, second}, {9, true, 2});
    request->setFlagByte(0x5A);
    RequestSpy spy(request);
    started(request);

    ASSERT_EQ(communicator.queued.size(), 1);
    // Held as a copy, because the queue grows when the next image is sent and a reference into it
    // could then dangle.
    const DeviceCommand cmd0 = communicator.queued.at(0);
    EXPECT_EQ(cmd0.header->type(), 6);
    EXPECT_EQ(cmd0.header->component(), 0);
    EXPECT_TRUE(cmd0.header->testFlag(Tebik::BasicHeader::EXP));
    // REQ is what sets a read apart from a write. Both use type 6 with EXP set.
    EXPECT_FALSE(cmd0.header->testFlag(Tebik::BasicHeader::REQ));
    EXPECT_TRUE(cmd0.header->isBlockStart());
    // The image follows the size word and the four option bytes.
    EXPECT_EQ(payloadOf(cmd0).mid(4, 4), hex("01 5a 09 02"));
    EXPECT_EQ(cmd0.blockData, first);

    communicator.reportProgress(cmd0, 0.5);
    pump();
    EXPECT_EQ(communicator.queued.size(), 1); // nothing of image 1 before image 0 is answered
    communicator.answer(cmd0);
    pump();
    ASSERT_EQ(communicator.queued.size(), 2);
    const DeviceCommand cmd1 = communicator.queued.at(1);
    EXPECT_EQ(cmd1.header->component(), 1);
    EXPECT_EQ(cmd1.blockData, second);
    for (const double p : {0.0, 0.5, 1.0})
        communicator.reportProgress(cmd1, p);
    pump();
    EXPECT_EQ(spy.endings(), 0);
    communicator.answer(cmd1);
    pump();
    EXPECT_EQ(spy.finished, 1);
    // Each of the two images is worth a half. Half of image 0 gives 0.5 / 2 = 0.25, and image 1 at
    // 0, 0.5 and 1 gives (1 + 0) / 2 = 0.5, then 0.75 and 1.0.
    EXPECT_EQ(spy.progressed, (QList<double>{0.25, 0.5, 0.75, 1.0}));
}

TEST_F(PresetSubmission, EveryFactoryAnswersBeforeTheNextImage)
{
    // Two answers are expected per image when the device has two factories.
    class TwoFactoryDevice : public ZuvTest::TestDevice
    {
    public:
        using ZuvTest::TestDevice::TestDevice;
        // The request sends each image once through each factory in this list, so two factories
        // mean two commands and two answers per image.
        QList<Tebik::AbstractDeviceCommandFactory *> commandFactories() const override
        {
            return {factory(), other.get()};
        }
        // A second factory with its own address, owned by the device. The list above only hands
        // out plain pointers to it.
        std::unique_ptr<Tebik::AbstractDeviceCommandFactory> other{Tebik::createCommandFactory(
            1, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.73"))), 1, 100)};
    } dev(&communicator, device.connectionInfo(), 1);
    auto *request = new SubmitPresetRequest(&dev, {QByteArray("a"), QByteArray("b")}, {1, false, 0});
    RequestSpy spy(request);
    started(request);
    // Both commands carry image 0, one from each factory. Image 1 is not queued yet.
    ASSERT_EQ(communicator.queued.size(), 2);
    // Answered in reverse order, because the request has to count the answers and not rely on
    // which one comes last.
    communicator.answer(communicator.queued.at(1));
    pump();
    EXPECT_EQ(communicator.queued.size(), 2);
    communicator.answer(communicator.queued.at(0));
    pump();
    // Two more commands, both for component 1: the next image goes out through both factories
    // together.
    ASSERT_EQ(communicator.queued.size(), 4);
    EXPECT_EQ(communicator.queued.at(2).header->component(), 1);
    EXPECT_EQ(communicator.queued.at(3).header->component(), 1);
    communicator.answer(communicator.queued.at(2));
    communicator.answer(communicator.queued.at(3));
    pump();
    EXPECT_EQ(spy.finished, 1);
}

TEST_F(PresetSubmission, NoImagesFailLaterWithoutSending)
{
    auto *request = new SubmitPresetRequest(&device, {}, {1, false, 0});
    RequestSpy spy(request);
    request->start();
    EXPECT_EQ(spy.endings(), 0); // never from inside start
    // The failure is delivered through the event loop, so a caller that connects its handlers
    // right after start still hears of it.
    pump();
    EXPECT_EQ(spy.failed, QList<AbstractRequest::FailureReason>{AbstractRequest::Error});
    EXPECT_TRUE(communicator.queued.isEmpty());
}

TEST_F(PresetSubmission, RejectionFailsAndStopsTheRest)
{
    auto *request = new SubmitPresetRequest(&device, {QByteArray("a"), QByteArray("b")}, {1, false, 0});
    RequestSpy spy(request);
    started(request);
    // The device's own error number is passed on in errorCode, and the reason is Rejected, as
    // opposed to the Error used for failures on this side.
    communicator.answerError(communicator.queued.at(0), 4);
    pump();
    EXPECT_EQ(spy.failed, QList<AbstractRequest::FailureReason>{AbstractRequest::Rejected});
    EXPECT_EQ(spy.errorCode, 4u);
    // Image 1 was still waiting for the answer to image 0, so after the rejection it is never
    // sent.
    EXPECT_EQ(communicator.queued.size(), 1);
}

} // namespace
