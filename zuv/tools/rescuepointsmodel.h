#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QDir>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace Zuv {

//! Rescue-point prefixes of the Designer and the array designer: the start-up
//! guard names the files it sets aside with them, each module lists its own.
extern const QString designerRescuePrefix;
extern const QString dadRescuePrefix;
//! The local time of a rescue point's creation in its name: "yyyy-MM-ddTHH_mm_ss".
extern const QString rescuePointTimeFormat;

namespace Sui {

//! The suffixes of the files SQLite keeps beside a database ("-journal",
//! "-wal", "-shm"): they belong to their rescue point and are none of their own.
const QStringList &databaseSideFileSuffixes();

//! The time in a rescue point's file name after \a prefix and the hyphen;
//! invalid when the name has another shape.
QDateTime rescuePointTime(const QString &fileName, const QString &prefix);

//! How far this version can use a rescue point.
enum class RescuePointState {
    Understood = 0,
    NewerVersion = 1,
    Unreadable = 2,
    MissingDependencies = 4,
};

//! What the owner of a rescue point tells about it.
struct RescuePointInfo
{
    QDateTime timeStamp;
    QString displayName;
    RescuePointState state = RescuePointState::Unreadable;
    //! Shown as rich text when it is rich text.
    QString details;
};

/*!
 * The rescue points of one owner: the files of a directory named by the
 * owner's prefix, "-" and the time they were set aside, oldest first. The
 * owner's helper says what each file holds and restores one; the model
 * deletes them.
 */
class RescuePointsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    //! The owner's knowledge of its own working databases.
    class Helper
    {
    public:
        virtual RescuePointInfo inspect(const QString &filePath) = 0;
        virtual void restore(const QString &filePath) = 0;
        virtual ~Helper();
    };

    enum Column { DateColumn = 0, NameColumn = 1, DeleteColumn = 2 };

    RescuePointsModel(const QDir &directory, const QString &prefix, std::unique_ptr<Helper> helper,
                      const QIcon &deleteIcon, QObject *parent = nullptr);
    ~RescuePointsModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    //! The edit role on the delete column deletes the row's rescue point.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    //! Lists the directory again and asks the helper about every file.
    void reload();
    void restoreRescuePoint(int row);
    //! Deletes the row's file and its side files; a file that stays keeps
    //! its row and is reported through failedRemoveFile.
    void removeRescuePoint(int row);
    int understoodCount() const;

    QString filePath(int row) const;
    //! The date as the table shows it.
    QString dateText(int row) const;

Q_SIGNALS:
    void failedRemoveFile(int row);

private:
    struct Entry
    {
        QString fileName;
        RescuePointInfo info;
    };

    QDir mDirectory;
    QString mPrefix;
    QIcon mDeleteIcon;
    QVector<Entry> mEntries;
    std::unique_ptr<Helper> mHelper;
};

} // namespace Sui
} // namespace Zuv
