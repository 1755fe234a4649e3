/*
 * Checks how rigging parts are parsed, how two parts are matched for hanging, and how wireframe
 * geometry is read, measured and drawn. The parsing tests pair a JSON part with a zip archive
 * holding its geometry and picture, then run both through parsePart, comparing either the
 * resulting fields or the error message. The lookup tests skip the parser and fill in parts by
 * hand, with connections keyed by the part below and an optional frame. The renderer tests feed
 * short JSON texts to GeomJsonRenderer and compare edges, bounding rectangles and pixels under a
 * fixed side projection.
 */
#include "tebil/speakerdefs/archive/componentheader.h"
#include "tebil/speakerdefs/components/speakercomponentinfo.h"
#include "tebil/speakerdefs/rigging/geomjsonrenderer.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include "tebik/dsp/geometry/planeprojection.h"
#include "tebik/preset/util/exception.h"

#include "archivefixture.h"
#include "logcapture.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QPainter>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <functional>
#include <type_traits>

using Tebil::ComponentHeader;
using Tebil::SpeakerComponentInfo;
using Tebil::RiggingGeometry::Connection;
using Tebil::RiggingGeometry::ConnectionKey;

namespace {

// Encodes a real PNG in memory. The uneven size of 4 by 3 shows that the picture was decoded and
// that width and height were not swapped.
QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QJsonArray vec(double x, double y, double z)
{
    return QJsonArray{x, y, z};
}

// A part with nearly all keys set. is_turned_on_ground is left out, so the default handed to the
// parser decides it. The first and third connections name the same part in two spellings, and the
// load limits 0, 0.5 and -2 cover zero, positive and negative.
QJsonObject part()
{
    return QJsonObject{
        {"name", "Box 12"},
        {"weight", 31.5},
        {"is_hidden_in_parts_list", true},
        {"cabinet", "geo/box.geom"},
        {"picture", "pic/box.png"},
        {"next_pivot", vec(0.1, -0.35, 0.02)},
        {"gravity_centre", vec(0.0, -0.2, 0.1)},
        {"ground_position", vec(0.0, 0.0, -0.4)},
        {"move", vec(1.0, 2.0, 3.0)},
        {"rotate", vec(0.0, 90.0, -45.0)},
        {"connections",
         QJsonArray{
             QJsonObject{{"to", "~.box"}, {"allowed_angles", QJsonArray{0.0, 2.5, 5.0}}, {"load_limit", 0}},
             QJsonObject{{"to", "ab.sub"},
                         {"allowed_angles", QJsonArray{0.0}},
                         {"allowed_angle_names", QJsonArray{"flat"}},
                         {"restrict_to_configuration", "~.grid"},
                         {"shift", vec(0.0, 0.05, 0.0)},
                         {"rear_anchor", vec(0.0, 0.3, 0.0)},
                         {"load_limit", 0.5}},
             QJsonObject{{"to", "ab.box"}, {"allowed_angles", QJsonArray{1.0, 2.0}}, {"load_limit", -2}},
         }},
    };
}

// One upright edge, 0.65 long. The version parameter lets a test produce a file whose format is
// refused.
QByteArray geometry(int version = 1)
{
    return QJsonDocument(QJsonObject{{"format_version", version},
                                     {"edges", QJsonArray{QJsonArray{vec(0, 0, 0), vec(0, 0, 0.65)}}}})
        .toJson();
}

class RiggingPartTest : public ::testing::Test
{
protected:
    // The counter gives each archive its own file name, so a test can build several without
    // overwriting an earlier one.
    QString archive(const QList<ArchiveFixture::Entry> &entries)
    {
        const QString path = mDir.filePath(QStringLiteral("def%1.tvsd").arg(mCount++));
        ArchiveFixture::writeZip(path, entries);
        return path;
    }
    QString standardArchive()
    {
        return archive({{"geo/box.geom", geometry()}, {"pic/box.png", pngBytes()}});
    }
    // The location passed along with the JSON is what error messages print as $.frames[0]. The
    // "ab" argument is the system id that replaces "~" in part ids, and turned is the fallback for
    // a missing is_turned_on_ground.
    static SpeakerComponentInfo parse(const QJsonObject &json, const QString &archivePath, bool turned = true)
    {
        return Tebil::RiggingGeometry::parsePart(Tebik::JsonObjectJP{json, {"speaker_library", {"frames", 0}}}, "ab",
                                                 "ab.box", archivePath, turned);
    }
    // Returns the message of a Tebik exception so that it can be searched. If nothing is thrown,
    // the fixed text matches none of the expected fragments and the check fails; other exception
    // types pass through and fail the test.
    static QString failure(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const Tebik::Exception &e) {
            return e.message();
        }
        return QStringLiteral("no exception");
    }

