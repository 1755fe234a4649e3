#pragma once

#include "zuv/dadui/topviewmodes.h"

#include "tebil/speakerdefs/systems/dadenums.h"

#include "tebik/widgets/inputs/placeholdercombobox.h"
#include "tebik/widgets/plots/plotcontrol.h"

#include <QAbstractListModel>
#include <QPoint>
#include <QPointer>
#include <QVector3D>

#include <memory>

class QMouseEvent;
class QPushButton;
class QSortFilterProxyModel;

namespace Tebil {
class ListenerPosition;
class LoudspeakerSystemObject;
class ScenarioDbManager;
} // namespace Tebil

namespace Zuv {
namespace Dad {

class SideViewWidget;

/*!
 * The objects a vertical plane can run through: every loudspeaker system,
 * then every listener position. Rows follow both proxies' row signals.
 */
class SideViewObjectsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Kind { SystemKind = 0, PositionKind = 1, NoKind = 2 };

    SideViewObjectsModel(QAbstractItemModel *devices, QAbstractItemModel *listeners, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    int kindOfRow(int row) const;
    //! The first row whose object (Qt::UserRole) is the object; -1 for none.
    int rowOfObject(QObject *object) const;

private:
    int systemCount() const;
    void forward(QSortFilterProxyModel *proxy, bool shifted);

    QSortFilterProxyModel *mSystems;
    QSortFilterProxyModel *mPositions;
};

//! The strip in the side view's top-left corner: link to the edited object, plane selector, move button.
class SideViewPlotControl : public Tebik::PlotControl
{
    Q_OBJECT

public:
    SideViewPlotControl(Tebil::ScenarioDbManager *manager, QWidget *parent);

    int selectedKind() const;
    Tebil::LoudspeakerSystemObject *selectedSystem() const;
    Tebil::ListenerPosition *selectedListenerPosition() const;
    //! Selects the object as the plane while the link is on and the object is listed.
    void setCurrentObject(QObject *object);
    //! The move button follows the mode, then the mode is announced.
    void setMode(Tebil::Dad::UiMode mode);

    SideViewObjectsModel *objectsModel() const { return mModel; }
    QPushButton *linkButton() const { return mLinkButton; }
    QComboBox *planeSelector() const { return mPlaneSelector; }
    QPushButton *moveButton() const { return mMoveButton; }

Q_SIGNALS:
    void planeSelected();
    void modeChanged(Tebil::Dad::UiMode mode);

private:
    void selectLinked();

    SideViewObjectsModel *mModel;
    QPushButton *mLinkButton;
    Tebik::PlaceholderComboBox *mPlaneSelector;
    QPushButton *mMoveButton;
    QPointer<QObject> mCurrentObject;
    bool mUpdating = false;
};

//! What the side view's mouse does.
class AbstractSideViewMode
{
public:
    explicit AbstractSideViewMode(SideViewWidget *view);
    virtual ~AbstractSideViewMode();
    AbstractSideViewMode(const AbstractSideViewMode &) = delete;
    AbstractSideViewMode &operator=(const AbstractSideViewMode &) = delete;

    virtual Tebil::Dad::UiMode mode() const = 0;
    virtual void mouseMove(QMouseEvent *event) = 0;
    virtual void mousePress(QMouseEvent *event) = 0;
    virtual void mouseRelease(QMouseEvent *event) = 0;
    virtual void cancel() = 0;
    //! While busy the view neither switches modes by keys nor recomputes its plane.
    virtual bool isBusy() const = 0;

protected:
    //! Hovers the item under the event.
    void hover(QMouseEvent *event);

    SideViewWidget *const view;
};

//! Pans and tracks the item under the mouse.
class SideViewModeDefault : public AbstractSideViewMode
{
public:
    explicit SideViewModeDefault(SideViewWidget *view);
    Tebil::Dad::UiMode mode() const override { return Tebil::Dad::UiMode::Default; }
    void mouseMove(QMouseEvent *event) override;
    void mousePress(QMouseEvent *event) override;
    void mouseRelease(QMouseEvent *event) override;
    void cancel() override {}
    bool isBusy() const override { return panning; }

    QPoint lastPos;
    bool panning = false;
};

//! Drags listener objects and loudspeaker systems within the plane.
class SideViewModeMove : public AbstractSideViewMode
{
public:
    explicit SideViewModeMove(SideViewWidget *view);
    Tebil::Dad::UiMode mode() const override { return Tebil::Dad::UiMode::Move; }
    void mouseMove(QMouseEvent *event) override;
    void mousePress(QMouseEvent *event) override;
    void mouseRelease(QMouseEvent *event) override;
    void cancel() override;
    bool isBusy() const override { return mover != nullptr; }

    std::unique_ptr<AbstractMover> mover;
};

/*!
 * Moves an object within the plane by the pointer's displacement since the
 * press, in plane coordinates turned back to the world: x, y and z are
 * written in that order, in single precision.
 */
class SideMover : public AbstractMover
{
public:
    SideMover(SideViewWidget *view, Tebil::AbstractPersistentObject *object, const QVector3D &startPoint,
              const QVector3D &startPosition, const QString &xKey, const QString &yKey, const QString &zKey);
    void moveTo(const QPointF &point) override;
    void revert() override;

private:
    void write(const QVector3D &position);

    QPointer<SideViewWidget> mView;
    const QVector3D mStartPoint;
    const QVector3D mStartPosition;
    const QString mXKey;
    const QString mYKey;
    const QString mZKey;
};

class ListenerObjectSideMover : public SideMover
{
public:
    ListenerObjectSideMover(SideViewWidget *view, Tebil::ListenerObject *object, const QVector3D &startPoint);
};

class SpeakerSideMover : public SideMover
{
public:
    SpeakerSideMover(SideViewWidget *view, Tebil::LoudspeakerSystemObject *system, const QVector3D &startPoint);
};

} // namespace Dad
} // namespace Zuv
