/*
 * Stores the given object in a guarded pointer, which turns null when the object is destroyed.
 */
#include "zuv/dadui/deviceeditor/riggingsubeditor.h"

namespace Zuv::Dad {

RiggingSubEditor::RiggingSubEditor(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("riggingEditor"));
}

void RiggingSubEditor::setObject(QObject *object)
{
    mObject = object;
}

} // namespace Zuv::Dad
