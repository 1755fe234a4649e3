/*
 * Ties the widgets of one rigging panel to named columns of the shown object and handles by hand
 * what a plain binding cannot express: ranges, read-only states, visibility and actions.
 * setObject() gives the object to the row editor and the connector, after which refresh() brings
 * the whole panel in line. Later changes reach onObjectChanged(), which reruns just the step that
 * depends on the reported column. Those steps read their state from the object and keep none of
 * their own, so they can be repeated freely.
 */
#include "zuv/dadui/rigging/riggablespeakereditor.h"

#include "zuv/dadui/rigging/riggingactionsource.h"
#include "zuv/dadui/rigging/riggingsubeditor.h"

#include "tebil/dbui/widgetmodelconnector.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/inputs/actionpushbutton.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/inputs/cautiousspinbox.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace Zuv {
namespace Dad {

namespace {

QIcon riggableEditorIcon(const QString &name)
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style ? style->icon(name, 0, QString()) : QIcon();
}

// Read-only stops typing, not setValue(), so bound values still arrive. The range must cover them,
// as a Qt spin box clamps the rest: with -90 to 90, a delta of 95 would show as 90.
void setupReadOnlyBox(Tebik::CautiousDoubleSpinBox *box, const QString &suffix, double lo, double hi, int decimals)
{
    box->setSuffix(suffix);
    box->setRange(lo, hi);
    box->setDecimals(decimals);
    box->setReadOnly(true);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
}

} // namespace

