#include "testutil.h"

#include "tebik/binpreset/inputprioritypilottone.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QtEndian>

namespace {

using namespace Tebik;

class InputPriority : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { sRepo = new Tebil::DCRUniversal; }
    static void TearDownTestSuite()
    {
        delete sRepo;
        sRepo = nullptr;
    }
    static const PresetDescription &description() { return *sRepo->presetDescription(4001); }
    static int binary(const char *tag, double value)
    {
        return description().itemDescription(QLatin1String(tag))->binaryValue(value);
    }

    static Tebil::DCRUniversal *sRepo;
};

Tebil::DCRUniversal *InputPriority::sRepo = nullptr;

TEST_F(InputPriority, EmptyListIsHeadAndZeros)
{
    const QByteArray entry = encodeInputPriorityEntry({});
    EXPECT_EQ(entry, QByteArray::fromHex("0842") + QByteArray(64, '\0'));
    EXPECT_TRUE(decodeInputPriorityEntry(entry).isEmpty());
}

TEST_F(InputPriority, RecordsChooseTheGainItemByInputType)
{
    struct Case
    {
        int inputType;
        const char *gainItem;
    };
    const Case cases[] = {{7, "aes-gain"}, {25, "aes-gain"}, {10, "ultimo-gain"}, {15, "ultimo-gain"},
                          {1, "analog-gain"}, {16, "analog-gain"}};
    for (const Case &c : cases) {
        InputPriorityRecords records;
        appendInputFallbackEntry(records, c.inputType, -3.5, -60.0, description(), 0);
        const QByteArray entry = encodeInputPriorityEntry(records);
        const char *r = entry.constData() + 2;
        EXPECT_EQ(qFromLittleEndian<quint16>(r), quint16(binary(c.gainItem, -3.5))) << c.inputType;
        EXPECT_EQ(qFromLittleEndian<quint16>(r + 2), 1);
        EXPECT_EQ(quint8(r[4]), c.inputType);
        EXPECT_EQ(r[5], 0);
        EXPECT_EQ(qFromLittleEndian<quint16>(r + 6), 10000 - 600); // fallback threshold x10 + 10000
    }
    EXPECT_EQ(binary("aes-gain", -3.5), 1165);
}

TEST_F(InputPriority, NineRecordsKeepTheFirstEightAndDecodeSkipsUnused)
{
    InputPriorityRecords records;
    for (int i = 0; i < 9; ++i)
        appendInputFallbackEntry(records, i + 1, 0.0, 0.0, description(), i == 0 ? 1 : 0);
    const QByteArray entry = encodeInputPriorityEntry(records);
    ASSERT_EQ(entry.size(), 66);
    const InputPriorityRecords decoded = decodeInputPriorityEntry(entry);
    ASSERT_EQ(decoded.size(), 8);
    EXPECT_EQ(decoded.at(0).flags, 3);
    EXPECT_EQ(inputPriorityType(decoded, 7), 8);
    EXPECT_EQ(inputPriorityType(decoded, 8), -1);

    QByteArray gap = entry;
    gap[2 + 2] = 0; // record 0 no longer in use
    const InputPriorityRecords rest = decodeInputPriorityEntry(gap);
    ASSERT_EQ(rest.size(), 7);
    EXPECT_EQ(inputPriorityType(rest, 0), 2);

    EXPECT_TRUE(decodeInputPriorityEntry(entry.left(65)).isEmpty());
}

TEST_F(InputPriority, UnencodableValueThrows)
{
    InputPriorityRecords records;
    EXPECT_THROW(appendInputFallbackEntry(records, 1, 0.0, 0.0, *sRepo->presetDescription(6502), 0), IllegalItemData);
    EXPECT_TRUE(records.isEmpty());
}

TEST_F(InputPriority, PilotToneEntry)
{
    PilotToneRecords records = newPilotToneList();
    ASSERT_EQ(records.size(), 4);
    records[1].flags = 0x80;
    setPilotTone(records, description(), 1, true, 19000.0, -10.0);
    setPilotTone(records, description(), 7, true, 19000.0, -10.0); // outside: no effect
    const QByteArray entry = deviceDataTlv13(records);
    ASSERT_EQ(entry.size(), 18);
    EXPECT_EQ(entry.left(2), QByteArray::fromHex("0d12"));
    EXPECT_EQ(entry.mid(2, 4), QByteArray(4, '\0'));
    EXPECT_EQ(qFromLittleEndian<quint16>(entry.constData() + 6), 38000);
    EXPECT_EQ(quint8(entry.at(8)), 10);
    EXPECT_EQ(quint8(entry.at(9)), 0x81);

    setPilotTone(records, description(), 1, false, 19000.0, -10.9);
    EXPECT_EQ(records.at(1).flags, 0x80);
    EXPECT_EQ(records.at(1).threshold, 10);

    records.append(records.at(1));
    EXPECT_EQ(deviceDataTlv13(records).size(), 18);
}

} // namespace
