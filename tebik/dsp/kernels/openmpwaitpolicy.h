#pragma once
// How the OpenMP runtime's idle threads wait, set for a whole process.

namespace Tebik {

/*!
 * Makes the process run with OpenMP's passive wait policy: idle team threads
 * sleep instead of spinning, so a team that opens often on a loaded machine
 * never takes the processors from the threads that have work. Unless the
 * user sets GOMP_SPINCOUNT, an idle thread of the GNU runtime first spins a
 * short while (about a third of a millisecond): a sleeping thread takes far
 * longer than that to wake on a virtual machine, and a search that opens a
 * team for each round of ratings would spend its rounds waking its team.
 *
 * The runtime reads OMP_WAIT_POLICY once, when it is loaded, before main()
 * runs; setting the variable later has no effect. So when the variable is
 * not set this sets it to "passive" and replaces the process with a fresh
 * image of the same executable and arguments, which then reads it. Call it
 * first in main(), before any thread starts. A policy the user sets is kept;
 * where the executable cannot be run again the process continues with the
 * runtime's default. Returns only in the process that keeps running.
 */
void requirePassiveOpenMpWait(char **argv);

} // namespace Tebik
