#pragma once

#include <QWidget>

class QDoubleSpinBox;
class QGridLayout;
class QLabel;

namespace Tebil {
class AbstractPersistentObject;
}

namespace Zuv::Dad {

class WidgetModelConnector;

/*!
 * Common ground of the pages that edit the dimensions of one family of
 * audience-area shapes. The area object limits and derives every value; a
 * page only binds its spin boxes to the object's columns.
 */
class LisoAreaGeomPage : public QWidget
{
    Q_OBJECT

public:
    //! Binds the page to object (empty prefix) and reloads it; null detaches, keeping the shown values.
    void setObject(Tebil::AbstractPersistentObject *object);

    WidgetModelConnector *connector() const { return mConnector; }

protected:
    LisoAreaGeomPage(const char *formName, const QSize &designSize, QWidget *parent);

    //! A label and its spin box side by side in the grid cell (row, column).
    QDoubleSpinBox *addBox(int row, int column, const QString &label, const QString &labelTip,
                           const char *boxName, const QString &boxTip, double minimum, double maximum,
                           const QString &suffix);
    QLabel *addHeading(int row, const QString &text, int columnSpan = 1);
    //! The last row takes all remaining height.
    void finishGrid(int lastRow);
    void bind(const QString &column, QDoubleSpinBox *box);

    QGridLayout *mGrid;

private:
    WidgetModelConnector *mConnector;
};

class LisoAreaGeomPageRect : public LisoAreaGeomPage
{
    Q_OBJECT

public:
    explicit LisoAreaGeomPageRect(QWidget *parent = nullptr);
};

//! Shared by the trapezium and the right trapezium.
class LisoAreaGeomPageTrapez : public LisoAreaGeomPage
{
    Q_OBJECT

public:
    explicit LisoAreaGeomPageTrapez(QWidget *parent = nullptr);
};

class LisoAreaGeomPageSector : public LisoAreaGeomPage
{
    Q_OBJECT

public:
    explicit LisoAreaGeomPageSector(QWidget *parent = nullptr);
};

class LisoAreaGeomPageAnnularSector : public LisoAreaGeomPage
{
    Q_OBJECT

public:
    explicit LisoAreaGeomPageAnnularSector(QWidget *parent = nullptr);
};

} // namespace Zuv::Dad
