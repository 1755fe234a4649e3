#pragma once

// The validation issues of a developer preset as a small HTML table.

#include "tebik/preset/tree/presetdescription.h"

#include <QList>
#include <QString>

namespace Tebil {

//! One row per sentence with the warning icon (issues that read alike share
//! one), plus "Duplicate IDs" when duplicateIds is set; a heading when there
//! is no row at all.
QString presetValidationReport(const QList<Tebik::PresetIssue> &issues, bool duplicateIds);
//! "Preset Error Code <code>" followed by ": <address>" for every address.
QString presetIssueText(const Tebik::PresetIssue &issue);

} // namespace Tebil
