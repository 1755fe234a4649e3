/*
 * Loads small generated archives into a SpeakerLibrary and checks what their frames turn into:
 * headers with category, pin points, limits, outline and picture. The frame() helper makes a valid
 * frame, a test changes some fields, and the Frames fixture packs the result with an outline and a
 * PNG into a new archive file. Lookups are then made by ids in which the descriptor's leading ~
 * has become ab. The parameterised tests spoil the second of two frames and expect the load to
 * stop with an exact message while the first frame stays available.
 */
#include "tebil/speakerdefs/archive/componentheader.h"
#include "tebil/speakerdefs/rigging/geomjsonrenderer.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/preset/util/exception.h"

#include "archivefixture.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>

using namespace ArchiveFixture;
using Tebil::ComponentHeader;
using Tebil::SpeakerLibrary;

namespace {

using Vec3 = ComponentHeader::Vec3;

QByteArray outline()
{
    return R"({"format_version":1,"edges":[[[0,0,0],[0,0,0.65]],[[0,0,0],[0.5,0,0]]]})";
}

// Encodes a real image, since the test for a non-null pictureImage needs bytes that decode.
QByteArray png()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Contains no picture and no limit, and still loads, so both are optional; pin_points may be empty
// but, as the fault cases show, not missing.
QJsonObject frame(const QString &id, int category)
{
    return QJsonObject{{"component_id", id},       {"frame_category", category},
                       {"name", "Frame " + id},    {"weight", 12.5},
                       {"cabinet", "geo/f.geom"},  {"next_pivot", QJsonArray{0, 0, -0.1}},
                       {"pin_points", QJsonArray()}};
}

class Frames : public ::testing::Test
{
protected:
    QString archive(const QJsonArray &frames, const QJsonArray &components = {})
    {
        QJsonObject descriptor = minimalDescriptor();
        descriptor["frames"] = frames;
        descriptor["speaker_components"] = components;
        // The counter gives a new file name for each call, so a test that makes several archives
        // doesn't overwrite an earlier one.
        const QString path = mDir.filePath(QStringLiteral("f%1.tvsd").arg(mCount++));
        writeArchive(path, descriptor, {{"geo/f.geom", outline()}, {"pic/f.png", png()}});
        return path;
    }

    QTemporaryDir mDir;
    int mCount = 0;
};

} // namespace

TEST_F(Frames, AreReadWithCategoryPinPointsLimitsAndDrawing)
{
    QJsonObject flown = frame("~.flown", 0);
    QJsonObject stacked = frame("~.stack", 2);
    // The text in the second point is read as 0, giving {4, 0, 6}; the number of coordinates is
    // strict, but a coordinate's type is not.
    stacked["pin_points"] = QJsonArray{QJsonArray{1, 2, 3}, QJsonArray{4, "a", 6}};
    stacked["picture"] = "pic/f.png";
    stacked["limit"] = QJsonObject{{"number", QJsonObject{{"total", 4}, {"ab.box", 2}}}};
    QJsonObject withoutNumber = frame("~.plain", 1);
    // A limit without a number object, or one that is no object at all as in the next frame, gives
    // an empty limit list and not an error. Inside number the values are strict, see
    // limit_as_text.
    withoutNumber["limit"] = QJsonObject{{"other", 1}};
    QJsonObject limitNoObject = frame("~.odd", 0);
    limitNoObject["limit"] = 5;
    // An explicit flag wins over the default from the category: category 0 gives false by default,
    // 1 and 2 give true.
    limitNoObject["is_turned_on_ground"] = true;

    SpeakerLibrary library(nullptr);
    library.loadDescriptor(archive({flown, stacked, withoutNumber, limitNoObject}));

    const ComponentHeader f = library.frameDescription("ab.flown");
    EXPECT_EQ(f.id(), "ab.flown");
    EXPECT_EQ(f.kindWord(), 0);
    EXPECT_EQ(f.info().name, "Frame ~.flown");
    EXPECT_FALSE(f.info().is_turned_on_ground) << "category 0 is not turned on the ground by default";
    EXPECT_TRUE(f.pinPoints().isEmpty());
    EXPECT_FALSE(f.limit("total").has_value());
    ASSERT_TRUE(f.info().geometry);
    EXPECT_EQ(f.info().geometry->edges().size(), 2);

    const ComponentHeader s = library.frameDescription("ab.stack");
    EXPECT_EQ(s.kindWord(), 2);
    EXPECT_TRUE(s.info().is_turned_on_ground);
    EXPECT_EQ(s.pinPoints(), (QList<Vec3>{{1, 2, 3}, {4, 0, 6}}));
    EXPECT_EQ(s.limit("total"), std::optional<int>(4));
    EXPECT_EQ(s.limit("ab.box"), std::optional<int>(2));
    EXPECT_FALSE(s.limit("ab.other").has_value());
    EXPECT_FALSE(s.info().pictureImage.isNull());
    EXPECT_EQ(s.referencedFiles(), (QStringList{"geo/f.geom", "pic/f.png"}));

    EXPECT_TRUE(library.frameDescription("ab.plain").info().is_turned_on_ground);
    EXPECT_TRUE(library.frameDescription("ab.plain").limits().isEmpty());
    EXPECT_TRUE(library.frameDescription("ab.odd").limits().isEmpty());
    EXPECT_TRUE(library.frameDescription("ab.odd").info().is_turned_on_ground);

    // Frames follow the components in the list of referenced entries, cabinet before picture.
    EXPECT_EQ(library.referencedFiles("ab"),
              (QStringList{"geo/f.geom", "geo/f.geom", "pic/f.png", "geo/f.geom", "geo/f.geom"}));
}

