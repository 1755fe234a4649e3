#pragma once

#include <QString>

class QWidget;

//! Appends the pattern of the selected filter entry ("(*.csv)" gives ".csv")
//! to a path that holds no dot at all; other paths come back unchanged.
QString withSelectedFilterSuffix(const QString &path, const QString &selectedFilter);

//! The save dialog of every save and export command: a name typed without
//! extension gets the extension of the chosen file type. Empty on cancel.
QString getSaveFileNameWithSuffix(QWidget *parent, const QString &caption, const QString &directory,
                                  const QString &filter);
