// The system report over a working scenario whose systems come from the
// speaker-system fixture's archive, installed into the application-data
// folder: two free arrays on the flown frame, a free array with its own DSP
// on a ground stack hidden from the parts list, a cluster of the "closed"
// setup led by an upper-case component and a single speaker. The HTML is
// checked through its text and the document's image resources; the PDF
// through its file.

#include "zuv/dadui/report/systemreport.h"
#include "zuv/dadui/rigging/riggingplot.h"
#include "zuv/dadui/sideplotitems.h"

#include "amplifierworld.h"
#include "speakersystemfixture.h"

#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebik/preset/util/filenames.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include "logcapture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QAbstractTextDocumentLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPixmap>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <qwt_scale_div.h>
#include <qwt_scale_map.h>

namespace {

using Zuv::Dad::reportTableHead;

void editReportSystems(QJsonObject &descriptor)
{
    QJsonArray components = descriptor.value("speaker_components").toArray();
    QJsonObject zed = components.first().toObject();
    zed["component_id"] = "~.Zed";
    zed["name"] = "Zed <b>";
    components.append(zed);
    descriptor["speaker_components"] = components;

    QJsonArray frames = descriptor.value("frames").toArray();
    for (int i = 0; i < frames.size(); ++i) {
        QJsonObject frame = frames.at(i).toObject();
        if (frame.value("component_id") == "~.stack")
            frame["is_hidden_in_parts_list"] = true;
        // On the frame's panel, where its drawing covers them.
        if (frame.value("component_id") == "~.fly")
            frame["pin_points"] = QJsonArray{QJsonArray{-0.3, 0.0, -0.05}, QJsonArray{0.2, 0.0, -0.05}};
        frames[i] = frame;
    }
    descriptor["frames"] = frames;

    QJsonArray systems = descriptor.value("speaker_systems").toArray();
    for (int i = 0; i < systems.size(); ++i) {
        QJsonObject system = systems.at(i).toObject();
        const QString id = system.value("speaker_system_id").toString();
        if (id == "~.line") {
            system["n_default_components"] = 2;
            system["manufacturer"] = "M&M";
        }
        if (id == "~.dspline") {
            system["frame_ids"] = QJsonArray{"~.stack"};
            system["n_default_components"] = 1;
        }
        if (id == "~.cluster") {
            QJsonArray setups = system.value("setups").toArray();
            QJsonObject closed = setups.at(0).toObject();
            QJsonArray elements = closed.value("elements").toArray();
            QJsonObject first = elements.at(0).toObject();
            first["component_id"] = "~.Zed";
            elements[0] = first;
            closed["elements"] = elements;
            setups[0] = closed;
            system["setups"] = setups;
        }
        systems[i] = system;
    }
    descriptor["speaker_systems"] = systems;
}

class SystemReport : public AmplifierWorld::World
{
protected:
    void SetUp() override
    {
        // Boxes and frames as flat panels 0.7 m wide and 0.5 m high below their pivot, so a drawing has
        // insides (the fixture's own outline is a single edge).
        const SpeakerSystemFixture::Library speakers(
            editReportSystems,
            {{"geo/component.geom",
              R"({"format_version":1,"edges":[[[-0.4,0,0],[0.3,0,0]],[[0.3,0,0],[0.3,0,-0.5]],)"
              R"([[0.3,0,-0.5],[-0.4,0,-0.5]],[[-0.4,0,-0.5],[-0.4,0,0]]]})"}});
        const QString target = QDir(appData.path()).filePath(QStringLiteral("speaker_library/systems.tvsd"));
        ASSERT_TRUE(QFile::copy(speakers.archivePath(), target));
        configuration->speakerLibraryModel()->reload();
        ASSERT_TRUE(manager->speakerLibrary()->systemIds().contains("sd.cluster"));
        manager->scenario()->setValues({{"name", "Hall <1>"}, {"description", "Front & back"}});
    }

