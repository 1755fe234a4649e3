/*
 * Checks the static queries a speaker group uses to compare its members, and the construction of
 * the line array component inserter. The preset queries run on small trees built here from a
 * purpose-made description, so no scenario is needed; the tests on rows, members and the inserter
 * use a scenario world with a database. Most queries take a list of members and give one entry per
 * member in the same order, with a placeholder where a member has nothing. Those that fill a list
 * passed in append to it and leave earlier entries alone. A broken tree is answered with an
 * exception, not with a placeholder.
 */
#include "amplifierworld.h"
#include "loudspeakerworld.h"
#include "speakersystemfixture.h"

#include "tebil/scenario/loudspeakers/linearraycomponentinserter.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"
#include "tebil/speakerdefs/rigging/riggingsummary.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSqlQuery>

#include <memory>
#include <vector>

namespace {

using Tebil::SpeakerGroupObject;

//! Inputs with a gain and up to 16 EQ bands, outputs with an optional FIR item; bands may lack their quality.
std::unique_ptr<Tebik::PresetDescription> groupDescription(int minQualities)
{
    // With minQualities 1 each new band gets its "quality" item at once, like its other required
    // fields; with 0 the item is allowed but missing until added.
    auto d = std::make_unique<Tebik::PresetDescription>();
    d->setName(QStringLiteral("group-test"));
    d->setRootTag(QStringLiteral("configuration"));
    d->setHasRoutingMatrix(false);
    const auto add = [&d](const char *parent, const char *tag, int type, int min, int max) {
        const QString name = QString::fromLatin1(tag);
        // "gain" occurs under both "input" and "eq". It is described once, with the type given
        // first, and then connected to each parent.
        if (!d->itemDescription(name))
            d->addItemDescription(name, name, type);
        d->connectChild(QString::fromLatin1(parent), name, min, max);
    };
    // The root has no parent to be connected to, so it is described directly and not through add.
    d->addItemDescription(QStringLiteral("configuration"), QStringLiteral("configuration"), QMetaType::Void);
    add("configuration", "device", QMetaType::Void, 1, 1);
    // The minimum of 0 lets a preset exist without any input, which the exception test on band
    // counts relies on.
    add("device", "input", QMetaType::Void, 0, 4);
    add("input", "gain", QMetaType::Double, 1, 1);
    add("input", "eq", QMetaType::Void, 0, 16);
    add("eq", "eqtype", QMetaType::Int, 1, 1);
    add("eq", "frequency", QMetaType::Double, 1, 1);
    add("eq", "gain", QMetaType::Double, 1, 1);
    add("eq", "quality", QMetaType::Double, minQualities, 1);
    add("eq", "active", QMetaType::Bool, 1, 1);
    add("device", "output", QMetaType::Void, 0, 8);
    // Optional, so a test can give a FIR to some outputs and leave others without.
    add("output", "fir", Tebik::floatVectorTypeId(), 0, 1);
    return d;
}

const Tebik::PresetDescription &description()
{
    // Presets are built on a pointer to the description. The static keeps it alive until the
    // program ends, longer than any preset of a test.
    static const std::unique_ptr<Tebik::PresetDescription> d = groupDescription(1);
    return *d;
}

//! Bands come without "quality".
const Tebik::PresetDescription &qualityLessDescription()
{
    static const std::unique_ptr<Tebik::PresetDescription> d = groupDescription(0);
    return *d;
}

// Address of band n of the first input; n counts from 0, so band(2) is the third band.
Tebik::TIAddr band(int n)
{
    return Tebik::deviceInputAddr(0).child(QStringLiteral("eq"), n);
}

//! One input with that many active bands at 100 Hz · (n + 1), gain 1, quality 0.7.
std::unique_ptr<Tebik::DPreset> presetWithBands(int bands)
{
    auto preset = std::make_unique<Tebik::DPreset>(&description());
    // The input has to exist before bands can be added below it.
    preset->setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("input"), 1);
    preset->setChildCount(Tebik::deviceInputAddr(0), QStringLiteral("eq"), bands);
    for (int n = 0; n < bands; ++n) {
        Tebik::TreeItem *item = preset->item(band(n));
        item->setChildValue(QStringLiteral("eqtype"), 1);
        // Values depend on n alone: band 0 lies at 100 Hz, band 2 at 300 Hz. Presets of different
        // length therefore agree on all bands they share.
        item->setChildValue(QStringLiteral("frequency"), 100.0 * (n + 1));
        item->setChildValue(QStringLiteral("gain"), 1.0);
        item->setChildValue(QStringLiteral("quality"), 0.7);
        // Bands start switched on, so a member longer than the group does not match until a test
        // switches its extra bands off.
        item->setChildValue(QStringLiteral("active"), true);
    }
    return preset;
}

