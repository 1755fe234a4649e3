#pragma once

namespace Tebil {

//! Installs the developer and user preset descriptions into the configuration
//! repository's registry, with the libraries below; safe to call more than once.
void registerDevpresetsLibrary();

} // namespace Tebil
