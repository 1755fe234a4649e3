#pragma once

#include <QByteArray>
#include <QDebug>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace Tebik {

//! The presets a device holds, one entry list per DSP component.
class PresetInfoList
{
public:
    //! Where a preset sits on a device.
    struct Index
    {
        quint8 position = 0; //!< 0..254; 255 is the live slot
        bool up = false;
        quint8 bank = 0;

        Index() = default;
        constexpr Index(quint8 position_, bool up_, quint8 bank_)
            : position(position_), up(up_), bank(bank_)
        {
        }

        //! Next position; after 254 the bank advances (wrapping as a byte).
        Index &operator++();
        Index operator++(int);

        bool isBankBelow16() const { return bank < 16; }
        //! Kind 0: bank 0; kind 1: up flag set; kind 2: bank below 16; other kinds never.
        bool isOfKind(int kind) const;

        QString toString() const;
    };

    //! One preset of one component.
    struct Entry
    {
        Index index;
        Index baseIdx;
        QString name;
        int state = 0; //!< 0 unmarked, 1 marked, 2 incompatible
        quint32 auxWord = 0;
    };

#pragma pack(push, 1)
    //! Record of the full layout.
    struct Record
    {
        quint8 flags; //!< bit 0 up, bit 1 state 1, bit 2 state 2
        quint8 bank;
        quint8 position;
        quint8 baseBank;
        quint8 basePosition;
        quint32 auxWord;
        char name[23];
    };
    //! Record of the compact layout: bank, base bank and state are 0.
    struct CompactRecord
    {
        quint8 position;
        quint8 up;
        quint8 basePosition;
        char name[23];
    };
#pragma pack(pop)

    static constexpr int nameWidth = 23;

    PresetInfoList() = default;

    //! Appends a component from a block of 32-byte records; reads no more than the block holds.
    void appendComponentRecords(const QByteArray &records, int count, int active);
    //! The same for 26-byte records; \a noUpFlag clears every up flag and base index.
    void appendCompactComponentRecords(const QByteArray &records, int count, int active, bool noUpFlag);
    //! Appends an entry list as the next component and merges the active position.
    void appendComponent(const QList<Entry> &entries, int active);

    int componentCount() const { return mComponents.size(); }
    const QList<QList<Entry>> &components() const { return mComponents; }
    int active() const { return mActive; }
    void setActive(int active) { mActive = active; }

    //! The first component's list, or an empty one.
    const QList<Entry> &entries() const;
    QString nameAt(int pos) const { return entries().at(pos).name; }
    Index indexAt(int pos) const { return entries().at(pos).index; }
    Index indexAt(int component, int pos) const { return mComponents.at(component).at(pos).index; }
    int indexOf(const Index &index) const;
    QString name(const Index &index) const;
    QString baseNameAt(int pos) const;
    bool containsName(const QString &text) const;

    const QList<Entry> &componentList(int i) const { return mComponents.at(i); }
    QList<Entry> &componentList(int i) { return mComponents[i]; }
    int count(int i) const { return mComponents.at(i).size(); }
    QStringList names(int i) const;

    bool isConsistent() const;
    int slotStateAcrossComponents(int pos) const;
    void reorder(const QList<Index> &order);

    QByteArray toRecords() const;
    QByteArray toCompactRecords() const;

    static Entry entryFromRecord(const Record &record);
    static Entry entryFromCompactRecord(const CompactRecord &record, bool noUpFlag);

private:
    QList<QList<Entry>> mComponents;
    int mActive = -1; //!< -1 none, -2 not reported
};

static_assert(sizeof(PresetInfoList::Index) == 3, "an index is three bytes");
static_assert(sizeof(PresetInfoList::Record) == 32, "record layout");
static_assert(sizeof(PresetInfoList::CompactRecord) == 26, "compact record layout");

inline bool operator==(const PresetInfoList::Index &a, const PresetInfoList::Index &b)
{
    return a.position == b.position && a.up == b.up && a.bank == b.bank;
}
inline bool operator!=(const PresetInfoList::Index &a, const PresetInfoList::Index &b) { return !(a == b); }
bool operator<(const PresetInfoList::Index &a, const PresetInfoList::Index &b);

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
using IndexHashSeed = size_t;
using IndexHashValue = size_t;
#else
using IndexHashSeed = uint;
using IndexHashValue = uint;
#endif
IndexHashValue qHash(const PresetInfoList::Index &index, IndexHashSeed seed = 0);

QDebug operator<<(QDebug debug, const PresetInfoList::Index &index);

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::PresetInfoList::Index)