// The wildcard collects all bands of input 0. The items still belong to the preset, which must
// outlive the list.
QList<Tebik::TreeItem *> bandsOf(const Tebik::DPreset &preset)
{
    return preset.items(Tebik::TIBAList{Tebik::deviceInputAddr(0), QStringLiteral("eq"), Tebik::TIBA::Wildcard()});
}

TEST(SpeakerGroupQueries, SamePartIsDecidedByTheNonEmptyIdAlone)
{
    const SpeakerSystemFixture::Library speakers;
    const auto component = [&speakers](const QString &id) {
        Tebil::RiggingSummary::Component record;
        // For an id the library does not know, the description has no usable id, which is what the
        // "sd.unknown" rows are about.
        record.description = speakers.library().component(id);
        return record;
    };
    // A frame record carrying any id, for ids the library has no frame of.
    const auto frame = [&speakers](const QString &id) {
        // Starts from the data of a real frame and replaces only the id, so the record still
        // counts as a frame while carrying the id of a component.
        Tebil::SpeakerComponentInfo info = speakers.library().frameDescription("sd.fly").info();
        info.id = id;
        Tebil::RiggingSummary::Component record;
        record.frame = Tebil::ComponentHeader(0, info);
        record.filterSetting = -1;
        return record;
    };
    // Makes sure the lookup delivers an id at all; with empty ids the rows expecting false would
    // pass for the wrong reason.
    ASSERT_EQ(component("sd.box").partId(), "sd.box");
    struct Case
    {
        Tebil::RiggingSummary::Component a, b;
        bool same;
    };
    // A frame and a component with equal ids are the same part, so the kind does not matter. Two
    // unknown parts are never the same, though both were asked for by the same text. Upper and
    // lower case count: "sd.Box" is not "sd.box".
    const std::vector<Case> cases{
        {component("sd.box"), component("sd.box"), true},
        {frame("sd.box"), component("sd.box"), true},
        {frame("sd.fly"), frame("sd.fly"), true},
        {component("sd.unknown"), component("sd.unknown"), false},
        {frame(""), component("sd.unknown"), false},
        {frame("sd.Box"), component("sd.box"), false},
        {component("sd.box"), component("sd.sub"), false},
    };
    // The index is printed on failure, as the rows have no names.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(Tebil::RiggingSummary::Component::hasSamePart(cases[i].a, cases[i].b), cases[i].same) << i;
}

TEST(SpeakerGroupQueries, BandCountsPerPresetWithZeroForNone)
{
    const auto six = presetWithBands(6);
    const auto four = presetWithBands(4);
    // The null preset gives 0 in its own place, so entry i still belongs to preset i.
    EXPECT_EQ(SpeakerGroupObject::eqBandCounts({six.get(), nullptr, four.get()}), (QList<int>{6, 0, 4}));
    EXPECT_TRUE(SpeakerGroupObject::eqBandCounts({}).isEmpty());

    // Preconditions the group meets before asking; the queries let the error through.
    Tebik::DPreset noInput(&description());
    // A preset without an input is not treated like a null one: the missing input 0 raises the
    // error instead of counting as 0 bands.
    EXPECT_THROW(SpeakerGroupObject::eqBandCounts({six.get(), &noInput}), Tebik::ChildNotFoundError);
}