    void addAll()
    {
        for (const auto &system : {std::pair<const char *, const char *>{"sd.line", "Main <L>"},
                                   {"sd.line", "Main R"},
                                   {"sd.dspline", "Stack"},
                                   {"sd.cluster", "Fill"},
                                   {"sd.single", "Delay"}})
            ASSERT_GT(devices->addSpeakerSystem(system.first, system.second), 0) << system.second;
        ASSERT_EQ(devices->loudspeakerSystems().size(), 5);
    }

    QString html()
    {
        return Zuv::Dad::systemReportHtml(manager.get(), &document);
    }
    static QString row(const QStringList &cells)
    {
        QString text = "<tr>";
        for (const QString &cell : cells)
            text += "<td>" + cell + "</td>";
        return text + "</tr>";
    }
    Tebil::LoudspeakerSystemObject *system(int index) const { return devices->loudspeakerSystems().at(index); }

    QTextDocument document;
    QTemporaryDir output;
};

TEST_F(SystemReport, TheTableOpeningHasItsBordersAndHeaders)
{
    EXPECT_EQ(reportTableHead({"A", "B"}),
              "<table border=\"1\" cellspacing=\"0\" cellpadding=\"5\"><thead><tr><th>A</th><th>B</th></tr>"
              "</thead><tbody>");
    EXPECT_EQ(reportTableHead({}), "<table border=\"1\" cellspacing=\"0\" cellpadding=\"5\"><thead><tr></tr>"
                                   "</thead><tbody>");
}

TEST_F(SystemReport, AScenarioWithoutSystemsGivesTheTitleAndAnEmptyProductList)
{
    EXPECT_EQ(html(), "<html><body><h1>Hall &lt;1&gt;</h1><br/><p>Front &amp; back</p><br/>"
                      "<h2>Product List</h2><br/>" +
                          reportTableHead({"Component Type", "Category", "Quantity"}) +
                          "</tbody></table></body></html>");
    EXPECT_EQ(Zuv::Dad::scenarioName(*manager->scenario()), "Hall <1>");
}

TEST_F(SystemReport, TheProductListCountsEveryPartAndListsSpeakersBeforeVisibleFrames)
{
    addAll();
    const Zuv::Dad::ProductList products = Zuv::Dad::collectProductList(devices->loudspeakerSystems());
    EXPECT_EQ(products.speakers.keys(), (QStringList{"sd.Zed", "sd.box"}));
    EXPECT_EQ(products.speakers.value("sd.box").count, 7);
    EXPECT_EQ(products.speakers.value("sd.box").description.id(), "sd.box");
    EXPECT_EQ(products.frames.keys(), (QStringList{"sd.fly", "sd.stack"}));
    EXPECT_EQ(products.frames.value("sd.fly").count, 3);
    EXPECT_EQ(products.frames.value("sd.stack").count, 1);
    EXPECT_EQ(Zuv::Dad::allComponents(devices->loudspeakerSystems()).size(), 3 + 3 + 2 + 3 + 1);
    EXPECT_EQ(Zuv::Dad::allComponents(devices->loudspeakerSystems()).first(), system(0)->components().first());

    const QString text = html();
    const QString list = reportTableHead({"Component Type", "Category", "Quantity"}) +
                         row({"sd.Zed", "Speaker", "1"}) + row({"sd.box", "Speaker", "7"}) +
                         row({"sd.fly", "Frame", "3"}) + "</tbody></table>";
    EXPECT_TRUE(text.contains("<h2>Product List</h2><br/>" + list)) << text.toStdString();
    EXPECT_FALSE(text.contains("sd.stack"));
}

TEST_F(SystemReport, EachSystemGetsADrawingAndTablesByItsCategory)
{
    addAll();
    // The numbers below are in the C locale; the default goes back to what it was, whatever fails.
    struct LocaleGuard
    {
        QLocale previous;
        ~LocaleGuard() { QLocale::setDefault(previous); }
    } guard;
    QLocale::setDefault(QLocale::c());
    system(0)->setValue("ls.gain", -3.24);
    // The second pin point of the frame: stored as 1, numbered 2 as in the rigging editor.
    system(1)->setValue("ls.is_manual_pinpoint", true);
    system(1)->setValue("ls.pinpoint", 1);
    const QString text = html();

    // One drawing per system, numbered from 1, rendered at the plot's size.
    for (int i = 1; i <= 5; ++i) {
        const QVariant image = document.resource(QTextDocument::ImageResource,
                                                 QUrl(QStringLiteral("widgets://system%1.png").arg(i)));
        ASSERT_TRUE(image.canConvert<QPixmap>()) << i;
        EXPECT_EQ(image.value<QPixmap>().size(), QSize(300, 600));
    }
    EXPECT_EQ(text.count("<div class=\"pagebreak\"/>"), 5);
    EXPECT_TRUE(text.contains("<div>\n\t\t\t\t\t\t<h2>Main &lt;L&gt;</h2>\n\t\t\t\t\t\t<p><img class=\"speakerdiag\" "
                              "src=\"widgets://system1.png\" alt=\"Main &lt;L&gt;\"/></p>\n\t\t\t\t\t\t<br/>\n\t\t\t\t\t\t"));
    EXPECT_TRUE(text.contains("src=\"widgets://system2.png\" alt=\"Main R\""));

    const QStringList sections = text.split("<div class=\"pagebreak\"/>");
    ASSERT_EQ(sections.size(), 6);
    const QString properties = reportTableHead({"Property", "Value"});
    // A free array: pinpoint, weight of frame and boxes, gain, the component table.
    EXPECT_TRUE(sections.at(1).contains(properties + row({"Manufacturer", "M&amp;M"}) + row({"System Type", "Line"}) +
                                        row({"Pinpoint", QString::number(system(0)->pinpoint() + 1)}) +
                                        row({"Weight", "50.00 kg"}) + row({"Gain Setting", "-3.2 dB"}) +
                                        "</tbody></table><br/>"))
        << sections.at(1).toStdString();
    const QString freeHead =
        reportTableHead({"#", "Component Type", "Category", "Mount Angle", "Filter Setting", "Gain Setting"});
    EXPECT_TRUE(sections.at(1).contains(freeHead + row({"1", "Fly", "Frame", "0.0°", "-", "-"}) +
                                        row({"2", "Box", "Speaker", "0.0°", "flat", "0.0 dB"})))
        << sections.at(1).toStdString();
    EXPECT_TRUE(sections.at(1).endsWith("</tbody></table></div>"));
    EXPECT_TRUE(sections.at(2).contains(row({"Pinpoint", "2"}))) << sections.at(2).toStdString();
    // A system with its own DSP is a free array as well.
    EXPECT_TRUE(sections.at(3).contains(freeHead + row({"1", "Stack", "Frame", "0.0°", "-", "-"})));

    // A cluster: no pinpoint, its own component table with the markup of a part name escaped.
    EXPECT_FALSE(sections.at(4).contains("Pinpoint"));
    EXPECT_TRUE(sections.at(4).contains(reportTableHead({"#", "Component Type", "Filter Setting", "Gain"}) +
                                        row({"1", "Zed &lt;b&gt;", "flat", "0.0 dB"})))
        << sections.at(4).toStdString();

    // A single speaker: an unknown maker, the filter setting and no component table.
    EXPECT_TRUE(sections.at(5).contains(row({"Manufacturer", "-- unknown --"}) + row({"System Type", "Single"})));
    EXPECT_TRUE(sections.at(5).contains(row({"Weight", "20.00 kg"}) + row({"Gain Setting", "0.0 dB"}) +
                                        row({"Filter Setting", "flat"}) + "</tbody></table><br/></div>"))
        << sections.at(5).toStdString();
    EXPECT_EQ(sections.at(5).count("<table"), 1);
}

TEST_F(SystemReport, EachHeadingStandsAloneAboveItsDrawing)
{
    addAll();
    document.setHtml(html());
    const QChar image = QChar::ObjectReplacementCharacter;
    QStringList headings;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 2 || block.text().trimmed() == "Product List")
            continue;
        headings << block.text().trimmed();
        EXPECT_FALSE(block.text().contains(image)) << block.text().toStdString();
        EXPECT_TRUE(block.next().text().contains(image)) << block.text().toStdString();
    }
    EXPECT_EQ(headings, (QStringList{"Main <L>", "Main R", "Stack", "Fill", "Delay"}));
}

