#pragma once

#include <QColor>
#include <QIcon>
#include <QList>

namespace Tebik {

/*!
 * Text colours of list models and the number icons of the EQ markers. The
 * application style fills it after start-up; everything reads the single
 * process-wide record.
 */
struct PresetEditorStyle
{
    QColor alertColour;
    QColor weakColour;
    //! Entry k shows the number k + 1.
    QList<QIcon> numberIcons;
    //! Size at which a marker's number icon is drawn.
    int iconExtent = 0;
    //! A marker leaves (markerExtent - iconExtent) / 2 around its icon.
    int markerExtent = 0;

    //! Created on first use from defaultTableHighlight().
    static PresetEditorStyle &instance();
};

//! The record before the application style fills it.
PresetEditorStyle defaultTableHighlight();

} // namespace Tebik
