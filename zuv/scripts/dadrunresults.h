#pragma once
// What the scripted auto-splay runs write: the result file of a
// speaker-group definition, the EQ biquads as JSON and the EQ's response as
// an SPK file, all in the folder "out".

#include "zuv/dad/autosplay/autosplayalgorithm.h"

#include "tebik/dsp/design/biquadfit.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace Zuv {

//! The auto-splay's figures of one combination, named after their result keys ("optim_...").
using OptimStats = Dad::AutoSplayOptimInfo;

//! The outcome of one automatic-EQ computation.
struct EqResult
{
    Tebik::BiquadFitResult biquads;
    int curveDurationMs = 0;
    int biquadDurationMs = 0;
};

//! The folder of the results, below the working folder.
QString scriptOutputDir();

/*!
 * "result-007-Hall.json": the index zero-padded to three digits and the
 * name made safe for a file name, so a name cannot reach outside "out".
 */
QString resultFileName(const QString &name, int index);
//! "eq-002-011.spk" for definition 2, combination 11.
QString eqSpkFileName(int index, int combination);

//! "Low Pass 6" .. "Allpass 12" for the types 0 .. 10; empty for any other.
QString biquadTypeName(int type);
//! Appends one object per biquad: freq, gain, q, type and the coefficients a1, a2, b0, b1, b2.
QJsonArray eqsToJson(const Tebik::BiquadFitResult &biquads, QJsonArray array = QJsonArray());

//! The object as indented JSON, replacing the file only when written whole; false when it was not.
bool writeIndentedJson(const QString &path, const QJsonObject &document);

/*!
 * Writes {name, results} indented into "out" under resultFileName, replacing
 * the file only when written whole. Throws Tebik::Exception when it cannot
 * be written, so lost results never pass for success.
 */
void writeResultFile(const QString &name, const QJsonArray &results, int index);

//! The serial chain of the biquads on the 48 kHz, 8193-point grid as a one-channel SPK file; throws when not written.
void writeEqSpk(const EqResult &eq, const QString &path);

//! The grid of the EQ computations: 48000 Hz, 8193 points, 0 to 24000 Hz.
Tebik::SamplingMetaData scriptEqGrid();

} // namespace Zuv
