// The page "Apply to DSPs" offscreen over loudspeaker systems fed by DSP
// amplifiers with the repository's presets: its channel models, default
// target, messages and busy state, the biquad fit run for real on the pool,
// the minimum-phase FIRs, the result curve checked through its samples, and
// what accepting writes into the virtual matrix and the channels' presets.

#include "autoeqcurvesource.h"
#include "dspchannelworld.h"
#include "logcapture.h"
#include "postedevents.h"
#include "waituntil.h"

#include "zuv/dadui/autoeq/applyautoeqplot.h"
#include "zuv/dadui/autoeq/applyautoeqwidget.h"

#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/scenariosimulation.h"

#include "tebik/config/devicefamily.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/dsp/design/targetresponse.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QException>
#include <QFutureInterface>
#include <QGroupBox>
#include <QLabel>
#include <QTextDocument>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <qwt_plot_curve.h>
#include <qwt_text.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using DspChannelWorld::FirAmplifier;
using Tebil::Dad::AutoEqCurves;
using Tebil::LoudspeakerSystemObject;
using Zuv::Dad::ApplyAutoEqWidget;
using Zuv::Dad::DspChannelEntry;

using AutoEqTest::CurveSource;
using AutoEqTest::dipCurves;

const QString kEq = QStringLiteral("eq");

// Fixture that owns the page, the curve source standing in for the simulation, and one automatic
// EQ. Curves do not arrive by themselves: a request waits in source.pending until the test
// finishes it. Tests usually assign systems first, then call withCurves(), makeWidget() and
// setAutoEqObject().
class ApplyPage : public DspChannelWorld::World
{
protected:
    ApplyPage()
    {
        manager->autoEqsModel()->setSimulation(&source);
        // Without a delay a changed EQ asks for its curve at once, which keeps the waits in the
        // tests short.
        manager->autoEqsModel()->setModelCurveDelay(0);
        autoEqId = manager->autoEqsModel()->createDefaultAutoEq();
    }

    // The members of this class are destroyed before those of the base, so `source` dies before
    // the manager. The model's pointer to it has to be cleared here, and the widget, which was
    // built on the manager, goes first.
    ~ApplyPage() override
    {
        widget.reset();
        manager->autoEqsModel()->setSimulation(nullptr);
    }

    //! The automatic EQ with curves computed for the widget's use.
    Tebil::AutoEqObject *withCurves(const AutoEqCurves &curves = dipCurves())
    {
        Tebil::AutoEqObject *object = autoEq(autoEqId);
        // Registering a user is what makes the object ask for its curve; the request then shows up
        // in source.pending. Finishing it before it has arrived would do nothing, hence the two
        // waits, one for the request and one for the result.
        object->addModelCurveUser();
        EXPECT_TRUE(ZuvTest::waitUntil([&] { return !source.pending.isEmpty(); }, 2000));
        source.finishAll(curves);
        EXPECT_TRUE(ZuvTest::waitUntil([&] { return object->isModelCurveReady(); }, 2000));
        return object;
    }

    // The fixture keeps ownership; the returned pointer is valid until the next makeWidget() or
    // the end of the test.
    ApplyAutoEqWidget *makeWidget()
    {
        widget = std::make_unique<ApplyAutoEqWidget>(manager.get(), dspDevices, nullptr);
        return widget.get();
    }

    // Looks a child up by its object name, so the names in the tests have to match those of the
    // page. EXPECT does not leave the function: a wrong name is reported with its text and null is
    // returned.
    template<class T>
    T *child(const char *name) const
    {
        T *found = widget->findChild<T *>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    // Compares directly with the target kinds of ApplyAutoEqWidget, which requires the selector's
    // entries to stand in the order of that enum.
    int kindShown() const { return child<QComboBox>("applyToSelector")->currentIndex(); }

    //! A line array of one box fed by input 0 of a new amplifier of the type.
    LoudspeakerSystemObject *fedSystem(const QString &amplifierName, int deviceType, int configType,
                                       FirAmplifier **amplifier = nullptr)
    {
        // The last two arguments are the number of inputs and the bands on each: one input with 8
        // bands here.
        FirAmplifier *amp = addAmplifier(amplifierName, deviceType, *channelPreset(configType, 1, 8));
        LoudspeakerSystemObject *system = addSystem(QStringLiteral("line"), {{"box", 0}});
        connect(amp, 0, system, 0);
        if (amplifier)
            *amplifier = amp;
        return system;
    }

    //! Runs a fit of the current options and waits for its bands.
    void fit()
    {
        // The computing flag has to be set by the click itself, before control returns to the
        // event loop. The wait then ends on success and on failure alike, so a caller interested
        // in the outcome checks the bands or fitFailed. The ASSERTs leave fit() only, not the
        // calling test.
        child<QPushButton>("recomputeButton")->click();
        ASSERT_TRUE(widget->isIirComputing());
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return !widget->isIirComputing(); }, 60000));
    }

    // Snapshot of the bands on input 0 of the scratch preset, for comparing two fits. "active"
    // comes first in each band, and callers rely on that when they read band.first().
    QList<QVariantList> scratchBands() const
    {
        QList<QVariantList> bands;
        Tebik::DPreset *scratch = widget->scratchPreset();
        const int n = scratch->childCount(Tebik::deviceInputAddr(0), kEq);
        for (int i = 0; i < n; ++i) {
            QVariantList band;
            for (const char *tag : {"active", "eqtype", "frequency", "gain", "quality"})
                band << scratch->value(Tebik::deviceInputAddr(0).child(kEq, i).child(QString::fromLatin1(tag)));
            bands << band;
        }
        return bands;
    }

    CurveSource source;
    int autoEqId = -1;
    std::unique_ptr<ApplyAutoEqWidget> widget;
};