    QTemporaryDir mDir;
    int mCount = 0;
};

} // namespace

TEST_F(RiggingPartTest, PicturesAreImagesThatPoolThreadsMayReadAndCopy)
{
    // System data travels into pool threads; a pixmap may only live in the GUI thread.
    static_assert(std::is_same_v<decltype(SpeakerComponentInfo::pictureImage), QImage>);
    const QString path = standardArchive();
    ZuvTest::LogCapture log;
    // The path is captured by value, so the task does not depend on a local variable of this
    // thread. parse is static and needs no fixture object.
    QFuture<SpeakerComponentInfo> read = QtConcurrent::run([path] { return parse(part(), path, false); });
    read.waitForFinished();
    const SpeakerComponentInfo info = read.result();
    EXPECT_EQ(info.pictureImage.size(), QSize(4, 3));
    // Capturing info copies it once into the task, and the task copies it again on the pool
    // thread.
    QFuture<QSize> copied = QtConcurrent::run([info] {
        const SpeakerComponentInfo copy = info;
        return copy.pictureImage.size();
    });
    copied.waitForFinished();
    EXPECT_EQ(copied.result(), QSize(4, 3));
    // Qt logs a warning that names QPixmap when one is used outside the GUI thread, so a pixmap
    // used on the way would be caught here.
    EXPECT_FALSE(log.contains(QtWarningMsg, QStringLiteral("QPixmap"))) << log.lines().join('\n').toStdString();
}

TEST_F(RiggingPartTest, ReadsEveryKeyAndItsArchiveEntries)
{
    const SpeakerComponentInfo info = parse(part(), standardArchive(), false);
    EXPECT_EQ(info.id, "ab.box");
    EXPECT_EQ(info.name, "Box 12");
    EXPECT_EQ(info.weight, 31.5);
    // The key is absent from part(), so this is the false passed to parse.
    EXPECT_FALSE(info.is_turned_on_ground);
    EXPECT_TRUE(info.is_hidden_in_parts_list);
    EXPECT_EQ(info.next_pivot, (SpeakerComponentInfo::Vec3{0.1, -0.35, 0.02}));
    EXPECT_EQ(info.gravity_centre, (SpeakerComponentInfo::Vec3{0.0, -0.2, 0.1}));
    EXPECT_EQ(info.ground_position, (SpeakerComponentInfo::Vec3{0.0, 0.0, -0.4}));
    EXPECT_EQ(info.move, (SpeakerComponentInfo::Vec3{1.0, 2.0, 3.0}));
    EXPECT_EQ(info.rotate, (SpeakerComponentInfo::Vec3{0.0, 90.0, -45.0}));
    ASSERT_TRUE(info.geometry);
    ASSERT_EQ(info.geometry->edges().size(), 1);
    // QVector3D stores floats, so the double 0.65 from the JSON has to be compared as 0.65f.
    EXPECT_EQ(info.geometry->edges()[0].second, QVector3D(0.0f, 0.0f, 0.65f));
    EXPECT_FALSE(info.pictureImage.isNull());
    EXPECT_EQ(info.pictureImage.size(), QSize(4, 3));
    EXPECT_EQ(info.referencedFiles(), (QStringList{"geo/box.geom", "pic/box.png"}));
    // The extent of this part is the length of next_pivot, about 0.365. The comparison is exact,
    // so the expected value is computed in float and widened afterwards; a calculation in double
    // would differ in the last digits.
    EXPECT_EQ(info.extent(), static_cast<double>(std::hypot(0.1f, -0.35f, 0.02f)));

    // "~.box" and "ab.box" are one key: the later entry wins.
    ASSERT_EQ(info.connections.size(), 2);
    // The second half of the key is the frame the connection is restricted to, empty when it holds
    // for all frames. The surviving entry has the load limit -2, which is read as no limit.
    const Connection box = info.connections.value(ConnectionKey{"ab.box", ""});
    EXPECT_EQ(box.allowed_angles, (QList<double>{1.0, 2.0}));
    EXPECT_FALSE(box.load_limit.has_value());
    // "~" is replaced in restrict_to_configuration as well, so "~.grid" is stored as "ab.grid".
    const Connection sub = info.connections.value(ConnectionKey{"ab.sub", "ab.grid"});
    EXPECT_EQ(sub.allowed_angle_names, QStringList{"flat"});
    EXPECT_EQ(sub.load_limit, std::optional<double>(0.5));
    EXPECT_EQ(sub.shift, (SpeakerComponentInfo::Vec3{0.0, 0.05, 0.0}));
    EXPECT_EQ(sub.rear_anchor, (SpeakerComponentInfo::Vec3{0.0, 0.3, 0.0}));

    // The caller's default applies only when the key is missing.
    EXPECT_TRUE(parse(part(), standardArchive(), true).is_turned_on_ground);
    QJsonObject turned = part();
    // An explicit false must win over the caller's true.
    turned["is_turned_on_ground"] = false;
    EXPECT_FALSE(parse(turned, standardArchive(), true).is_turned_on_ground);
}

