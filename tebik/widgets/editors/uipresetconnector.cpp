/*
 * Keeps widgets and a preset in step in both directions. wireEditor turns the different widget
 * signals into onEditorValueChanged, which converts the value and writes it; the preset's change
 * signal leads to onPresetValueChanged, which updates element states, bound widgets and dirty
 * marks. Three flags steer this loop: mUpdating keeps values shown by the connector from being
 * written back, mWriting marks changes that come from an edit, and mRecording collects what a
 * state function reads. Address and converters have to be set before a range widget is added, and
 * refreshAll fills the widgets afterwards.
 */
#include "tebik/widgets/editors/uipresetconnector.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "tebik/widgets/editors/abstractpresetvalueeditor.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/inputs/frequencydoublespinbox.h"
#include "tebik/widgets/inputs/lineedit.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

namespace Tebik {

namespace {

const char AddrProperty[] = "addr";
const char UseDataProperty[] = "use_data";

// A widget without the property yields an invalid variant, which reads as false: a combo box works
// by index unless it was marked.
bool usesData(const QObject *widget)
{
    return widget->property(UseDataProperty).toBool();
}

void replacePlainText(QPlainTextEdit *edit, const QString &text)
{
    // setPlainText puts the cursor back to the start, so the position is saved and then limited to
    // the new length: a cursor at 12 in a text cut to 10 ends at 10. The call also emits
    // textChanged, which sends the new text through the editor's handler again.
    const int position = edit->textCursor().position();
    edit->setPlainText(text);
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(std::min(position, text.size()));
    edit->setTextCursor(cursor);
}

} // namespace

QVariant UiPresetConnector::PresetProxy::value(const TIAddr &addr) const
{
    // The address is recorded as given and without the base address, so a state function passes
    // full addresses. It is recorded even if the preset does not contain it now, and the function
    // runs again once a matching change is reported.
    if (mConnector->mRecording)
        mConnector->recordDependency(TIBAList{addr}, mWidget);
    return mConnector->mPreset->contains(addr) ? mConnector->mPreset->value(addr) : QVariant();
}

QVariantList UiPresetConnector::PresetProxy::values(const TIBAList &patterns) const
{
    if (mConnector->mRecording)
        mConnector->recordDependency(patterns, mWidget);
    return valuesUnder(*mConnector->mPreset, patterns);
}

bool UiPresetConnector::PresetProxy::exists(const TIAddr &addr) const
{
    return mConnector->mPreset->description()->isValidAddress(addr);
}

TIAddr UiPresetConnector::PresetProxy::address() const
{
    return mConnector->editorAddress(mWidget);
}

UiPresetConnector::UiPresetConnector(DPreset *preset, QObject *parent)
    : QObject(parent)
    , mPreset(preset)
{
    connect(preset, &DPreset::valueChanged, this, &UiPresetConnector::onPresetValueChanged);
    connect(preset, &DPreset::recommendedRangeChanged, this, &UiPresetConnector::onRecommendedRangeChanged);
}

UiPresetConnector::UiPresetConnector(DPreset *preset)
    : UiPresetConnector(preset, preset)
{
}

void UiPresetConnector::setBaseAddress(const TIAddr &base)
{
    // The base is joined to a widget's own address at each use, so a new base moves the existing
    // bindings as well. Nothing is refreshed here, and the dependencies already recorded keep
    // their full addresses.
    mBaseAddress = base;
}

void UiPresetConnector::connectEditor(QWidget *editor, const TIAddr &addr)
{
    watch(editor);
    mBoundEditors.append(editor);
    setAddrProperty(editor, addr);
    wireEditor(editor);
}

void UiPresetConnector::connectEditor(QWidget *editor, const TIAddr &addr, const StateFunction &stateFunction)
{
    // The address is set before the state function runs for the first time, since the function may
    // ask the proxy for it.
    connectEditor(editor, addr);
    registerStateFunction(editor, stateFunction);
}

void UiPresetConnector::setElementStateFunction(QWidget *widget, const StateFunction &stateFunction)
{
    watch(widget);
    registerStateFunction(widget, stateFunction);
}

void UiPresetConnector::connectDeferredEditor(QWidget *editor, const TIAddr &addr)
{
    watch(editor);
    mDeferredEditors.append(editor);
    setAddrProperty(editor, addr);
    wireEditor(editor);
}

void UiPresetConnector::addRangeWidget(QWidget *widget)
{
    watch(widget);
    mRangeWidgets.append(widget);
    // A new range can clamp the value in the box, which then signals a change. The flag keeps that
    // clamped value out of the preset.
    const QScopedValueRollback<bool> updating(mUpdating, true);
    initBoxRange(widget);
}

void UiPresetConnector::setValueConverters(QWidget *widget, const Converter &toPreset, const Converter &toWidget)
{
    // Both directions are needed together: a value shown through one converter is read back
    // through the other.
    Q_ASSERT(toPreset && toWidget);
    watch(widget);
    mToPresetConverters.insert(widget, toPreset);
    mToWidgetConverters.insert(widget, toWidget);
}

void UiPresetConnector::refreshAll()
{
    const QScopedValueRollback<bool> updating(mUpdating, true);
    // Copies: a widget's reaction may destroy another widget.
    const QList<QObject *> rangeWidgets = mRangeWidgets;
    // Ranges come before values, because a box clamps what it is given: a spin box still at Qt's
    // default maximum of 99 would show 440 as 99.
    for (QObject *widget : rangeWidgets) {
        if (mRangeWidgets.contains(widget))
            initBoxRange(widget);
    }
    const QList<QObject *> stateWidgets = mStateFunctions.keys();
    for (QObject *widget : stateWidgets) {
        if (mStateFunctions.contains(widget))
            applyElementState(widget);
    }
    const QList<QObject *> editors = mBoundEditors + mDeferredEditors;
    for (QObject *widget : editors) {
        // This overwrites pending edits in deferred editors too, with the value the preset holds.
        if (mWatched.contains(widget))
            refreshEditor(widget);
    }
}

void UiPresetConnector::submitChanges()
{
    const QList<QObject *> editors = mDeferredEditors;
    for (QObject *widget : editors) {
        if (!mDeferredEditors.contains(widget))
            continue;
        // Each write is caught on its own, so one refused value does not keep the remaining
        // editors from being submitted. The dirty marks are not touched here: they are worked out
        // anew in onPresetValueChanged when the preset reports the change.
        try {
            mPreset->setValue(editorAddress(widget), editorValue(widget), false);
        } catch (const Exception &e) {
            // A value the preset does not take keeps its "dirty" mark.
            qDebug() << "Fail writing" << editorAddress(widget).toString() << "to preset:" << e.message();
        }
    }
    // Emitted after all editors were tried, also when some of the writes failed.
    Q_EMIT submittedChangesToPreset();
}

void UiPresetConnector::watch(QObject *widget)
{
    // One widget can be registered as editor, range widget and converter owner. The test keeps it
    // to a single connection to destroyed.
    if (mWatched.contains(widget))
        return;
    mWatched.insert(widget);
    connect(widget, &QObject::destroyed, this, &UiPresetConnector::forget);
}

void UiPresetConnector::forget(QObject *widget)
{
    // Called from the widget's destructor: the pointer is only compared.
    mWatched.remove(widget);
    // The loops over copied lists look into these containers before they touch a widget, so a
    // widget has to leave all of them here.
    mBoundEditors.removeAll(widget);
    mDeferredEditors.removeAll(widget);
    mRangeWidgets.removeAll(widget);
    mStateFunctions.remove(widget);
    mToPresetConverters.remove(widget);
    mToWidgetConverters.remove(widget);
    mDependencies.erase(std::remove_if(mDependencies.begin(), mDependencies.end(),
                                       [widget](const QPair<TIBAList, QObject *> &d) { return d.second == widget; }),
                        mDependencies.end());
}

TIAddr UiPresetConnector::editorAddress(const QObject *widget) const
{
    // A widget that was given no address contributes a default-constructed one to the base.
    return mBaseAddress + widget->property(AddrProperty).value<TIAddr>();
}

QList<QObject *> UiPresetConnector::widgetsAt(const TIAddr &addr, const QList<QObject *> &widgets) const
{
    QList<QObject *> result;
    // Editor addresses are built on the base, so an address outside it cannot match and the
    // property lookups are saved.
    if (!addr.startsWith(mBaseAddress))
        return result;
    for (QObject *widget : widgets) {
        if (editorAddress(widget) == addr)
            result.append(widget);
    }
    return result;
}

void UiPresetConnector::wireEditor(QWidget *editor)
{
    // The address is not captured but looked up when a signal arrives, so later changes to the
    // property or the base take effect. In the chain below the first matching type wins, so a
    // derived class has to stand before its base class.
    auto handOn = [this, editor](const QVariant &value) { onEditorValueChanged(editor, value); };
    if (auto *e = qobject_cast<AbstractPresetValueEditor *>(editor)) {
        connect(e, &AbstractPresetValueEditor::valueChanged, this, handOn);
    } else if (auto *e = qobject_cast<QCheckBox *>(editor)) {
        connect(e, &QCheckBox::toggled, this, [handOn](bool on) { handOn(QVariant(on)); });
    } else if (auto *e = qobject_cast<QDoubleSpinBox *>(editor)) {
        connect(e, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
                [handOn](double v) { handOn(QVariant(v)); });
    } else if (auto *e = qobject_cast<QSpinBox *>(editor)) {
        connect(e, QOverload<int>::of(&QSpinBox::valueChanged), this, [handOn](int v) { handOn(QVariant(v)); });
    } else if (auto *e = qobject_cast<QGroupBox *>(editor)) {
        connect(e, &QGroupBox::toggled, this, [handOn](bool on) { handOn(QVariant(on)); });
    } else if (auto *e = qobject_cast<QAbstractButton *>(editor)) {
        connect(e, &QAbstractButton::toggled, this, [handOn](bool on) { handOn(QVariant(on)); });
    } else if (auto *e = qobject_cast<QAbstractSlider *>(editor)) {
        connect(e, &QAbstractSlider::valueChanged, this, [handOn](int v) { handOn(QVariant(v)); });
    } else if (auto *e = qobject_cast<QComboBox *>(editor)) {
        connect(e, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [handOn](int i) { handOn(QVariant(i)); });
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(editor)) {
        // A text that fails the check is not handed on from here. checkPlainText puts a corrected
        // one into the edit, whose own textChanged runs this handler again and hands on the
        // corrected text.
        connect(e, &QPlainTextEdit::textChanged, this, [this, e, handOn] {
            const QString text = e->toPlainText();
            if (checkPlainText(e, text))
                handOn(QVariant(text));
        });
    } else if (auto *e = qobject_cast<LineEdit *>(editor)) {
        // This type hands its text on when editing is finished, not at each key; a cancelled edit
        // shows the preset's value again.
        connect(e, &LineEdit::editingFinished, this, [e, handOn] { handOn(QVariant(e->text())); });
        connect(e, &LineEdit::editingCancelled, this, [this, e] { refreshEditor(e); });
    } else if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        connect(e, &QLineEdit::textChanged, this, [handOn](const QString &text) { handOn(QVariant(text)); });
    } else {
        qFatal("wireEditor: widget type not supported");
    }
}

