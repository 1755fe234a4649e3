#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QVariant>

#include <functional>

class QDoubleSpinBox;
class QPlainTextEdit;
class QWidget;

namespace Tebik {

class DPreset;
class TreeItem;

/*!
 * Binds input widgets and preset value editors to addresses of one preset:
 * an edit is converted and written into the preset, and every change of the
 * preset, whatever its source, is pushed back into all widgets bound to that
 * address. Deferred editors are only marked "dirty" until submitChanges;
 * range widgets take their range from the preset and are marked
 * "isRangeViolated" outside the recommended range; element-state functions
 * hide or disable widgets from preset values and are re-evaluated when an
 * address they read at registration changes.
 *
 * Widgets are watched: a destroyed widget leaves every registration, so a
 * connector may outlive the widgets of a window (the one-argument form lives
 * as long as its preset).
 */
class UiPresetConnector : public QObject
{
    Q_OBJECT

public:
    enum ElementState {
        Hidden = 1,
        Disabled = 2,
        Enabled = 3,
    };

    //! What an element-state function may read of the preset.
    class PresetProxy
    {
    public:
        PresetProxy(QObject *widget, UiPresetConnector *connector)
            : mWidget(widget)
            , mConnector(connector)
        {
        }

        //! Invalid when the preset has no such address.
        QVariant value(const TIAddr &addr) const;
        QVariantList values(const TIBAList &patterns) const;
        //! The description admits the address; records no dependency.
        bool exists(const TIAddr &addr) const;
        //! The widget's full address.
        TIAddr address() const;

    private:
        QObject *mWidget;
        UiPresetConnector *mConnector;
    };

    using StateFunction = std::function<ElementState(const PresetProxy &)>;
    using Converter = std::function<QVariant(const QVariant &)>;

    UiPresetConnector(DPreset *preset, QObject *parent);
    //! Lives as long as the preset, its parent.
    explicit UiPresetConnector(DPreset *preset);

    void setBaseAddress(const TIAddr &base);
    TIAddr baseAddress() const { return mBaseAddress; }
    DPreset *preset() const { return mPreset; }

    //! Writes every edit into the preset; refreshAll shows the current value.
    void connectEditor(QWidget *editor, const TIAddr &addr);
    void connectEditor(QWidget *editor, const TIAddr &addr, const StateFunction &stateFunction);
    //! Applies the function once, recording the addresses it reads.
    void setElementStateFunction(QWidget *widget, const StateFunction &stateFunction);
    //! Edits only mark the editor "dirty"; submitChanges writes them.
    void connectDeferredEditor(QWidget *editor, const TIAddr &addr);
    //! Register converters first: the range is converted through them.
    void addRangeWidget(QWidget *widget);
    void setValueConverters(QWidget *widget, const Converter &toPreset, const Converter &toWidget);

    void refreshAll();
    void submitChanges();

Q_SIGNALS:
    void submittedChangesToPreset();

private:
    friend class PresetProxy;

    void watch(QObject *widget);
    void forget(QObject *widget);
    TIAddr editorAddress(const QObject *widget) const;
    QList<QObject *> widgetsAt(const TIAddr &addr, const QList<QObject *> &widgets) const;
    void wireEditor(QWidget *editor);
    void onEditorValueChanged(QObject *widget, const QVariant &value);
    void onPresetValueChanged(const Tebik::TIAddr &addr);
    void onRecommendedRangeChanged(const Tebik::TIAddr &addr);
    void checkRangeViolation(QObject *widget);
    void initBoxRange(QObject *widget);
    QVariant toPresetValue(QObject *widget, const QVariant &value) const;
    QVariant editorValue(QObject *widget) const;
    void refreshEditor(QObject *widget);
    void takeResolution(QObject *widget, const TIAddr &addr) const;
    void applyElementState(QObject *widget);
    void registerStateFunction(QWidget *widget, const StateFunction &stateFunction);
    void setElementEnabled(QObject *widget, bool enabled);
    bool checkPlainText(QPlainTextEdit *edit, const QString &text);
    bool presetHasValue(const TIAddr &addr, const QVariant &value) const;
    void recordDependency(const TIBAList &patterns, QObject *widget);

    DPreset *mPreset;
    TIAddr mBaseAddress;
    QList<QObject *> mBoundEditors;
    QList<QObject *> mDeferredEditors;
    QList<QObject *> mRangeWidgets;
    QMap<QObject *, StateFunction> mStateFunctions;
    //! Every pattern an element-state function read, with its widget; one
    //! entry per read.
    QList<QPair<TIBAList, QObject *>> mDependencies;
    QMap<QObject *, Converter> mToPresetConverters;
    QMap<QObject *, Converter> mToWidgetConverters;
    QSet<QObject *> mWatched;
    bool mRecording = false;
    bool mUpdating = false;
    bool mWriting = false;
};

//! Shows \a value in a preset value editor or a standard input widget.
void setEditorValue(QObject *widget, const QVariant &value);
//! Marks a combo box whose item data are the preset values.
QObject *setUseData(QObject *widget);
void setAddrProperty(QObject *widget, const TIAddr &addr);
//! The box takes the item description's bounds and the item's value.
void initSpinBoxFromItem(const TreeItem &item, QDoubleSpinBox *box);

} // namespace Tebik