// One object is opened three times with a growing set of systems, and the weakest system decides
// the default: input FIRs if every system has one, channel EQs if every system is at least fed by
// a DSP, otherwise the virtual matrix.
TEST_F(ApplyPage, DefaultTargetFollowsWhatTheSystemsOffer)
{
    LoudspeakerSystemObject *firSystem = fedSystem(QStringLiteral("Fir"), 257, 251);
    assign({firSystem}, autoEqId);
    Tebil::AutoEqObject *object = withCurves();
    makeWidget()->setAutoEqObject(object);
    EXPECT_EQ(kindShown(), ApplyAutoEqWidget::InputFirs);
    EXPECT_EQ(child<QStackedWidget>("applyStack")->currentWidget()->objectName(), QStringLiteral("associatedDspsPage"));
    EXPECT_EQ(child<QStackedWidget>("iirFirStack")->currentWidget()->objectName(), QStringLiteral("firPage"));
    EXPECT_EQ(widget->associatedChannels()->rowCount(), 1);

    // A system fed by an amplifier without input FIRs: the channel EQs.
    LoudspeakerSystemObject *plainSystem = fedSystem(QStringLiteral("Plain"), 65, 6501);
    assign({firSystem, plainSystem}, autoEqId);
    // Opening the same object again is not ignored: the default target and the associated channels
    // are worked out anew from the systems now assigned.
    widget->setAutoEqObject(object);
    EXPECT_EQ(kindShown(), ApplyAutoEqWidget::ConnectedDsps);
    EXPECT_EQ(child<QStackedWidget>("iirFirStack")->currentWidget()->objectName(), QStringLiteral("iirPage"));
    EXPECT_EQ(widget->associatedChannels()->rowCount(), 2);

    // A system fed by nothing: the virtual matrix, where up to 20 bands may be fitted.
    LoudspeakerSystemObject *loose = addSystem(QStringLiteral("line"), {{"box", 0}});
    assign({firSystem, plainSystem, loose}, autoEqId);
    widget->setAutoEqObject(object);
    EXPECT_EQ(kindShown(), ApplyAutoEqWidget::VirtualMatrix);
    EXPECT_EQ(child<QSpinBox>("nBiquadsSpinBox")->maximum(), 20);
    EXPECT_TRUE(widget->targetChannels().isEmpty());

    // Closing the object also drops the model of associated channels, so the accessor returns null
    // instead of an empty model.
    widget->setAutoEqObject(nullptr);
    EXPECT_EQ(widget->associatedChannels(), nullptr);
}

