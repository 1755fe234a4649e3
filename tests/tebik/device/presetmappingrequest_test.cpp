// The encoder preset mapping as a device reports it.
#include "tebik/device/presets/retrievepresetmappingrequest.h"

#include "tebik/protocol/v2/basicheader.h"

#include "answers.h"
#include "logcapture.h"

using Tebik::AbstractRequest;
using Tebik::PresetMappingEntry;
using Tebik::RetrievePresetMappingRequest;
using ZuvTest::answerPayload;
using ZuvTest::hex;
using ZuvTest::pump;
using ZuvTest::RequestSpy;

namespace {

using PresetMappingRead = ZuvTest::OneComponentFixture;

TEST_F(PresetMappingRead, AskedForWithTheMappingSelector)
{
    // Two components, so that the test shows the read going to each of them with the same payload.
    ZuvTest::TestDevice dev(&communicator, device.connectionInfo(), 2);
    auto *request = started(new RetrievePresetMappingRequest(&dev));
    ASSERT_EQ(communicator.queued.size(), 2);
    for (int c = 0; c < 2; ++c) {
        const auto *h = static_cast<const Tebik::BasicHeader *>(communicator.queued.at(c).header.data());
        EXPECT_EQ(h->type(), 3);
        EXPECT_TRUE(h->testFlag(Tebik::BasicHeader::REQ));
        EXPECT_EQ(h->component(), c);
        // The first byte, 08, is what asks for the mapping. An answer that carries it is refused,
        // as the last row of the next test shows.
        EXPECT_EQ(h->payload(), hex("08 01 00 00"));
    }
    // The read is never answered, so it is ended by hand. The pump lets that take effect while the
    // device still exists.
    request->abort();
    pump();
}

TEST_F(PresetMappingRead, EntriesAreCutFromTheAnswer)
{
    struct Case
    {
        const char *what;
        QByteArray block;
        int finished;
        QList<QByteArray> entries; // each as its 6 bytes
    };
    // The 4 header bytes are skipped and the rest is cut into 6-byte entries. The second row has
    // 18 bytes: 18 - 4 = 14 gives two entries, and the 2 bytes left over are dropped without an
    // error. A header with nothing after it is a valid empty mapping.
    const Case cases[] = {
        {"bare header", hex("00 00 00 00"), 1, {}},
        {"two entries and a remainder", hex("00 00 00 00 03 01 78 56 34 12 04 00 01 00 00 80 ee ee"), 1,
         {hex("03 01 78 56 34 12"), hex("04 00 01 00 00 80")}},
        {"too short for a header", hex("00 00 00"), 0, {}},
        {"mapping flag in the answer", hex("08 00 00 00 03 01 78 56 34 12"), 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        communicator.queued.clear();
        ZuvTest::TestDevice dev(&communicator, device.connectionInfo(), 2);
        auto *request = started(new RetrievePresetMappingRequest(&dev));
        RequestSpy spy(request);
        QList<PresetMappingEntry> entries;
        // The entries are copied inside the handler, because the request may be gone once the
        // event loop has run on.
        QObject::connect(request, &AbstractRequest::finished, [&] { entries = request->entries(); });
        // The first answer decides, whichever component gives it.
        answerPayload(communicator, communicator.queued.at(1), hex("00 00 00 00"), c.block);
        pump();
        EXPECT_EQ(spy.finished, c.finished);
        // Exactly one ending is expected: either finished or a single failure.
        EXPECT_EQ(spy.failed.size(), 1 - c.finished);
        if (c.finished == 0) {
            EXPECT_EQ(spy.failed.value(0), AbstractRequest::Error);
        }
        ASSERT_EQ(entries.size(), c.entries.size());
        for (int i = 0; i < entries.size(); ++i) {
            const QByteArray &e = c.entries.at(i);
            // The bytes are plain char, which may be signed, hence the cast. Byte 0 is the
            // position, byte 1 the bank, and bytes 2 to 5 form a little-endian word: 78 56 34 12
            // reads as 0x12345678.
            EXPECT_EQ(entries.at(i).position, quint8(e.at(0)));
            EXPECT_EQ(entries.at(i).bank, quint8(e.at(1)));
            EXPECT_EQ(quint32(entries.at(i).assignmentWord), qFromLittleEndian<quint32>(e.constData() + 2));
        }
    }
}

} // namespace