TEST_F(SystemReport, DrawingsAreObliqueUnlessTheSetupIsExtensible)
{
    addAll();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        Zuv::Dad::RiggingPlot plot;
        Zuv::Dad::setUpReportPlot(plot, system(i));
        EXPECT_EQ(plot.object(), system(i));
        EXPECT_EQ(plot.size(), QSize(300, 600));
        EXPECT_EQ(plot.speakerEdgeColor(), QColor(Qt::black));
        EXPECT_FALSE(plot.autoFillBackground());
        // The free arrays (first three) from the side; the cluster and the single speaker obliquely.
        EXPECT_EQ(plot.perspective(), i < 3 ? Zuv::Dad::RiggingPlot::Side : Zuv::Dad::RiggingPlot::Oblique);
    }
}

/*!
 * The drawings as the report holds them: every part a few pixels clear of the
 * picture's edges, and the grid hidden inside a box. The places are taken from
 * a plot set up as the report sets up its own; the picture is rendered apart
 * from the plot and may lay it out a pixel or two differently, so the box's
 * inside is sampled well clear of its edges.
 */
TEST_F(SystemReport, DrawingsLieWholeInTheirPicturesWithTheGridUnderTheBoxes)
{
    addAll();
    html();
    constexpr double clearance = 4.0;
    int drawings = 0;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        Zuv::Dad::RiggingPlot plot;
        Zuv::Dad::setUpReportPlot(plot, system(i));
        // The cluster's setup lacks its parameters here: nothing of it is placed, nothing drawn.
        const QRectF bounds = plot.sideItem()->boundingRect();
        if (bounds.isEmpty())
            continue;
        ++drawings;
        const QwtScaleMap x = plot.canvasMap(QwtPlot::xBottom);
        const QwtScaleMap y = plot.canvasMap(QwtPlot::yLeft);
        const QRectF drawn = QRectF(QPointF(x.transform(bounds.left()), y.transform(bounds.bottom())),
                                    QPointF(x.transform(bounds.right()), y.transform(bounds.top())))
                                 .translated(plot.canvas()->pos());
        const QRectF inner = QRectF(plot.canvas()->geometry()).adjusted(clearance, clearance, -clearance, -clearance);
        EXPECT_TRUE(inner.contains(drawn)) << "drawn at " << drawn.left() << ".." << drawn.right() << " x "
                                           << drawn.top() << ".." << drawn.bottom() << ", the canvas at "
                                           << plot.canvas()->geometry().left() << ".."
                                           << plot.canvas()->geometry().right() << " x "
                                           << plot.canvas()->geometry().top() << ".."
                                           << plot.canvas()->geometry().bottom();
    }
    EXPECT_EQ(drawings, 4);

    // The second box of the first array hangs straight below the first, clear of the frame (which reaches
    // into the first box here): its inside is a rectangle of the side view, crossed by grid lines.
    Zuv::Dad::RiggingPlot plot;
    Zuv::Dad::setUpReportPlot(plot, system(0));
    ASSERT_EQ(plot.perspective(), Zuv::Dad::RiggingPlot::Side);
    const Tebik::Placement placement = system(0)->componentPlacements().at(2);
    const double z0 = double(system(0)->position().z());
    const Tebik::Point3d near = placement.map(Tebik::Point3d{-0.4, 0.0, -0.5});
    const Tebik::Point3d far = placement.map(Tebik::Point3d{0.3, 0.0, 0.0});
    const QwtScaleMap x = plot.canvasMap(QwtPlot::xBottom);
    const QwtScaleMap y = plot.canvasMap(QwtPlot::yLeft);
    const QRectF box = QRectF(QPointF(x.transform(near.x), y.transform(far.z + z0)),
                              QPointF(x.transform(far.x), y.transform(near.z + z0)))
                           .normalized()
                           .translated(plot.canvas()->pos());
    // Clear of the box's edges, of the element marker at its top and of the aim line from its middle.
    const QRectF inside(box.left() + 8.0, box.top() + box.height() * 0.6, box.width() * 0.4, box.height() * 0.4 - 8.0);
    ASSERT_GT(inside.width(), 10.0);
    ASSERT_GT(inside.height(), 10.0);
    int crossings = 0;
    for (const double tick : plot.axisScaleDiv(QwtPlot::xBottom).ticks(QwtScaleDiv::MajorTick))
        crossings += inside.left() < x.transform(tick) + plot.canvas()->x() &&
                     x.transform(tick) + plot.canvas()->x() < inside.right();
    for (const double tick : plot.axisScaleDiv(QwtPlot::yLeft).ticks(QwtScaleDiv::MajorTick))
        crossings += inside.top() < y.transform(tick) + plot.canvas()->y() &&
                     y.transform(tick) + plot.canvas()->y() < inside.bottom();
    ASSERT_GT(crossings, 0) << "no grid line runs through the sampled inside";

    const QImage picture =
        document.resource(QTextDocument::ImageResource, QUrl("widgets://system1.png")).value<QPixmap>().toImage();
    int marked = 0;
    for (int py = int(inside.top()); py <= int(inside.bottom()); ++py) {
        for (int px = int(inside.left()); px <= int(inside.right()); ++px)
            marked += picture.pixel(px, py) != QColor(Qt::white).rgb();
    }
    EXPECT_EQ(marked, 0) << "pixels drawn inside the box at " << inside.left() << ".." << inside.right() << " x "
                         << inside.top() << ".." << inside.bottom();

    // The frame's pin points still mark the frame: the one not chosen, as the chosen one has the pinpoint's
    // marker over it anyway.
    const QList<Tebil::ComponentHeader::Vec3> pins = system(0)->frameInfo().pinPoints();
    ASSERT_EQ(pins.size(), 2);
    const int other = system(0)->pinpoint() == 0 ? 1 : 0;
    const Tebil::ComponentHeader::Vec3 &pin = pins.at(other);
    const Tebik::Point3d onFrame =
        system(0)->componentPlacements().first().map(Tebik::Point3d{pin[0], pin[1], pin[2]});
    const QPoint mark = QPointF(x.transform(onFrame.x), y.transform(onFrame.z + z0)).toPoint() + plot.canvas()->pos();
    int dark = 0;
    for (int py = mark.y() - 3; py <= mark.y() + 3; ++py) {
        for (int px = mark.x() - 3; px <= mark.x() + 3; ++px)
            dark += qGray(picture.pixel(px, py)) < 128;
    }
    EXPECT_GT(dark, 0) << "no pin point drawn at " << mark.x() << ", " << mark.y();
}

