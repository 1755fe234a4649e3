#pragma once
// The Designer window over a real working project, the real simulation and
// the real tabs, as the system manager builds it; boxes and dialogs are
// answered by the scripted prompt.

#include "designerprojecttestsupport.h"

#include "zuv/designer/window/hmxdeveloperwindow.h"

#include "tebil/devconfig/devicetexts.h"

#include "tebik/widgets/style/globalstyleparams.h"

#include "../../tebik/widgets/countingiconprovider.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <memory>

namespace Zuv::Sui {
class AbstractConWindowFactory;
}

namespace DesignerTest {

class DesignerWindowFixture : public ProjectManagementFixture
{
protected:
    void TearDown() override
    {
        mDevWindow.reset();
        ProjectManagementFixture::TearDown();
    }
    //! As the application at start: themed icons from an icon provider.
    static void installIconProvider()
    {
        static WidgetsTest::ProviderLog iconLog;
        Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
        if (!style->iconProvider())
            style->applyStyle(QString(), QString(), std::make_unique<WidgetsTest::CountingIconProvider>(&iconLog));
    }
    HmxDeveloperWindow &makeWindow(int deviceType = 141, bool developerView = false)
    {
        installIconProvider();
        open(deviceType);
        mFirsComplete = true;
        return buildWindow(developerView);
    }
    //! The window over the project opened already.
    HmxDeveloperWindow &buildWindow(bool developerView = false)
    {
        HmxDeveloperWindow::Options options;
        options.vendors = &mVendors;
        options.developerView = developerView;
        options.startupComplete = [this] { ++mStartups; };
        mDevWindow = std::make_unique<HmxDeveloperWindow>(sRepo, mDb.get(), mManager.get(), mFactory, options);
        return *mDevWindow;
    }
    //! The entry of the menu bar's menu at \a menu with the text; null when there is none.
    QAction *menuAction(int menu, const QString &text) const
    {
        for (QAction *a : mDevWindow->menuBar()->actions().at(menu)->menu()->actions()) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }

    Tebil::VendorInformation mVendors;
    Zuv::Sui::AbstractConWindowFactory *mFactory = nullptr;
    std::unique_ptr<HmxDeveloperWindow> mDevWindow;
    int mStartups = 0;
};

} // namespace DesignerTest
