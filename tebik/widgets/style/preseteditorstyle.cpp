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
        Tebil::setWarningRowIconSource([] {
            GlobalStyleParams *style = GlobalStyleParams::instance();
            return style ? style->icon(QStringLiteral("warning"), 3) : QIcon();
        });
        return created;
    }();
    return *style;
}

} // namespace Tebik