// Four systems cover the cases: fed by a FIR input, fed by one FIR and one plain input, fed by
// nothing, and having its own DSP. A system counts as supported only if every channel it needs
// qualifies.
TEST_F(ApplyPage, AssociatedChannelsAndUnsupportedSystemsByFirRequirement)
{
    FirAmplifier *fir = nullptr;
    FirAmplifier *plain = nullptr;
    LoudspeakerSystemObject *firSystem = fedSystem(QStringLiteral("Fir"), 257, 251, &fir);
    LoudspeakerSystemObject *mixed = addSystem(QStringLiteral("line"), {{"box", 0}, {"box", 1}});
    plain = addAmplifier(QStringLiteral("Plain"), 65, *channelPreset(6501, 1, 8));
    connect(fir, 0, mixed, 0);
    connect(plain, 0, mixed, 1);
    LoudspeakerSystemObject *loose = addSystem(QStringLiteral("line"), {{"box", 0}});
    // A system with its own DSP: its own input 0 is the channel.
    LoudspeakerSystemObject *ownDsp = addSystem(QStringLiteral("dspline"), {{"box", 0}});
    ASSERT_TRUE(ownDsp && ownDsp->hasOwnDsp());
    assign({firSystem, mixed, loose, ownDsp}, autoEqId);
    Tebil::AutoEqObject *object = autoEq(autoEqId);
    ASSERT_EQ(object->loudspeakerSystems().size(), 4);

    // The model works on a channel list of its own here, without a page around it, so rebuild() is
    // called by hand after each change of the options.
    Zuv::Dad::DspChannelOverviewModel list(dspDevices, nullptr);
    ApplyAutoEqWidget::ChannelAssociatedModel model(manager->configRepo(), &list, object);
    model.rebuild();
    const DspChannelEntry firInput{fir, Tebik::deviceInputAddr(0)};
    const DspChannelEntry plainInput{plain, Tebik::deviceInputAddr(0)};
    const DspChannelEntry ownInput{ownDsp, Tebik::deviceInputAddr(0)};
    // The FIR input feeds two systems; the mixed one keeps it and is still unsupported.
    EXPECT_EQ(model.channels(), (QList<DspChannelEntry>{firInput, firInput}));
    EXPECT_EQ(model.unsupportedSystems(), (QSet<LoudspeakerSystemObject *>{mixed, loose, ownDsp}));
    // channels() has an entry per system and input, so the shared FIR input appears twice, while
    // the model shows it as a single row.
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 0).data(Qt::UserRole).value<Tebil::DeviceObject *>(), fir);

    // With plain inputs allowed, the first system gives the FIR input, the mixed one gives the FIR
    // and the plain input, and the last gives its own: four entries. The rows are the two distinct
    // amplifier inputs among them.
    model.requiresFir = false;
    model.rebuild();
    EXPECT_EQ(model.channels(), (QList<DspChannelEntry>{firInput, firInput, plainInput, ownInput}));
    EXPECT_EQ(model.unsupportedSystems(), (QSet<LoudspeakerSystemObject *>{loose}));
    // Rows are channels of the list, which holds amplifier inputs only.
    EXPECT_EQ(model.rowCount(), 2);

    // A speaker change during a transition waits for its end.
    {
        // While the guard lives, the signal must not rebuild the model, so the four old entries
        // remain although one system is assigned. The guard's destructor at the closing brace ends
        // the transition, and the postponed rebuild then leaves one entry.
        Tebil::ScenarioDbContext::TransitionGuard transition(manager.get());
        assign({firSystem}, autoEqId);
        Q_EMIT object->somethingChanged(QStringLiteral("calc.speakers"));
        EXPECT_EQ(model.channels().size(), 4);
    }
    EXPECT_EQ(model.channels(), (QList<DspChannelEntry>{firInput}));
    EXPECT_TRUE(model.unsupportedSystems().isEmpty());
}

// Covers the list of selectable channels, its initial selection, and the label comparing the bands
// in use with those the selection offers.
TEST_F(ApplyPage, SelectedChannelsStartFromTheAssociatedInputsAndNeverListOutputs)
{
    FirAmplifier *first = nullptr;
    LoudspeakerSystemObject *system = fedSystem(QStringLiteral("A"), 65, 6501, &first);
    FirAmplifier *other = addAmplifier(QStringLiteral("B"), 65, *channelPreset(6501, 2, 6));
    // Type 257's preset has bands on its output too.
    FirAmplifier *withOutput = addAmplifier(QStringLiteral("C"), 257, *channelPreset(251));
    ASSERT_TRUE(other && withOutput);
    assign({system}, autoEqId);
    makeWidget()->setAutoEqObject(withCurves());
    // A brings one input, B two, and C one input and one output, which makes five channels. The
    // overview hides the output and shows four.
    ASSERT_EQ(widget->channelList()->rowCount(), 5);
    QListView *overview = child<QListView>("channelOverview");
    ASSERT_EQ(overview->model()->rowCount(), 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_NE(overview->model()->index(row, 0).data(Qt::UserRole + 1).value<Tebik::TIAddr>().last().tag,
                  QStringLiteral("output"));

    // Switching to this kind preselects the input that feeds the assigned system, so the user
    // starts from the channels the other kind would have used.
    child<QComboBox>("applyToSelector")->setCurrentIndex(ApplyAutoEqWidget::SelectedChannels);
    const QModelIndexList selected = overview->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().data(Qt::UserRole).value<Tebil::DeviceObject *>(), first);
    EXPECT_EQ(widget->targetChannels(), selected);

    // 8 scratch bands against a channel offering 6.
    widget->scratchPreset()->setChildCount(Tebik::deviceInputAddr(0), kEq, 8);
    // Select adds to the selection instead of replacing it. The limit of the spin box is the
    // smallest offer among the selected channels, here min(8, 6) = 6, while the 8 bands already in
    // the scratch preset stay and cause the alert.
    overview->selectionModel()->select(overview->model()->index(1, 0), QItemSelectionModel::Select);
    QLabel *label = child<QLabel>("channelSelectionLabel");
    EXPECT_EQ(child<QSpinBox>("nBiquadsSpinBox")->maximum(), 6);
    EXPECT_EQ(label->text(), QStringLiteral("Some of the selected channels offer only 6 parametric EQs, but 8 are used."));
    EXPECT_TRUE(label->property("isAlert").toBool());

    // Back to the channel with 8 bands for the 8 in use: an exact fit is enough, and the alert
    // property is cleared along with the text.
    overview->selectionModel()->select(overview->model()->index(1, 0), QItemSelectionModel::Deselect);
    EXPECT_EQ(label->text(), QStringLiteral("All selected channels offer at least 8 parametric EQs."));
    EXPECT_FALSE(label->property("isAlert").toBool());
    overview->clearSelection();
    EXPECT_EQ(label->text(), QStringLiteral("No channel selected"));
}

