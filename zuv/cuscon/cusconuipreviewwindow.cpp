#include "zuv/cuscon/cusconuipreviewwindow.h"

#include "zuv/cuscon/cusconuitabwidget.h"

#include "tebik/widgets/style/uiscale.h"
#include "tebil/cus/virtualcuscon.h"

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
    mTabWidget->setMinimumWidth(Tebik::UiScale::px(300));
    mTabWidget->setMaximumWidth(Tebik::UiScale::px(500));
    connect(cusCon, &Tebil::Cus::VirtualCusCon::definitionChanged, this, &QDialog::close);
}

PreviewWindow::~PreviewWindow() = default;

} // namespace CusConUI