void UiPresetConnector::onEditorValueChanged(QObject *widget, const QVariant &value)
{
    const TIAddr addr = editorAddress(widget);
    if (!mPreset->contains(addr))
        return;
    // The range check and the dirty mark come before the mUpdating test below, so they also follow
    // values the connector itself has put into the widget.
    if (mRangeWidgets.contains(widget))
        checkRangeViolation(widget);
    QVariant v = value;
    if (usesData(widget)) {
        // The signal carries the index; a combo box marked with setUseData stands for its item
        // data instead.
        if (auto *combo = qobject_cast<QComboBox *>(widget))
            v = combo->currentData(Qt::UserRole);
    }
    const QVariant pv = toPresetValue(widget, v);
    if (mDeferredEditors.contains(widget))
        setStyleFlag(static_cast<QWidget *>(widget), "dirty", !presetHasValue(addr, pv));
    // Deferred editors end here, as they are not among the bound ones unless connected both ways.
    // Values being shown by the connector end here too: writing them back could replace the
    // preset's value with one the widget has rounded.
    if (mUpdating || !mBoundEditors.contains(widget))
        return;
    bool refused = false;
    {
        // The preset may signal the change while setValue still runs. onPresetValueChanged then
        // sees the flag and leaves the focused editor alone.
        const QScopedValueRollback<bool> writing(mWriting, true);
        try {
            // false means unchanged, or changed to something else than asked.
            refused = !mPreset->setValue(addr, pv, false) && !presetHasValue(addr, pv);
        } catch (const Exception &) {
            refused = true;
        }
    }
    if (refused) {
        qDebug().noquote() << "Fail writing" << addr.toString() << "to preset: restoring";
        // mWriting is off again by now, and refreshEditor makes no exception for the focused
        // widget, so the refused input is replaced even where the user is typing. mUpdating keeps
        // the restored value from being written in turn.
        const QScopedValueRollback<bool> updating(mUpdating, true);
        refreshEditor(widget);
    }
}

