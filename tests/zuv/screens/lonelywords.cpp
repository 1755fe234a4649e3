#include "lonelywords.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextLayout>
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

/*!
 * What a wrap may part: words that normal spaces separate, and the parts of
 * a word a line may end in after a hyphen ("speaker-" over "module"), each
 * after a space unless it follows such a hyphen. A non-breaking space joins.
 */
struct Words
{
    QStringList parts;
    //! For each part, whether it goes on from the part before without a space.
    QList<bool> glued;

    int size() const { return int(parts.size()); }
    bool isEmpty() const { return parts.isEmpty(); }
    //! The parts from \a from up to \a to as one line shows them.
    QString joined(int from, int to) const
    {
        QString text;
        for (int i = from; i < to; ++i) {
            if (i > from && !glued.at(i))
                text += QLatin1Char(' ');
            text += parts.at(i);
        }
        return text;
    }
    QString text() const { return joined(0, size()); }
    //! The same parts, parted alike: where a part starts a line, what it follows does not count.
    bool operator==(const Words &other) const { return parts == other.parts && glued.mid(1) == other.glued.mid(1); }
    bool operator!=(const Words &other) const { return !(*this == other); }
    Words mid(int from, int count) const { return {parts.mid(from, count), glued.mid(from, count)}; }
};

Words wordsOf(QString text)
{
    // An image in a rich text stands in its block as an object character, and paints no text.
    text.remove(QChar::ObjectReplacementCharacter);
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    Words words;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        int start = 0;
        for (int i = 1; i + 1 < word.size(); ++i) {
            // A hyphen between letters or digits, as in a name: a line may break after it.
            if (word.at(i) != QLatin1Char('-') || !word.at(i - 1).isLetterOrNumber()
                || !word.at(i + 1).isLetterOrNumber())
                continue;
            words.parts << word.mid(start, i + 1 - start);
            words.glued << (start > 0);
            start = i + 1;
        }
        words.parts << word.mid(start);
        words.glued << (start > 0);
    }
    return words;
}

//! The label's paragraphs, each as its words: the lines of a plain text, the blocks of a rich one.
QList<Words> paragraphsOf(const QLabel *label)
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
    QList<Words> paragraphs;
    for (const QString &line : qAsConst(lines))
        if (const Words words = wordsOf(line); !words.isEmpty())
            paragraphs << words;
    return paragraphs;
}

//! One line as painted: its text items, left to right, and the font of its first.
struct PaintedLine
{
    Words words;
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
 * paragraphs (a text the label broke inside a word elsewhere than after a
 * hyphen, cells side by side).
 */
std::optional<QList<int>> paragraphOfEachLine(const QList<PaintedLine> &lines, const QList<Words> &paragraphs)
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
QStringList balancedWrap(const Words &words, int count, const QFontMetricsF &metrics, double width,
                         double shortWord)
{
    const int n = words.size();
    const auto advance = [&](int from, int to) { return metrics.horizontalAdvance(words.joined(from, to)); };
    const auto fits = [&](int from, int to) {
        const double w = advance(from, to);
        return w <= width + 0.5 && !(to - from == 1 && isAWordAlone(words.parts.at(from), w, shortWord));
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
        wrapped << words.joined(from, to);
        from = to;
    }
    return wrapped;
}

//! The word \a lines leave alone on a line of \a paragraphs where a balanced wrap exists, as \a widget's problem.
void checkLines(QWidget *widget, const QList<Words> &paragraphs, const QList<PaintedLine> &lines, QList<Clipped> &out)
{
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
            width = std::max(width, metrics.horizontalAdvance(line->words.text()));
        const double shortWord = width / 3;
        int alone = -1;
        for (int i = 0; i < own.size() && alone < 0; ++i) {
            const QStringList &words = own.at(i)->words.parts;
            if (words.size() == 1 && isAWordAlone(words.first(), metrics.horizontalAdvance(words.first()), shortWord))
                alone = i;
        }
        if (alone < 0)
            continue;
        const QStringList balanced = balancedWrap(paragraphs.at(paragraph), own.size(), metrics, width, shortWord);
        if (balanced.isEmpty())
            continue;
        out.append({widgetName(widget) + QStringLiteral(" (a word alone)"), paragraphs.at(paragraph).text(), 0, 0,
                    QStringLiteral("leaves \"%1\" alone on line %2 of %3, where \"%4\" would not")
                        .arg(own.at(alone)->words.parts.first())
                        .arg(alone + 1)
                        .arg(own.size())
                        .arg(balanced.join(QStringLiteral(" / ")))});
    }
}

void checkLabel(QLabel *label, QList<Clipped> &out)
{
    checkLines(label, paragraphsOf(label), linesOf(paintedBy(label).texts), out);
}

//! A text box's paragraphs (its blocks) and their lines as its document lays them out at its width.
void checkTextEdit(QWidget *edit, QTextDocument *document, QList<Clipped> &out)
{
    QList<Words> paragraphs;
    QList<PaintedLine> lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        if (!layout || !block.isVisible())
            continue;
        if (const Words words = wordsOf(block.text()); !words.isEmpty())
            paragraphs << words;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const Words words = wordsOf(block.text().mid(line.textStart(), line.textLength()));
            if (!words.isEmpty())
                lines << PaintedLine{words, block.charFormat().font().resolve(document->defaultFont())};
        }
    }
    checkLines(edit, paragraphs, lines, out);
}

} // namespace

QList<Clipped> lonelyWords(QWidget *window)
{
    QList<Clipped> found;
    const auto judged = [window](QWidget *widget) {
        return widget->window() == window && widget->isVisible() && !shownPart(widget).isEmpty();
    };
    for (QLabel *label : window->findChildren<QLabel *>())
        if (judged(label) && label->wordWrap() && !label->text().isEmpty())
            checkLabel(label, found);
    // A text the window fills a text box with (a project's description) wraps there as a label's does.
    for (QPlainTextEdit *edit : window->findChildren<QPlainTextEdit *>())
        if (judged(edit) && edit->lineWrapMode() != QPlainTextEdit::NoWrap && !edit->document()->isEmpty())
            checkTextEdit(edit, edit->document(), found);
    return found;
}

} // namespace ScreenTest
