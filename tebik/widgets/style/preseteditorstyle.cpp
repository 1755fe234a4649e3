#include "tebik/widgets/style/preseteditorstyle.h"

#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/style/liststyle.h"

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
        // The list models of the database layer cannot see the style records;
        // they read their row colours and the warning icon through the
        // sources installed here.
        Tebil::setWeakRowColourSource([] { return PresetEditorStyle::instance().weakColour; });
        Tebil::setAlertRowColourSource([] { return PresetEditorStyle::instance().alertColour; });
        // Without an icon provider (tests, batch modes) a warning row is drawn without its picture.
        Tebil::setWarningRowIconSource([] { return themedIcon(QStringLiteral("warning"), 3); });
        return created;
    }();
    return *style;
}

} // namespace Tebik
