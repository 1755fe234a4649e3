#pragma once

#include <QAbstractItemModel>
#include <QGroupBox>
#include <QList>
#include <QPointer>
#include <QString>

class QPushButton;
class QTreeView;

namespace Tebil {
class LoudspeakerComponentObject;
class LoudspeakerSystemObject;
} // namespace Tebil

namespace Zuv::Dad {

/*!
 * The components of a loudspeaker system that have elements, each with its
 * elements as children. Only element rows can be selected.
 */
class ElementTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    struct ComponentEntry
    {
        int componentIndex = 0;
        int elementCount = 0;
        QString name;
        QPointer<Tebil::LoudspeakerComponentObject> component;
    };

    explicit ElementTreeModel(QObject *parent = nullptr);

    void setSystem(Tebil::LoudspeakerSystemObject *system);
    void reload();
    const QList<ComponentEntry> &entries() const { return mEntries; }
    //! The top-level row of the component index; -1 when it has no row.
    int rowOfComponent(int componentIndex) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QPointer<Tebil::LoudspeakerSystemObject> mSystem;
    QList<ComponentEntry> mEntries;
};

/*!
 * Mutes single elements of a loudspeaker system: the selected element rows
 * of the tree are the muted elements, written at once into each component's
 * "calc.muted_elements" and shown back when that changes elsewhere.
 */
class ElementMutingWidget : public QGroupBox
{
    Q_OBJECT

public:
    explicit ElementMutingWidget(QWidget *parent = nullptr);

    void setSystem(Tebil::LoudspeakerSystemObject *system);
    void muteAll();
    void unmuteAll();

    ElementTreeModel *model() const { return mModel; }
    QTreeView *tree() const { return mTree; }
    QPushButton *muteAllButton() const { return mMuteAll; }
    QPushButton *unmuteAllButton() const { return mUnmuteAll; }

private:
    void updateSelection();
    void writeMutedElements();
    void onComponentChanged(const QString &column, int componentIndex);

    ElementTreeModel *mModel;
    QTreeView *mTree;
    QPushButton *mMuteAll;
    QPushButton *mUnmuteAll;
    QPointer<Tebil::LoudspeakerSystemObject> mSystem;
    bool mUpdating = false;
};

} // namespace Zuv::Dad
