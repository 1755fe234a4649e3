/*
 * Keeps one set of selected curve ids in step with a list of check boxes that is thrown away and
 * rebuilt for each new offer of curves. setCurves() builds the boxes from the current selection;
 * after that a click changes the set through onCheckStateChanged(), while setSelection() writes
 * boxes and set together. Both of those paths end in stateChanged(), after which selection() gives
 * the new set. Headers exist only after setCurves() has made them, so setOutputHeaders() has to
 * follow it. The input choice is fed by a model and can also be driven from outside through the
 * follow button.
 */
#include "zuv/designer/plots/plotgroupcontrol.h"

#include "zuv/designer/plots/logfrequencyplots.h"

#include "tebil/designer/editinputselectormodel.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using Tebil::FullCurveId;

namespace {

// Each check box carries its curve id under this dynamic property, so one slot can serve all boxes
// and find the id from the sender.
const char *const kCurveIdProperty = "curveId";

} // namespace

PlotGroupControl::PlotGroupControl(Tebik::DPreset *preset, QWidget *parent)
    : QGroupBox(tr("Curves"), parent)
    , mInputChoice(new Tebik::CautiousComboBox(this))
    , mRangeChoice(new Tebik::CautiousComboBox(this))
    , mFollowButton(new QPushButton(this))
    , mScrollArea(new QScrollArea(this))
    , mListWidget(new QWidget)
    , mInputModel(new EditInputSelectorModel(preset, this))
{
    // The model and the range entries are set before the connections below, so filling the choices
    // does not emit currentInputChanged() or currentFreqRangeChanged() during construction.
    mInputChoice->setModel(mInputModel);
    mRangeChoice->addItem(tr("20 Hz .. 20 kHz"));
    mRangeChoice->addItem(tr("20 Hz .. SR/2"));
    mRangeChoice->setToolTip(tr("Display frequency range"));
    mFollowButton->setIcon(QIcon(QStringLiteral(":/icons-mono/circleleft32.png")));
    mFollowButton->setCheckable(true);
    mFollowButton->setFixedWidth(24);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(6, 6, 6, 0);
    top->addWidget(mFollowButton);
    top->addWidget(mInputChoice);

    mScrollArea->setWidgetResizable(true);
    mScrollArea->setFrameShape(QFrame::NoFrame);
    mScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list widget is created without a parent; the scroll area takes ownership of it here.
    mScrollArea->setWidget(mListWidget);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSizeConstraint(QLayout::SetMinAndMaxSize);
    main->addLayout(top);
    main->addWidget(mRangeChoice);
    main->addWidget(mScrollArea);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);

    connect(mInputChoice, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PlotGroupControl::currentInputChanged);
    connect(mRangeChoice, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PlotGroupControl::currentFreqRangeChanged);
    connect(mFollowButton, &QPushButton::toggled, this, &PlotGroupControl::followSelectedInput);
    connect(mInputModel, &QAbstractItemModel::rowsInserted, this, &PlotGroupControl::updateInputChoiceAvailability);
    connect(mInputModel, &QAbstractItemModel::rowsRemoved, this, &PlotGroupControl::updateInputChoiceAvailability);
    // Rows already in the model at this point sent no signal to this object, so the initial state
    // is worked out once by hand.
    updateInputChoiceAvailability();
}

PlotGroupControl::~PlotGroupControl() = default;

int PlotGroupControl::currentInput() const
{
    // An empty combo box has index -1; 0 is returned instead so that callers still get the first
    // input.
    return mInputChoice->count() == 0 ? 0 : mInputChoice->currentIndex();
}

int PlotGroupControl::currentFreqRange() const
{
    return mRangeChoice->currentIndex();
}

void PlotGroupControl::updateInputChoiceAvailability()
{
    // The inputs of some device types carry no input type: there is then nothing to choose or to follow, and
    // the curves are those of the first input.
    const bool choice = mInputChoice->count() > 0;
    mInputChoice->setEnabled(choice);
    mFollowButton->setEnabled(choice);
    const QString follow = tr("Follow the input selected in the Crossover or EQ / Gain tab");
    if (choice) {
        mInputChoice->setToolTip(tr("The input whose curves are listed and shown"));
        mFollowButton->setToolTip(follow);
    } else {
        const QString why = tr("Nothing to choose: the inputs of this device type have no input type, and the "
                               "curves shown are those of its first input.");
        mInputChoice->setToolTip(why);
        mFollowButton->setToolTip(follow + QStringLiteral("\n") + why);
    }
}

// The input is remembered even while the follow button is up. With the choice at 0, a call with 2
// then changes nothing visible, but pressing the button later moves the choice to 2.
void PlotGroupControl::setSelectedInput(int input)
{
    mSelectedInput = input;
    followSelectedInput();
}