// The comparison has two parts: the first N bands must equal the group's field by field, and each
// band after them must be inactive, whatever its other fields hold.
TEST(SpeakerGroupQueries, MembersMatchTheGroupOnTheFirstBandsAndAreInactiveBeyond)
{
    const auto group = presetWithBands(2);
    const QList<Tebik::TreeItem *> groupBands = bandsOf(*group);

    struct Case
    {
        const char *what;
        // Applied to a fresh member with 3 bands, the first two of which equal the group's.
        std::function<void(Tebik::DPreset &)> edit;
        bool matches;
    };
    // The rows that change band 0 or 1 also switch band 2 off, so the changed field is the only
    // reason left for a mismatch.
    const std::vector<Case> cases{
        {"band 2 inactive", [](Tebik::DPreset &p) { p.setValue(band(2).child("active"), false); }, true},
        {"band 2 active", [](Tebik::DPreset &) {}, false},
        {"band 1 differs in quality",
         [](Tebik::DPreset &p) {
             p.setValue(band(2).child("active"), false);
             p.setValue(band(1).child("quality"), 2.0);
         },
         false},
        {"band 0 differs in type",
         [](Tebik::DPreset &p) {
             p.setValue(band(2).child("active"), false);
             p.setValue(band(0).child("eqtype"), 2);
         },
         false},
    };
    for (const Case &c : cases) {
        const auto member = presetWithBands(3);
        c.edit(*member);
        // This member has exactly the group's 2 bands and always matches. Being first in the list,
        // it shows that a later member is still examined.
        const auto matching = presetWithBands(2);
        EXPECT_EQ(SpeakerGroupObject::membersMatchGroupEq({matching.get(), member.get()}, groupBands, 2), c.matches)
            << c.what;
    }
    // Without members nothing contradicts the group, so the answer is true.
    EXPECT_TRUE(SpeakerGroupObject::membersMatchGroupEq({}, groupBands, 2));
    // N = 0: every band of the member must be off.
    const auto member = presetWithBands(1);
    // The member's single band is active and already lies beyond N = 0, hence false.
    EXPECT_FALSE(SpeakerGroupObject::membersMatchGroupEq({member.get()}, {}, 0));

    // A band without its fields is a broken tree: the query does not hide it.
    Tebik::DPreset broken(&qualityLessDescription());
    broken.setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("input"), 1);
    broken.setChildCount(Tebik::deviceInputAddr(0), QStringLiteral("eq"), 2);
    // Confirms that the tree really lacks the field; otherwise the expected exception would have
    // no cause.
    ASSERT_FALSE(broken.item(band(0))->hasChild(QStringLiteral("quality")));
    // Equal up to the missing field, so the comparison reaches it.
    broken.setValue(band(0).child("eqtype"), 1);
    broken.setValue(band(0).child("frequency"), 100.0);
    broken.setValue(band(0).child("gain"), 1.0);
    // N = 1 compares band 0 only. Type 1, 100 Hz and gain 1 equal the group's band, so no early
    // mismatch ends the comparison before "quality" is looked up.
    EXPECT_THROW(SpeakerGroupObject::membersMatchGroupEq({&broken}, groupBands, 1), Tebik::ChildNotFoundError);
}

