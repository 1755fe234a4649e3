/*
 * Keeps two combo boxes, one for the band type and one for the band, in step with a shared view
 * state. A user's choice goes from a box through its slot into the state, and the state's change
 * signal comes back through syncFromState(). The mUpdating flag separates the two directions, so
 * that values copied into the boxes are not written back as if the user had picked them.
 */
#include "zuv/dadui/beamsteering/beamsteeringviewplotcontrol.h"

#include "zuv/dadui/beamsteering/beamsteeringsharedviewstate.h"

#include "tebik/preset/signal/din.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QScopedValueRollback>

namespace Zuv {
namespace Dad {

BeamsteeringViewPlotControl::BeamsteeringViewPlotControl(QWidget *parent)
    : Tebik::PlotControl(parent)
    , mBandSelectorBox(new QComboBox(this))
    , mBandTypeBox(new QComboBox(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Zuv__Dad__BeamsteeringViewPlotControl"));
    setWindowTitle(QStringLiteral("Form"));
    resize(291, 36);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(margins.left(), 5, margins.right(), margins.bottom());

    mBandSelectorBox->setObjectName(QStringLiteral("bandSelectorBox"));
    mBandSelectorBox->setMinimumSize(0, 20);
    mBandSelectorBox->setMaximumSize(16777215, 20);
    mBandSelectorBox->setToolTip(tr("Input Signal"));
    mBandSelectorBox->setMinimumContentsLength(Tebik::Din::bandComboMinimumLength());
    mBandTypeBox->setObjectName(QStringLiteral("bandTypeBox"));
    mBandTypeBox->setMinimumSize(0, 20);
    mBandTypeBox->setMaximumSize(16777215, 20);
    layout->addWidget(mBandSelectorBox);
    layout->addWidget(mBandTypeBox);

    // The item index doubles as the band type in the rest of the class, so the items have to stay
    // in enum order. They are added before the signals are connected, so no slot runs for them.
    for (int type = Tebik::Din::Broadband; type <= Tebik::Din::TwentyFourthOctave; ++type)
        mBandTypeBox->addItem(Tebik::Din::bandTypeName(type));

    connect(mBandTypeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &BeamsteeringViewPlotControl::onBandTypeChanged);
    connect(mBandSelectorBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &BeamsteeringViewPlotControl::onBandChanged);
}

BeamsteeringViewPlotControl::~BeamsteeringViewPlotControl() = default;

void BeamsteeringViewPlotControl::setViewState(BeamsteeringSharedViewState *state)
{
    // Without this the previous state would go on driving the boxes alongside the new one.
    if (mViewState)
        disconnect(mViewState, nullptr, this, nullptr);
    mViewState = state;
    syncFromState();
    if (state)
        connect(state, &BeamsteeringSharedViewState::bandSelectionChanged, this,
                &BeamsteeringViewPlotControl::syncFromState);
}

// Clearing and refilling moves the current index, to -1 and then to the first entry, so both
// callers hold mUpdating while they call this.
void BeamsteeringViewPlotControl::fillBandSelector()
{
    mBandSelectorBox->clear();
    mBandSelectorBox->addItems(Tebik::Din::bandNames(mBandTypeBox->currentIndex()));
}

void BeamsteeringViewPlotControl::syncFromState()
{
    // The rollback restores the earlier value on every way out, the early return included.
    const QScopedValueRollback<bool> updating(mUpdating, true);
    if (!mViewState)
        return;
    const int type = mViewState->bandType();
    if (type != mBandTypeBox->currentIndex()) {
        // The type comes before the band, because a band index only has meaning in the list of its
        // own type.
        mBandTypeBox->setCurrentIndex(type);
        fillBandSelector();
    }
    mBandSelectorBox->setCurrentIndex(mViewState->bandIndex());
}

void BeamsteeringViewPlotControl::onBandTypeChanged(int index)
{
    if (mUpdating)
        return;
    {
        // The guard covers just the refill and ends before the state is told of the new type.
        const QScopedValueRollback<bool> updating(mUpdating, true);
        fillBandSelector();
    }
    if (mViewState)
        mViewState->setBandType(index);
}

void BeamsteeringViewPlotControl::onBandChanged(int index)
{
    // A cleared combo box reports index -1, which is no band and must not reach the state.
    if (mUpdating || index < 0)
        return;
    if (mViewState)
        mViewState->setBandIndex(index);
}

} // namespace Dad
} // namespace Zuv
