#include "lonelywords.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace ScreenTest {

namespace {

const QChar nonBreakingSpace(0x00a0);

//! What a wrap may part: words that normal spaces separate. A non-breaking space joins.
QStringList wordsOf(QString text)
{
    // An image in a rich text stands in its block as an object character, and paints no text.
    text.remove(QChar::ObjectReplacementCharacter);
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

//! The label's paragraphs, each as its words: the lines of a plain text, the blocks of a rich one.
QList<QStringList> paragraphsOf(const QLabel *label)
{
    const QString text = label->text();
    Qt::TextFormat format = label->textFormat();
    if (format == Qt::AutoText)
        format = Qt::mightBeRichText(text) ? Qt::RichText : Qt::PlainText;
    QStringList lines;
    if (format == Qt::PlainText) {
        lines = text.split(QLatin1Char('\n'));
    } else {
        QTextDocument document;
        if (format == Qt::MarkdownText)
            document.setMarkdown(text);
        else
            document.setHtml(text);
        // In document order, the cells of a table included.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            lines << block.text().split(QChar::LineSeparator);
    }
    QList<QStringList> paragraphs;
    for (const QString &line : qAsConst(lines))
        if (const QStringList words = wordsOf(line); !words.isEmpty())
            paragraphs << words;
    return paragraphs;
}

//! One line as painted: its text items, left to right, and the font of its first.
struct PaintedLine
{
    QStringList words;
    QFont font;
};

//! The painted texts gathered into lines: items that share most of their height lie on one line.
QList<PaintedLine> linesOf(QList<PaintedItem> items)
{
    std::sort(items.begin(), items.end(), [](const PaintedItem &a, const PaintedItem &b) {
        return a.rect.top() < b.rect.top() || (a.rect.top() == b.rect.top() && a.rect.left() < b.rect.left());
    });
    QList<QList<PaintedItem>> rows;
    for (const PaintedItem &item : qAsConst(items)) {
        if (!rows.isEmpty()) {
            const QRectF &last = rows.last().first().rect;
            const double shared = std::min(last.bottom(), item.rect.bottom()) - std::max(last.top(), item.rect.top());
            if (shared >= 0.5 * std::min(last.height(), item.rect.height())) {
                rows.last() << item;
                continue;
            }
        }
        rows << QList<PaintedItem>{item};
    }
    QList<PaintedLine> lines;
    for (QList<PaintedItem> &row : rows) {
        std::sort(row.begin(), row.end(),
                  [](const PaintedItem &a, const PaintedItem &b) { return a.rect.left() < b.rect.left(); });
        QString text;
        for (const PaintedItem &item : qAsConst(row))
            text += item.text;
        PaintedLine line{wordsOf(text), row.first().font};
        if (!line.words.isEmpty())
            lines << line;
    }
    return lines;
}

/*!
 * Which paragraph each painted line belongs to, the lines taking the
 * paragraphs' words in order; none where the lines do not read as the
 * paragraphs (a text the label broke inside a word, cells side by side).
 */
std::optional<QList<int>> paragraphOfEachLine(const QList<PaintedLine> &lines, const QList<QStringList> &paragraphs)
{
    QList<int> owners;
    int paragraph = 0;
    int word = 0;
    for (const PaintedLine &line : lines) {
        while (paragraph < paragraphs.size() && word == paragraphs.at(paragraph).size()) {
            ++paragraph;
            word = 0;
        }
        if (paragraph == paragraphs.size() || paragraphs.at(paragraph).mid(word, line.words.size()) != line.words)
            return std::nullopt;
        owners << paragraph;
        word += line.words.size();
    }
    return owners;
}

//! A line's only part is a word alone where it is one word (words joined for good are not) and short.
bool isAWordAlone(const QString &part, double advance, double shortWord)
{
    return !part.contains(nonBreakingSpace) && advance < shortWord;
}

/*!
 * The words of a paragraph wrapped into \a count lines, none wider than
 * \a width and none a single word narrower than \a shortWord, the widest
 * line as narrow as can be; empty where there is no such wrap.
 */
QStringList balancedWrap(const QStringList &words, int count, const QFontMetricsF &metrics, double width,
                         double shortWord)
{
    const int n = words.size();
    const auto advance = [&](int from, int to) {
        return metrics.horizontalAdvance(QStringList(words.mid(from, to - from)).join(QLatin1Char(' ')));
    };
    const auto fits = [&](int from, int to) {
        const double w = advance(from, to);
        return w <= width + 0.5 && !(to - from == 1 && isAWordAlone(words.at(from), w, shortWord));
    };
    constexpr double none = std::numeric_limits<double>::infinity();
    // widest[lines][from]: the narrowest widest line that words from..n take in that many lines.
    std::vector<std::vector<double>> widest(count + 1, std::vector<double>(n + 1, none));
    std::vector<std::vector<int>> cut(count + 1, std::vector<int>(n + 1, -1));
    widest[0][n] = 0;
    for (int lines = 1; lines <= count; ++lines)
        for (int from = n - 1; from >= 0; --from)
            for (int to = from + 1; to <= n; ++to) {
                if (widest[lines - 1][to] == none || !fits(from, to))
                    continue;
                const double w = std::max(advance(from, to), widest[lines - 1][to]);
                if (w < widest[lines][from]) {
                    widest[lines][from] = w;
                    cut[lines][from] = to;
                }
            }
    QStringList wrapped;
    if (widest[count][0] == none)
        return wrapped;
    for (int lines = count, from = 0; lines > 0; --lines) {
        const int to = cut[lines][from];
        wrapped << QStringList(words.mid(from, to - from)).join(QLatin1Char(' '));
        from = to;
    }
    return wrapped;
}

void checkLabel(QLabel *label, QList<Clipped> &out)
{
    const QList<QStringList> paragraphs = paragraphsOf(label);
    const QList<PaintedLine> lines = linesOf(paintedBy(label).texts);
    const std::optional<QList<int>> owners = paragraphOfEachLine(lines, paragraphs);
    if (!owners)
        return;
    for (int paragraph = 0; paragraph < paragraphs.size(); ++paragraph) {
        QList<const PaintedLine *> own;
        for (int i = 0; i < lines.size(); ++i)
            if (owners->at(i) == paragraph)
                own << &lines.at(i);
        if (own.size() < 2)
            continue;
        const QFontMetricsF metrics(own.first()->font);
        double width = 0;
        for (const PaintedLine *line : qAsConst(own))
            width = std::max(width, metrics.horizontalAdvance(line->words.join(QLatin1Char(' '))));
        const double shortWord = width / 3;
        int alone = -1;
        for (int i = 0; i < own.size() && alone < 0; ++i) {
            const QStringList &words = own.at(i)->words;
            if (words.size() == 1 && isAWordAlone(words.first(), metrics.horizontalAdvance(words.first()), shortWord))
                alone = i;
        }
        if (alone < 0)
            continue;
        const QStringList balanced = balancedWrap(paragraphs.at(paragraph), own.size(), metrics, width, shortWord);
        if (balanced.isEmpty())
            continue;
        out.append({widgetName(label) + QStringLiteral(" (a word alone)"),
                    paragraphs.at(paragraph).join(QLatin1Char(' ')), 0, 0,
                    QStringLiteral("leaves \"%1\" alone on line %2 of %3, where \"%4\" would not")
                        .arg(own.at(alone)->words.first())
                        .arg(alone + 1)
                        .arg(own.size())
                        .arg(balanced.join(QStringLiteral(" / ")))});
    }
}

} // namespace

QList<Clipped> lonelyWords(QWidget *window)
{
    QList<Clipped> found;
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->window() == window && label->isVisible() && label->wordWrap() && !label->text().isEmpty()
            && !shownPart(label).isEmpty())
            checkLabel(label, found);
    return found;
}

} // namespace ScreenTest
