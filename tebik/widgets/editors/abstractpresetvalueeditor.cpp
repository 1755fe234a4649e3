/*
 * Gives the editor base its constructor and a range setter that ignores its bounds.
 */
#include "tebik/widgets/editors/abstractpresetvalueeditor.h"

namespace Tebik {

AbstractPresetValueEditor::AbstractPresetValueEditor(QWidget *parent)
    : QWidget(parent)
{
}

void AbstractPresetValueEditor::setRange(double, double)
{
}

} // namespace Tebik
