#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <variant>

namespace Tebik {

//! One step of an address or pattern: the child's tag and its position among
//! the siblings with that tag. In a pattern, index -1 matches any position.
struct TIAddrElement
{
    QString tag;
    int index = 0;

    bool operator==(const TIAddrElement &o) const { return index == o.index && tag == o.tag; }
    bool operator!=(const TIAddrElement &o) const { return !(*this == o); }
    bool operator<(const TIAddrElement &o) const
    {
        return tag != o.tag ? tag < o.tag : index < o.index;
    }
};

/*!
 * Address of an item in a preset tree, from the root item down. The empty
 * address is the root ("configuration") itself. A first element "context"
 * addresses the preset context, "matrix" the routing matrix.
 */
class TIAddr : public QList<TIAddrElement>
{
public:
    using Element = TIAddrElement;

    TIAddr() = default;
    //! A TIAddr piece appends its elements, a QString appends {tag, 0} and an
    //! int sets the index of the last element so far; the first piece is never an int.
    TIAddr(std::initializer_list<std::variant<TIAddr, QString, int>> pieces);

    //! Parses "/tag[i]/tag[j]..."; a missing index is 0. Throws TreeItemAddressError.
    static TIAddr fromString(const QString &text);

    TIAddr child(const QString &tag, int index = 0) const;
    TIAddr parent() const;
    TIAddr operator+(const TIAddr &relative) const;
    TIAddr withoutFirst(int n) const;
    TIAddr withLastIndex(int index) const;
    TIAddr withTagIndex(const QString &tag, int index) const;

    bool containsTag(const QString &tag) const;
    int tagIndex(const QString &tag) const;
    bool startsWith(const TIAddr &prefix) const;
    QString toString() const;

    bool operator==(const TIAddr &o) const;
    bool operator!=(const TIAddr &o) const { return !(*this == o); }
    bool operator<(const TIAddr &o) const;

    explicit operator bool() const { return !isEmpty(); }
};

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
size_t qHash(const TIAddr &addr, size_t seed = 0) noexcept;
#else
uint qHash(const TIAddr &addr, uint seed = 0) noexcept;
#endif

//! Address pattern: like an address, but an index of -1 matches any index.
class TIBA : public QList<TIAddrElement>
{
public:
    //! Piece that turns the index of the preceding element into the wildcard.
    struct Wildcard
    {
    };

    TIBA() = default;
    //! The pattern that matches exactly this address.
    explicit TIBA(const TIAddr &addr);

    //! Parses one pattern without its leading "/"; "*" as index is the
    //! wildcard. Throws TreeItemAddressError.
    static TIBA fromString(QStringView text);

    bool matches(const TIAddr &addr) const;
    bool matchesPrefix(const TIAddr &addr) const;
};

//! A list of address patterns.
class TIBAList : public QList<TIBA>
{
public:
    using QList<TIBA>::operator+=;

    TIBAList() = default;
    //! One pattern built from pieces: a TIAddr appends its elements, a QString
    //! appends {tag, 0}, Wildcard sets the last index to -1 and an int sets it.
    TIBAList(std::initializer_list<std::variant<TIAddr, QString, TIBA::Wildcard, int>> pieces);

    //! Parses a comma-separated list of patterns, each beginning with "/".
    //! Throws TreeItemAddressError.
    static TIBAList fromString(const QString &text);

    TIBAList &append(const TIBA &pattern);
    TIBAList &operator+=(const TIBAList &other);

    //! True if some pattern matches the whole address.
    bool matches(const TIAddr &addr) const;
    //! True if the address matches the leading elements of some pattern.
    bool matchesPrefix(const TIAddr &addr) const;
};

//! /context
TIAddr contextAddr();
//! /device[0]/input[n]
TIAddr deviceInputAddr(int n);
//! /device[0]/output[n]; no range check.
TIAddr deviceOutputAddr(int n);

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::TIAddr)
