#pragma once

#include "tebil/speakerdefs/archive/componentheader.h"
#include "tebil/speakerdefs/components/speakercomponentdescription.h"

#include <QFont>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QPdfWriter;
class QTextDocument;
class QWidget;

namespace Tebik {
class SqlSingeltonTable;
} // namespace Tebik

namespace Tebil {
class LoudspeakerComponentObject;
class LoudspeakerSystemObject;
class ScenarioDbManager;
} // namespace Tebil

namespace Zuv {
namespace Dad {

//! How many of each part the scenario's systems need, by part identifier in QString order.
struct ProductList
{
    struct Speaker
    {
        Tebil::SpeakerComponentDescription description;
        int count = 0;
    };
    struct Frame
    {
        Tebil::ComponentHeader header;
        int count = 0;
    };
    QMap<QString, Speaker> speakers;
    QMap<QString, Frame> frames;
};

class RiggingPlot;

//! The off-screen drawing of a report: white, black edges, 300 x 600, oblique unless the setup is extensible.
void setUpReportPlot(RiggingPlot &plot, Tebil::LoudspeakerSystemObject *system);

//! Every component of every system, system by system, each in component order.
QList<Tebil::LoudspeakerComponentObject *> allComponents(const QList<Tebil::LoudspeakerSystemObject *> &systems);
//! Parts of neither category are left out with a warning.
ProductList collectProductList(const QList<Tebil::LoudspeakerSystemObject *> &systems);
//! The opening of a bordered HTML table with these header cells.
QString reportTableHead(const QStringList &headers);
QString scenarioName(const Tebik::SqlSingeltonTable &scenario);

/*!
 * The report as HTML; the rigging drawings become image resources of the
 * document ("widgets://system<n>.png"). Everything taken from the scenario
 * or the speaker library is escaped.
 */
QString systemReportHtml(Tebil::ScenarioDbManager *manager, QTextDocument *document);
/*!
 * The report's text font: a font sized in pixels (as the application's is)
 * would print as many of the PDF writer's 1200 dots per inch, far too small;
 * it gets the point size those pixels have on a 96 dpi screen.
 */
QFont reportDocumentFont(const QFont &font);
/*!
 * The report's document as it is printed: the HTML with the report style
 * sheet and font, every table across the width of the page.
 */
void buildSystemReport(Tebil::ScenarioDbManager *manager, QTextDocument &document);
//! Title, creator and A2 pages of the report's PDF.
void setUpReportWriter(QPdfWriter &writer, Tebil::ScenarioDbManager *manager);
/*!
 * Writes the report as PDF. The file is replaced only by a complete report:
 * false when it cannot be written, and an earlier file at the path stays.
 */
bool writeSystemReport(Tebil::ScenarioDbManager *manager, const QString &path);

//! Settings key (no group) of the folder of the last report.
constexpr const char *systemReportPathKey = "systemReportPath";

/*!
 * "Generate Report" for a window: asks for the target, writes the report,
 * remembers its folder on success and tells a failure. False when cancelled
 * or failed; on success the file written goes to \a writtenPath if given.
 */
bool generateSystemReport(Tebil::ScenarioDbManager *manager, QWidget *parent, QString *writtenPath = nullptr);

} // namespace Dad
} // namespace Zuv
