#pragma once

// Class versions of the types stored with cereal. Each owner declares its
// version beside its type with
//   CEREAL_CLASS_VERSION(Tebik::CusConDefinition, Tebik::cusConDefinitionClassVersion)
// so every archive written by the program records these numbers.

namespace Tebik {

//! Custom-controller definitions (JSON archive).
constexpr int cusConDefinitionClassVersion = 1;
//! Beam-steering result (portable binary archive).
constexpr int beamBlobClassVersion = 3;
//! Beam-steering optimiser settings, embedded in the beam blob.
constexpr int optimizerParamsClassVersion = 4;

} // namespace Tebik
