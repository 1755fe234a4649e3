/*
 * Builds, parses, compares and matches the addresses and patterns of tree items. Text is split at
 * its separators and each step is checked against an anchored expression, so one bad step fails
 * the whole text with TreeItemAddressError. A pattern list hands its entries one by one to the
 * single-pattern parser, without their leading slash. Matching comes down to one element
 * comparison, in which a pattern index of -1 accepts any position. Methods that derive an address
 * work on a copy.
 */
#include "tebik/preset/tree/tiaddr.h"

#include "tebik/preset/util/exception.h"

#include <QRegularExpression>

#include <algorithm>

namespace Tebik {

namespace {

// anchoredPattern() instead of ^...$: "$" would also accept a trailing line feed.
const QRegularExpression &tiaElementRe()
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("([\\w-]+)(?:\\[(\\d+)\\])?")));
    return re;
}

const QRegularExpression &tibaElementRe()
{
    // No sign is accepted, so in pattern text only "*" can give the index -1.
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(QStringLiteral("([\\w-]+)(?:\\[(\\d+|\\*)\\])?")));
    return re;
}

// Digits that do not fit an int give 0, as toInt() does on overflow.
int parsedIndex(const QString &digits)
{
    return digits.isEmpty() ? 0 : digits.toInt();
}

// Only the pattern side has a wildcard: index -1 in a pattern takes input[3], but index -1 in an
// address is matched by no other pattern index.
bool elementMatches(const TIAddrElement &pattern, const TIAddrElement &element)
{
    return pattern.tag == element.tag && (pattern.index == -1 || pattern.index == element.index);
}

} // namespace

TIAddr::TIAddr(std::initializer_list<std::variant<TIAddr, QString, int>> pieces)
{
    // Pieces apply from left to right: {"device", "output", 2} gives /device[0]/output[2]. An int
    // after a non-empty address piece changes the last element it brought.
    for (const auto &piece : pieces) {
        if (const auto *addr = std::get_if<TIAddr>(&piece)) {
            append(*addr);
        } else if (const auto *tag = std::get_if<QString>(&piece)) {
            append(Element{*tag, 0});
        } else {
            Q_ASSERT_X(!isEmpty(), "TIAddr", "an index piece needs a preceding tag");
            if (!isEmpty())
                last().index = std::get<int>(piece);
        }
    }
}

TIAddr TIAddr::fromString(const QString &text)
{
    if (!text.startsWith(QLatin1Char('/')))
        throw TreeItemAddressError(text, QStringLiteral("must begin with '/'"));
    const QString rest = text.mid(1);
    TIAddr result;
    // Splitting keeps empty parts, and these fail the expression: "/a//b", "/a/" and a lone "/"
    // all throw. The root therefore cannot be read from text.
    const QStringList parts = rest.split(QLatin1Char('/'));
    result.reserve(parts.size());
    for (const QString &part : parts) {
        const QRegularExpressionMatch m = tiaElementRe().match(part);
        if (!m.hasMatch())
            throw TreeItemAddressError(rest, QStringLiteral("TIA parse error"));
        result.append(Element{m.captured(1), parsedIndex(m.captured(2))});
    }
    return result;
}

TIAddr TIAddr::child(const QString &tag, int index) const
{
    TIAddr result(*this);
    result.append(Element{tag, index});
    return result;
}

TIAddr TIAddr::parent() const
{
    Q_ASSERT_X(!isEmpty(), "TIAddr::parent", "the root has no parent");
    TIAddr result(*this);
    if (!result.isEmpty())
        result.removeLast();
    return result;
}

TIAddr TIAddr::operator+(const TIAddr &relative) const
{
    TIAddr result(*this);
    result.append(relative);
    return result;
}

TIAddr TIAddr::withoutFirst(int n) const
{
    Q_ASSERT_X(n >= 0 && n <= size(), "TIAddr::withoutFirst", "n out of range");
    TIAddr result;
    // With n = 1, /a/b/c becomes /b/c. Where assertions are compiled out, a negative n counts as 0
    // and one past the size gives the empty address.
    for (int i = qMax(n, 0); i < size(); ++i)
        result.append(at(i));
    return result;
}

TIAddr TIAddr::withLastIndex(int index) const
{
    Q_ASSERT_X(!isEmpty(), "TIAddr::withLastIndex", "empty address");
    TIAddr result(*this);
    if (!result.isEmpty())
        result.last().index = index;
    return result;
}

TIAddr TIAddr::withTagIndex(const QString &tag, int index) const
{
    TIAddr result(*this);
    // The first element with the tag is changed; later ones with the same tag keep their index.
    for (auto &e : result) {
        if (e.tag == tag) {
            e.index = index;
            return result;
        }
    }
    Q_ASSERT_X(false, "TIAddr::withTagIndex", "no element carries the tag");
    return result;
}

bool TIAddr::containsTag(const QString &tag) const
{
    return std::any_of(begin(), end(), [&tag](const Element &e) { return e.tag == tag; });
}

int TIAddr::tagIndex(const QString &tag) const
{
    for (const auto &e : *this) {
        if (e.tag == tag)
            return e.index;
    }
    return -1;
}

// Whole elements are compared, index included, so /input[1] is no prefix of /input[10]. The empty
// address is a prefix of every address.
bool TIAddr::startsWith(const TIAddr &prefix) const
{
    if (prefix.size() > size())
        return false;
    for (int i = 0; i < prefix.size(); ++i) {
        if (at(i) != prefix.at(i))
            return false;
    }
    return true;
}

