#pragma once

class QXmlStreamReader;

namespace Tebik {

//! Skips the element at whose start the reader stands, with everything nested
//! in it; reading goes on after its end tag. Stops early at the end of the input.
void skipXmlElement(QXmlStreamReader &xml);

} // namespace Tebik