void UiPresetConnector::onPresetValueChanged(const TIAddr &addr)
{
    // The widgets are collected before any state function runs, because a reaction may destroy a
    // widget and so change mDependencies. A widget with several matching entries is in the list
    // several times and is evaluated as often.
    QList<QObject *> dependent;
    for (const QPair<TIBAList, QObject *> &dependency : qAsConst(mDependencies)) {
        if (dependency.first.matchesPrefix(addr))
            dependent.append(dependency.second);
    }
    for (QObject *widget : qAsConst(dependent)) {
        if (mStateFunctions.contains(widget))
            applyElementState(widget);
    }

    const QList<QObject *> bound = widgetsAt(addr, mBoundEditors);
    if (!bound.isEmpty()) {
        // Other widgets at the same address signal when they are given the value; under this flag
        // they do not write it again.
        const QScopedValueRollback<bool> updating(mUpdating, true);
        const QVariant value = mPreset->value(addr);
        for (QObject *widget : bound) {
            if (!mWatched.contains(widget))
                continue;
            // The editor being typed into keeps its text: shown anew after each key, "70" reads "70.0" and
            // takes no more digits. An editor of several boxes has the focus in one of them.
            if (mWriting && holdsFocus(static_cast<QWidget *>(widget)))
                continue;
            takeResolution(widget, addr);
            const Converter toWidget = mToWidgetConverters.value(widget);
            setEditorValue(widget, toWidget ? toWidget(value) : value);
        }
    }
    const QList<QObject *> deferred = widgetsAt(addr, mDeferredEditors);
    for (QObject *widget : deferred) {
        // A deferred editor keeps its own value when the preset changes. Just the mark is compared
        // again, so it also goes away when the preset reaches the same value by another route.
        if (mWatched.contains(widget))
            setStyleFlag(static_cast<QWidget *>(widget), "dirty", !presetHasValue(addr, editorValue(widget)));
    }
}