// Runs for a new selected input and for each toggle of the button. Releasing the button, or a
// selected input of -1, leaves the choice where it is; currentInputChanged() follows only if the
// index really changes.
void PlotGroupControl::followSelectedInput()
{
    if (mFollowButton->isChecked() && mSelectedInput >= 0)
        mInputChoice->setCurrentIndex(mSelectedInput);
}

void PlotGroupControl::setCurves(const CurveGroups &groups, const EqPlot *iconSource)
{
    // Boxes and headers are children of the list widget, not of its layout, so deleting the layout
    // alone would leave them behind. The old layout must be gone before the new one is created,
    // because a widget accepts only one; on the first call there is none and the delete does
    // nothing.
    qDeleteAll(mCheckBoxes);
    qDeleteAll(mHeaders);
    mCheckBoxes.clear();
    mHeaders.clear();
    delete mListWidget->layout();
    mListLayout = new QVBoxLayout(mListWidget);
    mListLayout->setSizeConstraint(QLayout::SetMinAndMaxSize);

    QSet<FullCurveId> offered;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        QVBoxLayout *target = mListLayout;
        // The map iterates in ascending key order, so the input group with key -1 comes first and
        // gets neither header nor indentation. Groups -1, 1 and 3 give two headers: index 0 for
        // output 1 and index 1 for output 3.
        if (group.key() >= 0) {
            auto *header = new QLabel(mListWidget);
            mHeaders << header;
            mListLayout->addWidget(header);
            target = new QVBoxLayout;
            target->setContentsMargins(10, 0, 0, 0);
            target->setSpacing(3);
            mListLayout->addLayout(target);
        }
        for (const FullCurveId &id : group.value()) {
            auto *box = new QCheckBox(Tebil::curveDisplayName(id), mListWidget);
            // Only curves that the icon source has an item for get an icon; with a null source all
            // boxes go without.
            if (iconSource && iconSource->curveItem(id))
                box->setIcon(QIcon(iconSource->curveIcon(id)));
            box->setProperty(kCurveIdProperty, QVariant::fromValue(id));
            // Checked before the connection is made, so restoring the selection does not run
            // onCheckStateChanged() and emits nothing.
            box->setChecked(mSelection.contains(id));
            connect(box, &QCheckBox::stateChanged, this, &PlotGroupControl::onCheckStateChanged);
            mCheckBoxes << box;
            target->addWidget(box);
            offered.insert(id);
        }
        mListLayout->addSpacing(10);
    }
    mListLayout->addStretch();
    // Ids that are no longer offered have no box through which they could be unchecked, so they
    // leave the selection here.
    mSelection.intersect(offered);
}

void PlotGroupControl::onCheckStateChanged(int state)
{
    // The sender is null when the slot is called directly instead of through a signal; there is
    // then no curve to update.
    const QObject *box = sender();
    if (!box)
        return;
    const FullCurveId id = box->property(kCurveIdProperty).value<FullCurveId>();
    if (state == Qt::Unchecked)
        mSelection.remove(id);
    else if (state == Qt::Checked)
        mSelection.insert(id);
    // Emitted after the set has been updated, so a receiver that reads selection() sees the new
    // state.
    Q_EMIT stateChanged();
}

void PlotGroupControl::setSelection(const QSet<FullCurveId> &selection)
{
    for (QCheckBox *box : qAsConst(mCheckBoxes)) {
        // Without the blocker each changed box would run onCheckStateChanged() and emit
        // stateChanged() for a half-applied selection.
        const QSignalBlocker blocker(box);
        box->setChecked(selection.contains(box->property(kCurveIdProperty).value<FullCurveId>()));
    }
    mSelection = selection;
    Q_EMIT stateChanged();
}

void PlotGroupControl::setOutputHeaders(const QList<QPair<QString, bool>> &headers)
{
    for (int i = 0; i < mHeaders.size(); ++i) {
        // Entries are matched by position in the header list, not by output index. Missing entries
        // give an empty, unmuted header, and surplus ones are ignored.
        const QPair<QString, bool> entry = i < headers.size() ? headers.at(i) : qMakePair(QString(), false);
        const QString &name = entry.first;
        const bool muted = entry.second;
        QLabel *header = mHeaders.at(i);
        // Both arguments are filled in by a single arg() call, so a name that itself contains "%2"
        // stays as typed. The name is escaped because the label text is HTML.
        header->setText(QStringLiteral("<h3><img src=\"%2\" width=\"16\" height=\"16\"/>&nbsp;%1</h3>")
                            .arg(name.toHtmlEscaped(),
                                 muted ? QStringLiteral(":/icons-mono/speakermute32.png")
                                       : QStringLiteral(":/icons-mono/speaker32.png")));
        header->setStyleSheet(muted ? QStringLiteral("color: #056a8c;") : QString());
        header->setToolTip(muted ? tr("%1 is muted").arg(name) : tr("Select curves to be shown for %1").arg(name));
    }
}
