#include "tebik/widgets/inputs/spinboxrangeclamp.h"

#include "tebik/widgets/inputs/frequencydoublespinbox.h"
#include "tebik/widgets/inputs/keystroketext.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolTip>

#include <limits>

namespace Tebik {

namespace {

enum class End { None, Most, Least };

//! Return or Enter, as the box takes its text with them.
bool isConfirmation(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
           && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A spin box keeps its line edit and the text it shows for a value protected: these reach them.
struct EditOf : QAbstractSpinBox
{
    using QAbstractSpinBox::lineEdit;
};
struct IntegerText : QSpinBox
{
    using QSpinBox::textFromValue;
};
struct FloatingText : QDoubleSpinBox
{
    using QDoubleSpinBox::textFromValue;
};

QLineEdit *lineEditOf(const QAbstractSpinBox *box)
{
    return (box->*&EditOf::lineEdit)();
}

// Both kinds of box have these properties; the range in doubles holds every integer box's.
double minimumOf(const QAbstractSpinBox *box)
{
    return box->property("minimum").toDouble();
}

double maximumOf(const QAbstractSpinBox *box)
{
    return box->property("maximum").toDouble();
}

QString prefixOf(const QAbstractSpinBox *box)
{
    return box->property("prefix").toString();
}

QString suffixOf(const QAbstractSpinBox *box)
{
    return box->property("suffix").toString();
}

//! The whole text the box shows for \a value while it is edited, prefix and suffix included.
QString textOf(const QAbstractSpinBox *box, double value)
{
    const auto *floating = qobject_cast<const QDoubleSpinBox *>(box);
    const QString number = floating ? (floating->*&FloatingText::textFromValue)(value)
                                    : (qobject_cast<const QSpinBox *>(box)->*&IntegerText::textFromValue)(int(value));
    return prefixOf(box) + number + suffixOf(box);
}

//! A number as far as a plain box reads it, without its range: nothing where it reads none or keeps fewer
//! decimals; a sign alone is the side it begins.
bool readNumber(const QAbstractSpinBox *box, const QString &number, double *value)
{
    const QLocale locale = box->locale();
    const QString point(locale.decimalPoint());
    const auto *floating = qobject_cast<const QDoubleSpinBox *>(box);
    if (number == QLatin1String("-") || number == QLatin1String("+")
        || (floating && (number == QLatin1String("-") + point || number == QLatin1String("+") + point))) {
        *value = number.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::infinity()
                                                      : std::numeric_limits<double>::infinity();
        return true;
    }
    bool ok = false;
    if (floating) {
        const int dot = number.indexOf(point);
        if (dot >= 0 && number.size() - dot - 1 > floating->decimals())
            return false;
        *value = locale.toDouble(number, &ok);
        return ok;
    }
    const int base = qobject_cast<const QSpinBox *>(box)->displayIntegerBase();
    *value = double(base == 10 ? locale.toLongLong(number, &ok) : number.toLongLong(&ok, base));
    if (ok)
        return true;
    // Too many digits for any integer: still a number on its side of zero.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
    if (base != 10 || !digits.match(number).hasMatch())
        return false;
    *value = number.startsWith(QLatin1Char('-')) ? -std::numeric_limits<double>::infinity()
                                                 : std::numeric_limits<double>::infinity();
    return true;
}

//! The end of the range that the box's whole \a text lies beyond, whatever more is typed after it.
End endPassed(const QAbstractSpinBox *box, const QString &text)
{
    if (const auto *frequency = qobject_cast<const FrequencyDoubleSpinBox *>(box)) {
        const int end = frequency->endPassed(text);
        return end > 0 ? End::Most : end < 0 ? End::Least : End::None;
    }
    QString number = text;
    const QString prefix = prefixOf(box);
    const QString suffix = suffixOf(box);
    if (!prefix.isEmpty() && number.startsWith(prefix))
        number.remove(0, prefix.size());
    if (!suffix.isEmpty() && number.endsWith(suffix))
        number.chop(suffix.size());
    double value = 0;
    if (!readNumber(box, number.trimmed(), &value))
        return End::None;
    const double minimum = minimumOf(box);
    const double maximum = maximumOf(box);
    // The boxes' own measure of a number that no more digits bring back: beyond the end on its side of zero.
    if (value > maximum && (value >= 0 || minimum == maximum))
        return End::Most;
    if (value < minimum && (value < 0 || minimum == maximum))
        return End::Least;
    return End::None;
}

//! The text as the box's validator makes it: what was typed over the prefix or suffix keeps them.
QString keptAffixes(const QAbstractSpinBox *box, QString text, int *cursor)
{
    const QString prefix = prefixOf(box);
    const QString suffix = suffixOf(box);
    if (!prefix.isEmpty() && !text.startsWith(prefix)) {
        text.prepend(prefix);
        *cursor += prefix.size();
    }
    if (!suffix.isEmpty() && !text.endsWith(suffix))
        text.append(suffix);
    return text;
}

//! The end that \a text lies beyond for good where the box would refuse or only half take it.
End endRefused(QAbstractSpinBox *box, QString text, int cursor)
{
    const QString special = box->specialValueText();
    if (!special.isEmpty() && text == special)
        return End::None;
    text = keptAffixes(box, text, &cursor);
    const QValidator::State state = box->validate(text, cursor);
    // A frequency box takes a number beyond its range as one still on its way to a unit.
    const bool refused = state == QValidator::Invalid
                         || (state == QValidator::Intermediate && qobject_cast<FrequencyDoubleSpinBox *>(box));
    return refused ? endPassed(box, text) : End::None;
}

} // namespace

SpinBoxRangeClamp::SpinBoxRangeClamp(QObject *parent)
    : QObject(parent)
{
}

bool SpinBoxRangeClamp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *box = qobject_cast<QAbstractSpinBox *>(watched);
    if (!box || !(qobject_cast<QSpinBox *>(box) || qobject_cast<QDoubleSpinBox *>(box)))
        return false;
    return keyPressed(box, static_cast<QKeyEvent *>(event));
}

bool SpinBoxRangeClamp::keyPressed(QAbstractSpinBox *box, const QKeyEvent *event)
{
    if (box->isReadOnly())
        return false;
    QLineEdit *edit = lineEditOf(box);
    if (!edit)
        return false;
    if (isConfirmation(event))
        return confirmed(box, edit);
    if (!typesText(event))
        return false;
    const QString keys = event->text();

    QString typed;
    int cursor = 0;
    const bool goesOn = mHeld.box == box && edit->text() == mHeld.shown && edit->cursorPosition() == mHeld.shownCursor
                        && !edit->hasSelectedText();
    End end = End::None;
    if (goesOn) {
        typed = mHeld.typed;
        typed.insert(mHeld.typedCursor, keys);
        cursor = mHeld.typedCursor + keys.size();
        end = endRefused(box, typed, cursor);
    }
    if (end == End::None) {
        // The box moves a cursor within its prefix behind it before it takes a key.
        const int prefixEnd = prefixOf(box).size();
        if (!edit->hasSelectedText() && edit->cursorPosition() < prefixEnd)
            edit->setCursorPosition(prefixEnd);
        typed = typedInto(edit, keys, &cursor);
        end = endRefused(box, typed, cursor);
    }
    if (end == End::None) {
        mHeld.box = nullptr;
        return false;
    }
    takeEnd(box, edit, end == End::Most, typed, cursor);
    return true;
}

bool SpinBoxRangeClamp::confirmed(QAbstractSpinBox *box, QLineEdit *edit)
{
    // A bare number in a frequency box may still be followed by a unit that brings it into the range ("30" before
    // " Hz" in a box that edits in kilohertz): only its confirmation takes the end. The end is shown and said
    // first, and the next confirmation takes it: taken at once, a cell's editor closed, its tip with it, and the
    // cell showed the end without a word.
    const auto *frequency = qobject_cast<const FrequencyDoubleSpinBox *>(box);
    const int side = frequency ? frequency->endConfirmed(edit->text()) : 0;
    if (side == 0)
        return false;
    takeEnd(box, edit, side > 0, edit->text(), edit->cursorPosition());
    return true;
}

void SpinBoxRangeClamp::takeEnd(QAbstractSpinBox *box, QLineEdit *edit, bool most, QString typed, int cursor)
{
    const End end = most ? End::Most : End::Least;
    const double value = end == End::Most ? maximumOf(box) : minimumOf(box);
    const QString shown = textOf(box, value);
    // Typed over the whole text, as the user's keys are: the box takes it as it takes them, keyboard
    // tracking or not, and a cell editor hands it to its model on commit.
    edit->selectAll();
    edit->insert(shown);
    edit->setCursorPosition(shown.size() - suffixOf(box).size());
    mHeld.box = box;
    mHeld.typed = keptAffixes(box, typed, &cursor);
    mHeld.typedCursor = cursor;
    mHeld.shown = edit->text();
    mHeld.shownCursor = edit->cursorPosition();

    const QString special = box->specialValueText();
    // Trimmed: a box may pad its number with blanks, which would stand doubled before the sentence's own.
    const QString said = (!special.isEmpty() && value == minimumOf(box) ? special : shown).trimmed();
    const QString tip = end == End::Most
                            ? QCoreApplication::translate("Tebik::SpinBoxRangeClamp", "%1 is the most this takes.")
                            : QCoreApplication::translate("Tebik::SpinBoxRangeClamp", "%1 is the least this takes.");
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), tip.arg(said), box);
}

void installSpinBoxRangeClamp()
{
    static QPointer<SpinBoxRangeClamp> installed;
    if (installed || !qApp)
        return;
    installed = new SpinBoxRangeClamp(qApp);
    qApp->installEventFilter(installed);
}

} // namespace Tebik
