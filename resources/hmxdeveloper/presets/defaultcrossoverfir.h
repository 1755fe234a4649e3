#pragma once

// The crossover FIR coefficients stored in "default-vx4.xml" and
// "default-xover.xml" are those the Designer's simulation designs from the
// crossover settings of the same file, with the flat default measurement:
// a new project then shows from its first paint what any later design of
// the same settings gives. The test of the default presets designs them
// again and compares.
//
// The preset files store the taps last tap first. After a change of the
// settings or of the design, writedefaultfirs (built with the tests)
// rewrites them in both files.

#include "tebil/curves/signalflowfeedbackmanager.h"
#include "tebil/curves/signalflowsim.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/defaultflatmeasurementlistmodel.h"
#include "tebil/db/presetcontextdbman.h"
#include "tebil/devpresets/validation/presetrepair.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QEventLoop>
#include <QList>
#include <QStringList>
#include <QTimer>

#include <optional>

namespace DefaultCrossoverFir {

//! A default preset whose outputs store designed FIRs, and the device type it is the default of.
struct File
{
    QString name;
    int deviceType;
};

inline QList<File> files()
{
    return {{QStringLiteral("default-vx4.xml"), 134}, {QStringLiteral("default-xover.xml"), 176}};
}

/*!
 * The taps, as the preset stores them, that the simulation designs for each
 * output of the preset whose FIR is generated (algorithm id 4); empty for
 * any other output. The preset needs the context of \a project, set up by
 * the Designer's model for the preset's device type (its amplifier and
 * routing set the output levels the design works against); the simulation
 * reads the project's measurement lists. None when the design does not
 * finish within \a timeoutMs; the caller's thread runs the event loop
 * meanwhile.
 */
inline std::optional<QList<Tebik::FloatVector>> designed(const Tebik::DPreset &preset, Tebil::DbManager &project,
                                                         int timeoutMs = 120000)
{
    // As a new project takes it: repaired against the project's amplifier.
    const std::unique_ptr<Tebik::DPreset> copy = preset.clone();
    Tebil::repairPresetErrors(*copy, copy->validate());
    const int outputs = Tebik::deviceOutputCount(*copy);
    QList<bool> generated;
    for (int j = 0; j < outputs; ++j) {
        const Tebik::TIAddr algorithm =
            Tebik::deviceOutputAddr(j).child(QStringLiteral("crossover-fir")).child(QStringLiteral("algorithm-id"));
        generated.append(copy->value(algorithm).toInt() == 4);
        // Not generated: the simulation designs it, and the feedback stores the taps with the id 4 again.
        if (generated.last())
            copy->setValue(algorithm, 0, false);
    }
    Tebil::SignalFlowSim sim(copy.get(), project.measurementsModel(), project.extraMeasurementsModel());
    Tebil::SignalFlowFeedbackManager feedback(&sim);
    QEventLoop loop;
    QObject::connect(&sim, &Tebil::SignalFlowSim::allFirsCompleted, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QList<Tebik::FloatVector> taps;
    for (int j = 0; j < outputs; ++j) {
        const Tebik::TIAddr output = Tebik::deviceOutputAddr(j);
        const bool stored =
            copy->value(output.child(QStringLiteral("crossover-fir")).child(QStringLiteral("algorithm-id"))).toInt() == 4;
        if (generated.at(j) && !stored)
            return std::nullopt;
        taps.append(generated.at(j) ? copy->value(output.child(QStringLiteral("fir"))).value<Tebik::FloatVector>()
                                    : Tebik::FloatVector());
    }
    return taps;
}

} // namespace DefaultCrossoverFir
