#pragma once

#include <QDialog>
#include <QPointer>

class QDialogButtonBox;
class QLabel;

namespace Tebil {
namespace Cus {
class DeviceSyncer;
}
} // namespace Tebil

//! The state of an installed controller and of each of its devices, kept up to date.
class CusConDetailedStatusDisplay : public QDialog
{
    Q_OBJECT

public:
    //! The controller is not owned and may go first.
    CusConDetailedStatusDisplay(Tebil::Cus::DeviceSyncer *cusCon, QWidget *parent = nullptr);

    QString statusText() const;
    void refresh();

    QLabel *label() const { return mLabel; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitLabel();

    QPointer<Tebil::Cus::DeviceSyncer> mCusCon;
    QLabel *mLabel;
    QDialogButtonBox *mButtons;
};
