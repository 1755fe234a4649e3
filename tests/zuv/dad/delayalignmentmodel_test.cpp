// The delay-alignment model over the simulation tests' scenario with placed
// line arrays, a listener position and the real simulation: arrival times
// against the travel time, relative values and categories, the jobs' resets
// and restarts, and the formatting of values.

#include "simulationworld.h"
#include "waituntil.h"

#include "zuv/dad/delayalignment/delayalignmentmodel.h"

#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/simulation/simulation.h"

#include "tebik/preset/signal/octavebandset.h"

#include <QFont>
#include <QLocale>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using Zuv::Dad::DelayAlignmentModel;

//! A tooltip as it reads; rich text is what the tooltip wraps to a readable width.
std::string tipText(const QModelIndex &index)
{
    const QString tip = index.data(Qt::ToolTipRole).toString();
    return Qt::mightBeRichText(tip) ? QTextDocumentFragment::fromHtml(tip).toPlainText().toStdString()
                                    : "(one line) " + tip.toStdString();
}

TEST(DelayAlignmentFormat, ValuesAndStatuses)
{
    EXPECT_EQ(Zuv::Dad::formatMilliseconds(DelayAlignmentModel::Pending), QStringLiteral("..."));
    EXPECT_EQ(Zuv::Dad::formatDecibels(DelayAlignmentModel::Unavailable), QStringLiteral("-"));
    EXPECT_EQ(Zuv::Dad::formatMilliseconds(15.04), QLocale().toString(15.0, 'f', 1) + QStringLiteral(" ms"));
    EXPECT_EQ(Zuv::Dad::formatDecibels(-3.0), QLocale().toString(-3.0, 'f', 1) + QStringLiteral(" dB"));
    EXPECT_EQ(Zuv::Dad::formatValue(2.345, {QStringLiteral(" m"), 2}), QLocale().toString(2.35, 'f', 2) + " m");
}

// A source a delay aligns with the reference arrives a hair before it at most: it reads 0.0, not -0.0.
TEST(DelayAlignmentFormat, AValueThatRoundsToZeroHasNoSign)
{
    const struct
    {
        double value;
        double shown;
    } cases[] = {{-0.04, 0.0}, {-0.0, 0.0}, {0.04, 0.0}, {-0.06, -0.1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Zuv::Dad::formatMilliseconds(c.value).toStdString(),
                  (QLocale().toString(c.shown, 'f', 1) + QStringLiteral(" ms")).toStdString());
        EXPECT_EQ(Zuv::Dad::formatDecibels(c.value).toStdString(),
                  (QLocale().toString(c.shown, 'f', 1) + QStringLiteral(" dB")).toStdString());
    }
}

TEST(DelayAlignmentFormat, PlainCategoryColoursWithoutAStyle)
{
    const struct
    {
        DelayAlignmentModel::Category category;
        QColor colour;
    } cases[] = {{DelayAlignmentModel::Reference, Qt::white},
                 {DelayAlignmentModel::Irrelevant, Qt::gray},
                 {DelayAlignmentModel::Contributing, Qt::blue},
                 {DelayAlignmentModel::Incorrect, Qt::red},
                 {DelayAlignmentModel::Undetermined, Qt::gray}};
    for (const auto &c : cases)
        EXPECT_EQ(DelayAlignmentModel::categoryColour(c.category), c.colour) << c.category;
}

TEST(DelayAlignmentFormat, CategoriesByRelativeLevelAndTime)
{
    using M = DelayAlignmentModel;
    const struct
    {
        M::Value dB;
        M::Value ms;
        M::Category expected;
    } cases[] = {{-3.0, 15.0, M::Contributing}, {-3.0, 5.0, M::Incorrect},   {-25.0, 15.0, M::Irrelevant},
                 {-25.0, 5.0, M::Irrelevant},   {10.0, 10.0, M::Contributing}, {10.0, 20.0, M::Contributing},
                 {10.1, 15.0, M::Incorrect},    {-20.0, 30.0, M::Incorrect},   {0.0, 20.1, M::Incorrect},
                 {M::Pending, 15.0, M::Undetermined}, {-3.0, M::Unavailable, M::Undetermined}};
    for (const auto &c : cases)
        EXPECT_EQ(M::classify(c.dB, c.ms), c.expected)
            << Zuv::Dad::formatDecibels(c.dB).toStdString() << " " << Zuv::Dad::formatMilliseconds(c.ms).toStdString();
}