// The unsupported systems are kept in a QSet, which has no defined order, so the label can only be
// stable if the names are sorted. The markup in "b<i>" must come out as text.
TEST_F(ApplyPage, UnsupportedSystemNamesAreQuotedSortedAndEscaped)
{
    LoudspeakerSystemObject *b = fedSystem(QStringLiteral("Plain"), 65, 6501);
    LoudspeakerSystemObject *a = addSystem(QStringLiteral("line"), {{"box", 0}});
    b->setName(QStringLiteral("b<i>"));
    a->setName(QStringLiteral("A"));
    assign({a, b}, autoEqId);
    makeWidget()->setAutoEqObject(withCurves());
    // Neither system has an input FIR, so both names are listed. With channel EQs the amplifier of
    // the other system is good enough, and just the unconnected "A" remains.
    child<QComboBox>("applyToSelector")->setCurrentIndex(ApplyAutoEqWidget::InputFirs);
    QLabel *label = child<QLabel>("associatedChannelsLabel");
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), QStringLiteral("The speakers &quot;A&quot;, &quot;b&lt;i&gt;&quot; do not possess an input "
                                            "FIR and thus cannot be EQed in this setting."));
    child<QComboBox>("applyToSelector")->setCurrentIndex(ApplyAutoEqWidget::ConnectedDsps);
    EXPECT_EQ(label->text(), QStringLiteral("The speakers &quot;A&quot; are not completely connected to a DSP and thus "
                                            "cannot be EQed."));
    // As the user reads it: the names in their quotes, not the entities that escape them.
    QTextDocument shown;
    // Repeats the choice a QLabel makes for its text format: with AutoText, Qt::mightBeRichText
    // decides. If the label treated this string as plain text, the user would see &quot; instead
    // of quotes.
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        shown.setHtml(label->text());
    else
        shown.setPlainText(label->text());
    EXPECT_TRUE(shown.toPlainText().startsWith(QStringLiteral("The speakers \"A\" are"))) << shown.toPlainText().toStdString();
}

// Follows one recomputation from start to end: the overlay and the disabled panes come with the
// request, and the arriving curve takes both away.
TEST_F(ApplyPage, AModelCurveRecomputationBlocksThePageUntilItsCurveArrives)
{
    Tebil::AutoEqObject *object = withCurves();
    makeWidget()->setAutoEqObject(object);
    EXPECT_FALSE(widget->isModelCurveComputing());
    EXPECT_TRUE(child<QGroupBox>("applyGroup")->isEnabled());

    Tebik::AutoEqConfig parameters = object->parameters();
    // Any real change of the parameters makes the present curve outdated; one more dB per octave
    // of slope is enough.
    parameters.slopeDbOctave += 1.0;
    object->setParameters(parameters);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return widget->isModelCurveComputing(); }, 2000));
    EXPECT_EQ(widget->busyOverlay()->text(), QStringLiteral("Updating Model Curve..."));
    EXPECT_TRUE(widget->busyOverlay()->isBusy());
    for (const char *name : {"applyGroup", "iirGroup"})
        EXPECT_FALSE(child<QWidget>(name)->isEnabled()) << name;
    EXPECT_FALSE(child<QDialogButtonBox>("buttonBox")->isEnabled());
    EXPECT_FALSE(widget->plot()->isEnabled());

    if (!source.pending.isEmpty())
        source.finishAll(dipCurves());
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !widget->isModelCurveComputing(); }, 2000));
    EXPECT_FALSE(widget->busyOverlay()->isBusy());
    EXPECT_TRUE(child<QGroupBox>("applyGroup")->isEnabled());
    // Samples run from 0 to 24000 Hz in 8192 equal steps, and counting both ends makes 8193.
    EXPECT_EQ(widget->modelCurve()->dataSize(), 8193u);
}

