#pragma once

#include <QtGlobal>

#include <fstream>
#include <istream>
#include <memory>
#include <optional>
#include <string>

namespace Tebik {

/*!
 * Helpers for the readers of foreign measurement files, which must know how
 * many bytes a file holds before they trust a count from its header.
 */
namespace MeasurementStream {

//! The file opened for binary reading, null when it cannot be opened.
std::unique_ptr<std::istream> openBinary(const std::string &path);

//! The stream's length in bytes, empty when it cannot tell. The read
//! position and the state are restored.
std::optional<qint64> length(std::istream &stream);

//! The state bits as the file formats' messages number them: end-of-file 1,
//! fail 2, bad 4 (the library's own bits differ).
unsigned stateNumber(std::ios::iostate state);

//! Reads \a size bytes into \a target, leaving what could not be read as it
//! was; false when the read came short.
bool readInto(std::istream &stream, char *target, std::size_t size);

} // namespace MeasurementStream
} // namespace Tebik
