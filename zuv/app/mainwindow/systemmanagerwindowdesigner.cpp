// The Designer's window, made on first use over the Designer model.
#include "zuv/app/mainwindow/systemmanagerwindow.h"

#include "zuv/app/startupguard.h"
#include "zuv/designer/window/hmxdeveloperwindow.h"

#include "tebik/widgets/guihelpers.h"
#include "tebik/config/dcruniversal.h"

namespace Zuv::Man {

HmxDeveloperWindow *SystemManagerWindow::openDesigner()
{
    // The only window ever stored there is the Designer's.
    if (auto *window = static_cast<HmxDeveloperWindow *>(mDesignerWindow.data())) {
        Tebik::showAndActivate(window);
        return window;
    }
    if (!mDesignerModel || !mDesignerDb)
        return nullptr;
    // A start that never completes leaves the marker, and the next start offers a rescue point.
    createStartupMarker(designerMarker);
    HmxDeveloperWindow::Options options;
    options.vendors = &mVendorInfo;
    options.developerView = mOptions.developerMode;
    options.startupComplete = [] { removeStartupMarker(designerMarker); };
    auto *window = new HmxDeveloperWindow(mConfigRepo, mDesignerDb.get(), mDesignerModel, mConWindowFactory, options);
    mDesignerWindow = window;
    Tebik::showAndActivate(window);
    return window;
}

} // namespace Zuv::Man