TEST(SpeakerGroupQueries, FirCoefficientsPerMemberAndFloatListsOfItems)
{
    const auto withFirs = presetWithBands(0);
    withFirs->setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output"), 3);
    // An optional item is not created with its output, so it is added before a value can be set.
    // Output 1 stays without one.
    withFirs->item(Tebik::deviceOutputAddr(0))->addChild(QStringLiteral("fir"));
    withFirs->item(Tebik::deviceOutputAddr(2))->addChild(QStringLiteral("fir"));
    withFirs->setValue(Tebik::deviceOutputAddr(0).child("fir"), QVariant::fromValue(QList<float>{1.0f, 0.5f}));
    withFirs->setValue(Tebik::deviceOutputAddr(2).child("fir"), QVariant::fromValue(QList<float>{0.25f}));
    const auto without = presetWithBands(0);
    without->setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output"), 2);

    // The entry put in beforehand shows that the query appends and does not clear the list.
    QList<QList<QList<float>>> firs{{{9.0f}}};
    SpeakerGroupObject::memberFirCoefficients({withFirs.get(), without.get()}, firs);
    ASSERT_EQ(firs.size(), 3);
    EXPECT_EQ(firs.at(0), (QList<QList<float>>{{9.0f}}));
    // Outputs 0 and 2 give two lists; output 1 leaves no gap, so a position here is not an output
    // number.
    EXPECT_EQ(firs.at(1), (QList<QList<float>>{{1.0f, 0.5f}, {0.25f}}));
    // A member without any FIR still gets its entry, an empty one, which keeps members and entries
    // aligned.
    EXPECT_TRUE(firs.at(2).isEmpty());

    // Other values go through the metatype conversion, or give an empty list.
    static const bool registered = QMetaType::registerConverter<QList<double>, QList<float>>([](const QList<double> &v) {
        QList<float> floats;
        for (double d : v)
            floats << float(d);
        return floats;
    });
    // Registration is refused if the converter already exists in the process; then it is enough
    // that the conversion is available.
    ASSERT_TRUE(registered || QVariant::fromValue(QList<double>{}).canConvert<QList<float>>());
    // Typed as QVariant so that the items can hold a float list, a double list and a text as they
    // are.
    Tebik::TreeItemDescription anyValue(QStringLiteral("x"), QStringLiteral("x"), QMetaType::QVariant);
    Tebik::TreeItem asIs(&anyValue, false), converted(&anyValue, false), none(&anyValue, false);
    asIs.setValue(QVariant::fromValue(QList<float>{2.0f}));
    converted.setValue(QVariant::fromValue(QList<double>{0.5, 1.5}));
    none.setValue(QStringLiteral("no list"));
    QList<QList<float>> lists{{7.0f}};
    SpeakerGroupObject::itemFloatLists({&asIs, &converted, &none}, lists);
    // The doubles arrive as floats, and the text, which has no conversion, gives an empty list in
    // its place.
    EXPECT_EQ(lists, (QList<QList<float>>{{7.0f}, {2.0f}, {0.5f, 1.5f}, {}}));
}

class SpeakerGroupRows : public AmplifierWorld::World
{
};

TEST_F(SpeakerGroupRows, MemberRowTuplesAppendSignedIds)
{
    QSqlQuery query(manager->database());
    // Rows written by SQL are unknown to the model until reload(). The negative id is there to
    // show that the sign survives in the tuples.
    ASSERT_TRUE(query.exec("INSERT INTO device(id, category, name) VALUES (7, 3, 'G'), (-3, 3, 'N');"));
    devices->reload();
    auto *group = qobject_cast<SpeakerGroupObject *>(devices->objectAt(devices->rowOfId(7)));
    auto *negative = qobject_cast<SpeakerGroupObject *>(devices->objectAt(devices->rowOfId(-3)));
    ASSERT_TRUE(group && negative);

    QStringList tuples{"(1,2)"};
    // The result is the very list passed in, so calls can be chained without a copy.
    QStringList &result = SpeakerGroupObject::memberRowTuples(group, {12, 15}, tuples);
    EXPECT_EQ(&result, &tuples);
    // Each tuple is "(group id,member id)", in the order of the ids given.
    EXPECT_EQ(tuples, (QStringList{"(1,2)", "(7,12)", "(7,15)"}));
    SpeakerGroupObject::memberRowTuples(negative, {-4}, tuples);
    SpeakerGroupObject::memberRowTuples(group, {}, tuples);
    EXPECT_EQ(tuples.last(), "(-3,-4)");
    // One entry from the start, two for group 7 and one for group -3; the call without members
    // added none.
    EXPECT_EQ(tuples.size(), 4);
}

class SpeakerGroupMembers : public LoudspeakerWorld::World
{
};

