#pragma once

#include "tebil/scenario/loudspeakers/riggabledeviceobject.h"

#include <QGridLayout>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QComboBox;
class QDoubleSpinBox;

namespace Zuv {
namespace Dad {

class WidgetModelConnector;

/*!
 * The components of a freely composed array, one row each: type, filter
 * setting, gain, and the splay angle to the component before it. Rows sit
 * in a staggered grid so that each angle lies between the two components
 * whose joint it sets; a hanging array lists its newest component at the top.
 */
class RiggingSubEditor : public QWidget
{
    Q_OBJECT

public:
    //! Two columns (components, angles) below a header row; every component takes two grid rows.
    class StaggeredLayout : public QGridLayout
    {
    public:
        explicit StaggeredLayout(QWidget *parent = nullptr);

        void addPair(QWidget *component, QWidget *angle);
        //! Takes the newest pair's items out of the grid; the widgets stay.
        void removeNewestPair();
        void setBottomUp(bool bottomUp) { mBottomUp = bottomUp; }
        bool bottomUp() const { return mBottomUp; }
        int nextGridRow() const { return 1 + 2 * int(mPairs.size()); }

    private:
        void placePairs();

        struct Pair
        {
            QPointer<QWidget> component;
            QPointer<QWidget> angle;
        };
        QList<Pair> mPairs;
        bool mBottomUp = false;
    };

    class ComponentRow;

    explicit RiggingSubEditor(QWidget *parent = nullptr);
    ~RiggingSubEditor() override;

    //! The same object again only rebuilds the rows.
    void setObject(Tebil::RiggableDeviceObject *object);
    Tebil::RiggableDeviceObject *object() const { return mObject; }
    //! The first row's angle follows a manually fixed pinpoint.
    void setFirstAngleReadOnly(bool readOnly);
    //! Refills every row's type choices and reloads the bound widgets.
    void refreshRows();

    StaggeredLayout *staggeredLayout() const { return mLayout; }
    int rowCount() const { return int(mRows.size()); }
    // The widgets of row r, for the editors around it.
    QComboBox *typeCombo(int row) const;
    QComboBox *filterSettingCombo(int row) const;
    QDoubleSpinBox *gainBox(int row) const;
    QWidget *angleWidget(int row) const;
    QWidget *rowContainer(int row) const;
    //! The component index row r shows.
    int componentIndexOf(int row) const;

private:
    void onObjectChanged(const QString &column);
    void onComponentChanged(const QString &column, int componentIndex);
    void rebuild();
    void relayout();
    void adjustRowCount();
    void removeNewestRow();
    void updateLocks();
    int setupElementCount() const;

    QPointer<Tebil::RiggableDeviceObject> mObject;
    QList<QMetaObject::Connection> mObjectConnections;
    StaggeredLayout *mLayout;
    std::vector<std::unique_ptr<ComponentRow>> mRows;
};

} // namespace Dad
} // namespace Zuv
