#pragma once

#include <QList>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QString>

#include <memory>
#include <vector>

namespace Tebik {
class DeviceConfigRepo;
class DPreset;
class PresetContext;
} // namespace Tebik

namespace Tebil {

/*!
 * The presets table of a preset database ordered by position (by id in old
 * tables without one): name, preset payload and position per row. Beside
 * the rows it keeps one parsed preset per row, built by select(), so that
 * views, checks and exports never parse XML again. How a row is checked and
 * shown is left to the subclasses.
 *
 * Payloads are written enciphered; rows holding plain preset XML stay readable.
 */
class PresetListSqlModel : public QSqlTableModel
{
    Q_OBJECT

public:
    enum Column { IdColumn = 0, NameColumn = 1, XmlColumn = 2, PosColumn = 3 };
    enum PresetState { Okay = 0, Warning = 1, Error = 2, Unreadable = 3 };

    //! The rows are read by the first select().
    PresetListSqlModel(const QString &table, const Tebik::DeviceConfigRepo *repository,
                       std::shared_ptr<Tebik::PresetContext> context, QObject *parent,
                       const QSqlDatabase &database);
    ~PresetListSqlModel() override;

    /*!
     * Reads every row (not only the first batch), parses each payload into
     * the cache and checks every row, all inside one model reset. An
     * unparsable payload keeps its row with a null cache entry.
     */
    bool select() override;
    //! Decoration and foreground flag rows that need attention; every row has its tool tip.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    int idAt(int row) const;
    QString nameAt(int row) const;
    //! -1 when no row has the id.
    int rowOfId(int id) const;
    //! The cached preset itself; null for an unreadable row. Throws std::out_of_range outside the cache.
    Tebik::DPreset *parsedPreset(int row) const;
    /*!
     * A copy of the cached preset, with the row's name applied to
     * /device/name when applyName; null for an unreadable row. Throws
     * std::out_of_range outside the cache.
     */
    std::unique_ptr<Tebik::DPreset> presetAt(int row, bool applyName) const;
    std::unique_ptr<Tebik::DPreset> presetById(int id, bool applyName) const;
    //! The row's payload as preset XML; null when an enciphered payload does not decipher.
    QByteArray storedXml(int row) const;

    //! No row in a state above Warning.
    bool allPresetsUsable() const;
    bool allPresetsOkay() const;
    bool noUnreadablePresets() const;

    //! Entries of the cache: the rows read by select() and a preset being added.
    int presetCount() const { return int(mCache.size()); }
    bool appendPending() const { return mAppendPending; }
    bool hasPosColumn() const { return mHasPosColumn; }

    //! Adds a placeholder row at the end for a preset the user is about to add (see appendPending()).
    void appendRow();
    //! Fills the placeholder row with the preset and stores it.
    bool addPreset(const QString &name, const Tebik::DPreset &preset);
    /*!
     * A record with name, next position and the enciphered preset for the
     * placeholder row; a copy of the preset becomes that row's cached preset.
     */
    QSqlRecord makePresetRecord(const QString &name, const Tebik::DPreset &preset);
    //! Fills the placeholder row with a record made by makePresetRecord.
    bool addPresetRecord(const QSqlRecord &record);
    void clearAppendPending() { mAppendPending = false; }

    /*!
     * Replaces the row's preset in the table and, once stored, in the cache;
     * a refused write changes neither. Throws std::out_of_range outside the
     * cache.
     */
    bool setPreset(int row, const Tebik::DPreset &preset);
    //! Renames the row; the cached preset keeps its stored name (see presetAt). A refused rename changes nothing.
    bool setName(int row, const QString &name);
    /*!
     * Exchanges the positions of two rows in one transaction; nothing changes
     * when a row lies outside the table or a write fails. The caller selects
     * again to see the new order.
     */
    bool swapPositions(int rowA, int rowB);
    void recheckAllPresets();
    //! Reads the table's structure again (after columns were added); the rows wait for select().
    void reloadTable();

    /*!
     * Examines one row again, given its parsed preset (null for an
     * unreadable row); true when the row's state changed.
     */
    virtual bool checkPreset(Tebik::DPreset *preset, int row) = 0;
    //! One of PresetState.
    virtual int presetState(int row) const = 0;
    virtual bool hasReportableIssues(int row) const;
    virtual QString presetToolTip(int row) const;
    //! Forgets check results before the rows are read again.
    virtual void clearPresetChecks();

    const Tebik::DeviceConfigRepo *repository() const { return mRepository; }
    const std::shared_ptr<Tebik::PresetContext> &presetContext() const { return mContext; }

    //! The stored form of a preset: its XML, enciphered.
    static QByteArray presetPayload(const Tebik::DPreset &preset);

Q_SIGNALS:
    /*!
     * The table took a change through this model: a row added, removed,
     * renamed, rewritten or moved. Emitted after the write succeeded; a
     * refused write emits nothing.
     */
    void presetsEdited();

protected:
    QString orderByClause() const override;
    // Every row the model writes passes one of these; each announces a success.
    bool insertRowIntoTable(const QSqlRecord &values) override;
    bool updateRowInTable(int row, const QSqlRecord &values) override;
    bool deleteRowFromTable(int row) override;

private:
    //! Emits presetsEdited when \a written; returns it.
    bool announced(bool written);
    //! Writes one column of the row; a refused write leaves no pending change behind, lastError() tells why.
    bool writeColumn(int row, const QString &column, const QVariant &value);
    void detectPosColumn();
    std::unique_ptr<Tebik::DPreset> parseRow(int row) const;
    void checkRange(int row) const;

    const Tebik::DeviceConfigRepo *mRepository;
    std::shared_ptr<Tebik::PresetContext> mContext;
    bool mAppendPending = false;
    bool mHasPosColumn = false;
    std::vector<std::unique_ptr<Tebik::DPreset>> mCache;
    // The cipher's key material as of the last select: reading the settings
    // once per payload was a third of opening a project.
    QByteArray mKeyMaterial;
};

//! A preset that refers to an input the target device does not have.
struct UninstalledInputRef
{
    QString presetName;
    int inputType = 0;

    bool operator==(const UninstalledInputRef &other) const
    {
        return presetName == other.presetName && inputType == other.inputType;
    }
};

//! A bullet list of the references for the upload's compatibility message; names are escaped.
QString uninstalledInputsHtml(const QList<UninstalledInputRef> &refs);

//! Whether stored preset XML is plain text rather than an enciphered payload.
bool isPlainPresetXml(const QByteArray &stored);

} // namespace Tebil
