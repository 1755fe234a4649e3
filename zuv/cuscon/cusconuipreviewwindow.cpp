#include "zuv/cuscon/cusconuipreviewwindow.h"

#include "zuv/cuscon/cusconuicontrols.h"
#include "zuv/cuscon/cusconuitabwidget.h"

#include "tebik/widgets/style/uiscale.h"
#include "tebil/cus/virtualcuscon.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace CusConUI {

PreviewWindow::PreviewWindow(Tebil::Cus::VirtualCusCon *cusCon, const Tebik::DeviceConfigRepo *repository,
                             QWidget *parent)
    : QDialog(parent)
    , mTabWidget(new TabWidget(this))
{
    setWindowTitle(tr("Controller Preview / Initial Value Editor"));
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    layout->addWidget(mTabWidget);
    mTabWidget->setCusCon(cusCon, repository);
    // A controller is installed without mute states, which only its devices' channels have: the preview's mute
    // buttons stay greyed, and say why.
    for (const TabWidget::ControlEntry &entry : mTabWidget->entries())
        if (auto *mute = qobject_cast<CtlMute *>(entry.control))
            mute->button()->setToolTip(
                tr("A mute has no initial value: the installed controller shows and switches the mute of its channels."));
    mTabWidget->setMaximumWidth(Tebik::UiScale::px(500));
    connect(cusCon, &Tebil::Cus::VirtualCusCon::definitionChanged, this, &QDialog::close);
}

PreviewWindow::~PreviewWindow() = default;

} // namespace CusConUI
