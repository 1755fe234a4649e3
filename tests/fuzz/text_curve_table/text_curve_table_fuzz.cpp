// A text table for the curve import. The first byte sets the options (bits
// 0-1 separator, 2 decimal comma, 3-4 column layout, 5 ignore footer), the
// second the header lines; the rest is the file. Whatever the status, a
// ready importer must hold a curve of its announced grid, and the table
// model must answer every cell.

#include "fuzzsupport.h"
#include "memoryfile.h"

#include "zuv/tools/textfilecurveimporter.h"

#include <QRegularExpression>

using Zuv::Sui::TextFileCurveImporter;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::initGui();
    if (size < 2)
        return 0;
    const uint8_t options = data[0];
    const int headerLines = data[1] % 8;
    static ZuvFuzz::MemoryFile file(QStringLiteral("table.txt"));
    file.setContents(data + 2, size - 2);
    const QString path = file.path();
    TextFileCurveImporter importer(path);
    if (!importer.isRead())
        return 0;
    // Made once: compiling a pattern for every input would cost more than the parse.
    static const QRegularExpression separators[] = {QRegularExpression(QStringLiteral("\\,")),
                                                    QRegularExpression(QStringLiteral("\\;")),
                                                    QRegularExpression(QStringLiteral("\\s+")),
                                                    QRegularExpression(QString())};
    static const QLocale german(QLocale::German);
    importer.setColumnSeparator(separators[options & 3]);
    importer.setDecimalMark((options & 4) ? german : QLocale::c());
    importer.setColumnLayout((options >> 3) & 3);
    importer.setIgnoreFooter((options & 32) != 0);
    importer.setHeaderLines(headerLines);

    if (importer.status() == TextFileCurveImporter::Ready) {
        const auto &curve = importer.result();
        ZuvFuzz::check(quint64(curve.values.size()) == curve.samplingData.nSamples, "ready curve matches its grid");
        ZuvFuzz::check(curve.samplingData.nSamples % 16 == 1, "ready curve has 16 * K + 1 points");
        ZuvFuzz::check(curve.samplingData.sr > 0.0, "ready curve has a rate");
    } else {
        ZuvFuzz::check(importer.samplingMetaData().sr < 0.0, "no rate without a result");
    }
    const auto *model = importer.tableModel();
    for (int r = 0; r < std::min(model->rowCount(), 50); ++r)
        for (int c = 0; c < model->columnCount() + 1; ++c)
            model->index(r, c).data();
    return 0;
}