void UiPresetConnector::onRecommendedRangeChanged(const TIAddr &addr)
{
    const QList<QObject *> widgets = widgetsAt(addr, mRangeWidgets);
    for (QObject *widget : widgets)
        checkRangeViolation(widget);
}

void UiPresetConnector::checkRangeViolation(QObject *widget)
{
    const std::pair<double, double> range = mPreset->recommendedRange(editorAddress(widget));
    // editorValue has already converted the number to preset units, the units the recommended
    // range is in.
    const double x = editorValue(widget).toDouble();
    // Written so that NaN counts as violated.
    const bool inside = range.first <= x && x <= range.second;
    setStyleFlag(static_cast<QWidget *>(widget), "isRangeViolated", !inside, true);
}

void UiPresetConnector::initBoxRange(QObject *widget)
{
    const TIAddr addr = editorAddress(widget);
    if (!mPreset->description()->isValidAddress(addr))
        return;
    std::pair<double, double> range = mPreset->valueRange(addr);
    if (const Converter toWidget = mToWidgetConverters.value(widget)) {
        range.first = toWidget(QVariant(range.first)).toDouble();
        range.second = toWidget(QVariant(range.second)).toDouble();
        // A converter may turn the order round: with one that negates, 0 to 10 becomes 0 to -10
        // and is swapped to -10 to 0.
        if (range.second < range.first)
            std::swap(range.first, range.second);
    }
    if (auto *editor = qobject_cast<AbstractPresetValueEditor *>(widget))
        editor->setRange(range.first, range.second);
    else if (auto *box = qobject_cast<QDoubleSpinBox *>(widget))
        box->setRange(range.first, range.second);
    else if (auto *box = qobject_cast<QSpinBox *>(widget))
        box->setRange(int(range.first), int(range.second));
    else if (auto *slider = qobject_cast<QAbstractSlider *>(widget))
        slider->setRange(int(range.first), int(range.second));
    else
        qFatal("initBoxRange not implemented for this type!");
}

