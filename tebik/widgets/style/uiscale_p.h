#pragma once
// Not part of the API: the storage of the UI factor, shared with the tests,
// which need factors that a screen's DPI would not give exactly.

namespace Tebik {
namespace UiScalePrivate {

//! The process-wide UI factor, 1.0 until UiScale::setFactor runs.
extern double factor;

} // namespace UiScalePrivate
} // namespace Tebik