// The values are returned per member without being merged: differing or missing ones stay visible,
// and finding a common value is left to the caller.
TEST_F(SpeakerGroupMembers, SyncValuesPerMemberAsTheyCome)
{
    EXPECT_TRUE(SpeakerGroupObject::memberSyncParamValues({}, "in.gain").isEmpty());
    EXPECT_TRUE(SpeakerGroupObject::memberEqBandCounts({}).isEmpty());

    // Each pair is a part and its mount angle, the frame at index 0. A has one box at 2, B has
    // boxes at 4 and 6.
    Tebil::LoudspeakerSystemObject *a = place("line", {{"fly", 0}, {"box", 2}});
    Tebil::LoudspeakerSystemObject *b = place("line", {{"fly", 0}, {"box", 4}, {"box", 6}});
    ASSERT_TRUE(a && b);
    const QList<Tebil::LoudspeakerSystemObject *> members{a, b};

    // Neither has a preset tree of its own.
    EXPECT_EQ(SpeakerGroupObject::memberEqBandCounts(members), (QList<int>{0, 0}));
    const QList<QVariant> gains = SpeakerGroupObject::memberSyncParamValues(members, "in.gain");
    ASSERT_EQ(gains.size(), 2);
    EXPECT_FALSE(gains.at(0).isValid());
    const QList<QVariant> trees = SpeakerGroupObject::memberSyncParamValues(members, "beam");
    ASSERT_EQ(trees.size(), 2);
    // The entry exists, but without a preset tree the pointer taken from it is null, so users of
    // "beam" must test it.
    EXPECT_EQ(trees.at(1).value<Tebik::DPreset *>(), nullptr);

    const QList<QVariant> angles = SpeakerGroupObject::memberSyncParamValues(members, "cmpts.1.mount_angle");
    EXPECT_EQ(angles.at(0).toDouble(), 2.0);
    EXPECT_EQ(angles.at(1).toDouble(), 4.0);
    // Index 2 exists on B only. A answers with an invalid value and keeps its place, so the 6.0 is
    // still found at position 1.
    const QList<QVariant> beyond = SpeakerGroupObject::memberSyncParamValues(members, "cmpts.2.mount_angle");
    EXPECT_FALSE(beyond.at(0).isValid());
    EXPECT_EQ(beyond.at(1).toDouble(), 6.0);
    EXPECT_EQ(SpeakerGroupObject::memberSyncParamValues(members, "mbrs.name"), (QList<QVariant>{"line", "line"}));

    const QList<QVariant> rigging = SpeakerGroupObject::memberSyncParamValues(members, "rigging");
    ASSERT_TRUE(rigging.at(0).canConvert<Tebil::RiggingSummary>());
    const auto summary = rigging.at(1).value<Tebil::RiggingSummary>();
    EXPECT_EQ(summary.system.id(), "sd.line");
    ASSERT_EQ(summary.components.size(), 3);
    EXPECT_TRUE(summary.components.at(0).isFrame());
    // The summaries differ in the number of components, 2 against 3, and already in the angle of
    // the first box.
    EXPECT_NE(rigging.at(0).value<Tebil::RiggingSummary>(), summary);
}

} // namespace