QVariant UiPresetConnector::toPresetValue(QObject *widget, const QVariant &value) const
{
    const Converter toPreset = mToPresetConverters.value(widget);
    if (!toPreset)
        return value;
    const QVariant converted = toPreset(value);
    if (!qobject_cast<QDoubleSpinBox *>(widget))
        return converted;
    const std::pair<double, double> range = mPreset->valueRange(editorAddress(widget));
    // The box rounds its converted bounds to its decimals, so the way back can leave the preset's
    // range. With a factor of 100 and two decimals, a maximum of 0.12346 is shown as 12.35 and
    // returns as 0.1235; the clamp makes it 0.12346 again.
    return QVariant(std::max(range.first, std::min(converted.toDouble(), range.second)));
}

QVariant UiPresetConnector::editorValue(QObject *widget) const
{
    // The value stays invalid for a widget type that is not in this chain, and is passed to the
    // converter like that.
    QVariant raw;
    if (auto *box = qobject_cast<QDoubleSpinBox *>(widget))
        raw = box->value();
    else if (auto *box = qobject_cast<QSpinBox *>(widget))
        raw = box->value();
    else if (auto *check = qobject_cast<QCheckBox *>(widget))
        raw = check->isChecked();
    else if (auto *editor = qobject_cast<AbstractPresetValueEditor *>(widget))
        raw = editor->numericValue();
    else if (auto *slider = qobject_cast<QAbstractSlider *>(widget))
        raw = slider->value();
    return toPresetValue(widget, raw);
}

void UiPresetConnector::refreshEditor(QObject *widget)
{
    const TIAddr addr = editorAddress(widget);
    if (!mPreset->contains(addr))
        return;
    const QVariant value = mPreset->value(addr);
    // The resolution is set before the value, otherwise the box would round the value to its
    // former steps.
    takeResolution(widget, addr);
    const Converter toWidget = mToWidgetConverters.value(widget);
    setEditorValue(widget, toWidget ? toWidget(value) : value);
}

void UiPresetConnector::takeResolution(QObject *widget, const TIAddr &addr) const
{
    // A frequency box keeps what the preset keeps, the half hertz of an EQ's or a crossover's frequency: in
    // whole hertz "2269.5" became 2270. A converted value has steps of its own.
    auto *box = qobject_cast<FrequencyDoubleSpinBox *>(widget);
    // The test for an empty address also protects addr.last() below.
    if (!box || mToWidgetConverters.contains(widget) || addr.isEmpty())
        return;
    const TreeItemDescription *description = mPreset->itemDescription(addr.last().tag);
    // The factor is the number of steps per unit: 2 gives a resolution of 0.5. A factor of zero
    // leaves the box as it is, which avoids the division.
    if (description && description->transformFactor() != 0.0)
        box->setResolution(1.0 / description->transformFactor());
}

void UiPresetConnector::applyElementState(QObject *widget)
{
    // The function is copied out of the map, so it stays alive even if its entry is removed while
    // it runs.
    const StateFunction function = mStateFunctions.value(widget);
    auto *w = static_cast<QWidget *>(widget);
    // Switching on the int lets a value outside the enum, such as 0, reach the default branch,
    // which leaves the widget as it is.
    switch (int(function(PresetProxy(widget, this)))) {
    case Hidden:
        w->setVisible(false);
        break;
    case Disabled:
        // An earlier Hidden may have hidden the widget, so the other two states show it again.
        w->setVisible(true);
        setElementEnabled(widget, false);
        break;
    case Enabled:
        w->setVisible(true);
        setElementEnabled(widget, true);
        break;
    default:
        break;
    }
}

void UiPresetConnector::registerStateFunction(QWidget *widget, const StateFunction &stateFunction)
{
    Q_ASSERT(stateFunction);
    mStateFunctions.insert(widget, stateFunction);
    // Reads are recorded during this one call and not in later evaluations. A function therefore
    // has to read every address it depends on now: one that is read in a branch not taken here
    // will not trigger it later.
    const QScopedValueRollback<bool> recording(mRecording, true);
    applyElementState(widget);
}

