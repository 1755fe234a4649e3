/*
 * Runs the strip of controls over the plan view and keeps its boxes and buttons in step with the
 * simulation and the view. Band changes go through applyBand, which reads both band boxes and
 * hands the simulation a range in twenty-fourth octaves; the on/off box is synchronised in both
 * directions. Mode buttons are made exclusive by hand, and mUpdating holds back the signals of the
 * intermediate states so that one change is announced once. The simulation may be null: the strip
 * then still works, but sets no band and switches nothing.
 */
#include "zuv/dadui/topviewplotcontrol.h"

#include "ui_topviewplotcontrol.h"

#include "zuv/dadui/daduiregistration.h"
#include "zuv/dadui/foldinggrid.h"

#include "tebil/simulation/simulation.h"

#include "tebik/preset/signal/din.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/overlays/requestfeedback.h"
#include "tebik/widgets/style/uiscale.h"

#include <QCoreApplication>
#include <QHBoxLayout>

#include <utility>

namespace Zuv {
namespace Dad {

namespace {

// The boxes start on band 77 of the twelfth octaves, which bandSetOf turns into first index 2 * 77
// + 2 - 132 = 24, one octave above 1 kHz.
constexpr int initialBandType = Tebik::Din::TwelfthOctave;
constexpr int initialBand = 77;
//! The band table counts twenty-fourth octaves from the grid's lowest point, the simulation from 1 kHz.
constexpr int bandIndexOffset = 132;

} // namespace

// Order matters here: the designed row is taken apart first, then the boxes are filled, and the
// signals are connected last.
TopViewPlotControl::TopViewPlotControl(Tebil::Simulation *simulation, QWidget *parent)
    : Tebik::PlotControl(parent)
    , mUi(std::make_unique<Ui::TopViewPlotControl>())
    , mSimulation(simulation)
{
    registerDaduiLibrary();
    mUi->setupUi(this);
    const QSize buttonSize = Tebik::UiScale::size(QSize(20, 20));
    for (QPushButton *button : {mUi->zoomInButton, mUi->zoomOutButton, mUi->fitToScenarioButton, mUi->moveButton,
                                mUi->modifyButton, mUi->selectButton})
        button->setFixedSize(buttonSize);
    for (QComboBox *box : {mUi->signalBox, mUi->bandSelectorBox, mUi->bandTypeBox})
        box->setFixedHeight(Tebik::UiScale::px(20));
    // The designed row becomes a grid of its three groups (zoom buttons, the boxes, mode buttons), so
    // the buttons can move to a second row.
    QLayout *row = layout();
    QList<QLayoutItem *> items;
    // takeAt hands over ownership of each item, so deleting the row afterwards leaves the items
    // alive. Margins and spacing have to be read before that delete.
    while (QLayoutItem *item = row->takeAt(0))
        items << item;
    const QMargins margins = row->contentsMargins();
    const int spacing = row->spacing();
    delete row;
    // Relies on the form's order: zoom buttons first, mode buttons last, and whatever lies between
    // goes into the row of boxes.
    QLayoutItem *zoomButtons = items.takeFirst();
    QLayoutItem *modeButtons = items.takeLast();
    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(spacing);
    for (QLayoutItem *item : qAsConst(items))
        boxes->addItem(item);
    using Cell = FoldingGrid::Cell;
    // In the order of Fold. The boxes' row spans both button columns below; what it has more than they
    // need goes to the second, so the mode buttons keep to the zoom buttons.
    const QVector<FoldingGrid::Way> ways{
        {{Cell{0, 0}, Cell{0, 1}, Cell{0, 2}}},
        {{Cell{0, 0}, Cell{0, 1}, Cell{1, 0, 1, Qt::AlignLeft}}},
        {{Cell{1, 0, 1, Qt::AlignLeft}, Cell{0, 0, 2}, Cell{1, 1, 1, Qt::AlignLeft}}, 1},
    };
    mGrid = std::make_unique<FoldingGrid>(this, QVector<QLayoutItem *>{zoomButtons, boxes, modeButtons}, ways,
                                          margins, spacing, spacing);

    // Added in the order of the band types because the box's index is later used directly as the
    // type.
    for (int type = Tebik::Din::Broadband; type <= Tebik::Din::TwentyFourthOctave; ++type)
        mUi->bandTypeBox->addItem(Tebik::Din::bandTypeName(type));
    mUi->bandTypeBox->setCurrentIndex(initialBandType);

    // No band is chosen yet, so the centre frequency passed is still -1. The index is set
    // explicitly next, and the real centre frequency follows from it.
    Tebik::fillBandComboBox(mUi->bandSelectorBox, Tebik::Din::BandType(initialBandType), mCenterFrequency);
    mUi->bandSelectorBox->setCurrentIndex(initialBand);
    mUi->bandSelectorBox->setMinimumContentsLength(Tebik::Din::bandComboMinimumLength());
    mCenterFrequency = Tebik::Din::centerFrequency(initialBandType, initialBand);
    // Called directly, since the boxes are not connected yet and their changes have reached no
    // handler.
    applyBand();

    const std::pair<QPushButton *, const char *> icons[] = {
        {mUi->moveButton, "hand"},           {mUi->modifyButton, "cursor-modify"},
        {mUi->selectButton, "cursor-selection"}, {mUi->zoomInButton, "zoom-in"},
        {mUi->zoomOutButton, "zoom-out"},     {mUi->fitToScenarioButton, "zoom-to-fit"}};
    for (const auto &[button, name] : icons)
        button->setIcon(Tebik::themedIcon(QString::fromLatin1(name), 0));

    mUi->signalBox->addItem(tr("Simulation Off"), 1);
    mUi->signalBox->addItem(tr("Simulation On"), 2);
    mUi->signalBox->setCurrentIndex(0);

    // Connecting only now keeps the initial "Simulation Off" entry from calling setActive(false)
    // on the simulation.
    connect(mUi->signalBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TopViewPlotControl::onSignalBoxChanged);
    for (QPushButton *button : {mUi->moveButton, mUi->modifyButton, mUi->selectButton})
        connect(button, &QPushButton::toggled, this, [this, button](bool on) { onModeButtonToggled(button, on); });
    connect(mUi->fitToScenarioButton, &QPushButton::clicked, this, &TopViewPlotControl::fitToScenarioRequested);
    connect(mUi->zoomInButton, &QPushButton::clicked, this, &TopViewPlotControl::zoomInRequested);
    connect(mUi->zoomOutButton, &QPushButton::clicked, this, &TopViewPlotControl::zoomOutRequested);
    connect(mUi->bandTypeBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TopViewPlotControl::onBandTypeChanged);
    connect(mUi->bandSelectorBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TopViewPlotControl::onBandChanged);
    if (mSimulation)
        connect(mSimulation, &Tebil::Simulation::inputSignalChanged, this, &TopViewPlotControl::onInputSignalChanged);
}

// Defaulted here because the header only declares the form and grid classes, and the unique_ptr
// members need their full definitions to delete them.
TopViewPlotControl::~TopViewPlotControl() = default;

// Fold's values serve as indexes into the ways given to the grid: OneRow is 0, ModeButtonsBelow 1
// and ButtonsBelow 2. A new value needs its way at the same place in that list.
void TopViewPlotControl::setFold(Fold fold)
{
    mGrid->setFold(int(fold));
}

TopViewPlotControl::Fold TopViewPlotControl::fold() const
{
    return Fold(mGrid->fold());
}

int TopViewPlotControl::widthIn(Fold fold) const
{
    return mGrid->sizeIn(int(fold)).width();
}

TopViewPlotControl::Fold TopViewPlotControl::foldFor(int room) const
{
    return Fold(mGrid->foldFor(room));
}

Tebil::Dad::UiMode TopViewPlotControl::mode() const
{
    if (mUi->moveButton->isChecked())
        return Tebil::Dad::Move;
    if (mUi->modifyButton->isChecked())
        return Tebil::Dad::Modify;
    if (mUi->selectButton->isChecked())
        return Tebil::Dad::Select;
    return Tebil::Dad::Default;
}

// Each setChecked that changes a button runs onModeButtonToggled at once. With mUpdating set those
// calls stay silent, and the single signal comes after all three buttons are right, even when none
// of them changed.
void TopViewPlotControl::setMode(int mode)
{
    mUpdating = true;
    mUi->moveButton->setChecked(mode == Tebil::Dad::Move);
    mUi->modifyButton->setChecked(mode == Tebil::Dad::Modify);
    mUi->selectButton->setChecked(mode == Tebil::Dad::Select);
    mUpdating = false;
    announceMode();
}

void TopViewPlotControl::announceMode()
{
    if (!mUpdating)
        Q_EMIT modeChanged(mode());
}

// Clicking Modify while Move is checked unchecks Move, whose own toggled signal comes back here
// and is held back by mUpdating, so listeners hear Modify once and no Default in between.
// Unchecking the active button by a click skips the block and announces Default.
void TopViewPlotControl::onModeButtonToggled(QPushButton *button, bool checked)
{
    if (checked) {
        // Inside setMode the strip is already updating and announces once at its end.
        const bool outer = mUpdating;
        mUpdating = true;
        for (QPushButton *other : {mUi->moveButton, mUi->modifyButton, mUi->selectButton})
            if (other != button)
                other->setChecked(false);
        mUpdating = outer;
    }
    announceMode();
}

void TopViewPlotControl::onSignalBoxChanged()
{
    if (mSimulation)
        mSimulation->setActive(mUi->signalBox->currentData().toInt() != 1);
}

// Connected only when there is a simulation, hence no null check. If the index changes,
// onSignalBoxChanged runs and passes back the state the simulation already has.
void TopViewPlotControl::onInputSignalChanged()
{
    const int data = mSimulation->isActive() ? 2 : 1;
    mUi->signalBox->setCurrentIndex(mUi->signalBox->findData(data));
}

void TopViewPlotControl::onBandTypeChanged()
{
    {
        // One band change for the new type, not one per item the refill adds.
        const QSignalBlocker blocker(mUi->bandSelectorBox);
        Tebik::fillBandComboBox(mUi->bandSelectorBox, Tebik::Din::BandType(mUi->bandTypeBox->currentIndex()),
                                mCenterFrequency);
    }
    // The blocked box has reported nothing, so the handler is called by hand, even if the index is
    // the same number as before: it stands for another band in the new type.
    onBandChanged(mUi->bandSelectorBox->currentIndex());
}

void TopViewPlotControl::onBandChanged(int index)
{
    // A combo box without a current item reports -1; the last centre frequency and the
    // simulation's band then stay as they are.
    if (index < 0)
        return;
    mCenterFrequency = Tebik::Din::centerFrequency(mUi->bandTypeBox->currentIndex(), index);
    applyBand();
}

// Counts are points, one more than the steps between them. Octave 5 gives 25 points from 24 * 5 -
// 132 = -12 to 12, half an octave to either side of 1 kHz; third octave 16 gives 9 points from -4
// to 4. Broadband has 241 points, ten octaves, and at index 0 runs from -132 to 108. An unknown
// type gives a count of 0.
Tebik::OctaveBandSet TopViewPlotControl::bandSetOf(int bandType, int bandIndex)
{
    const int i = bandIndex;
    int count = 0;
    int first = i;
    switch (bandType) {
    case Tebik::Din::Broadband:
        count = 241;
        break;
    case Tebik::Din::ThreeOctaves:
        count = 73;
        first = 72 * i + 24;
        break;
    case Tebik::Din::Octave:
        count = 25;
        first = 24 * i;
        break;
    case Tebik::Din::ThirdOctave:
        count = 9;
        first = 8 * i;
        break;
    case Tebik::Din::SixthOctave:
        count = 5;
        first = 4 * i + 4;
        break;
    case Tebik::Din::TwelfthOctave:
        count = 3;
        first = 2 * i + 2;
        break;
    case Tebik::Din::TwentyFourthOctave:
        count = 2;
        first = i + 1;
        break;
    default:
        break;
    }
    return Tebik::OctaveBandSet(count, first - bandIndexOffset, 24);
}

// Takes type and band from the boxes, so both must show the new choice before the call; after a
// change of type that holds only once the band box is refilled.
void TopViewPlotControl::applyBand()
{
    if (mSimulation)
        mSimulation->setFrequencyBand(bandSetOf(mUi->bandTypeBox->currentIndex(), mUi->bandSelectorBox->currentIndex()));
}

} // namespace Dad
} // namespace Zuv