TEST_F(SystemReport, APartOfNoKnownCategoryIsLeftOutWithAWarning)
{
    addAll();
    QSqlQuery query(manager->database());
    ASSERT_TRUE(query.exec(QStringLiteral("UPDATE line_array_component SET component_type='sd.nope' "
                                          "WHERE device_id=%1")
                               .arg(system(4)->id())));
    devices->reload();
    ASSERT_EQ(system(4)->components().first()->category(), 2);
    ZuvTest::LogCapture log;
    const Zuv::Dad::ProductList products = Zuv::Dad::collectProductList(devices->loudspeakerSystems());
    EXPECT_TRUE(log.contains(QtWarningMsg, "Component DsdId(sd.nope) has unknown category")) << log.lines().join('\n').toStdString();
    EXPECT_EQ(products.speakers.value("sd.box").count, 6);
    EXPECT_FALSE(products.speakers.contains("sd.nope"));
    EXPECT_FALSE(products.frames.contains("sd.nope"));
}

TEST_F(SystemReport, ThePdfReplacesTheTargetOnlyWhenComplete)
{
    addAll();
    const QString path = output.filePath("report.pdf");
    ASSERT_TRUE(Zuv::Dad::writeSystemReport(manager.get(), path));
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // The document information holds its texts in UTF-16.
    QByteArray title;
    for (const QChar c : QStringLiteral("Brenholt Tarvos Report - Hall <1>"))
        title += '\0' + QByteArray(1, char(c.unicode()));
    EXPECT_TRUE(bytes.contains(title));
    EXPECT_EQ(QDir(output.path()).entryList(QDir::Files), QStringList{"report.pdf"});

    // A folder that does not exist: the warning, false, nothing written.
    ZuvTest::LogCapture log;
    const QString missing = output.filePath("none/report.pdf");
    EXPECT_FALSE(Zuv::Dad::writeSystemReport(manager.get(), missing));
    EXPECT_TRUE(log.contains(QtWarningMsg, "Failed to open"));
    EXPECT_FALSE(QFile::exists(missing));
}