// Checks that the controls reach the fit request, then that the weighting choice switches between
// weights taken from the target and none.
TEST_F(ApplyPage, PriorityDecidesTheWeightsOfTheFit)
{
    Tebil::AutoEqObject *object = withCurves();
    makeWidget()->setAutoEqObject(object);
    child<QSpinBox>("nBiquadsSpinBox")->setValue(3);
    child<QComboBox>("biquadTypesComboBox")->setCurrentIndex(1);
    const Tebik::BiquadFitRequest targetWeighted = widget->fitRequest();
    EXPECT_EQ(targetWeighted.numberOfEqs, 3);
    EXPECT_EQ(targetWeighted.biquadTypeChoice, 1);
    EXPECT_EQ(targetWeighted.lowestFrequency, 50.0);
    EXPECT_EQ(targetWeighted.magnitude, object->curves().modelCurve);
    ASSERT_EQ(targetWeighted.weight.size(), 8193);
    const Tebik::TargetResponse target(object->parameters(), Tebik::SamplingMetaData(48000.0, 8193));
    const double step = object->curves().grid.angularStep;
    // std::norm is the squared magnitude, not the magnitude: a target response of 2 gives a weight
    // of 4. The indices include both ends of the grid, 0 and 8192.
    for (int i : {0, 100, 4000, 8192})
        EXPECT_DOUBLE_EQ(targetWeighted.weight.at(i), std::norm(target.response(i * step))) << i;

    // An empty weight list, not a list of ones, stands for an unweighted fit.
    child<QComboBox>("weightingComboBox")->setCurrentIndex(0);
    EXPECT_TRUE(widget->fitRequest().weight.isEmpty());
}

// The scratch preset is the link between fit, table and result: the fit writes its bands there,
// and the result curve is the relative response with these bands applied.
TEST_F(ApplyPage, FittingTwiceGivesTheSameActiveBandsAndTheResultFollowsThem)
{
    Tebil::AutoEqObject *object = withCurves();
    makeWidget()->setAutoEqObject(object);
    child<QComboBox>("applyToSelector")->setCurrentIndex(ApplyAutoEqWidget::VirtualMatrix);

    // Without an active band the result is the response itself.
    widget->scratchPreset()->setChildCount(Tebik::deviceInputAddr(0), kEq, 0);
    widget->updateResultCurve();
    QwtPlotCurve *result = widget->resultCurve();
    ASSERT_EQ(result->dataSize(), 8193u);
    EXPECT_TRUE(result->isVisible());
    for (int i : {1, 341, 2000})
        EXPECT_NEAR(result->sample(i).y(), 20.0 * std::log10(object->curves().relativeResponse.at(i)), 1e-9) << i;
    // Sample i stands at i * 24000 / 8192 Hz, so sample 341 is at about 999.02 Hz.
    EXPECT_NEAR(result->sample(341).x(), 341 * 24000.0 / 8192.0, 1e-9);

    child<QSpinBox>("nBiquadsSpinBox")->setValue(5);
    fit();
    const QList<QVariantList> first = scratchBands();
    ASSERT_EQ(first.size(), 5);
    for (const QVariantList &band : first)
        EXPECT_TRUE(band.first().toBool());
    EXPECT_EQ(widget->eqTableModel()->rowCount(), 5);
    // The second run starts with the bands of the first already in the preset. Equal results show
    // that they do not influence the search and that running on the pool brings no variation.
    fit();
    EXPECT_EQ(scratchBands(), first);

    // The fitted bands lift the dip at 1 kHz in the result.
    const int k1000 = int(std::lround(1000.0 / (24000.0 / 8192.0)));
    EXPECT_GT(result->sample(k1000).y(), 20.0 * std::log10(object->curves().relativeResponse.at(k1000)) + 3.0);
    EXPECT_TRUE(child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)->isEnabled());
}

// Takes the plot's geometry with an empty table as the reference and compares it after each fit,
// so a table growing with its rows would show up as a moved or shrunken plot.
TEST_F(ApplyPage, ThePlotKeepsItsRoomWhateverBandsTheTableHolds)
{
    makeWidget()->setAutoEqObject(withCurves());
    child<QComboBox>("applyToSelector")->setCurrentIndex(ApplyAutoEqWidget::VirtualMatrix);
    // The size never falls below the page's own minimum, which may exceed 900 x 700 with larger
    // fonts; the layout could not settle properly in less.
    widget->resize(widget->minimumSizeHint().expandedTo(QSize(900, 700)));
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    const auto plotGeometry = [this] {
        // Layout changes travel as posted events. Reading the geometry before they are delivered
        // would return the old values and hide a change.
        ZuvTest::deliverPostedEvents();
        const QRect plot = widget->plot()->geometry();
        // A string makes a failed comparison readable, as it prints size and position of both
        // plots.
        return QStringLiteral("%1x%2 at %3,%4").arg(plot.width()).arg(plot.height()).arg(plot.x()).arg(plot.y()).toStdString();
    };
    ASSERT_EQ(widget->eqTableModel()->rowCount(), 0);
    const std::string empty = plotGeometry();

    // Fewer bands than the table shows whole, then more: the table scrolls, the plot stays.
    for (int bands : {3, 12, 1}) {
        SCOPED_TRACE(bands);
        child<QSpinBox>("nBiquadsSpinBox")->setValue(bands);
        fit();
        // The ASSERTs in fit() do not stop this test, so the row count confirms that the fit
        // really delivered before the geometry is compared.
        ASSERT_EQ(widget->eqTableModel()->rowCount(), bands);
        EXPECT_EQ(plotGeometry(), empty);
    }
}

