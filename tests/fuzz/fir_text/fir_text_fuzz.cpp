// A FIR coefficient text file. The first byte chooses the separator (bits
// 0-1: line feed, comma, semicolon) and the decimal mark (bit 2: comma); the
// rest is the file. Whatever the text, the importer ends in a status of a
// read file, holds a filter exactly when ready, and the filter has an even
// number of taps.

#include "fuzzsupport.h"
#include "memoryfile.h"

#include "tebil/designer/textfilefirimporter.h"

#include "tebik/dsp/filters/firfilter.h"

#include <QStringListModel>

using Tebil::TextFileFirImporter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    if (size < 1)
        return 0;
    static ZuvFuzz::MemoryFile file(QStringLiteral("taps.txt"));
    file.setContents(data + 1, size - 1);
    const QString path = file.path();
    static const Tebik::FrequencyGrid grid(48000.0);
    TextFileFirImporter importer(path, grid);
    ZuvFuzz::check(importer.isFileRead(), "a written file is read");
    static const char separators[] = {'\n', ',', ';'};
    importer.setSeparator(QLatin1Char(separators[(data[0] & 3) % 3]));
    static const QLocale german(QLocale::German, QLocale::Germany);
    importer.setLocale((data[0] & 4) ? german : QLocale::c());

    const TextFileFirImporter::Status status = importer.status();
    ZuvFuzz::check(status == TextFileFirImporter::NonNumericData || status == TextFileFirImporter::ReadyForImport
                       || status == TextFileFirImporter::ReadyForImportFixedUp,
                   "a read file ends in a parse status");
    ZuvFuzz::check(importer.isReadyForImport() == (importer.firFilter() != nullptr), "a filter exactly when ready");
    if (const Tebik::FirFilter *fir = importer.firFilter()) {
        ZuvFuzz::check(fir->taps().size() % 2 == 0, "an even number of taps");
        ZuvFuzz::check(fir->latencySamples() == 0, "latency 0");
        ZuvFuzz::check(fir->taps().size() <= size_t(importer.linesModel()->rowCount()) + 1,
                       "no more taps than entries, and one pad");
    }
    return 0;
}
