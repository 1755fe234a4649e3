/*
 * Turns the loudspeaker systems of a scenario into a PDF. generateSystemReport asks for a path and
 * hands it to writeSystemReport, which has the content built as HTML, set on a QTextDocument and
 * printed through a QPdfWriter into a QSaveFile. HTML and document belong together: the text names
 * the drawings by URL, while the pictures are stored as resources in that same document. The
 * drawings are painted from a RiggingPlot widget, so the code needs a running QApplication.
 */
#include "zuv/dadui/report/systemreport.h"

#include "zuv/dadui/rigging/riggingplot.h"
#include "zuv/dadui/sideplotitems.h"

#include "tebil/db/persistence/sqlsingeltontable.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/speakerdefs/archive/dsdid.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include "tebik/preset/device/identitystrings.h"
#include "tebik/preset/util/filenames.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPageSize>
#include <QPdfWriter>
#include <QPixmap>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <qwt_plot_renderer.h>

namespace Zuv {
namespace Dad {

namespace {

// Width and height serve both as the fixed size of the plot and as the size of the pixmap it is
// painted on. The two have to agree, or the drawing is fitted to another size than the one it is
// painted in.
constexpr int reportPlotWidth = 300;
constexpr int reportPlotHeight = 600;
constexpr int reportDrawingMargin = 8;

// Free functions have no tr() of their own, so the context is given by hand. It is part of the
// lookup key: under another context no translation would be found and the source text would
// appear. Only the dialog texts pass through here; the headings and labels of the report itself
// stay in English.
QString reportTr(const char *text)
{
    return QCoreApplication::translate("Zuv::Dad::SystemReport", text);
}

//! Cells are escaped here, so no text from a definition or scenario can add markup.
QString reportTableRow(const QStringList &cells)
{
    // Callers pass plain text. A cell escaped beforehand would be escaped twice and show the
    // entities in the report.
    QString row = QStringLiteral("<tr>");
    for (const QString &cell : cells)
        row += QStringLiteral("<td>%1</td>").arg(cell.toHtmlEscaped());
    return row + QStringLiteral("</tr>");
}

// Closes the table and the body that reportTableHead leaves open, so each head needs one of these
// after its rows.
const QString reportTableEnd = QStringLiteral("</tbody></table>");

// Meant for texts that a speaker definition may lack; an empty cell would not tell the reader that
// the value is missing.
QString reportOrUnknown(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-- unknown --") : text;
}

QPixmap renderRigging(Tebil::LoudspeakerSystemObject *system, QwtPlotRenderer &renderer)
{
    RiggingPlot plot;
    setUpReportPlot(plot, system);
    QPixmap pixmap(reportPlotWidth, reportPlotHeight);
    // A new pixmap has undefined content, so it is filled before painting; spots the renderer
    // leaves alone could otherwise show stray pixels.
    pixmap.fill(Qt::white);
    renderer.renderTo(&plot, pixmap);
    return pixmap;
}

QString propertyTable(Tebil::LoudspeakerSystemObject *system, const QLocale &locale)
{
    const Tebil::SpeakerSystemDescription description = system->systemDescription();
    QString html = reportTableHead({QStringLiteral("Property"), QStringLiteral("Value")});
    html += reportTableRow({QStringLiteral("Manufacturer"), reportOrUnknown(description.manufacturer())});
    html += reportTableRow({QStringLiteral("System Type"), reportOrUnknown(description.name())});
    // Numbered from 1, as the rigging editor shows it; the scenario stores it from 0.
    if (system->isExtensibleSetup())
        html += reportTableRow({QStringLiteral("Pinpoint"), locale.toString(system->pinpoint() + 1)});
    // Numbers go through the locale with a fixed count of decimals: a weight of 12.5 reads "12.50
    // kg" in an English locale and "12,50 kg" in a German one.
    html += reportTableRow({QStringLiteral("Weight"), locale.toString(system->weight(), 'f', 2) + QStringLiteral(" kg")});
    html += reportTableRow(
        {QStringLiteral("Gain Setting"), locale.toString(system->gain(), 'f', 1) + QStringLiteral(" dB")});
    // componentTable yields nothing for a single speaker, so its filter setting is shown here. The
    // list is checked because first() must not be called on an empty list; the cell then stays
    // blank.
    if (system->systemCategory() == Tebil::SingleSpeaker) {
        const QList<Tebil::LoudspeakerComponentObject *> components = system->components();
        html += reportTableRow({QStringLiteral("Filter Setting"),
                                components.isEmpty() ? QString() : components.first()->filterSettingName()});
    }
    return html + reportTableEnd + QStringLiteral("<br/>");
}

QString componentTable(Tebil::LoudspeakerSystemObject *system, const QLocale &locale)
{
    const QList<Tebil::LoudspeakerComponentObject *> components = system->components();
    QString html;
    // The category picks the columns: line arrays also tell speakers from frames and show mount
    // angles, clusters do neither. Other categories return an empty string, which systemReportHtml
    // appends without effect.
    switch (system->systemCategory()) {
    case Tebil::LineArray:
    case Tebil::LineArrayWithDsp:
        html = reportTableHead({QStringLiteral("#"), QStringLiteral("Component Type"), QStringLiteral("Category"),
                                QStringLiteral("Mount Angle"), QStringLiteral("Filter Setting"),
                                QStringLiteral("Gain Setting")});
        for (int i = 0; i < components.size(); ++i) {
            Tebil::LoudspeakerComponentObject *component = components.at(i);
            // Category 0 is a speaker, as in collectProductList. Other parts keep their mount
            // angle but get a dash for filter and gain, so each row still fills the six columns of
            // the head.
            const bool speaker = component->category() == 0;
            html += reportTableRow(
                {locale.toString(i + 1), component->componentInfo().name,
                 speaker ? QStringLiteral("Speaker") : QStringLiteral("Frame"),
                 locale.toString(component->mountAngle(), 'f', 1) + QStringLiteral("°"),
                 speaker ? component->filterSettingName() : QStringLiteral("-"),
                 speaker ? locale.toString(component->gain(), 'f', 1) + QStringLiteral(" dB") : QStringLiteral("-")});
        }
        break;
    case Tebil::Cluster:
    case Tebil::ClusterWithDsp:
        html = reportTableHead({QStringLiteral("#"), QStringLiteral("Component Type"), QStringLiteral("Filter Setting"),
                                QStringLiteral("Gain")});
        for (int i = 0; i < components.size(); ++i) {
            Tebil::LoudspeakerComponentObject *component = components.at(i);
            html += reportTableRow({locale.toString(i + 1), component->componentInfo().name,
                                    component->filterSettingName(),
                                    locale.toString(component->gain(), 'f', 1) + QStringLiteral(" dB")});
        }
        break;
    default:
        return QString();
    }
    return html + reportTableEnd;
}

} // namespace

void setUpReportPlot(RiggingPlot &plot, Tebil::LoudspeakerSystemObject *system)
{
    plot.setCanvasBackground(QBrush(Qt::white, Qt::SolidPattern));
    plot.setAutoFillBackground(false);
    // Set by name through Qt's property system, so the compiler does not notice when the name no
    // longer matches a property of the plot.
    plot.setProperty("speakerEdgeColor", QColor(Qt::black));
    plot.setFixedSize(reportPlotWidth, reportPlotHeight);
    plot.setObject(system);
    // On paper the cabinets hide the grid behind them, and the drawing keeps clear of the picture's
    // edges, where a part reaching the border would look cut off.
    if (SpeakerSidePlotItem *drawing = plot.sideItem())
        drawing->setFillBrush(plot.canvasBackground());
    plot.setDrawingMargin(reportDrawingMargin);
    if (!system->isExtensibleSetup())
        plot.setPerspective(RiggingPlot::Oblique);
    // The order counts: Qt holds back the resize event of a widget that is not shown, so the
    // layout for the fixed size is computed by hand. The axes are fitted after it, and replot
    // comes last to draw with the final scales.
    plot.updateLayout();
    plot.fitAxes();
    plot.replot();
}

QList<Tebil::LoudspeakerComponentObject *> allComponents(const QList<Tebil::LoudspeakerSystemObject *> &systems)
{
    QList<Tebil::LoudspeakerComponentObject *> components;
    for (Tebil::LoudspeakerSystemObject *system : systems)
        components += system->components();
    return components;
}

ProductList collectProductList(const QList<Tebil::LoudspeakerSystemObject *> &systems)
{
    ProductList list;
    for (Tebil::LoudspeakerComponentObject *component : allComponents(systems)) {
        switch (component->category()) {
        case 0: {
            const Tebil::SpeakerComponentDescription description = component->componentDescription();
            // The first component with an identifier creates the entry with count 0, and the
            // increment below makes it 1; later ones only add to it. Two systems with three
            // speakers of the same type each give a single entry with count 6.
            auto entry = list.speakers.find(description.id());
            if (entry == list.speakers.end())
                entry = list.speakers.insert(description.id(), {description, 0});
            ++entry->count;
            break;
        }
        case 1: {
            // Frames are keyed by the identifier in their header and counted in a map of their
            // own. Hidden frames are counted as well; leaving them out is up to whoever prints the
            // list.
            const Tebil::ComponentHeader header = component->frameHeader();
            auto entry = list.frames.find(header.id());
            if (entry == list.frames.end())
                entry = list.frames.insert(header.id(), {header, 0});
            ++entry->count;
            break;
        }
        default:
            qWarning() << "Component" << DsdId::Dsd(component->componentType()) << "has unknown category";
            break;
        }
    }
    return list;
}

QString reportTableHead(const QStringList &headers)
{
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"5\"><thead><tr>");
    for (const QString &header : headers)
        html += QStringLiteral("<th>%1</th>").arg(header.toHtmlEscaped());
    return html + QStringLiteral("</tr></thead><tbody>");
}

// Returns the name as stored, not escaped: the PDF title and the suggested file name need plain
// text, while systemReportHtml escapes it for itself.
QString scenarioName(const Tebik::SqlSingeltonTable &scenario)
{
    return scenario.value(QStringLiteral("name")).toString();
}

// Has a side effect besides its result: the drawings are stored in the document passed in. The
// HTML must be set on that same document, as buildSystemReport does, or the image URLs lead
// nowhere.
QString systemReportHtml(Tebil::ScenarioDbManager *manager, QTextDocument *document)
{
    const Tebil::Scenario *scenario = manager->scenario();
    const QList<Tebil::LoudspeakerSystemObject *> systems = manager->devicesModel()->loudspeakerSystems();

    QString html = QStringLiteral("<html><body>");
    // One arg call with both values replaces the markers in a single pass, so a scenario name that
    // contains "%2" is printed as it stands. Two chained calls would put the description into it.
    html += QStringLiteral("<h1>%1</h1><br/><p>%2</p><br/>")
                .arg(scenarioName(*scenario).toHtmlEscaped(),
                     scenario->value(QStringLiteral("description")).toString().toHtmlEscaped());

    html += QStringLiteral("<h2>Product List</h2><br/>");
    html += reportTableHead({QStringLiteral("Component Type"), QStringLiteral("Category"), QStringLiteral("Quantity")});
    const ProductList products = collectProductList(systems);
    // QMap iterates in key order, so the rows come sorted by identifier, speakers first and frames
    // after them.
    for (auto it = products.speakers.cbegin(); it != products.speakers.cend(); ++it)
        html += reportTableRow({it.key(), QStringLiteral("Speaker"), QString::number(it->count)});
    for (auto it = products.frames.cbegin(); it != products.frames.cend(); ++it) {
        // The flag comes from the frame's own definition and affects this table only; the frame
        // still shows up in the component table of a line array.
        if (!it->header.info().is_hidden_in_parts_list)
            html += reportTableRow({it.key(), QStringLiteral("Frame"), QString::number(it->count)});
    }
    html += reportTableEnd;

    QwtPlotRenderer renderer;
    const QLocale locale;
    for (int i = 0; i < systems.size(); ++i) {
        Tebil::LoudspeakerSystemObject *system = systems.at(i);
        html += QStringLiteral("<div class=\"pagebreak\"/>");
        // The position makes the URL unique, not the name: two systems with the same name still
        // get system1.png and system2.png. The image tag below has to use the same string, because
        // the document finds the picture by it.
        const QString url = QStringLiteral("widgets://system%1.png").arg(i + 1);
        document->addResource(QTextDocument::ImageResource, QUrl(url), renderRigging(system, renderer));
        // The drawing gets a paragraph of its own: an image right after a heading would join the
        // heading's line, with the heading at the drawing's bottom edge.
        html += QStringLiteral("<div>\n\t\t\t\t\t\t<h2>%2</h2>\n\t\t\t\t\t\t<p><img class=\"speakerdiag\" src=\"%1\" "
                               "alt=\"%2\"/></p>\n\t\t\t\t\t\t<br/>\n\t\t\t\t\t\t")
                    .arg(url, system->name().toHtmlEscaped());
        html += propertyTable(system, locale);
        html += componentTable(system, locale);
        html += QStringLiteral("</div>");
    }
    return html + QStringLiteral("</body></html>");
}

QFont reportDocumentFont(const QFont &font)
{
    // pixelSize() is -1 for a font set in points. Such a font already has a physical size and is
    // returned unchanged.
    if (font.pixelSize() <= 0)
        return font;
    // Pixels at the screen's 96 dpi, so the print keeps the size the user reads on screen.
    QFont inPoints = font;
    // A point is 1/72 inch, so 16 pixels become 16 * 72 / 96 = 12 points and 13 pixels become
    // 9.75, which needs the fractional setter. Setting a point size also clears the pixel size.
    inPoints.setPointSizeF(font.pixelSize() * 72.0 / 96.0);
    return inPoints;
}

void buildSystemReport(Tebil::ScenarioDbManager *manager, QTextDocument &document)
{
    const QString html = systemReportHtml(manager, &document);
    // The style sheet has to be in place before setHtml, because QTextDocument applies it only to
    // HTML set afterwards. Without a style instance the report is still built, just without these
    // styles.
    if (const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance())
        document.setDefaultStyleSheet(style->reportStyleSheet);
    document.setDefaultFont(reportDocumentFont(document.defaultFont()));
    document.setHtml(html);
    // A table is as wide as its cells, a small part of a large page; the style sheet has no say in a
    // table's width here.
    QList<QTextFrame *> frames{document.rootFrame()};
    // Walks the tree of frames with a queue: each frame taken out adds its children, so tables
    // nested in other frames or tables are reached too. Each frame has one parent and is visited
    // once, so the loop ends.
    while (!frames.isEmpty()) {
        QTextFrame *frame = frames.takeFirst();
        frames += frame->childFrames();
        if (auto *table = qobject_cast<QTextTable *>(frame)) {
            // format() returns a copy; the new width takes effect only when the copy is set again.
            QTextTableFormat format = table->format();
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            table->setFormat(format);
        }
    }
}

void setUpReportWriter(QPdfWriter &writer, Tebil::ScenarioDbManager *manager)
{
    const QString product = Tebik::organisationName + QLatin1Char(' ') + Tebik::applicationName;
    writer.setTitle(QStringLiteral("%1 Report - %2").arg(product, scenarioName(*manager->scenario())));
    writer.setCreator(product);
    // Has to be set before printing starts: the document is given no page size of its own, so
    // print breaks it into pages by the size of the writer's page.
    writer.setPageSize(QPageSize(QPageSize::A2));
}

bool writeSystemReport(Tebil::ScenarioDbManager *manager, const QString &path)
{
    // Written beside the target and renamed over it only when complete.
    QSaveFile file(path);
    // Opened before the report is built, so a target that cannot be opened is found out before any
    // drawing is rendered.
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "Failed to open" << path;
        return false;
    }
    QTextDocument document;
    buildSystemReport(manager, document);
    {
        // The inner block ends the writer's life before the file is checked, so nothing it writes
        // can come after the check.
        QPdfWriter writer(&file);
        setUpReportWriter(writer, manager);
        document.print(&writer);
    }
    // print returns nothing, so a failed write shows only in the error state of the file. flush
    // pushes out what is still buffered, which lets a full disk show up here. After cancelWriting
    // the target keeps its earlier content.
    if (file.error() != QFileDevice::NoError || !file.flush()) {
        qWarning() << "Failed to write the report to" << path << ":" << file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        qWarning() << "Failed to write the report to" << path << ":" << file.errorString();
        return false;
    }
    return true;
}

