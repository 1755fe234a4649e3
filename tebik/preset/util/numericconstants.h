#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>

namespace Tebik {

//! Crossover preset lists count their time stamps in whole minutes from here.
extern const QDateTime presetTimestampEpoch;

//! Custom event type of the taskbar button, registered at start-up.
extern const int taskbarEventType;

//! Marker of the block transfer of protocol version 1 (DE AD BA BE 08 15 FF).
extern const QByteArray blockTransferMarker;

//! Bytes 16..47 of a bootloader repository image header.
extern const QByteArray bootloaderHeaderMarker;

//! Salt of the digest that signs database rows and exported device definition data.
QByteArray definitionSignatureSalt();
//! Salt of the digest that signs exported power-amplifier definition data.
QByteArray powerAmpSignatureSalt();

//! 1000 log-spaced frequencies from 20 Hz to 20 kHz, the x axis of the plots.
extern const QList<double> standardFrequencyGrid;

//! Adaptive spin box steps: (bound, step) pairs, bounds ascending.
using StepTable = QList<QPair<double, double>>;
extern const StepTable spinBoxStepTable;
extern const StepTable eqSpinBoxStepTable;

//! The step of the first pair whose bound is greater than \a value; the last
//! step when there is none (the last bound is the largest double).
double stepFromTable(const StepTable &table, double value);

//! Colour placeholder of mono SVG icons, replaced by the requested colour.
extern const QByteArray monoIconPlaceholderColour;

} // namespace Tebik