TEST(DelayAlignmentFormat, RelativeValuesOfNumbersAndStatuses)
{
    using M = DelayAlignmentModel;
    EXPECT_EQ(M::relativeValue(15.0, 2.5), M::Value(12.5));
    EXPECT_EQ(M::relativeValue(15.0, M::Pending), M::Value(M::Unavailable));
    EXPECT_EQ(M::relativeValue(M::Pending, M::Pending), M::Value(M::Pending));
    EXPECT_EQ(M::relativeValue(M::Pending, M::Unavailable), M::Value(M::Unavailable));
    EXPECT_EQ(M::relativeValue(M::Unavailable, 1.0), M::Value(M::Unavailable));
}

class DelayAlignment : public SimulationWorld::World
{
protected:
    DelayAlignment()
        : simulation(qobject_cast<Tebil::Simulation *>(manager->simulation()))
    {
        // A band as the plan view's selector sets one: levels are measured in it.
        if (simulation)
            simulation->setFrequencyBand(Tebik::OctaveBandSet(9, -4, 24));
    }

    Tebil::ListenerPosition *addListener(const QVector3D &at)
    {
        Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
        const int id = listeners->createObject(Tebil::ListenerObject::Position);
        auto *position = qobject_cast<Tebil::ListenerPosition *>(listeners->objectAt(listeners->rowOfId(id)));
        if (position) {
            position->setValue(QStringLiteral("pos_x"), at.x());
            position->setValue(QStringLiteral("pos_y"), at.y());
            position->setValue(QStringLiteral("pos_z"), at.z());
        }
        return position;
    }

    //! Waits until every source has both values (a refused job is restarted after the next build).
    static bool settled(const DelayAlignmentModel &model, int rows)
    {
        return ZuvTest::waitUntil(
            [&] {
                for (int row = 0; row < rows; ++row) {
                    Tebil::AbstractPersistentObject *source = model.sourceAt(row);
                    if (!std::holds_alternative<double>(model.arrivalTimeOf(source))
                        || !std::holds_alternative<double>(model.levelOf(source)))
                        return false;
                }
                return true;
            },
            10000);
    }

    Tebil::Simulation *simulation;
};

