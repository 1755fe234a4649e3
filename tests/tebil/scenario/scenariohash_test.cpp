// The scenario hash of a placed loudspeaker system over real listener areas:
// its bytes are checked against a description assembled here byte by byte,
// and what must and must not change it.

#include "loudspeakerworld.h"
#include "rectanglearea.h"

#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/file/scenariohash.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

using Tebil::ListenerObject;
using Tebil::Mom::AreaType;
using Tebil::Mom::ExtendedAreaType;

namespace {

//! Big-endian bytes as a data stream of any version writes them, without using one.
class Bytes
{
public:
    // Each writer appends to data and returns the object, so the order of the chained calls is the
    // order of the bytes that get hashed.
    Bytes &byte(quint8 v)
    {
        data.append(char(v));
        return *this;
    }
    Bytes &int32(qint32 v)
    {
        char b[4];
        qToBigEndian(v, b);
        data.append(b, 4);
        return *this;
    }
    // Copies the double's bit pattern into an integer of the same size so that its bytes can be
    // ordered; no rounding takes place. 1.5 becomes 3F F8 followed by six zero bytes.
    Bytes &real(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        char b[8];
        qToBigEndian(bits, b);
        data.append(b, 8);
        return *this;
    }
    Bytes &point(double x, double y, double z) { return real(x).real(y).real(z); }
    //! Byte length, then UTF-16 big-endian code units.
    Bytes &text(const QString &s)
    {
        // The prefix counts bytes, not characters: "sd.fly" has six code units, so it is written
        // as 12 and then twelve bytes.
        int32(qint32(s.size() * 2));
        for (QChar c : s)
            data.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
        return *this;
    }
    //! Length with the terminating zero, the bytes, the zero.
    Bytes &cString(const char *s)
    {
        // The prefix includes the closing zero: "\nFAIL" has five characters, so 6 is written,
        // then the five bytes and the zero, ten bytes in all.
        const int n = int(std::strlen(s));
        int32(n + 1);
        data.append(s, n).append('\0');
        return *this;
    }
    QByteArray hash() const
    {
        return QCryptographicHash::hash(data, QCryptographicHash::Md5).toBase64(QByteArray::OmitTrailingEquals);
    }

    QByteArray data;
};

// Places one system of two components and three rectangles, one for each role, in a fresh world
// for each test. The expected bytes in the tests repeat the numbers set here, so changing one
// means changing them too.
class ScenarioHash : public LoudspeakerWorld::World
{
protected:
    ScenarioHash()
        : listeners(manager->listenerObjectsModel())
    {
        system = place("line", {{"fly", 0}, {"box", 0}});
        system->setValue(QStringLiteral("ls.pos_x"), 1.5);
        system->setValue(QStringLiteral("ls.pos_y"), -2.0);
        system->setValue(QStringLiteral("ls.pos_z"), 7.25);
        system->setValue(QStringLiteral("ls.dir_phi"), 30.0);
        // Turns only the second component, so that the two differ in their angle as well as in
        // their type.
        system->component(1)->storeMountAngle(2.0);
        front = rectangle(4.0, 1.0, 0.5, 10.0, 8.0, 1.5);
        back = rectangle(16.0, 0.0, 1.0, 6.0, 12.0, 0.0);
        ignored = rectangle(-10.0, 0.0, 0.0, 3.0, 3.0, 0.0);
        // The ids are kept apart from the objects, so a test can still name an area after removing
        // it.
        frontId = front->id();
        backId = back->id();
        ignoredId = ignored->id();
    }

    Tebil::ListenerAreaObject *rectangle(double x, double y, double z, double depth, double width, double rise)
    {
        return ScenarioDbTest::addRectangle(listeners, x, y, z, depth, width, 0.0, rise);
    }
    // The adjustment goes to the front area alone. The map sorts by id, so the order of the
    // entries here has no influence on the hash.
    std::map<qint32, ExtendedAreaType> roles(double adjust = 0.0) const
    {
        return {{frontId, {AreaType::Sound, adjust}},
                {backId, {AreaType::Silence, 0.0}},
                {ignoredId, {AreaType::Ignore, 0.0}}};
    }
    QByteArray hashOf(const std::map<qint32, ExtendedAreaType> &areas)
    {
        return Tebil::scenarioHash(*system, areas, *listeners);
    }

