/*
 * Connects the option widgets straight to the importer's setters and shows what each parse yields.
 * A changed option makes the importer parse again and emit resultChanged, which brings control
 * back to updateFromImporter to refresh plot, sampling boxes, status text and the Ok button.
 * Header and footer texts arrive through signals of their own. The dialog keeps no parse state
 * itself, so everything shown comes from the importer.
 */
#include "zuv/tools/textfilecurveimportdialog.h"

#include "ui_textfilecurveimportdialog.h"

#include "tebik/dsp/curveseries.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "zuv/tools/textfilecurveimporter.h"

#include <QPushButton>

namespace Zuv {
namespace Sui {

TextFileCurveImportDialog::TextFileCurveImportDialog(TextFileCurveImporter *importer, QWidget *parent)
    : QDialog(parent)
    , mUi(std::make_unique<Ui::TextFileCurveImportDialog>())
    , mImporter(importer)
{
    mUi->setupUi(this);
    mUi->footerDisplay->hide();
    mUi->tableView->setModel(importer->tableModel());
    mUi->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);

    connect(mUi->headerLinesSpinBox, qOverload<int>(&QSpinBox::valueChanged), importer,
            &TextFileCurveImporter::setHeaderLines);
    connect(mUi->columnsBox, qOverload<int>(&QComboBox::currentIndexChanged), importer,
            &TextFileCurveImporter::setColumnLayout);
    connect(mUi->ignoreFooterBox, &QCheckBox::toggled, importer, &TextFileCurveImporter::setIgnoreFooter);
    // Index 0 is the comma, 1 the semicolon and 2 a run of whitespace, so the box's entries must
    // keep this order. A combo box without a current entry reports -1, and the range check keeps
    // that from indexing the array.
    connect(mUi->columnSeparatorBox, qOverload<int>(&QComboBox::currentIndexChanged), importer, [importer](int index) {
        static const char *const patterns[] = {"\\,", "\\;", "\\s+"};
        importer->setColumnSeparator(QRegularExpression(
            index >= 0 && index < 3 ? QString::fromLatin1(patterns[index]) : QString()));
    });
    // Entry 1 selects the decimal comma through the German locale; every other index, -1 included,
    // reads a decimal point.
    connect(mUi->decimalMarkBox, qOverload<int>(&QComboBox::currentIndexChanged), importer, [importer](int index) {
        importer->setDecimalMark(index == 1 ? QLocale(QLocale::German) : QLocale::c());
    });
    connect(importer, &TextFileCurveImporter::headerChanged, mUi->headerDisplay, &QTextBrowser::setPlainText);
    connect(importer, &TextFileCurveImporter::footerChanged, mUi->footerDisplay, &QTextBrowser::setPlainText);
    connect(importer, &TextFileCurveImporter::resultChanged, this, &TextFileCurveImportDialog::updateFromImporter);

    // The importer already parsed in its constructor, before these connections existed, so its
    // first result has to be fetched by hand.
    updateFromImporter();
}

TextFileCurveImportDialog::~TextFileCurveImportDialog() = default;

void TextFileCurveImportDialog::updateFromImporter()
{
    const Tebik::CurveSeries series = Tebik::CurveSeries::fromSplCurve(mImporter->result());
    mUi->plot->setCurve(series.frequency, series.level);

    const Tebik::SamplingMetaData sampling = mImporter->samplingMetaData();
    // Without a result the importer returns a rate of -1.0 together with 8193 samples. This test
    // shows both boxes as 0 instead of presenting that count as if it were found.
    const bool hasRate = sampling.sr > 0.0;
    // The rate is held in Hz and shown in kHz: 48000.0 becomes 48.0.
    mUi->sampleRateBox->setValue(hasRate ? sampling.sr / 1000.0 : 0.0);
    mUi->numberOfLinesBox->setValue(hasRate ? static_cast<int>(sampling.nSamples) : 0);

    const int status = mImporter->status();
    switch (status) {
    case TextFileCurveImporter::NotANumber:
        mUi->statusLabel->setText(tr("Some values couldn't be identified as numbers") + QStringLiteral(" (")
                                  + mImporter->errorString() + QLatin1Char(')'));
        break;
    case TextFileCurveImporter::ColumnsMissing:
        mUi->statusLabel->setText(tr("Required columns are not identified"));
        break;
    case TextFileCurveImporter::TooFewSamples:
        mUi->statusLabel->setText(tr("Too few samples found"));
        break;
    case TextFileCurveImporter::NonLinearFrequencies:
        mUi->statusLabel->setText(tr("Non-linearly spaced frequency vector: unsupported"));
        break;
    case TextFileCurveImporter::BadSampleCount:
        mUi->statusLabel->setText(tr("Number of samples needs to be 16*N+1"));
        break;
    case TextFileCurveImporter::SampleRateNotFound:
        mUi->statusLabel->setText(tr("Could not identify samplingrate"));
        break;
    case TextFileCurveImporter::Ready:
        mUi->statusLabel->setText(tr("Ready for import"));
        break;
    default:
        break;
    }
    const bool ready = status == TextFileCurveImporter::Ready;
    mUi->statusLabel->setStyleSheet(
        ready ? QString()
              : QStringLiteral("color: ") + Tebik::GlobalStyleParams::instance()->alertFontColor().name());
    mUi->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(ready);
}

} // namespace Sui
} // namespace Zuv