TEST_F(RiggingPartTest, LoadLimitsAboveZeroOnly)
{
    // Zero and negative numbers mean the same as a missing key: no limit, not a limit of zero. The
    // null value in the last case stands for leaving the key out.
    const struct
    {
        QJsonValue value;
        std::optional<double> expected;
    } cases[] = {{0, std::nullopt}, {-2, std::nullopt}, {0.5, 0.5}, {QJsonValue(), std::nullopt}};
    for (const auto &c : cases) {
        // An empty angle list is accepted; the key itself is required.
        QJsonObject json{{"to", "x"}, {"allowed_angles", QJsonArray{}}};
        if (!c.value.isNull())
            json["load_limit"] = c.value;
        const auto parsed = Tebil::RiggingGeometry::parseConnection(Tebik::JsonObjectJP{json, {"f", {}}}, "ab");
        EXPECT_EQ(parsed.second.load_limit, c.expected) << c.value.toDouble();
    }
}

TEST_F(RiggingPartTest, OptionalVectorsOfWrongLengthAndMissingPictureFallBack)
{
    QJsonObject json = part();
    // Two numbers instead of three give the zero vector here, whereas next_pivot of the same
    // length is an error in the test further down.
    json["gravity_centre"] = QJsonArray{1.0, 2.0};
    json.remove("picture");
    json.remove("connections");
    json.remove("rotate");
    // The archive holds no picture, which is fine because the part no longer names one.
    const SpeakerComponentInfo info = parse(json, archive({{"geo/box.geom", geometry()}}));
    EXPECT_EQ(info.gravity_centre, (SpeakerComponentInfo::Vec3{0, 0, 0}));
    EXPECT_EQ(info.rotate, (SpeakerComponentInfo::Vec3{0, 0, 0}));
    EXPECT_TRUE(info.pictureImage.isNull());
    EXPECT_TRUE(info.connections.isEmpty());
    EXPECT_EQ(info.referencedFiles(), QStringList{"geo/box.geom"});

    // A picture that does not decode is no error.
    const SpeakerComponentInfo broken =
        parse(part(), archive({{"geo/box.geom", geometry()}, {"pic/box.png", pngBytes().left(30)}}));
    // Thirty bytes end inside the PNG header, so nothing can be decoded. The entry itself exists,
    // so the part still loads and both file names stay listed.
    EXPECT_TRUE(broken.pictureImage.isNull());
    EXPECT_EQ(broken.referencedFiles().size(), 2);
}