void UiPresetConnector::setElementEnabled(QObject *widget, bool enabled)
{
    if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        // A disabled group box only loses its check box: its contents keep
        // their own states.
        const QSignalBlocker blocker(group);
        // Making a group box checkable also checks it, so the real state is fetched from the
        // preset below. With the signals blocked, neither step is taken for an edit.
        group->setCheckable(enabled);
        const TIAddr addr = editorAddress(widget);
        if (enabled && mPreset->contains(addr))
            group->setChecked(mPreset->value(addr).toBool());
        return;
    }
    static_cast<QWidget *>(widget)->setEnabled(enabled);
}

bool UiPresetConnector::checkPlainText(QPlainTextEdit *edit, const QString &text)
{
    // True means the text may be written as it stands. False means that the address has no
    // description or that the text has been replaced.
    const TIAddr addr = editorAddress(edit);
    if (addr.isEmpty())
        return false;
    const TreeItemDescription *description = mPreset->itemDescription(addr.last().tag);
    if (!description)
        return false;
    // For a text the maximum counts characters: with 16, a text of 20 is cut to its first 16. The
    // length is tested first, so the validity check sees a text that fits.
    if (text.size() > description->maximum) {
        replacePlainText(edit, text.left(int(description->maximum)));
        return false;
    }
    if (description->isValidValue(QVariant(text)))
        return true;
    // The replaced text comes through this check again, so the normalized form has to be valid
    // itself; otherwise it would be replaced once more.
    replacePlainText(edit, description->normalizedValue(QVariant(text)).toString());
    return false;
}

bool UiPresetConnector::presetHasValue(const TIAddr &addr, const QVariant &value) const
{
    // An item decides by its own comparison whether it holds the value. Plain variant equality
    // serves addresses for which no single item is found.
    if (const TreeItem *item = mPreset->findItem(addr))
        return item->hasValue(value);
    return mPreset->value(addr) == value;
}

void UiPresetConnector::recordDependency(const TIBAList &patterns, QObject *widget)
{
    mDependencies.append(qMakePair(patterns, widget));
}

void setEditorValue(QObject *widget, const QVariant &value)
{
    // As in wireEditor, the first matching type wins, but here an unknown type is passed over
    // without a message.
    if (auto *e = qobject_cast<AbstractPresetValueEditor *>(widget))
        e->setValue(value);
    else if (auto *e = qobject_cast<QCheckBox *>(widget))
        e->setChecked(value.toBool());
    else if (auto *e = qobject_cast<QDoubleSpinBox *>(widget))
        e->setValue(value.toDouble());
    else if (auto *e = qobject_cast<QSpinBox *>(widget))
        e->setValue(value.toInt());
    else if (auto *e = qobject_cast<QGroupBox *>(widget))
        e->setChecked(value.toBool());
    else if (auto *e = qobject_cast<QAbstractButton *>(widget))
        e->setChecked(value.toBool());
    else if (auto *e = qobject_cast<QAbstractSlider *>(widget))
        e->setValue(value.toInt());
    else if (auto *e = qobject_cast<QLineEdit *>(widget)) {
        // Set anew, the text scrolls to its end: a field the user is not in reads from its first letters. The
        // field's own edit coming back is no new text, and leaves the cursor where typing goes on.
        const bool anew = e->text() != value.toString();
        const int cursor = e->cursorPosition();
        e->setText(value.toString());
        if (!anew)
            e->setCursorPosition(cursor);
        else if (!e->hasFocus())
            e->home(false);
    }
    else if (auto *e = qobject_cast<QPlainTextEdit *>(widget))
        e->setPlainText(value.toString());
    else if (auto *e = qobject_cast<QComboBox *>(widget))
        e->setCurrentIndex(usesData(e) ? e->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive)
                                       : value.toInt());
}

QObject *setUseData(QObject *widget)
{
    widget->setProperty(UseDataProperty, true);
    // The widget is handed back so that the call can stand inside another expression.
    return widget;
}

void setAddrProperty(QObject *widget, const TIAddr &addr)
{
    // The address is relative to the connector's base. A range widget that is not connected as an
    // editor gets its address this way, before addRangeWidget.
    widget->setProperty(AddrProperty, QVariant::fromValue(addr));
}

void initSpinBoxFromItem(const TreeItem &item, QDoubleSpinBox *box)
{
    // The bounds come before the value, which the box would otherwise clamp to its previous range.
    box->setMinimum(item.description()->minimum);
    box->setMaximum(item.description()->maximum);
    box->setValue(item.value().toDouble());
}

} // namespace Tebik
