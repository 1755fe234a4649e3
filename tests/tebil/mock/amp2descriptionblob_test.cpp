/*
 * Checks the mock device's initial description blob byte by byte, through the description readers,
 * and after its status entry is replaced. The blob holds entries of 50, 66 and 10 bytes, each
 * opening with a tag byte and its total length, so they start at offsets 0, 50 and 116.
 */
#include "tebil/mock/amp2descriptionblob.h"

#include "tebik/preset/tree/descriptionentry.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/device/devicetypeid.h"

#include "testutil.h"

#include <QtEndian>

using namespace Tebil;

TEST(Amp2DescriptionBlob, HoldsNameStatusAndTag9EntriesInOrder)
{
    const QByteArray blob = amp2InitialDescriptionBlob(0x0B12);
    ASSERT_EQ(blob.size(), 50 + 66 + 10);

    QByteArray name(24, '\0');
    // Overwrites 14 of the 24 bytes, so the zero padding stays. With the little-endian model id
    // the entry adds up to 2 + 24 + 2 + 4 + 18 = 50.
    name.replace(0, 14, "Virtual Device");
    const QByteArray expectedName = QByteArray("\x04\x32", 2) + name + QByteArray("\x12\x0B", 2)
        + QByteArray(4, '\0') + QByteArray(18, '\0');
    EXPECT_EQ(blob.left(50), expectedName);

    QByteArray status(66, '\0');
    status[0] = 5;
    status[1] = 66;
    status[2] = 1;
    EXPECT_EQ(blob.mid(50, 66), status);

    EXPECT_EQ(blob.mid(116), QByteArray("\x09\x0A\x00\x00\x00\x00\x04\x54\x02\x00", 10));
}

TEST(Amp2DescriptionBlob, ModelIdIsReadBackByTheDescriptionReaders)
{
    const QByteArrayList blobs{amp2InitialDescriptionBlob(0xFFFF)};
    EXPECT_EQ(Tebik::DeviceData::componentNameEntryLength(blobs, 0), 50);
    EXPECT_EQ(Tebik::DeviceData::componentNameEntry(blobs, 0).modelName(), QStringLiteral("Virtual Device"));
    EXPECT_EQ(Tebik::DeviceData::componentNameEntry(blobs, 0).modelId(), 0xFFFF);
    EXPECT_EQ(Tebik::descriptionEntryLength(blobs.first(), 5), 66);
    EXPECT_EQ(Tebik::descriptionEntryLength(blobs.first(), 9), 10);
}

TEST(Amp2DescriptionBlob, StatusWordsReplaceInPlace)
{
    QByteArrayList blobs{amp2InitialDescriptionBlob(7)};
    const QByteArray before = blobs.first();
    const std::array<quint64, MockStatusWordCount> words{0x0F, 0x0102030405060708ull, 0, 1ull << 63, 0, 0, 0, 0};
    const QByteArray entry = mockStatusEntry(words);

    Tebik::replaceTag5Entry(blobs, entry);

    const QByteArray &after = blobs.first();
    EXPECT_EQ(after.left(50), before.left(50));
    EXPECT_EQ(after.mid(116), before.mid(116));
    // Word i starts at 52 + 8 * i, past the name entry and the two bytes of tag and length.
    for (int i = 0; i < MockStatusWordCount; ++i)
        EXPECT_EQ(qFromLittleEndian<quint64>(after.constData() + 52 + 8 * i), words[size_t(i)]) << "word " << i;
}
