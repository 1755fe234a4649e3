#pragma once

#include <QString>

namespace Tebik {

// Texts that a label wraps to its width: where a line may break decides
// what reads together. A non-breaking space joins two words for good.

//! \a text with its spaces made non-breaking: a line that wraps takes it whole ("-22.9 dBFS digital").
QString keptWhole(const QString &text);

//! \a text whose last two words a line that wraps keeps together ("exceeds the" over "maximum power"), so that
//! its last line never holds a word alone, and whose last word it does not break after a hyphen either (a name,
//! "speaker-module"), unless it is a path; a text of one word comes back as it is.
QString lastWordsKeptTogether(const QString &text);

} // namespace Tebik
