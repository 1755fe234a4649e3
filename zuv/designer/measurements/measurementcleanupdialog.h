#pragma once

#include <QDialog>
#include <QList>

class PresetManager;
class QDialogButtonBox;
class QLabel;
class QListView;
class QStringListModel;

namespace Tebik {
class ExtendedBusyAnimation;
}
namespace Tebil {
class MeasurementListModel;
}

/*!
 * Lists the measurements (kind 0), or the extra and target curves (kind 1),
 * that no preset of the project uses, all selected, and removes those still
 * selected on Ok. The search waits for the working preset to be written, so
 * the dialog opens busy and fills in when the answer comes.
 */
class MeasurementCleanUpDialog : public QDialog
{
    Q_OBJECT

public:
    enum Kind { Measurements = 0, ExtraCurves = 1 };

    MeasurementCleanUpDialog(PresetManager *manager, int kind, QWidget *parent = nullptr);
    ~MeasurementCleanUpDialog() override;

    //! Starts the search and runs the dialog modally.
    int exec() override;
    //! Removes the rows of the selected ids, then closes as accepted.
    void accept() override;

    //! The ids offered for removal, in list order.
    const QList<int> &unusedIds() const { return mIds; }
    Tebik::ExtendedBusyAnimation *busyAnimation() const { return mBusy; }

private:
    void showUnused(const QList<int> &ids);

    QLabel *mLabel;
    QListView *mListView;
    QDialogButtonBox *mButtonBox;
    int mKind;
    PresetManager *mManager;
    Tebil::MeasurementListModel *mList;
    Tebik::ExtendedBusyAnimation *mBusy;
    QList<int> mIds;
};