/*!
 * The page before the first search, in a dialog taller than it needs (as
 * maximised): its band table, empty, says what fills it, and the plot takes
 * the height the panes below it do not need, where they shared it and their
 * "Apply to..." pane grew emptier. The sentence goes with the bands.
 */
TEST_F(ApplyPage, AnEmptyBandTableSaysWhatFillsItAndThePlotTakesTheSpareHeight)
{
    makeWidget()->setAutoEqObject(withCurves());
    child<QComboBox>("applyToSelector")->setCurrentIndex(ApplyAutoEqWidget::VirtualMatrix);
    widget->resize(1270, 1000);
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    ZuvTest::deliverPostedEvents();
    auto *table = child<QTableView>("eqTable");
    ASSERT_EQ(widget->eqTableModel()->rowCount(), 0);
    const auto *hint = table->findChild<Tebik::EmptyRoomHint *>();
    ASSERT_NE(hint, nullptr) << "the empty table says nothing";
    // The hint takes its sentence from nothingToApply(), so the table and the page give the same
    // reason.
    EXPECT_EQ(hint->text(), widget->nothingToApply());
    // The rectangle stays null until the hint has been painted, which needs the window shown and
    // some turns of the event loop. Comparing the text alone would pass for a hint that is never
    // drawn.
    EXPECT_TRUE(ZuvTest::waitUntil([hint] { return !hint->textRect().isNull(); }, 5000))
        << "\"" << hint->text().toStdString() << "\" is not drawn in the table";

    auto *apply = child<QGroupBox>("applyGroup");
    auto *iir = child<QStackedWidget>("iirFirStack");
    // The taller of the two panes sets the height of the lower part; at 1000 pixels everything
    // beyond that has to go to the plot.
    const int needed = std::max(apply->sizeHint().height(), iir->sizeHint().height());
    EXPECT_LE(apply->height(), needed) << "the panes below the plot take height they do not need";

    // No band count is chosen here: the page's default has to yield at least one band, and with it
    // the hint becomes empty.
    fit();
    ASSERT_GT(widget->eqTableModel()->rowCount(), 0);
    EXPECT_EQ(hint->text(), QString());
}

TEST_F(ApplyPage, TheResultIsSaidToBeTheSubsystemsOwnSpeakersForEveryTarget)
{
    makeWidget()->setAutoEqObject(withCurves());
    // isVisible() is true only when all ancestors are shown too, so the checks in the loop need
    // the page on screen.
    widget->show();
    auto *note = child<QLabel>("resultNoteLabel");
    ASSERT_TRUE(note);
    // A user compares the result with the spectrum, which sums every subsystem reaching the audience.
    EXPECT_TRUE(note->text().startsWith(QStringLiteral("Result:")));
    EXPECT_TRUE(note->text().contains(QStringLiteral("this subsystem's own speakers")));
    EXPECT_TRUE(note->text().contains(QStringLiteral("every other subsystem")));
    EXPECT_TRUE(note->wordWrap());
    auto *kinds = child<QComboBox>("applyToSelector");
    // Goes through the selector's own entries, so a target kind added later is covered without
    // touching the test.
    for (int kind = 0; kind < kinds->count(); ++kind) {
        kinds->setCurrentIndex(kind);
        EXPECT_TRUE(note->isVisible()) << kind;
    }
}

// The fit runs on the pool, and its error has to come back as a signal. Afterwards the page must
// be usable again and still hold the bands it had before.
TEST_F(ApplyPage, AFailedFitEndsTheBusyStateAndSaysSo)
{
    // Curves too short for the fit's frequencies make it fail.
    AutoEqCurves shortCurves = dipCurves(100);
    makeWidget()->setAutoEqObject(withCurves(shortCurves));
    child<QComboBox>("applyToSelector")->setCurrentIndex(ApplyAutoEqWidget::VirtualMatrix);
    const QList<QVariantList> before = scratchBands();
    // The spy has to exist before fit(), because the signal is emitted while fit() waits.
    QSignalSpy failed(widget.get(), &ApplyAutoEqWidget::fitFailed);
    fit();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed.first().first().toString().startsWith(QStringLiteral("The EQ search failed")));
    EXPECT_TRUE(child<QGroupBox>("iirGroup")->isEnabled());
    EXPECT_FALSE(widget->busyOverlay()->isBusy());
    EXPECT_EQ(scratchBands(), before);
}

