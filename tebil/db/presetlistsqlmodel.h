#pragma once

#include <QSqlRecord>
#include <QSqlTableModel>

#include <memory>

namespace Tebik {
class DeviceConfigRepo;
class DPreset;
class PresetContext;
} // namespace Tebik

namespace Tebil {

/*!
 * The presets table of a preset database ordered by position: name, preset
 * XML (plain or enciphered) and position per row. Covers what the databases
 * read and write; the full list's editing and drag support come on top.
 */
class PresetListSqlModel : public QSqlTableModel
{
    Q_OBJECT

public:
    enum Column { IdColumn = 0, NameColumn = 1, XmlColumn = 2, PosColumn = 3 };

    PresetListSqlModel(const QString &table, const Tebik::DeviceConfigRepo *repository,
                       std::shared_ptr<Tebik::PresetContext> context, QObject *parent,
                       const QSqlDatabase &database);
    ~PresetListSqlModel() override;

    //! The row's XML as plain text; enciphered rows are deciphered (empty when that fails).
    QByteArray storedXml(int row) const;
    QString nameAt(int row) const;
    //! A copy of the row's preset with the database's context; the row's name
    //! applied to /device/name when applyName. Null when the XML does not parse.
    std::unique_ptr<Tebik::DPreset> presetAt(int row, bool applyName = true) const;
    bool noUnreadablePresets() const;
    //! Reads the table's structure again (after columns were added).
    void reloadTable();

    //! A record with name, next position and the preset's XML in stored form.
    QSqlRecord makePresetRecord(const QString &name, const Tebik::DPreset &preset) const;
    bool addPresetRecord(const QSqlRecord &record);

    virtual bool checkPreset(int row) = 0;
    //! 0 okay, 1 warning, 2 error, 3 unreadable.
    virtual int presetState(int row) const = 0;

    const Tebik::DeviceConfigRepo *repository() const { return mRepository; }

protected:
    const Tebik::DeviceConfigRepo *mRepository;
    std::shared_ptr<Tebik::PresetContext> mContext;
};

//! Whether stored preset XML is plain text rather than an enciphered payload.
bool isPlainPresetXml(const QByteArray &stored);

} // namespace Tebil