TEST_F(DelayAlignment, AnEmptyScenarioHasNoRows)
{
    DelayAlignmentModel model(manager.get());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Source"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("\u0394t (rel)"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("SPL (rel)"));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

TEST_F(DelayAlignment, ArrivalsAndLevelsRelativeToTheReference)
{
    Tebil::LoudspeakerSystemObject *near = placeManaged(QStringLiteral("near"));
    Tebil::LoudspeakerSystemObject *far = placeManaged(QStringLiteral("far"));
    ASSERT_TRUE(near && far && simulation);
    far->setValue(QStringLiteral("ls.pos_x"), -10.0);
    reloadedDevices();
    DelayAlignmentModel model(manager.get());
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.sourceAt(0), near);

    // Without a listener nothing starts; off, every value is unavailable.
    model.setReferenceSource(near);
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("-"));
    QSignalSpy built(simulation, &Tebil::ScenarioSimulation::audioSystemChanged);
    simulation->setActive(true);
    ASSERT_TRUE(built.wait(10000) || built.count() > 0);
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("..."));
    EXPECT_EQ(model.data(model.index(1, 0), DelayAlignmentModel::SortRole).toDouble(), -101.0);

    Tebil::ListenerPosition *listener = addListener({20.0f, 0.0f, 1.2f});
    ASSERT_TRUE(listener);
    model.setListener(listener);
    ASSERT_TRUE(settled(model, 2));

    // The arrival includes the travel time at the speed of sound of the scenario's temperature.
    const DelayAlignmentModel::Value nearValue = model.arrivalTimeOf(near);
    const DelayAlignmentModel::Value farValue = model.arrivalTimeOf(far);
    ASSERT_TRUE(std::holds_alternative<double>(nearValue) && std::holds_alternative<double>(farValue));
    const double extra = (far->position() - listener->position()).length()
                         - (near->position() - listener->position()).length();
    const double c = 331.3 * std::sqrt(1.0 + 20.0 / 273.15);
    EXPECT_NEAR(std::get<double>(farValue) - std::get<double>(nearValue), 1000.0 * extra / c, 0.5);

    // The reference reads 0.0 in bold; the far source is late and quieter.
    EXPECT_EQ(model.index(0, 1).data().toString(), QLocale().toString(0.0, 'f', 1) + QStringLiteral(" ms"));
    EXPECT_TRUE(model.index(0, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(model.index(1, 0).data(Qt::FontRole).isValid());
    EXPECT_EQ(model.categoryOf(near), DelayAlignmentModel::Reference);
    EXPECT_EQ(model.index(1, 1).data().toString(), Zuv::Dad::formatMilliseconds(
        std::get<double>(farValue) - std::get<double>(nearValue)));
    // Some 29 ms late and not 20 dB quieter, the far source is out of time: the name of its red row says why.
    ASSERT_EQ(model.categoryOf(far), DelayAlignmentModel::Incorrect);
    EXPECT_EQ(tipText(model.index(1, 0)),
              QStringLiteral("far is out of time with the reference near: it arrives %1 and %2 relative to it, where a "
                             "source that loud should arrive 10 to 20 ms after the reference and be at most 10 dB "
                             "louder.")
                  .arg(model.index(1, 1).data().toString(), model.index(1, 2).data().toString())
                  .toStdString());
    // The tab sets no delay: each time says where its source's delay is set, and a level says nothing.
    for (const char *name : {"near", "far"}) {
        const int row = name == std::string("near") ? 0 : 1;
        EXPECT_EQ(tipText(model.index(row, 1)),
                  QStringLiteral("The table shows arrivals and sets no delay: the delay of %1 is the Delay of the "
                                 "amplifier channel that feeds it, in the amplifier's Device tab or in its line "
                                 "controller.")
                      .arg(QLatin1String(name))
                      .toStdString());
    }
    EXPECT_FALSE(model.index(1, 2).data(Qt::ToolTipRole).isValid());
    // Any other name reads whole in its tooltip, as the narrow column may cut it.
    EXPECT_EQ(model.index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("near"));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    EXPECT_EQ(model.data(model.index(1, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model.data(model.index(1, 0), DelayAlignmentModel::SourceRole).value<Tebil::LoudspeakerSystemObject *>(),
              far);

    // Without a reference every relative cell is unavailable and every source undetermined.
    model.setReferenceSource(nullptr);
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("-"));
    EXPECT_EQ(tipText(model.index(0, 1)), "No reference speaker is chosen: the values are relative to it.");
    EXPECT_EQ(model.categoryOf(near), DelayAlignmentModel::Undetermined);
    EXPECT_EQ(model.data(model.index(0, 0), DelayAlignmentModel::CategoryRole).toInt(),
              int(DelayAlignmentModel::Undetermined));

    // Moving the listener restarts every job; a rename refreshes only the name.
    model.setReferenceSource(near);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    listener->setValue(QStringLiteral("pos_x"), 25.0);
    const auto resetArrivals = [&] {
        return std::any_of(changed.cbegin(), changed.cend(), [&](const QList<QVariant> &signal) {
            return signal.at(0).toModelIndex() == model.index(0, 1) && signal.at(1).toModelIndex() == model.index(1, 1);
        });
    };
    EXPECT_TRUE(resetArrivals());
    ASSERT_TRUE(settled(model, 2));
    changed.clear();
    near->setValue(QStringLiteral("name"), QStringLiteral("front"));
    ASSERT_GE(changed.count(), 1);
    for (const QList<QVariant> &signal : changed) {
        EXPECT_EQ(signal.at(0).toModelIndex(), model.index(0, 0));
        EXPECT_EQ(signal.at(1).toModelIndex(), model.index(0, 0));
    }
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("front"));
    EXPECT_NE(model.index(1, 1).data().toString(), QStringLiteral("..."));

    // A warmer scenario resets every value and restarts them once the audio system is rebuilt;
    // the sound then arrives sooner.
    const double before = std::get<double>(model.arrivalTimeOf(far));
    built.clear();
    manager->scenario()->setValue(QStringLiteral("temperature"), 35.0);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !std::holds_alternative<double>(model.arrivalTimeOf(far)); }, 5000));
    ASSERT_TRUE(settled(model, 2));
    EXPECT_GE(built.count(), 1);
    EXPECT_LT(std::get<double>(model.arrivalTimeOf(far)), before);

    // Off, every value reads "-", and every cell of the row says why.
    simulation->setActive(false);
    EXPECT_EQ(model.index(1, 2).data().toString(), QStringLiteral("-"));
    const std::string off = "The simulation is off: switch it on for the arrivals and levels of the sources.";
    for (int row = 0; row < 2; ++row) {
        const std::string name = model.index(row, 0).data().toString().toStdString();
        EXPECT_EQ(tipText(model.index(row, 0)), name + "\n" + off);
        EXPECT_EQ(tipText(model.index(row, 1)), off) << name;
        EXPECT_EQ(tipText(model.index(row, 2)), off) << name;
    }
}