TEST_F(RiggingPartTest, MalformedPartsFailWithTheirPlaceAndReason)
{
    // Replaces the whole list with a single connection, so its errors are reported at
    // connections[0].
    const auto connection = [](const QJsonObject &c) {
        QJsonObject json = part();
        json["connections"] = QJsonArray{c};
        return json;
    };
    // Three angles, so that the case with two names has a mismatch in size.
    const QJsonObject goodConnection{{"to", "x"}, {"allowed_angles", QJsonArray{0.0, 1.0, 2.0}}};
    // Works on a copy of the object. An undefined value removes the key, which is how the cases
    // express a missing one.
    const auto with = [](QJsonObject json, const QString &key, const QJsonValue &v) {
        if (v.isUndefined())
            json.remove(key);
        else
            json[key] = v;
        return json;
    };
    // Each expected text is a fragment of the message. Where it starts with a path such as
    // $.frames[0].name, the reported place is checked along with the reason.
    const struct
    {
        const char *what;
        QJsonObject json;
        QString expected;
    } cases[] = {
        {"name", with(part(), "name", 5), "$.frames[0].name\": Expected a string."},
        {"weight", with(part(), "weight", "heavy"), "$.frames[0].weight\": Expected a number."},
        {"cabinet", with(part(), "cabinet", QJsonValue::Undefined), "$.frames[0].cabinet\": Expected a string."},
        {"flag", with(part(), "is_turned_on_ground", "yes"), "Expected a boolean."},
        {"next_pivot", with(part(), "next_pivot", QJsonArray{1.0, 2.0}), "Expecting an array with 3 coordinates."},
        {"next_pivot missing", with(part(), "next_pivot", QJsonValue::Undefined), "Expected an array."},
        {"gravity_centre", with(part(), "gravity_centre", 3), "$.frames[0].gravity_centre\": Expected an array."},
        {"rotate", with(part(), "rotate", "x"), "$.frames[0].rotate\": Expected an array."},
        {"connections", with(part(), "connections", QJsonArray{1}), "Expected an array of objects."},
        {"connections object", with(part(), "connections", QJsonObject{}), "connections\": Expected an array."},
        {"to", connection(with(goodConnection, "to", QJsonValue::Undefined)),
         "$.frames[0].connections[0].to\": Expected a string."},
        {"angles", connection(with(goodConnection, "allowed_angles", QJsonArray{"a"})), "Expected an array of numbers."},
        {"angle names", connection(with(goodConnection, "allowed_angle_names", QJsonArray{"a", "b"})),
         "allowed_angle_names\": Size needs to match allowed_angles"},
        {"shift", connection(with(goodConnection, "shift", true)), "shift\": Expected an array."},
    };
    // One intact archive serves all the cases, since they differ in their JSON alone.
    const QString path = standardArchive();
    // The second call to failure belongs to the streamed message and runs only when the check has
    // failed.
    for (const auto &c : cases)
        EXPECT_TRUE(failure([&] { parse(c.json, path); }).contains(c.expected))
            << c.what << ": " << failure([&] { parse(c.json, path); }).toStdString();

    // Archive entries.
    EXPECT_TRUE(failure([&] { parse(part(), archive({{"pic/box.png", pngBytes()}})); }).contains("cannot be opened"));
    // A picture that is named but absent from the archive is an error, unlike one that is present
    // and cannot be decoded.
    EXPECT_TRUE(failure([&] { parse(part(), archive({{"geo/box.geom", geometry()}})); }).contains("pic/box.png"));
    // For a fault inside an archive entry the message gives the entry name, then "::" and the path
    // within that entry's JSON.
    EXPECT_TRUE(failure([&] { parse(part(), archive({{"geo/box.geom", geometry(2)}, {"pic/box.png", pngBytes()}})); })
                    .contains("geo/box.geom::$.format_version\": Unsupported version: 2"));
    // Valid JSON with an array at the top level is refused too.
    EXPECT_TRUE(failure([&] { parse(part(), archive({{"geo/box.geom", "[1]"}, {"pic/box.png", pngBytes()}})); })
                    .contains("File is not a JSON object."));
}

namespace {

// Fills in a part without the parser. Nothing expands "~" here, so ids must be written out in
// full.
SpeakerComponentInfo partWith(const QString &id, QList<std::pair<ConnectionKey, Connection>> connections = {})
{
    SpeakerComponentInfo info;
    info.id = id;
    for (const auto &c : connections)
        info.connections.insert(c.first, c.second);
    return info;
}

Connection angles(QList<double> a)
{
    Connection c;
    c.allowed_angles = std::move(a);
    return c;
}

// A frame that is known by its id and kind. Lookups go by the id, while pivotPosition depends on
// the kind.
ComponentHeader frame(const QString &id, int kind = 0)
{
    return ComponentHeader(kind, partWith(id));
}

} // namespace

