#pragma once

#include "tebik/preset/util/filenames.h"

#include <QString>

class QWidget;

//! Appends the extension of the selected filter entry's first pattern
//! ("(*.csv)" gives ".csv") to a path whose file name holds no dot; other
//! paths, and entries such as "(*)", leave the path unchanged.
QString withSelectedFilterSuffix(const QString &path, const QString &selectedFilter);

//! The save dialog of every save and export command: a name typed without
//! extension gets the extension of the chosen file type. Empty on cancel.
QString getSaveFileNameWithSuffix(QWidget *parent, const QString &caption, const QString &directory,
                                  const QString &filter);
