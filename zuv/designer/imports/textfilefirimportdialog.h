#pragma once

#include <QDialog>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QListView;
class QwtPlot;
class QwtPlotBarChart;

namespace Tebil {
class TextFileFirImporter;
}

/*!
 * Lets the user choose how a FIR text file is split and which decimal mark
 * it uses, shows the raw entries and the taps as a bar chart, says whether
 * the file can be imported and allows OK only then. Everything shown comes
 * from the importer, which must outlive the dialog.
 */
class TextFileFirImportDialog : public QDialog
{
    Q_OBJECT

public:
    TextFileFirImportDialog(Tebil::TextFileFirImporter *importer, QWidget *parent = nullptr);
    ~TextFileFirImportDialog() override;

    QwtPlotBarChart *barChart() const { return mBarChart; }

private:
    void updateView();

    Tebil::TextFileFirImporter *mImporter;
    QComboBox *mSeparatorBox;
    QComboBox *mDecimalMarkBox;
    QLabel *mStatusLabel;
    QwtPlot *mPlot;
    QListView *mListView;
    QDialogButtonBox *mButtonBox;
    QwtPlotBarChart *mBarChart;
};