namespace {

//! Line system "sd.line" additionally naming an unknown component, and a frame sharing the id of component "sd.sub".
void editForCandidates(QJsonObject &descriptor)
{
    // The JSON classes hand out copies, so each changed object or array has to be stored back into
    // its parent; without the assignments at the end the descriptor would stay as it was.
    QJsonArray systems = descriptor.value("speaker_systems").toArray();
    QJsonObject line = systems.first().toObject();
    // A failed assertion leaves only this function, so the descriptor then stays unedited and the
    // tests on the candidates fail in turn.
    ASSERT_EQ(line.value("speaker_system_id").toString(), "~.line");
    // "~.ghost" is described nowhere and has to be dropped from the candidates. The "~" stands for
    // the prefix that the library shows as "sd".
    line["component_ids"] = QJsonArray{"~.box", "~.ghost", "~.fixed", "~.sub"};
    line["frame_ids"] = QJsonArray{"~.fly", "~.sub"};
    systems[0] = line;
    descriptor["speaker_systems"] = systems;
    QJsonArray frames = descriptor.value("frames").toArray();
    // A copy of the first frame under the id of a component, so one id names both a component and
    // a frame.
    QJsonObject twin = frames.first().toObject();
    twin["component_id"] = "~.sub";
    frames.append(twin);
    descriptor["frames"] = frames;
}

class LineArrayInserter : public AmplifierWorld::World
{
protected:
    // A table name cannot be bound as a query parameter, so it is joined to the text; callers pass
    // fixed names.
    int rowCount(const QString &table) const { return scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }
};

TEST_F(LineArrayInserter, CandidatesAreTheKnownComponentsThenTheKnownFrames)
{
    const SpeakerSystemFixture::Library speakers(editForCandidates);
    const Tebil::SpeakerSystemDescription line = speakers.library().systemDescription("sd.line");
    ASSERT_EQ(line.id(), "sd.line");
    // The last two numbers are the device id and the last index, as the members deviceId and
    // lastIndex show in the next test.
    const Tebil::LineArrayComponentInserter inserter(devices, line, speakers.library().frameDescription("sd.fly"), 5, 3);
    // The unknown component is not offered; the twin id stands in both lists.
    EXPECT_EQ(inserter.candidateIds, (QStringList{"sd.box", "sd.fixed", "sd.sub", "sd.fly", "sd.sub"}));

    const Tebil::LineArrayComponentInserter orphan(devices, Tebil::SpeakerSystemDescription(),
                                                   Tebil::ComponentHeader(), 5, 3);
    // An empty description names no parts, so there is nothing to offer.
    EXPECT_TRUE(orphan.candidateIds.isEmpty());
}

TEST_F(LineArrayInserter, HoldsOwnCopiesAndTouchesNoTable)
{
    const int devicesBefore = rowCount("device");
    // Declared outside the block so that the inserter outlives the library and both descriptions
    // it was made from.
    std::unique_ptr<Tebil::LineArrayComponentInserter> inserter;
    {
        const SpeakerSystemFixture::Library speakers;
        auto system = std::make_unique<Tebil::SpeakerSystemDescription>(speakers.library().systemDescription("sd.line"));
        auto frame = std::make_unique<Tebil::ComponentHeader>(speakers.library().frameDescription("sd.stack"));
        // The sources are overwritten right after this call and destroyed at the end of the block.
        // An inserter keeping references would then show "sd.single" or read freed memory.
        inserter = std::make_unique<Tebil::LineArrayComponentInserter>(devices, *system, *frame, 42, 4);
        *system = speakers.library().systemDescription("sd.single");
        *frame = Tebil::ComponentHeader();
    }
    EXPECT_EQ(inserter->model, devices);
    EXPECT_EQ(inserter->system.id(), "sd.line");
    EXPECT_EQ(inserter->frame.id(), "sd.stack");
    EXPECT_EQ(inserter->frame.kindWord(), 1);
    // The pin points are read after the library is gone, so the copy must own them or share them
    // in a way that keeps them alive.
    EXPECT_EQ(inserter->frame.pinPoints().size(), 2);
    EXPECT_EQ(inserter->deviceId, 42);
    EXPECT_EQ(inserter->lastIndex, 4);

    // Construction prepares a query object but runs nothing on it; the row counts below confirm
    // that no table was changed.
    EXPECT_FALSE(inserter->query.isActive());
    EXPECT_TRUE(inserter->query.lastQuery().isEmpty());
    EXPECT_EQ(rowCount("device"), devicesBefore);
    EXPECT_EQ(rowCount("line_array_component"), 0);
    // The query runs on the scenario's own connection.
    ASSERT_TRUE(inserter->query.exec("SELECT count(*) FROM line_array_component") && inserter->query.next());
    EXPECT_EQ(inserter->query.value(0).toInt(), 0);
}

} // namespace
