#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QTableView;

namespace Tebil {
namespace Cus {
class AbstractCusCon;
class ConnectionModel;
class DeviceSelectionModel;
class Manager;
} // namespace Cus
} // namespace Tebil

//! The devices and channels one control of a controller is connected to.
class CusConConnectionInfoColumn : public QWidget
{
    Q_OBJECT

public:
    explicit CusConConnectionInfoColumn(QWidget *parent = nullptr);
    ~CusConConnectionInfoColumn() override;

    //! None is owned.
    void setCusCon(Tebil::Cus::AbstractCusCon *cusCon, Tebil::Cus::DeviceSelectionModel *devices,
                   Tebil::Cus::Manager *manager);
    //! Shows the connections of control pos; the shown control is not rebuilt.
    void setCtlPos(int pos);

    int ctlPos() const { return mCtlPos; }
    QLabel *heading() const { return mHeading; }
    //! Says what the column shows while no control is chosen; hidden once one is.
    QLabel *note() const { return mNote; }
    QTableView *table() const { return mTable; }
    Tebil::Cus::ConnectionModel *connectionModel() const { return mModel; }

    //! As wide as the heading of the controller's longest control name needs, and never narrower than the least.
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    //! Measures the headings of the controller's control names for sizeHint.
    void measureHeadings();
    //! The chosen control's name in the heading: whole where the column has room, else elided and whole in the tip.
    void showHeading();

    QLabel *mHeading;
    //! What the heading names: the chosen control, or the column itself before one is chosen.
    QString mHeadingName;
    QLabel *mNote;
    QTableView *mTable;
    QPointer<Tebil::Cus::AbstractCusCon> mCusCon;
    Tebil::Cus::DeviceSelectionModel *mDevices = nullptr;
    Tebil::Cus::Manager *mManager = nullptr;
    int mCtlPos = -1;
    int mWidestHeading = 0;
    Tebil::Cus::ConnectionModel *mModel = nullptr;
};