TEST(RiggingLookup, FrameEntryOverridesTheGeneralOne)
{
    // "d.x" has a general entry and one restricted to the frame "d.f"; "e.y" has a general entry
    // only.
    const SpeakerComponentInfo upper =
        partWith("d.top", {{{"d.x", ""}, angles({0.0, -2.5})}, {{"d.x", "d.f"}, angles({7.5})}, {{"e.y", ""}, angles({1})}});
    const SpeakerComponentInfo x = partWith("d.x");
    // Under "d.f" the restricted entry replaces the general one completely: the result is 7.5
    // alone, not a merged list. Another frame, or a default header, falls back to the general
    // entry.
    EXPECT_EQ(Tebil::RiggingGeometry::lookup(upper, x, frame("d.f")).allowed_angles, QList<double>{7.5});
    EXPECT_EQ(Tebil::RiggingGeometry::lookup(upper, x, frame("d.g")).allowed_angles, (QList<double>{0.0, -2.5}));
    EXPECT_EQ(Tebil::RiggingGeometry::lookup(upper, x, ComponentHeader()).allowed_angles, (QList<double>{0.0, -2.5}));
    // A pair without an entry gives a default Connection and no error. Callers recognise it by the
    // empty angle list.
    const Connection none = Tebil::RiggingGeometry::lookup(upper, partWith("d.z"), frame("d.f"));
    EXPECT_TRUE(none.allowed_angles.isEmpty());
    EXPECT_FALSE(none.load_limit.has_value());
    EXPECT_EQ(none.shift, (SpeakerComponentInfo::Vec3{0, 0, 0}));

    // Map order, repeats kept, only candidate ids, restrictions to other frames skipped.
    const QStringList ids{"d.x", "d.f"};
    // Both entries for "d.x" apply under "d.f", so the id appears twice. "e.y" is left out because
    // it is not among the candidates, and "d.f" because no connection leads to it.
    EXPECT_EQ(upper.compatibleParts(ids, frame("d.f")), (QStringList{"d.x", "d.x"}));
    // With "d.g" the entry restricted to "d.f" drops out, which leaves "d.x" once.
    EXPECT_EQ(upper.compatibleParts(ids, frame("d.g")), QStringList{"d.x"});
    EXPECT_EQ(upper.compatibleParts(QStringList{"d.x", "e.y"}, frame("d.g")), (QStringList{"d.x", "e.y"}));
    EXPECT_TRUE(partWith("d.solo").compatibleParts(ids, frame("d.f")).isEmpty());
    // The overload that takes a system description finds no candidates in an empty one.
    EXPECT_TRUE(upper.compatibleParts(Tebil::SpeakerSystemDescription(), frame("d.f")).isEmpty());

    // Copies share the connections until one is written.
    const SpeakerComponentInfo copy = upper;
    EXPECT_TRUE(copy.connections.isSharedWith(upper.connections));
}

TEST(RiggingLookup, AngleNamesComeFromTheDefinitionOrTheLocale)
{
    // The default locale belongs to the whole process. It is kept here and put back at the end, or
    // later tests would format numbers in German.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Connection named = angles({0.0, 5.0});
    named.allowed_angle_names = QStringList{"flat", "five"};
    const SpeakerComponentInfo upper = partWith("d.top", {{{"d.x", ""}, angles({0.0, -2.5, 7.5})}, {{"d.n", ""}, named}});
    // Given as a code point, so the comparison does not depend on the encoding of the source file.
    const QChar degree(0x00B0);
    // Without names in the definition, each angle is written with one decimal and a degree sign: 0
    // becomes "0.0°".
    EXPECT_EQ(Tebil::RiggingGeometry::allowedAngleNames(upper, partWith("d.x"), ComponentHeader()),
              (QStringList{QString("0.0") + degree, QString("-2.5") + degree, QString("7.5") + degree}));
    EXPECT_EQ(Tebil::RiggingGeometry::allowedAngleNames(upper, partWith("d.n"), ComponentHeader()),
              (QStringList{"flat", "five"}));
    EXPECT_TRUE(Tebil::RiggingGeometry::allowedAngleNames(upper, partWith("d.q"), ComponentHeader()).isEmpty());
    // The same part now gives a decimal comma, so the names are formatted at each call and follow
    // the current default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Tebil::RiggingGeometry::allowedAngleNames(upper, partWith("d.x"), ComponentHeader()).at(1),
              QString("-2,5") + degree);
    QLocale::setDefault(saved);
}