// The index is written even when it is 0, so "/input" comes back from parsing as "/input[0]"; the
// root gives an empty text.
QString TIAddr::toString() const
{
    QString text;
    for (const auto &e : *this) {
        text += QLatin1Char('/');
        text += e.tag;
        text += QLatin1Char('[');
        text += QString::number(e.index);
        text += QLatin1Char(']');
    }
    return text;
}

bool TIAddr::operator==(const TIAddr &o) const
{
    if (size() != o.size())
        return false;
    for (int i = 0; i < size(); ++i) {
        if (at(i) != o.at(i))
            return false;
    }
    return true;
}

// An address sorts before those that extend it, and indexes compare as numbers: input[2] comes
// before input[10].
bool TIAddr::operator<(const TIAddr &o) const
{
    return std::lexicographical_compare(begin(), end(), o.begin(), o.end());
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
size_t qHash(const TIAddr &addr, size_t seed) noexcept
#else
uint qHash(const TIAddr &addr, uint seed) noexcept
#endif
{
    auto h = seed;
    // Each step folds in the hash so far, so the order of the elements counts. The global qHash is
    // named with "::" because the overload in this namespace would hide it for int.
    const auto combine = [&h](decltype(seed) v) { h ^= v + 0x9e3779b9u + (h << 6) + (h >> 2); };
    for (const auto &e : addr) {
        combine(::qHash(e.tag, seed));
        combine(::qHash(e.index, seed));
    }
    return h;
}

TIBA::TIBA(const TIAddr &addr)
    : QList<TIAddrElement>(addr)
{
}

TIBA TIBA::fromString(QStringView text)
{
    TIBA result;
    const QString pattern = text.toString();
    const QStringList parts = pattern.split(QLatin1Char('/'));
    result.reserve(parts.size());
    for (const QString &part : parts) {
        const QRegularExpressionMatch m = tibaElementRe().match(part);
        if (!m.hasMatch())
            throw TreeItemAddressError(pattern, QStringLiteral("TIBA parse error"));
        const QString index = m.captured(2);
        // "input[*]" gives index -1, while "input" means index 0 and is no wildcard.
        result.append(TIAddrElement{m.captured(1), index == QLatin1String("*") ? -1 : parsedIndex(index)});
    }
    return result;
}

bool TIBA::matches(const TIAddr &addr) const
{
    if (size() != addr.size())
        return false;
    for (int i = 0; i < size(); ++i) {
        if (!elementMatches(at(i), addr.at(i)))
            return false;
    }
    return true;
}

// The roles are the reverse of startsWith: here the address may be the shorter side.
// /device[0]/input[*] accepts /device[0], and the empty address fits any pattern.
bool TIBA::matchesPrefix(const TIAddr &addr) const
{
    if (size() < addr.size())
        return false;
    for (int i = 0; i < addr.size(); ++i) {
        if (!elementMatches(at(i), addr.at(i)))
            return false;
    }
    return true;
}

TIBAList::TIBAList(std::initializer_list<std::variant<TIAddr, QString, TIBA::Wildcard, int>> pieces)
{
    TIBA pattern;
    for (const auto &piece : pieces) {
        if (const auto *addr = std::get_if<TIAddr>(&piece)) {
            pattern.append(*addr);
        } else if (const auto *tag = std::get_if<QString>(&piece)) {
            pattern.append(TIAddrElement{*tag, 0});
        } else {
            Q_ASSERT_X(!pattern.isEmpty(), "TIBAList", "an index piece needs a preceding tag");
            if (pattern.isEmpty())
                continue;
            if (const auto *index = std::get_if<int>(&piece))
                pattern.last().index = *index;
            else
                pattern.last().index = -1;
        }
    }
    QList<TIBA>::append(pattern);
}

TIBAList TIBAList::fromString(const QString &text)
{
    TIBAList result;
    // "/a[*], /b" gives two patterns, as blanks around an entry are trimmed. An empty entry, such
    // as after a trailing comma, throws.
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString &part : parts) {
        const QString trimmed = part.trimmed();
        if (!trimmed.startsWith(QLatin1Char('/')))
            throw TreeItemAddressError(text, QStringLiteral("must start with a '/'"));
        result.QList<TIBA>::append(TIBA::fromString(QStringView(trimmed).mid(1)));
    }
    return result;
}

TIBAList &TIBAList::append(const TIBA &pattern)
{
    QList<TIBA>::append(pattern);
    return *this;
}

TIBAList &TIBAList::operator+=(const TIBAList &other)
{
    // The base class must be named: the append declared in this class takes a single pattern and
    // hides the one for lists.
    QList<TIBA>::append(other);
    return *this;
}

bool TIBAList::matches(const TIAddr &addr) const
{
    return std::any_of(begin(), end(), [&addr](const TIBA &p) { return p.matches(addr); });
}

bool TIBAList::matchesPrefix(const TIAddr &addr) const
{
    return std::any_of(begin(), end(), [&addr](const TIBA &p) { return p.matchesPrefix(addr); });
}

TIAddr contextAddr()
{
    return TIAddr{QStringLiteral("context")};
}

TIAddr deviceInputAddr(int n)
{
    // The int belongs to the last tag only: n = 2 gives /device[0]/input[2].
    return TIAddr{QStringLiteral("device"), QStringLiteral("input"), n};
}

TIAddr deviceOutputAddr(int n)
{
    return TIAddr{QStringLiteral("device"), QStringLiteral("output"), n};
}

} // namespace Tebik