// Walks through the reasons for which nothing can be applied, first without any assigned speaker,
// then with one that has a channel. An empty string means that the page can be accepted.
TEST_F(ApplyPage, NothingToApplyNamesWhatIsMissing)
{
    // No speaker of the auto EQ is fed by a DSP channel.
    makeWidget()->setAutoEqObject(withCurves());
    // With no system assigned there is none lacking an input FIR, so the default stays at the
    // first kind of target.
    ASSERT_EQ(kindShown(), ApplyAutoEqWidget::InputFirs);
    const QString noEq = QStringLiteral("No EQ has been computed yet. Press \"Recompute\" to find the EQs.");
    const QString noChannel = QStringLiteral("No channel is chosen to take the EQ.");
    const struct
    {
        int kind;
        int bands;
        QString expected;
    } cases[] = {{ApplyAutoEqWidget::InputFirs, 0, QStringLiteral("None of the channels of these speakers takes an input FIR.")},
                 {ApplyAutoEqWidget::VirtualMatrix, 0, noEq},
                 {ApplyAutoEqWidget::VirtualMatrix, 2, QString()},
                 {ApplyAutoEqWidget::ConnectedDsps, 2, noChannel},
                 {ApplyAutoEqWidget::SelectedChannels, 2, noChannel}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        child<QComboBox>("applyToSelector")->setCurrentIndex(c.kind);
        // The bands are set directly, without a fit, so each case combines target and band count
        // freely. The virtual matrix needs bands but no channel; with two bands the channel kinds
        // still lack a channel.
        widget->scratchPreset()->setChildCount(Tebik::deviceInputAddr(0), kEq, c.bands);
        EXPECT_EQ(widget->nothingToApply(), c.expected);
    }

    // A channel to take it, and the bands of a fit.
    LoudspeakerSystemObject *system = fedSystem(QStringLiteral("Amp"), 65, 6501);
    assign({system}, autoEqId);
    widget->setAutoEqObject(autoEq(autoEqId));
    // The new assignment can ask for a curve at a moment the test does not know. Each poll
    // therefore finishes whatever is pending, until the page reports that it is no longer waiting.
    ASSERT_TRUE(ZuvTest::waitUntil(
        [&] {
            source.finishAll(dipCurves());
            return !widget->isModelCurveComputing();
        },
        3000));
    child<QComboBox>("applyToSelector")->setCurrentIndex(ApplyAutoEqWidget::ConnectedDsps);
    ASSERT_EQ(widget->targetChannels().size(), 1);
    // The last case above left two bands in the scratch preset. They are removed so that the
    // missing EQ is the only reason left, and the fit then removes that one as well.
    widget->scratchPreset()->setChildCount(Tebik::deviceInputAddr(0), kEq, 0);
    EXPECT_EQ(widget->nothingToApply(), noEq);
    fit();
    EXPECT_EQ(widget->nothingToApply(), QString());

    widget->setAutoEqObject(nullptr);
    EXPECT_EQ(widget->nothingToApply(), QStringLiteral("No auto EQ is open."));
}

// Besides the gain, the switched-off third band has to arrive: bands are copied with their state,
// and inactive ones are neither dropped nor switched on.
TEST_F(ApplyPage, TheVirtualMatrixTakesExactlyTheScratchBands)
{
    manager->autoEqsModel()->createDefaultAutoEq();
    Tebil::AutoEqObject *object = withCurves();
    makeWidget()->setAutoEqObject(object);
    child<QComboBox>("applyToSelector")->setCurrentIndex(ApplyAutoEqWidget::VirtualMatrix);
    Tebik::DPreset *scratch = widget->scratchPreset();
    const Tebik::TIAddr input = Tebik::deviceInputAddr(0);
    scratch->setChildCount(input, kEq, 3);
    scratch->setValue(input.child(kEq, 1).child(QStringLiteral("gain")), 4.5);
    scratch->setValue(input.child(kEq, 2).child(QStringLiteral("active")), false);

    widget->apply();
    Tebik::DPreset *matrix = Tebil::virtualMatrixPresetOf(manager->presetsModel());
    ASSERT_TRUE(matrix);
    // The row of the automatic EQ picks the output of the virtual matrix that receives its bands,
    // so each EQ has an output of its own.
    const Tebik::TIAddr output = Tebik::deviceOutputAddr(object->row());
    ASSERT_EQ(matrix->childCount(output, kEq), 3);
    EXPECT_EQ(matrix->value(output.child(kEq, 1).child(QStringLiteral("gain"))).toDouble(), 4.5);
    EXPECT_FALSE(matrix->value(output.child(kEq, 2).child(QStringLiteral("active"))).toBool());
}