bool generateSystemReport(Tebil::ScenarioDbManager *manager, QWidget *parent, QString *writtenPath)
{
    const QString key = QLatin1String(systemReportPathKey);
    // The folder of the last report is suggested; until one has been written, the user's documents
    // folder serves instead.
    const QString folder =
        QSettings().value(key, Tebik::existingUserFolder(QStandardPaths::DocumentsLocation)).toString();
    const QString suggested = QDir(folder).filePath(scenarioName(*manager->scenario()) + QStringLiteral(".pdf"));
    const QString path = Tebik::Prompt::instance().getSaveFileName(
        parent, reportTr("Generate Report"), suggested,
        reportTr("PDF - Portable Document Format") + QStringLiteral(" (*.pdf)"), nullptr);
    // Cancelling returns false without a message, while a failed write shows its own box below. A
    // caller therefore has nothing to tell the user on false.
    if (path.isEmpty())
        return false;
    if (!writeSystemReport(manager, path)) {
        Tebik::Prompt::instance().critical(
            parent, reportTr("Failed Generating Report"),
            reportTr("Failed to write the report to %1... Maybe try again at a different storage location?").arg(path));
        return false;
    }
    // Reached only after a complete write, so a folder where writing failed is not remembered for
    // next time. writtenPath is set at the same stage and keeps its former value on cancel or
    // failure.
    QSettings().setValue(key, QFileInfo(path).absolutePath());
    if (writtenPath)
        *writtenPath = path;
    return true;
}

} // namespace Dad
} // namespace Zuv
