#pragma once

#include <QDialog>
#include <QList>

class QDialogButtonBox;
class QLabel;
class QListView;

namespace Tebil {
class MeasurementListModel;
class Scenario;
} // namespace Tebil

namespace Zuv::Dad {

/*!
 * Lists the excitation spectra stored in the project that the scenario does
 * not use, all selected, and deletes those still selected on Ok. The list is
 * fixed when the dialog is made.
 */
class ExcitationSpectraCleanupDialog : public QDialog
{
    Q_OBJECT

public:
    ExcitationSpectraCleanupDialog(Tebil::Scenario *scenario, QWidget *parent = nullptr);
    ~ExcitationSpectraCleanupDialog() override;

    //! Deletes the selected spectra by their stored ids, then closes as accepted.
    void accept() override;

    //! The ids offered for removal, in list order.
    const QList<int> &unusedSpectrumIds() const { return mIds; }

private:
    void updateOkButton();

    Tebil::Scenario *mScenario;
    Tebil::MeasurementListModel *mSpectra;
    QLabel *mLabel;
    QListView *mListView;
    QDialogButtonBox *mButtonBox;
    QList<int> mIds;
};

} // namespace Zuv::Dad
