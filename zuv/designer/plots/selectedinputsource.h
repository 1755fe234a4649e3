#pragma once

#include <QMetaObject>

#include <functional>

class QObject;

/*!
 * What the plot group asks of the Designer window: the input whose tab is
 * current, and word when that changes. The window implements it over its
 * own signal; a window is a QMainWindow, so this is not a QObject itself.
 */
class SelectedInputSource
{
public:
    virtual ~SelectedInputSource() = default;

    //! The input of the current input tab; -1 while no input tab is current.
    virtual int currentlySelectedInput() const = 0;
    //! Calls \a onChange in \a context's thread whenever the selected input changes.
    virtual QMetaObject::Connection connectSelectedInputChanged(QObject *context, std::function<void()> onChange) = 0;
};
