#include "tebik/widgets/preseteditorstyle.h"

#include "tebil/db/liststyle.h"

namespace Tebik {

PresetEditorStyle defaultTableHighlight()
{
    PresetEditorStyle style;
    style.alertColour = QColor(Qt::red);
    style.weakColour = QColor(Qt::gray);
    style.iconExtent = 14;
    style.markerExtent = 14;
    return style;
}

PresetEditorStyle &PresetEditorStyle::instance()
{
    static PresetEditorStyle *const style = [] {
        auto *created = new PresetEditorStyle(defaultTableHighlight());
        // The list models of the database layer cannot see this record; they
        // read its weak colour through the source installed here.
        Tebil::setWeakRowColourSource([] { return PresetEditorStyle::instance().weakColour; });
        return created;
    }();
    return *style;
}

} // namespace Tebik