RiggableSpeakerEditor::RiggableSpeakerEditor(QWidget *parent)
    : QWidget(parent)
    , mConnector(new WidgetModelConnector(this))
    , mCount(new Tebik::CautiousSpinBox(this))
    , mWeight(new Tebik::CautiousDoubleSpinBox(this))
    , mDelta(new Tebik::CautiousDoubleSpinBox(this))
    , mPinpoint(new Tebik::CautiousSpinBox(this))
    , mManual(new QPushButton(tr("Manual Select"), this))
    , mAutoSplay(new Tebik::ActionPushButton(riggableEditorIcon(QStringLiteral("splay")), this))
    , mResetSplay(new Tebik::ActionPushButton(riggableEditorIcon(QStringLiteral("backspace")), this))
    , mSubEditor(new RiggingSubEditor(this))
{
    mCount->setMinimum(1);
    setupReadOnlyBox(mWeight, QStringLiteral(" kg"), 0.0, 9999.0, 2);
    setupReadOnlyBox(mDelta, QStringLiteral("°"), -90.0, 90.0, 1);
    mPinpoint->setProperty("dynamic", true);
    mManual->setCheckable(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    auto *heading = new QLabel(tr("<h3>Rigging</h3>"), this);
    heading->setProperty("ziz4_style", QStringLiteral("heading"));
    layout->addWidget(heading);
    auto *grid = new QGridLayout();
    auto *deltaLabel = new QLabel(tr("Delta"), this);
    auto *pinpointLabel = new QLabel(tr("Pinpoint"), this);
    grid->addWidget(new QLabel(tr("Component Count"), this), 0, 0);
    grid->addWidget(mCount, 0, 1);
    grid->addWidget(mAutoSplay, 0, 2, 1, 2);
    grid->addWidget(mResetSplay, 1, 2, 1, 2);
    grid->addWidget(new QLabel(tr("Weight"), this), 2, 0);
    grid->addWidget(mWeight, 2, 1);
    grid->addWidget(deltaLabel, 2, 2);
    grid->addWidget(mDelta, 2, 3);
    grid->addWidget(pinpointLabel, 3, 0);
    grid->addWidget(mPinpoint, 3, 1);
    grid->addWidget(mManual, 3, 2, 1, 2);
    layout->addLayout(grid);
    layout->addWidget(mSubEditor);
    // The two labels have no member of their own; updatePinpointGroup() reaches them through this
    // list.
    mPinpointGroup = {mPinpoint, mManual, mDelta, deltaLabel, pinpointLabel};

    mConnector->bindSpinBox(QStringLiteral("calc.n_components_wo_baseframe"), mCount);
    mConnector->bindDoubleSpinBox(QStringLiteral("calc.weight"), mWeight);
    mConnector->bindDoubleSpinBox(QStringLiteral("calc.delta"), mDelta);
    // Stored from 0, shown from 1.
    mConnector->bind<QSpinBox>(
        QStringLiteral("ls.pinpoint"), mPinpoint, QOverload<int>::of(&QSpinBox::valueChanged),
        std::function<QVariant(QSpinBox *)>([](QSpinBox *box) { return QVariant(box->value() - 1); }),
        [](QWidget *widget, const QVariant &value) {
            // A stored 2 shows as 3, and choosing 4 stores 3. An invalid value converts to 0 and
            // shows as 1.
            if (auto *box = qobject_cast<QSpinBox *>(widget))
                box->setValue(value.toInt() + 1);
        });
    mConnector->bindCheckable(QStringLiteral("ls.is_manual_pinpoint"), mManual);
}

RiggableSpeakerEditor::~RiggableSpeakerEditor()
{
    // The QObject base would disconnect too, but only after mObject and the lists are destroyed; a
    // change signalled in between would still enter onObjectChanged().
    for (const QMetaObject::Connection &connection : mObjectConnections)
        disconnect(connection);
}

void RiggableSpeakerEditor::setObject(Tebil::RiggableDeviceObject *object)
{
    // A deleted object reads as null through the QPointer, so its stale connections are dropped
    // when the next object arrives.
    if (object != mObject) {
        for (const QMetaObject::Connection &connection : mObjectConnections)
            disconnect(connection);
        mObjectConnections.clear();
        mObject = object;
    }
    mSubEditor->setObject(object);
    // A repeated call with the same object finds the list filled and does not connect twice.
    if (object && mObjectConnections.isEmpty()) {
        mObjectConnections << connect(object, &Tebil::AbstractPersistentObject::somethingChanged, this,
                                      &RiggableSpeakerEditor::onObjectChanged);
    }
    mConnector->setObject(object, object ? object->riggingKeyPrefix() : QString());
    refresh();
}

void RiggableSpeakerEditor::refreshComponentRows()
{
    mSubEditor->refreshRows();
}

void RiggableSpeakerEditor::refresh()
{
    if (mObject) {
        // Lowering the maximum can clamp the previous object's count and emit valueChanged, which
        // the binding could store in the new object. The maximum also has to precede
        // updateWidgets(): a count of 12 would be cut to 8 by an old limit of 8.
        const QSignalBlocker blocker(mCount);
        mCount->setMaximum(mObject->maxComponentCount());
    }
    mConnector->updateWidgets();
    applyManualPinpoint();
    updatePinpointGroup();
    mResetSplay->setAction(mActions && mObject ? mActions->resetSplayAction(mObject) : nullptr);
    // Null for a speaker group or no object, which hides the auto splay button.
    auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(mObject.data());
    mAutoSplay->setAction(mActions && system ? mActions->autoSplayAction(system) : nullptr);
    mAutoSplay->setVisible(system != nullptr);
    updateCountEnabled();
}

void RiggableSpeakerEditor::onObjectChanged(const QString &column)
{
    if (column == QLatin1String("calc.base_setup"))
        updatePinpointGroup();
    else if (column.endsWith(QLatin1String("ls.is_manual_pinpoint")))
        applyManualPinpoint();
    else if (column.endsWith(QLatin1String("dsp.unique_id")))
        updateCountEnabled();
}

void RiggableSpeakerEditor::applyManualPinpoint()
{
    if (!mObject)
        return;
    const bool manual = mObject->isManualPinpoint();
    mPinpoint->setReadOnly(!manual);
    mPinpoint->setButtonSymbols(manual ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
    // Manual mode frees the pinpoint and locks the first angle; automatic mode does the reverse.
    mSubEditor->setFirstAngleReadOnly(manual);
    // Qt does not re-evaluate style sheet rules by itself when a property such as readOnly
    // changes.
    Tebik::repolish(mPinpoint);
}

void RiggableSpeakerEditor::updatePinpointGroup()
{
    if (!mObject)
        return;
    const int pins = int(mObject->frameInfo().pinPoints().size());
    for (QWidget *widget : mPinpointGroup)
        widget->setVisible(pins > 0);
    if (pins > 0) {
        // The range alone must not write a clamped pinpoint.
        const QSignalBlocker blocker(mPinpoint);
        mPinpoint->setRange(1, pins);
        // Reloads what the range may have clamped: a box left at 5 drops to 3 for three pins, then
        // a stored 1 shows as 2.
        mConnector->updateWidget(mPinpoint);
    }
}

void RiggableSpeakerEditor::updateCountEnabled()
{
    mCount->setEnabled(!(mObject && mObject->hasUniqueId()));
}

} // namespace Dad
} // namespace Zuv
