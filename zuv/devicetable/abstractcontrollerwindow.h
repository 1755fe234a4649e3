#pragma once

#include <QMainWindow>

namespace Zuv::Sui {

//! The base of every controller window: it tells when the user closed it.
class AbstractControllerWindow : public QMainWindow
{
    Q_OBJECT

public:
    using QMainWindow::QMainWindow;

Q_SIGNALS:
    void windowClosed();

protected:
    void closeEvent(QCloseEvent *event) override;
};

} // namespace Zuv::Sui
