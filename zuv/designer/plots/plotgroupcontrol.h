#pragma once

#include "tebik/curves/fullcurveid.h"

#include <QGroupBox>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>

class EditInputSelectorModel;
class EqPlot;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace Tebik {
class DPreset;
}

/*!
 * The "Curves" box of the plot group: which input's curves are plotted, the
 * frequency range, and one check box per offered curve of that input and of
 * each output it feeds. It holds no curve data; the plot group offers the
 * curves and reads the selection back. Nothing of it is persisted.
 */
class PlotGroupControl : public QGroupBox
{
    Q_OBJECT

public:
    //! Curve groups keyed by -1 for the input, else by the output index; ids in display order.
    using CurveGroups = QMap<int, QList<Tebil::FullCurveId>>;

    //! \a preset is not owned.
    explicit PlotGroupControl(Tebik::DPreset *preset, QWidget *parent = nullptr);
    ~PlotGroupControl() override;

    //! The input choice's index; 0 while the choice is empty.
    int currentInput() const;
    //! 0 "20 Hz .. 20 kHz", 1 "20 Hz .. SR/2".
    int currentFreqRange() const;
    const QSet<Tebil::FullCurveId> &selection() const { return mSelection; }

    //! Rebuilds the list; the selection keeps only offered ids, without a signal.
    void setCurves(const CurveGroups &groups, const EqPlot *iconSource);
    //! Checks exactly these ids and emits stateChanged() once, also for an unchanged set.
    void setSelection(const QSet<Tebil::FullCurveId> &selection);
    //! One (name, muted) pair per output group, in group order.
    void setOutputHeaders(const QList<QPair<QString, bool>> &headers);
    //! The input of the surrounding view's current input tab, -1 for none; the
    //! input choice takes it while the follow button is down.
    void setSelectedInput(int input);

    QComboBox *inputChoice() const { return mInputChoice; }
    QComboBox *rangeChoice() const { return mRangeChoice; }
    QPushButton *followButton() const { return mFollowButton; }
    const QList<QCheckBox *> &checkBoxes() const { return mCheckBoxes; }
    const QList<QLabel *> &headers() const { return mHeaders; }

Q_SIGNALS:
    void stateChanged();
    void currentInputChanged();
    void currentFreqRangeChanged();

private:
    void followSelectedInput();
    //! Without an input type to choose, the choice and the follow button are disabled and say why.
    void updateInputChoiceAvailability();
    void onCheckStateChanged(int state);

    QVBoxLayout *mListLayout = nullptr;
    QComboBox *mInputChoice;
    QComboBox *mRangeChoice;
    QPushButton *mFollowButton;
    QScrollArea *mScrollArea;
    QWidget *mListWidget;
    QList<QCheckBox *> mCheckBoxes;
    QList<QLabel *> mHeaders;
    QSet<Tebil::FullCurveId> mSelection;
    int mSelectedInput = -1;
    EditInputSelectorModel *mInputModel;
};