/*!
 * The report as the program prints it, with the program's own report style
 * sheet, laid out on the pages of its PDF writer: the product list on the
 * first page, each system's section from the top of a page of its own, the
 * tables across the page's width; and the PDF written has one A2 page for
 * the title and one for each system.
 */
TEST_F(SystemReport, EachSystemStartsAPageAndTheTablesSpanThePage)
{
    addAll();
    QFile css(QStringLiteral(ZUV_REPORT_STYLE_SHEET));
    ASSERT_TRUE(css.open(QIODevice::ReadOnly));
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    const QString previous = style->reportStyleSheet;
    struct Restore
    {
        Tebik::GlobalStyleParams *style;
        QString sheet;
        ~Restore() { style->reportStyleSheet = sheet; }
    } restore{style, previous};
    style->reportStyleSheet = QString::fromUtf8(css.readAll());

    QTextDocument printed;
    Zuv::Dad::buildSystemReport(manager.get(), printed);
    QPdfWriter writer(output.filePath("layout.pdf"));
    Zuv::Dad::setUpReportWriter(writer, manager.get());
    ASSERT_EQ(writer.pageLayout().pageSize().id(), QPageSize::A2);
    // As printing lays the document out: in the writer's dots, on pages of its printable size.
    printed.documentLayout()->setPaintDevice(&writer);
    printed.setPageSize(QSizeF(writer.width(), writer.height()));
    const double pageHeight = printed.pageSize().height();

    QStringList headings;
    QList<int> pages;
    for (QTextBlock block = printed.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 2)
            continue;
        headings << block.text().trimmed();
        const QRectF box = printed.documentLayout()->blockBoundingRect(block);
        pages << int(box.top() / pageHeight);
        // From the top of its page, not somewhere down it.
        if (headings.size() > 1) {
            EXPECT_LT(box.top() - pages.last() * pageHeight, pageHeight / 20) << headings.last().toStdString();
        }
    }
    EXPECT_EQ(headings, (QStringList{"Product List", "Main <L>", "Main R", "Stack", "Fill", "Delay"}));
    EXPECT_EQ(pages, (QList<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(printed.pageCount(), 6);

    const QRectF body = printed.documentLayout()->frameBoundingRect(printed.rootFrame());
    const double textWidth = body.width() - 2 * printed.rootFrame()->frameFormat().margin();
    int tables = 0;
    QList<QTextFrame *> frames{printed.rootFrame()};
    while (!frames.isEmpty()) {
        QTextFrame *frame = frames.takeFirst();
        frames += frame->childFrames();
        if (qobject_cast<QTextTable *>(frame)) {
            ++tables;
            EXPECT_GT(printed.documentLayout()->frameBoundingRect(frame).width(), 0.95 * textWidth) << tables;
        }
    }
    EXPECT_EQ(tables, 1 + 5 + 4);

    // The file itself: its page objects, each an A2 sheet in points.
    const QString path = output.filePath("report.pdf");
    ASSERT_TRUE(Zuv::Dad::writeSystemReport(manager.get(), path));
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_EQ(bytes.count("/Type /Page\n"), 6);
    EXPECT_EQ(bytes.count("/MediaBox [0 0 1191.000000 1684.000000]"), 6);
}

TEST(SystemReportFont, PixelSizedFontsPrintAtTheirScreenPointSize)
{
    // The application sets its font in pixels; the writer prints at 1200 dpi.
    const struct
    {
        int pixels;
        double points;
        double expected;
    } cases[] = {{12, -1.0, 9.0}, {16, -1.0, 12.0}, {-1, 10.0, 10.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pixels);
        QFont font(QStringLiteral("Sans"));
        if (c.pixels > 0)
            font.setPixelSize(c.pixels);
        else
            font.setPointSizeF(c.points);
        const QFont printed = Zuv::Dad::reportDocumentFont(font);
        EXPECT_DOUBLE_EQ(printed.pointSizeF(), c.expected);
        EXPECT_EQ(printed.family(), font.family());
    }
}

class ReportPrompt : public Tebik::Prompt
{
public:
    ReportPrompt() { install(this); }
    ~ReportPrompt() override { install(nullptr); }
    QString getSaveFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter,
                            QString *) override
    {
        asked << caption << directory << filter;
        return answer;
    }
    void critical(QWidget *, const QString &title, const QString &text, Qt::TextFormat) override
    {
        criticals << title << text;
    }
    QStringList asked;
    QStringList criticals;
    QString answer;
};