TEST_F(Frames, LaterFrameReplacesAndLookupsFallBack)
{
    QJsonObject second = frame("~.f", 3);
    second["name"] = "Second";
    SpeakerLibrary library(nullptr);
    library.loadDescriptor(archive({frame("~.f", 0), second, frame("~.both", 0)},
                                   minimalComponents({"~.both"})));

    EXPECT_EQ(library.frameDescription("ab.f").info().name, "Second");
    EXPECT_EQ(library.frameDescription("ab.f").kindWord(), 3);

    // An unknown id gives an empty header instead of an exception, so callers have to test id().
    const ComponentHeader unknown = library.frameDescription("ab.none");
    EXPECT_TRUE(unknown.id().isEmpty());
    EXPECT_TRUE(unknown.pinPoints().isEmpty());
    EXPECT_FALSE(unknown.info().geometry);

    // componentInfo() falls back to the frames when no component has the id, which is how a
    // frame's name comes back here.
    EXPECT_EQ(library.componentInfo("ab.f").name, "Second");
    // The component's block wins over the frame's of the same id.
    EXPECT_EQ(library.componentInfo("ab.both").id, "ab.both");
    EXPECT_EQ(library.componentInfo("ab.both").name, "Component ~.both");
    EXPECT_TRUE(library.componentInfo("ab.none").id.isEmpty());
}

namespace {

struct FrameFault
{
    const char *name;
    std::function<void(QJsonObject &)> change;
    // Holds the end of the expected text, starting at the field name after $.frames[1]. and so
    // including the closing quote of the path.
    const char *message;
};

class FrameFaults : public Frames, public ::testing::WithParamInterface<FrameFault>
{
};

} // namespace

TEST_P(FrameFaults, EndTheLoadAndKeepEarlierFrames)
{
    QJsonObject bad = frame("~.bad", 0);
    GetParam().change(bad);
    SpeakerLibrary library(nullptr);
    // The good frame comes first, so the faulty one has index 1 in the message. A load that fails
    // isn't undone, and the library is left marked incomplete.
    const QString path = archive({frame("~.good", 0), bad});
    EXPECT_EQ(messageOf([&] { library.loadDescriptor(path); }),
              std::string("ConfigurationError: Couldn't parse \"speaker_library::$.frames[1].") + GetParam().message);
    EXPECT_EQ(library.frameDescription("ab.good").id(), "ab.good");
    EXPECT_FALSE(library.dsdInfoFor("ab").complete);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameFaults,
    ::testing::Values(
        FrameFault{"category_first",
                   [](QJsonObject &f) {
                       // Two fields are removed at once; the message names the category, so it is
                       // checked before the name.
                       f.remove("frame_category");
                       f.remove("name");
                   },
                   "frame_category\": Expected an integer."},
        FrameFault{"two_coordinates", [](QJsonObject &f) { f["pin_points"] = QJsonArray{QJsonArray{1, 2}}; },
                   "pin_points[0]\": Expecting an array with 3 coordinates."},
        FrameFault{"pin_point_no_array", [](QJsonObject &f) { f["pin_points"] = QJsonArray{3}; },
                   "pin_points\": Expected an array of arrays."},
        FrameFault{"pin_points_missing", [](QJsonObject &f) { f.remove("pin_points"); },
                   "pin_points\": Expected an array."},
        FrameFault{"limit_as_text",
                   [](QJsonObject &f) { f["limit"] = QJsonObject{{"number", QJsonObject{{"total", "4"}}}}; },
                   "limit.number.total\": Expected an integer."}),
    [](const ::testing::TestParamInfo<FrameFault> &info) { return std::string(info.param.name); });
