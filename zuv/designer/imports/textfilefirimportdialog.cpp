#include "zuv/designer/imports/textfilefirimportdialog.h"

#include "tebil/designer/textfilefirimporter.h"

#include "tebik/dsp/filters/firfilter.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>

#include <qwt_column_symbol.h>
#include <qwt_plot.h>
#include <qwt_plot_barchart.h>
#include <qwt_plot_grid.h>
#include <qwt_scale_div.h>

namespace {

//! The decimal marks in the order of the dialog's choice: "Dot", "Comma".
QLocale firImportLocale(int index)
{
    return index == 1 ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c();
}

//! The separators in the order of the dialog's choice: "New Line", "Comma", "Semicolon".
QChar firImportSeparator(int index)
{
    switch (index) {
    case 1:
        return QLatin1Char(',');
    case 2:
        return QLatin1Char(';');
    default:
        return QLatin1Char('\n');
    }
}

} // namespace

TextFileFirImportDialog::TextFileFirImportDialog(Tebil::TextFileFirImporter *importer, QWidget *parent)
    : QDialog(parent)
    , mImporter(importer)
    , mSeparatorBox(new QComboBox(this))
    , mDecimalMarkBox(new QComboBox(this))
    , mStatusLabel(new QLabel(tr("Ready for import..."), this))
    , mPlot(new QwtPlot(this))
    , mListView(new QListView(this))
    , mButtonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this))
    , mBarChart(new QwtPlotBarChart)
{
    setObjectName(QStringLiteral("TextFileFirImportDialog"));
    setWindowTitle(tr("Importing Curve from Text File ..."));
    resize(668, 421);

    auto *layout = new QGridLayout(this);
    auto *options = new QFormLayout;
    options->setSizeConstraint(QLayout::SetFixedSize);
    mSeparatorBox->setObjectName(QStringLiteral("separatorBox"));
    mSeparatorBox->addItems({tr("New Line"), tr("Comma"), tr("Semicolon")});
    mDecimalMarkBox->setObjectName(QStringLiteral("decimalMarkBox"));
    mDecimalMarkBox->addItems({tr("Dot"), tr("Comma")});
    options->addRow(tr("Separator"), mSeparatorBox);
    options->addRow(tr("Decimal mark"), mDecimalMarkBox);
    layout->addLayout(options, 0, 0);

    mStatusLabel->setObjectName(QStringLiteral("statusLabel"));
    layout->addWidget(mStatusLabel, 1, 0);

    mPlot->setObjectName(QStringLiteral("plot"));
    auto *grid = new QwtPlotGrid;
    grid->attach(mPlot);
    mPlot->setAxisTitle(QwtPlot::xBottom, tr("t [samples]"));
    mPlot->setAxisTitle(QwtPlot::yLeft, tr("FIR Coeff"));
    mPlot->setAxisScale(QwtPlot::yLeft, -1, 1);
    layout->addWidget(mPlot, 2, 0);

    mListView->setObjectName(QStringLiteral("listView"));
    mListView->setModel(mImporter->linesModel());
    layout->addWidget(mListView, 0, 1, 3, 1);

    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    mButtonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    layout->addWidget(mButtonBox, 3, 0, 1, 2);
    layout->setColumnStretch(0, 1);

    mBarChart->setTitle(QString());
    auto *symbol = new QwtColumnSymbol(QwtColumnSymbol::Box);
    symbol->setFrameStyle(QwtColumnSymbol::NoFrame);
    symbol->setPalette(QPalette(Tebik::GlobalStyleParams::instance()->meterLevelMid()));
    mBarChart->setSymbol(symbol);
    mBarChart->setSpacing(0);
    mBarChart->attach(mPlot);

    connect(mButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mSeparatorBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { mImporter->setSeparator(firImportSeparator(index)); });
    connect(mDecimalMarkBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int index) { mImporter->setLocale(firImportLocale(index)); });
    connect(mImporter, &Tebil::TextFileFirImporter::resultChanged, this, &TextFileFirImportDialog::updateView);
    updateView();
}

TextFileFirImportDialog::~TextFileFirImportDialog() = default;

void TextFileFirImportDialog::updateView()
{
    if (const Tebik::FirFilter *fir = mImporter->firFilter()) {
        const std::vector<float> &taps = fir->taps();
        mBarChart->setSamples(QVector<double>(taps.cbegin(), taps.cend()));
        mBarChart->show();
        mPlot->setAxisScale(QwtPlot::xBottom, 0, double(taps.size()), 64);
    } else {
        mBarChart->hide();
    }
    mPlot->replot();

    switch (mImporter->status()) {
    case Tebil::TextFileFirImporter::NonNumericData:
        mStatusLabel->setText(tr("File contains data that couldn't be identified as numbers"));
        break;
    case Tebil::TextFileFirImporter::ReadyForImport:
        mStatusLabel->setText(tr("Ready for import"));
        break;
    case Tebil::TextFileFirImporter::ReadyForImportFixedUp:
        mStatusLabel->setText(tr("Ready for import (added 0.0 to reach even number of taps)"));
        break;
    default:
        mStatusLabel->setText(mImporter->statusText());
        break;
    }
    const bool ready = mImporter->isReadyForImport();
    mStatusLabel->setStyleSheet(
        ready ? QString()
              : QStringLiteral("color: ") + Tebik::GlobalStyleParams::instance()->alertFontColor().name(QColor::HexRgb));
    mButtonBox->button(QDialogButtonBox::Ok)->setEnabled(ready);
}