TEST_F(SystemReport, GenerateReportAsksForTheTargetRemembersItsFolderAndTellsAFailure)
{
    QStandardPaths::setTestModeEnabled(true);
    QSettings().remove(Zuv::Dad::systemReportPathKey);
    ReportPrompt prompt;
    const QString documents = Tebik::existingUserFolder(QStandardPaths::DocumentsLocation);

    EXPECT_FALSE(Zuv::Dad::generateSystemReport(manager.get(), nullptr));
    EXPECT_EQ(prompt.asked, (QStringList{"Generate Report", QDir(documents).filePath("Hall <1>.pdf"),
                                         "PDF - Portable Document Format (*.pdf)"}));

    prompt.answer = output.filePath("mine.pdf");
    EXPECT_TRUE(Zuv::Dad::generateSystemReport(manager.get(), nullptr));
    EXPECT_TRUE(QFile::exists(prompt.answer));
    EXPECT_EQ(QSettings().value(Zuv::Dad::systemReportPathKey).toString(), output.path());
    prompt.asked.clear();
    prompt.answer.clear();
    Zuv::Dad::generateSystemReport(manager.get(), nullptr);
    EXPECT_EQ(prompt.asked.value(1), QDir(output.path()).filePath("Hall <1>.pdf"));

    const QString bad = output.filePath("none/x.pdf");
    prompt.answer = bad;
    EXPECT_FALSE(Zuv::Dad::generateSystemReport(manager.get(), nullptr));
    EXPECT_EQ(prompt.criticals,
              (QStringList{"Failed Generating Report", "Failed to write the report to " + bad +
                                                           "... Maybe try again at a different storage location?"}));
    EXPECT_EQ(QSettings().value(Zuv::Dad::systemReportPathKey).toString(), output.path());
    QSettings().remove(Zuv::Dad::systemReportPathKey);
}

} // namespace