TEST(RiggingLookup, PivotPositionAddsTheShiftAndTurnsOnGroundFrames)
{
    Connection shifted = angles({0.0});
    // Added to next_pivot this gives (1 + 0.5, 2 + 0.25, 3 - 1) = (1.5, 2.25, 2).
    shifted.shift = {0.5, 0.25, -1.0};
    SpeakerComponentInfo upper = partWith("d.top", {{{"d.x", ""}, shifted}});
    upper.next_pivot = {1.0, 2.0, 3.0};
    const SpeakerComponentInfo x = partWith("d.x");
    // Kinds 0 and 2 return the plain sum. Kind 1 negates y and z, and x as well when the part is
    // not turned on the ground: (1.5, 2.25, 2) becomes (-1.5, -2.25, -2).
    const struct
    {
        int kind;
        bool turned;
        SpeakerComponentInfo::Vec3 expected;
    } cases[] = {
        {0, true, {1.5, 2.25, 2.0}},
        {2, false, {1.5, 2.25, 2.0}},
        {1, true, {1.5, -2.25, -2.0}},
        {1, false, {-1.5, -2.25, -2.0}},
    };
    for (const auto &c : cases) {
        // The flag is read on each call, so one part can serve all four cases.
        upper.is_turned_on_ground = c.turned;
        EXPECT_EQ(upper.pivotPosition(x, frame("d.f", c.kind)), c.expected) << c.kind << " " << c.turned;
    }
    // Without a connection only next_pivot counts.
    EXPECT_EQ(upper.pivotPosition(partWith("d.other"), frame("d.f", 0)), (SpeakerComponentInfo::Vec3{1.0, 2.0, 3.0}));
}

TEST(GeomJsonRenderer, ReadsEdgesAndRejectsMalformedOnes)
{
    // The name given to the parser comes back as the prefix of error messages, as in
    // "a.geom::$.format_version".
    const auto read = [](const QByteArray &json) {
        return Tebil::GeomJsonRenderer(Tebik::parseJsonObject(json, "a.geom"));
    };
    EXPECT_TRUE(read(R"({"format_version":1,"edges":[]})").edges().isEmpty());
    const Tebil::GeomJsonRenderer two(Tebik::parseJsonObject(
        R"({"format_version":1,"edges":[[[1,"a",3],[0,0,0.65]],[[4,5,6],[7,8,9]]],"other":1})", "a.geom"));
    ASSERT_EQ(two.edges().size(), 2);
    // The coordinate "a" is not a number and is read as 0. A point of the wrong length is an
    // error, but a wrong type inside it is not. The unknown key "other" is ignored.
    EXPECT_EQ(two.edges()[0].first, QVector3D(1, 0, 3));
    EXPECT_EQ(two.edges()[1].second, QVector3D(7, 8, 9));

    // An edge needs exactly two points of three coordinates each. A missing edges key is an error,
    // although an empty list is valid.
    const struct
    {
        QByteArray json;
        QString expected;
    } cases[] = {
        {R"({"format_version":2,"edges":[]})", "a.geom::$.format_version\": Unsupported version: 2"},
        {R"({"edges":[]})", "format_version\": Expected an integer."},
        {R"({"format_version":1})", "edges\": Expected an array."},
        {R"({"format_version":1,"edges":[1]})", "Expected an array of arrays."},
        {R"({"format_version":1,"edges":[[[0,0,0],[1,1,1],[2,2,2]]]})", "edges[0]\": edge has 3 elements (needs 2)"},
        {R"({"format_version":1,"edges":[[[0,0,0]]]})", "edge has 1 elements (needs 2)"},
        {R"({"format_version":1,"edges":[[[0,0,0],[1,2]]]})", "Expecting an array with 3 coordinates."},
        {R"({"format_version":1,"edges":[[[0,0,0],5]]})", "Expected an array of arrays."},
    };
    for (const auto &c : cases) {
        // Stays as it is when nothing is thrown, so a text that is wrongly accepted fails the
        // check below with a readable message.
        QString message = "no exception";
        try {
            // The result is dropped; parsing and validation both happen before the constructor
            // returns.
            read(c.json);
        } catch (const Tebik::ConfigurationErrorJP &e) {
            message = e.message();
        }
        EXPECT_TRUE(message.contains(c.expected)) << c.json.toStdString() << ": " << message.toStdString();
    }
}

