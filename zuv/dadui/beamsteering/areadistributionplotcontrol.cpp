/*
 * Lets the user pick one area or all areas, and for all areas a band type and a band as well. The
 * constructor fills the three boxes first and connects them last, so neither signal goes out
 * during set-up. After that a change of area is reported through areaChanged, while a change of
 * band updates mCentreFrequency before bandChanged is emitted. A new band type refills the band
 * box, and the frequency kept in mCentreFrequency is handed to that refill.
 */
#include "zuv/dadui/beamsteering/areadistributionplotcontrol.h"

#include "zuv/dad/audienceinsightofspeakermodel.h"

#include "tebil/db/persistence/abstractpersistentobject.h"
#include "tebil/scenario/audience/listenerareaobject.h"

#include "tebik/widgets/overlays/requestfeedback.h"

#include <QComboBox>
#include <QHBoxLayout>

namespace Zuv {
namespace Dad {

namespace {
constexpr int AreaNameColumn = 2;
constexpr int AreaNameMinimumLength = 23;
// Also used as a row of the band type box, so that box must hold the types in enum order from
// Broadband on, without gaps.
constexpr int InitialBandType = Tebik::Din::Octave;
constexpr int InitialOctaveBand = 5; // 1 kHz
} // namespace

AreaDistributionPlotControl::AreaDistributionPlotControl(QAbstractItemModel *model, QWidget *parent)
    : Tebik::PlotControl(parent)
    , mAreaBox(new QComboBox(this))
    , mBandTypeBox(new QComboBox(this))
    , mBandBox(new QComboBox(this))
    , mAreas(new AreasInSightPlusExtraRowProxyModel(model, this))
{
    mAreaBox->setModel(mAreas);
    mAreaBox->setModelColumn(AreaNameColumn);
    mAreaBox->setMinimumContentsLength(AreaNameMinimumLength);
    mBandBox->setMinimumContentsLength(Tebik::Din::bandComboMinimumLength());

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(mAreaBox);
    layout->addWidget(mBandBox);
    layout->addWidget(mBandTypeBox);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (int type = Tebik::Din::Broadband; type <= Tebik::Din::TwentyFourthOctave; ++type)
        mBandTypeBox->addItem(Tebik::Din::bandTypeName(type));
    mBandTypeBox->setCurrentIndex(InitialBandType);
    Tebik::fillBandComboBox(mBandBox, Tebik::Din::BandType(InitialBandType), mCentreFrequency);
    mBandBox->setCurrentIndex(InitialOctaveBand);
    mAreaBox->setCurrentIndex(0);
    const bool allAreas = mAreaBox->currentIndex() <= 0;
    mBandTypeBox->setVisible(allAreas);
    mBandBox->setVisible(allAreas);
    // Read back from the boxes here because the slot that otherwise keeps the frequency up to date
    // is not connected yet.
    mCentreFrequency = Tebik::Din::centerFrequency(bandType(), bandIndex());

    connect(mAreaBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AreaDistributionPlotControl::onAreaIndexChanged);
    connect(mBandTypeBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AreaDistributionPlotControl::onBandTypeIndexChanged);
    connect(mBandBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AreaDistributionPlotControl::onBandIndexChanged);
}

AreaDistributionPlotControl::~AreaDistributionPlotControl() = default;

Tebil::ListenerAreaObject *AreaDistributionPlotControl::currentArea() const
{
    const QVariant object = mAreaBox->currentData(Qt::UserRole + 1);
    return qobject_cast<Tebil::ListenerAreaObject *>(object.value<Tebil::AbstractPersistentObject *>());
}

int AreaDistributionPlotControl::bandType() const
{
    return mBandTypeBox->currentIndex();
}

int AreaDistributionPlotControl::bandIndex() const
{
    return mBandBox->currentIndex();
}

void AreaDistributionPlotControl::setCurrentArea(int areaId)
{
    // findData gives -1 for an id no row has; the box then reports -1 and onAreaIndexChanged moves
    // it to row 0.
    mAreaBox->setCurrentIndex(mAreaBox->findData(areaId, Qt::UserRole, Qt::MatchExactly));
}

void AreaDistributionPlotControl::onAreaIndexChanged(int index)
{
    if (index < 0) {
        // Selecting row 0 enters this slot again with index 0, and that inner call sets the
        // visibility and emits areaChanged, so the outer one must not go on.
        mAreaBox->setCurrentIndex(0);
        return;
    }
    mBandTypeBox->setVisible(index == 0);
    mBandBox->setVisible(index == 0);
    Q_EMIT areaChanged(currentArea());
}

void AreaDistributionPlotControl::onBandTypeIndexChanged(int index)
{
    Tebik::fillBandComboBox(mBandBox, Tebik::Din::BandType(index), mCentreFrequency);
}

void AreaDistributionPlotControl::onBandIndexChanged(int index)
{
    // An emptied combo box reports -1. Leaving early keeps the last frequency and announces no
    // band that does not exist.
    if (index < 0)
        return;
    mCentreFrequency = Tebik::Din::centerFrequency(bandType(), index);
    Q_EMIT bandChanged(Tebik::Din::BandType(bandType()), index);
}

} // namespace Dad
} // namespace Zuv
