#pragma once

namespace Tebil {

//! Installs what the scenario logic asks of its GUI side (the actions of persistent objects). Idempotent.
void registerScenarioUiLibrary();

} // namespace Tebil
