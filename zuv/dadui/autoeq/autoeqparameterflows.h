#pragma once

#include "tebik/dsp/design/autoeqconfig.h"

#include <optional>

class QWidget;

namespace Tebil {
class AutoEqObject;
}

namespace Zuv {
namespace Dad {

/*!
 * "Load Parameters from File" of the model-curve page: asks for a ".aeq"
 * file in the folder last used ("autoEqParamPath", else the documents
 * folder) and writes its parameter set, bands included, into the object.
 * Returns the set so that the page can refill its EQ table and order boxes;
 * none when there is no object, the user cancelled, or the file is
 * unreadable, which a critical box names. Only a loaded file's folder is
 * remembered. The boxes and file dialogs go through Tebik::Prompt.
 */
std::optional<Tebik::AutoEqConfig> loadAutoEqParameters(QWidget *parent, Tebil::AutoEqObject *object);

/*!
 * "Save Parameters to File": suggests the object's name made safe for file
 * names, plus ".aeq", in the folder last used, and writes the object's
 * parameter set there. A failed write is logged and shown in a critical box
 * and leaves the remembered folder alone. True when the file was written.
 */
bool saveAutoEqParameters(QWidget *parent, Tebil::AutoEqObject *object);

} // namespace Dad
} // namespace Zuv
