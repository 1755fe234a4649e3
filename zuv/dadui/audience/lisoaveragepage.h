#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class QPushButton;
class QTableView;

namespace Tebik {
class PiePlot;
}

namespace Tebil {
class AbstractPersistentObject;
class ListenerObjectsModel;
} // namespace Tebil

namespace Zuv::Dad {

class ListenerAverageMemberModel;

/*!
 * The page of an averaging group: its members and weights in a table, the
 * "Add Object" button, a pie of the weights and the two preset weightings
 * that replace all members.
 */
class LisoAveragePage : public QWidget
{
    Q_OBJECT

public:
    explicit LisoAveragePage(QWidget *parent = nullptr);
    ~LisoAveragePage() override;

    //! Shows the members of object when it is an averaging group, none otherwise.
    void setAverage(Tebil::AbstractPersistentObject *object);

    ListenerAverageMemberModel *memberModel() const { return mMembers; }
    QTableView *membersTable() const { return mTable; }
    QPushButton *addButton() const { return mAddButton; }
    QPushButton *allAreasButton() const { return mAllAreasButton; }
    QPushButton *allPosButton() const { return mAllPosButton; }
    Tebik::PiePlot *piePlot() const { return mPie; }

private:
    void updatePie();
    void updatePresetButtons();

    QTableView *mTable;
    QPushButton *mAddButton;
    Tebik::PiePlot *mPie;
    QPushButton *mAllAreasButton;
    QPushButton *mAllPosButton;
    ListenerAverageMemberModel *mMembers;
    QPointer<Tebil::ListenerObjectsModel> mObjects;
    QMetaObject::Connection mGroupConnection;
};

} // namespace Zuv::Dad