// A source whose path is silent (muted here, as an amplifier that is not fed or
// not yet synced leaves it) has no arrival at all: it reads "-" and says why,
// rather than "..." as if the simulation were still at it; its sound back, the
// value comes back.
TEST_F(DelayAlignment, ASilentSourceSaysSoInsteadOfWaitingForever)
{
    Tebil::LoudspeakerSystemObject *near = placeManaged(QStringLiteral("near"));
    Tebil::LoudspeakerSystemObject *far = placeManaged(QStringLiteral("far"));
    ASSERT_TRUE(near && far && simulation);
    far->setValue(QStringLiteral("ls.pos_x"), -10.0);
    reloadedDevices();
    DelayAlignmentModel model(manager.get());
    model.setReferenceSource(near);
    simulation->setActive(true);
    Tebil::ListenerPosition *listener = addListener({20.0f, 0.0f, 1.2f});
    ASSERT_TRUE(listener);
    const QString at = listener->value(QStringLiteral("name")).toString();
    model.setListener(listener);
    ASSERT_TRUE(settled(model, 2));
    const auto whereItsDelayIs = [](const char *name) {
        return QStringLiteral("The table shows arrivals and sets no delay: the delay of %1 is the Delay of the "
                              "amplifier channel that feeds it, in the amplifier's Device tab or in its line "
                              "controller.")
            .arg(QLatin1String(name))
            .toStdString();
    };
    EXPECT_EQ(tipText(model.index(1, 1)), whereItsDelayIs("far"));

    const auto saysWhy = [&](int row, const QString &why) {
        return ZuvTest::waitUntil([&] { return tipText(model.index(row, 1)) == why.toStdString(); }, 10000);
    };
    far->setValue(QStringLiteral("ls.is_mute"), true);
    const QString why = QStringLiteral("No sound of far reaches %1.").arg(at);
    EXPECT_TRUE(saysWhy(1, why)) << "far reads \"" << model.index(1, 1).data().toString().toStdString()
                                 << "\" with the tooltip \""
                                 << tipText(model.index(1, 1)) << "\"";
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("-"));
    EXPECT_TRUE(std::holds_alternative<double>(model.arrivalTimeOf(near)));
    // Its level is no number either: no power comes back as the floor of the level scale, never shown as one.
    const auto silentLevel = [&] { return model.levelOf(far) == DelayAlignmentModel::Value(DelayAlignmentModel::Silent); };
    EXPECT_TRUE(ZuvTest::waitUntil(silentLevel, 10000))
        << "far's level reads \"" << model.index(1, 2).data().toString().toStdString() << "\"";
    EXPECT_EQ(model.index(1, 2).data().toString(), QStringLiteral("-"));
    EXPECT_EQ(tipText(model.index(1, 2)), why.toStdString());
    // The name, where the pointer rests on the row, says it too.
    EXPECT_EQ(tipText(model.index(1, 0)), "far\n" + why.toStdString());

    // A silent reference leaves every other row without a relative time, and says why there.
    // The silent reference's own row never waits with "...".
    model.setReferenceSource(far);
    EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("-"));
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("-"));
    const std::string silentReference = QStringLiteral("No sound of the reference far reaches %1.").arg(at).toStdString();
    EXPECT_EQ(tipText(model.index(0, 1)), silentReference);
    EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("-"));
    EXPECT_EQ(tipText(model.index(0, 2)), silentReference);
    EXPECT_EQ(tipText(model.index(0, 0)), "near\n" + silentReference);

    far->setValue(QStringLiteral("ls.is_mute"), false);
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return std::holds_alternative<double>(model.arrivalTimeOf(far)); }, 10000));
    EXPECT_EQ(tipText(model.index(0, 1)), whereItsDelayIs("near"));
}

} // namespace