namespace {

// Wraps a bare list of edges into a complete document of format version 1, so the tests below
// spell out coordinates alone.
Tebil::GeomJsonRenderer outline(const QByteArray &edges)
{
    return Tebil::GeomJsonRenderer(
        Tebik::parseJsonObject(R"({"format_version":1,"edges":)" + edges + "}", QStringLiteral("a.geom")));
}

// Side view: x to the right, z downwards on the screen.
const Tebik::PlaneProjection side(QVector3D(1, 0, 0), QVector3D(0, 0, -1));

} // namespace

TEST(GeomJsonRenderer, PlaneProjectionTakesBothAxisProducts)
{
    // Axes that are neither of unit length nor at right angles show that plain dot products are
    // taken: x = 3*1 + 4*2 = 11 and y = 4*0.5 - 5 = -3.
    const Tebik::PlaneProjection p(QVector3D(1, 2, 0), QVector3D(0, 0.5f, -1));
    EXPECT_EQ(p.project(QVector3D(3, 4, 5)), QPointF(11, -3));
}

TEST(GeomJsonRenderer, BoundingRectEnclosesEveryProjectedEdge)
{
    // No edges give a null rectangle, so callers have to handle that before they scale to its
    // size.
    EXPECT_TRUE(outline("[]").boundingRect(side).isNull());

    // The end lies left of and above the start.
    const QRectF one = outline("[[[2,7,1],[0.5,-3,4]]]").boundingRect(side);
    // The points project to (2, -1) and (0.5, -4), because y is dropped and z changes sign. The
    // corners must be sorted: a rectangle taken straight from start to end would have width -1.5
    // and height -3.
    EXPECT_EQ(one, QRectF(QPointF(0.5, -4), QPointF(2, -1)));
    EXPECT_GT(one.width(), 0);
    EXPECT_GT(one.height(), 0);

    // The projected points are (0, 0), (1, -1), (10, 20) and (11, 21). The top comes from the
    // first edge and the bottom from the second, so neither edge alone gives the result.
    const QRectF two = outline("[[[0,0,0],[1,0,1]],[[10,0,-20],[11,0,-21]]]").boundingRect(side);
    EXPECT_EQ(two, QRectF(QPointF(0, -1), QPointF(11, 21)));
}

TEST(GeomJsonRenderer, DrawMapsEveryProjectedEdgeThroughTheTransform)
{
    // Draws on white with a black pen one pixel wide and without antialiasing, so pixels can be
    // compared with exact colours.
    const auto render = [](const Tebil::GeomJsonRenderer &geometry) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 1));
        // 10 pixels per metre, origin moved to (5, 30).
        geometry.draw(&painter, side, QTransform(10, 0, 0, 10, 5, 30));
        // Painting is finished before the image is handed out.
        painter.end();
        return image;
    };
    // The transform gives the pixel (10 * x + 5, 30 - 10 * z). The second edge thus lies at 10 * 3
    // + 5 = 35 and runs from z -0.5 at 35 up to z 1.5 at 15; its depth of 5 has no effect.
    const QImage drawn = render(outline("[[[0,0,0],[2,0,0]],[[3,5,-0.5],[3,5,1.5]]]"));
    const auto black = [&](int x, int y) { return drawn.pixelColor(x, y) == QColor(Qt::black); };
    // The horizontal edge runs from (5, 30) to (25, 30), the vertical one at x 35 from y 15 to 35.
    EXPECT_TRUE(black(5, 30));
    EXPECT_TRUE(black(15, 30));
    EXPECT_TRUE(black(25, 30));
    EXPECT_TRUE(black(35, 20));
    EXPECT_TRUE(black(35, 34));
    // Points off the lines must stay white: one above the horizontal edge, one in the gap between
    // the two edges, and one just left of the start.
    EXPECT_FALSE(black(15, 20));
    EXPECT_FALSE(black(30, 30));
    EXPECT_FALSE(black(4, 30));

    // Without edges the image must stay untouched. The assertion ends the test at the first wrong
    // pixel instead of reporting up to 1600 of them.
    const QImage empty = render(outline("[]"));
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            ASSERT_EQ(empty.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
}
