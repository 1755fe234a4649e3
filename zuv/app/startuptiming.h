#pragma once

#include <QObject>

class QWidget;

// Where the start-up's time goes. With ZUV_STARTUP_TIMING set in the
// environment each phase prints one line to standard error: its own
// duration and the time since the process started (the kernel's start time
// of the process, so the loading of the libraries and the re-run for the
// OpenMP wait policy count too). With ZUV_STARTUP_TIMING=quit the program
// leaves once its main window has painted, for timed runs. Unset, marks cost
// a test of a flag.
namespace Zuv::StartupTiming {

bool enabled();

//! Ends the phase just run under the given name.
void mark(const char *phase);

//! Marks the first paint of the window and, under ZUV_STARTUP_TIMING=quit, ends the event loop then.
void watchFirstPaint(QWidget *window);

} // namespace Zuv::StartupTiming
