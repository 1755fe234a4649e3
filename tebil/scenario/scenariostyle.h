#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace Tebil {

/*!
 * The colours and themed icons of scenario objects. They belong to the
 * widget layer's style, which lies above this library: the scenario GUI
 * library installs it as the source when it is registered. Until then a
 * plain colour cycle and borders apply and themed icons are empty.
 */
struct ScenarioStyleSource
{
    QColor (*cycleColour)(int i) = nullptr;
    QColor (*listenerObjectBorder)() = nullptr;
    QColor (*listenerObjectBorderActive)() = nullptr;
    QIcon (*icon)(const QString &name, int variant) = nullptr;
    QColor (*primaryCurveColour)() = nullptr;
};

//! A null member leaves that value at its plain fallback.
void setScenarioStyleSource(const ScenarioStyleSource &source);

//! Colour i of the colour cycle that new listener objects take in turn.
QColor scenarioCycleColour(int i);
QColor listenerObjectBorderColour();
QColor listenerObjectBorderActiveColour();
//! The colour of a plot's first curve.
QColor primaryCurveColour();
//! The themed icon of that name; empty without a source.
QIcon scenarioIcon(const QString &name, int variant);

} // namespace Tebil
