#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>

#include "tebil/speakerdefs/archive/dsdinfo.h"

namespace Tebil {

class SpeakerLibrary;
class SpeakerLibraryModel;

/*!
 * What the definition list asks of the scenario's devices: whether a
 * definition's presets, one of its systems or one of its components is in
 * use, and the model whose row signals tell that the answers may have changed.
 */
class DefinitionUsage
{
public:
    virtual ~DefinitionUsage() = default;
    virtual bool usesDsdPresets(const QString &dsdId) const = 0;
    virtual bool usesSystem(const QString &systemId) const = 0;
    virtual bool usesComponent(const QString &componentId) const = 0;
    //! Emits rowsInserted, rowsRemoved and modelReset when devices come and go.
    virtual const QAbstractItemModel *usageSignals() const = 0;
};

/*!
 * The installed speaker definitions, one row per definition, with their
 * names, origin and whether they may be uninstalled. Column 5 is a button
 * cell that the window's delegate draws.
 */
class DsdFilesModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    //! Neither pointer is owned; the usage may be null (no scenario open).
    DsdFilesModel(SpeakerLibraryModel *libraryModel, const DefinitionUsage *usage, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    DsdInfo::Entry entryAt(int row) const;
    bool isBuiltIn(int row) const;
    bool isInUse(int row) const;

    void refresh();
    //! Makes views re-read the uninstall cells after devices came or went.
    void refreshUninstallColumn();

private:
    QString dsdIdAt(int row) const;

    SpeakerLibrary *mLibrary;
    const DefinitionUsage *mUsage;
    QStringList mHeaders;
    QStringList mDsdIds;
    QIcon mUserIcon;
    QIcon mBuiltInIcon;
};

} // namespace Tebil