// The channel keeps its number of bands. With 5 scratch bands, a channel of 8 takes all 5 and has
// its last 3 switched off; a channel of 3 takes the first 3, and the other 2 are not written.
TEST_F(ApplyPage, ChannelEqsTakeTheBandsTheyHaveRoomFor)
{
    const struct
    {
        int channelBands;
        int written;
    } cases[] = {{8, 5}, {3, 3}};
    for (const auto &c : cases) {
        FirAmplifier *amp = addAmplifier(QStringLiteral("Amp"), 65, *channelPreset(6501, 1, c.channelBands));
        LoudspeakerSystemObject *system = addSystem(QStringLiteral("line"), {{"box", 0}});
        connect(amp, 0, system, 0);
        assign({system}, autoEqId);
        // The page is built in the first round and reused in the second, where opening the object
        // again makes it take up the newly assigned system.
        if (!widget)
            makeWidget()->setAutoEqObject(withCurves());
        else
            widget->setAutoEqObject(autoEq(autoEqId));
        ASSERT_EQ(kindShown(), ApplyAutoEqWidget::ConnectedDsps);
        Tebik::DPreset *scratch = widget->scratchPreset();
        const Tebik::TIAddr input = Tebik::deviceInputAddr(0);
        scratch->setChildCount(input, kEq, 5);
        for (int n = 0; n < 5; ++n) {
            // Frequencies of 200, 400, up to 1000 Hz make each band recognisable, so a band
            // written to the wrong place is noticed.
            scratch->setValue(input.child(kEq, n).child(QStringLiteral("frequency")), 200.0 * (n + 1));
            scratch->setValue(input.child(kEq, n).child(QStringLiteral("active")), true);
        }
        Tebik::DPreset *target = amp->dspPreset();
        // All bands of the channel start active. A band found inactive afterwards was therefore
        // switched off by apply(), and not merely left alone.
        for (int n = 0; n < c.channelBands; ++n)
            target->setValue(input.child(kEq, n).child(QStringLiteral("active")), true);

        widget->apply();
        ASSERT_EQ(target->childCount(input, kEq), c.channelBands);
        for (int n = 0; n < c.channelBands; ++n) {
            const Tebik::TIAddr band = input.child(kEq, n);
            EXPECT_EQ(target->value(band.child(QStringLiteral("active"))).toBool(), n < c.written) << n;
            if (n < c.written) {
                EXPECT_EQ(target->value(band.child(QStringLiteral("frequency"))).toDouble(), 200.0 * (n + 1)) << n;
            }
        }
    }
}

// Filters are kept by tap count, so two amplifiers share a design when their counts agree, even
// though their types and presets differ.
TEST_F(ApplyPage, InputFirsGetOneMinimumPhaseDesignPerTapCountStoredLastTapFirst)
{
    FirAmplifier *a = nullptr;
    FirAmplifier *b = nullptr;
    LoudspeakerSystemObject *first = fedSystem(QStringLiteral("A"), 257, 251, &a);
    LoudspeakerSystemObject *second = fedSystem(QStringLiteral("B"), 273, 252, &b);
    assign({first, second}, autoEqId);
    makeWidget()->setAutoEqObject(withCurves());
    ASSERT_EQ(kindShown(), ApplyAutoEqWidget::InputFirs);
    ASSERT_EQ(widget->targetChannels().size(), 2);
    // Both types run 1024 taps: one design serves both.
    ASSERT_EQ(widget->firFilters().size(), 1u);
    const Tebik::FirFilter *fir = widget->firFilters().at(1024).get();
    ASSERT_TRUE(fir);
    EXPECT_EQ(fir->taps().size(), 1024u);
    EXPECT_EQ(widget->firCurve()->title().text(), QStringLiteral("FIR (1024 Taps)"));
    EXPECT_TRUE(widget->firCurve()->isVisible());
    EXPECT_GT(widget->firCurve()->dataSize(), 0u);
    // For this target the filter to be applied is the very object from the map, not a copy, hence
    // the comparison of pointers.
    EXPECT_EQ(widget->currentEqFilter(), fir);
    EXPECT_TRUE(child<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)->isEnabled());

    widget->apply();
    for (FirAmplifier *amp : {a, b}) {
        Tebik::TreeItem *item = amp->dspPreset()->findItem(Tebik::deviceInputAddr(0).child(QStringLiteral("fir"), 0));
        ASSERT_TRUE(item);
        // The preset holds the taps in reverse order: the first stored value is the last tap of
        // the design and the last stored value the first tap. Both ends are compared, in both
        // amplifiers, so a missing reversal is noticed.
        const QList<float> stored = Tebik::floatList(item->value());
        ASSERT_EQ(stored.size(), 1024);
        EXPECT_EQ(stored.first(), fir->taps().back());
        EXPECT_EQ(stored.last(), fir->taps().front());
    }

    // The IIR kinds show the EQ curve and hide the FIR curve.
    child<QComboBox>("applyToSelector")->setCurrentIndex(ApplyAutoEqWidget::ConnectedDsps);
    EXPECT_FALSE(widget->firCurve()->isVisible());
    EXPECT_NE(widget->currentEqFilter(), fir);
}

} // namespace
