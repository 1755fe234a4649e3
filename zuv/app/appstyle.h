#pragma once

#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/monosvgiconengine.h"
#include "tebik/widgets/style/stylesheettext.h"

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPair>
#include <QPixmap>
#include <QString>

// The application's look: style variables and a style sheet with scaled
// "lpx" lengths, embedded or from a developer's live styling directory, the
// themed icons, the numbered badges of the EQ tables and the UI factor.
namespace Zuv {

using StyleVariable = Tebik::StyleVariable;

//! The live styling directory; empty means the embedded style.
QString &liveStyleDirectory();
//! The variables of the last parsed file, longest name first.
QList<StyleVariable> &styleVariables();
//! The numbered badges 1..99 (entry 0 shows "1"); empty until the first
//! reload. The record the EQ tables read.
QList<QIcon> &numberIconSet();

bool hasLiveStyleDirectory();
//! The live directory's file of that name when it has one, else the
//! embedded ":/" one.
QString resolveStyleFile(const QString &fileName);
//! "@name = value" lines of the file; a file that cannot be read gives none.
using Tebik::parseStyleVariables;
//! The resolved file, read as UTF-8 and expanded.
QString loadStyleSheet(const QString &fileName);
//! Replaces the stored variables by their values and "<n>lpx" lengths by
//! screen pixels at the current UI factor.
void expandStyleSheet(QString &styleSheet);
//! The live directory holds an "icons" folder.
bool customIconsPresent();

//! Start-up styling: variables, style sheet and icon provider; then the UI
//! factor, so the lengths of this first sheet use the factor before it. The
//! spin boxes' behaviour for numbers typed beyond their range comes with it
//! (Tebik::installSpinBoxRangeClamp()), and dialogs from then on as wide as
//! their titles (Tebik::keepDialogTitlesWhole()).
void applyApplicationStyle(const QString &liveDirectory);
//! Full styling at the current factor, numbered badges included; returns the
//! expanded style sheet, which the main window sets on its windows.
QString reloadApplicationStyle();

//! Icon mode to colour of a themed icon kind; \a onState gives the On-state
//! table, which only kind 4 has.
Tebik::MonoSvgIconEngine::ColourMap iconColours(int kind, bool onState = false);

//! One badge: \a number in white on an ellipse of \a fill with an \a outline.
QPixmap drawNumberBadge(int number, const QColor &fill, const QColor &outline);
//! The badge for the Normal, Active and Disabled modes.
QIcon makeNumberIcon(int number);
//! The badge of a highlighted band, Off and On.
QIcon makeHighlightedNumberIcon(int number);

//! The icons of the application style; made anew for each styling and owned
//! by the style parameters.
class ApplicationIconProvider : public Tebik::GlobalStyleParams::IconProvider
{
public:
    //! PNG files from the "icons" folder of the live directory or the
    //! embedded one; \a onName's drawing is the On state.
    QIcon pixmapIcon(const QString &name, int kind, const QString &onName) override;
    QIcon svgIcon(const QString &name, int kind, const QString &onName) override;
    QIcon muteIcon() override;
    //! The set's badge for \a index (0 shows "1"); an unchecked cell shows it
    //! disabled, a checked one coloured. Highlighted badges are drawn anew.
    QIcon numberIcon(int index, bool highlighted) override;
};

} // namespace Zuv