    Tebil::ListenerObjectsModel *listeners;
    Tebil::LoudspeakerSystemObject *system = nullptr;
    Tebil::ListenerAreaObject *front = nullptr;
    Tebil::ListenerAreaObject *back = nullptr;
    Tebil::ListenerAreaObject *ignored = nullptr;
    int frontId = 0;
    int backId = 0;
    int ignoredId = 0;
};

TEST_F(ScenarioHash, IsTheDigestOfTheSystemAndItsAreasInIdOrder)
{
    ASSERT_EQ(system->component(1)->mountAngle(), 2.0);
    // Lies 40 past the id of the rectangle created last, so no object of this world has it, and it
    // sorts behind the real areas.
    const int missing = ignoredId + 40;
    std::map<qint32, ExtendedAreaType> areas = roles(-0.5);
    areas[missing] = {AreaType::Sound, 1.0};
    // A missing area that is to be ignored leaves no trace.
    areas[missing + 1] = {AreaType::Ignore, 0.0};

    Bytes expected;
    // The system comes first, its position and then its direction. Each component follows with a
    // leading byte 10, its mount angle and its type.
    expected.point(1.5, -2.0, 7.25).real(30.0);
    expected.byte(10).real(0.0).text("sd.fly");
    expected.byte(10).real(2.0).text("sd.box");
    expected.byte(10).int32(0).int32(ListenerObject::RectangleArea).point(4.0, 1.0, 0.5);
    // The sound area ends with its adjustment of -0.5. The silence area below ends after its size
    // and writes none.
    expected.int32(1).point(10.0, 8.0, 1.5).real(-0.5);
    expected.byte(10).int32(1).int32(ListenerObject::RectangleArea).point(16.0, 0.0, 1.0);
    expected.int32(1).point(6.0, 12.0, 0.0);
    // An area that can't be found is not skipped: a marker and its id stand in its place, so the
    // hash differs from that of a scenario without it.
    expected.cString("\nFAIL").int32(missing);

    const QByteArray hash = hashOf(areas);
    EXPECT_EQ(hash, expected.hash());
    // An MD5 digest has 16 bytes, which Base64 turns into 22 characters once the two padding signs
    // are left off.
    EXPECT_EQ(hash.size(), 22);
    EXPECT_FALSE(hash.contains('='));

    // The overload that takes a blob must read the same areas and give the same hash as the one
    // that takes the map.
    Tebil::Mom::BeamBlob blob;
    blob.areas = areas;
    EXPECT_EQ(Tebil::scenarioHash(*system, blob, *listeners), hash);
}

TEST_F(ScenarioHash, AListenerPositionIsNoArea)
{
    // The id exists in the model but belongs to a position, so it must be treated just like an id
    // that is not found. The three rectangles are absent from the expected bytes because the map
    // doesn't name them.
    const int seat = listeners->createObject(ListenerObject::Position);
    Bytes expected;
    expected.point(1.5, -2.0, 7.25).real(30.0);
    expected.byte(10).real(0.0).text("sd.fly").byte(10).real(2.0).text("sd.box");
    expected.cString("\nFAIL").int32(seat);
    EXPECT_EQ(hashOf({{seat, {AreaType::Silence, 0.0}}}), expected.hash());
}

TEST_F(ScenarioHash, FollowsWhatTheFiltersDependOnAndNothingElse)
{
    struct Case
    {
        const char *name;
        std::function<void()> change;
        bool changes;
    };
    // The cases run in this order on one world and are not undone. Each must set a value that
    // differs from the current one, as pos_y goes from -2.0 to -2.5, or a case that expects a
    // change would fail.
    const Case cases[] = {
        {"system moved", [&] { system->setValue(QStringLiteral("ls.pos_y"), -2.5); }, true},
        {"system turned", [&] { system->setValue(QStringLiteral("ls.dir_phi"), 31.0); }, true},
        {"component angle", [&] { system->component(1)->storeMountAngle(3.0); }, true},
        {"component type", [&] { system->component(1)->setValue(QStringLiteral("component_type"), "sd.sub"); }, true},
        {"sound area moved", [&] { front->setValue(QStringLiteral("pos_z"), 0.75); }, true},
        {"sound area deeper", [&] { front->setValue(QStringLiteral("rect.pos_x"), 11.0); }, true},
        {"silence area wider", [&] { back->setValue(QStringLiteral("rect.pos_y"), 13.0); }, true},
        {"ignored area moved", [&] { ignored->setValue(QStringLiteral("pos_x"), -12.0); }, false},
        {"ignored area deeper", [&] { ignored->setValue(QStringLiteral("rect.pos_x"), 4.0); }, false},
        {"area renamed", [&] { front->setValue(QStringLiteral("name"), QStringLiteral("Stalls")); }, false},
    };
    for (const Case &c : cases) {
        // Taken anew on each pass, so that a case is measured only against the state the earlier
        // ones left.
        const QByteArray before = hashOf(roles());
        c.change();
        EXPECT_EQ(hashOf(roles()) != before, c.changes) << c.name;
    }
}

TEST_F(ScenarioHash, RolesAndAdjustmentsCountExceptForIgnoredAreas)
{
    const QByteArray base = hashOf(roles());
    // Two scenarios that differ only in an ignored area.
    std::map<qint32, ExtendedAreaType> withoutIgnored = roles();
    withoutIgnored.erase(ignoredId);
    EXPECT_EQ(hashOf(withoutIgnored), base);
    EXPECT_EQ(hashOf({{frontId, {AreaType::Sound, 0.0}}, {backId, {AreaType::Silence, 0.0}}}), base);

    EXPECT_NE(hashOf(roles(0.5)), base);
    // Written bit for bit, 1e-13 would give other bytes than 0.0, so this holds only if such tiny
    // adjustments are levelled before hashing.
    EXPECT_EQ(hashOf(roles(1e-13)), base);
    // A silence area's adjustment plays no part.
    std::map<qint32, ExtendedAreaType> adjustedSilence = roles();
    adjustedSilence[backId].adjust = 3.0;
    EXPECT_EQ(hashOf(adjustedSilence), base);

    // Both areas stay in the hash with the same geometry; only their roles trade places.
    std::map<qint32, ExtendedAreaType> swapped = roles();
    swapped[frontId].type = AreaType::Silence;
    swapped[backId].type = AreaType::Sound;
    EXPECT_NE(hashOf(swapped), base);

    std::map<qint32, ExtendedAreaType> backIgnored = roles();
    backIgnored[backId].type = AreaType::Ignore;
    EXPECT_NE(hashOf(backIgnored), base);
}

TEST_F(ScenarioHash, ADeletedAreaChangesTheHash)
{
    const QByteArray complete = hashOf(roles());
    // The roles still name the removed area by its id, so the hash now describes an area that
    // can't be found. After this only the id is used, not the pointer.
    back->remove();
    ASSERT_LT(listeners->rowOfId(backId), 0);
    EXPECT_NE(hashOf(roles()), complete);
}

} // namespace
