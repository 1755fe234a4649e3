#include "textfit.h"

#include "tebik/widgets/style/uiscale.h"
#include "tebik/widgets/tables/twolineitemdelegate.h"
#include "tebik/widgets/windowgeometry.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QAbstractSpinBox>
#include <QStyleOptionComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemDelegate>
#include <QStyledItemDelegate>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QStyleOptionToolButton>
#include <QTableView>
#include <QTextDocument>
#include <QPicture>
#include <QtMath>
#include <QToolButton>
#include <QTreeView>

namespace ScreenTest {

namespace {

const QChar ellipsis(0x2026);

QString name(const QWidget *widget)
{
    const QString objectName = widget->objectName();
    return (objectName.isEmpty() ? QStringLiteral("(unnamed)") : objectName) + QLatin1Char(' ')
        + QString::fromLatin1(widget->metaObject()->className());
}

//! The widest line of plain text.
int plainWidth(const QFontMetrics &metrics, const QString &text)
{
    int width = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        width = qMax(width, metrics.horizontalAdvance(line));
    return width;
}

//! A button's text as drawn: "&&" is an ampersand, a single "&" marks the mnemonic.
QString shownButtonText(QString text)
{
    text.replace(QLatin1String("&&"), QString(QChar(0xE000)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0xE000), QLatin1Char('&'));
    return text;
}

/*!
 * A text cut on purpose shows an ellipsis, and its tool tip holds the whole
 * text: every piece shown around the ellipses appears in the tool tip, in
 * the order shown. A tool tip that says something else does not excuse it.
 */
bool cutOnPurpose(const QString &shown, const QString &toolTip)
{
    if (!shown.contains(ellipsis) || toolTip.isEmpty())
        return false;
    int from = 0;
    for (const QString &piece : shown.split(ellipsis)) {
        const QString part = piece.trimmed();
        if (part.isEmpty())
            continue;
        const int at = toolTip.indexOf(part, from);
        if (at < 0)
            return false;
        from = at + part.size();
    }
    return true;
}

/*!
 * The part of the widget (in its own coordinates) that its parents up to the
 * window do not clip away, as when a scroll area has scrolled it out.
 */
QRect shownPart(const QWidget *widget)
{
    QRect shown = widget->rect();
    QPoint offset(0, 0);
    for (const QWidget *w = widget; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        offset += w->pos();
        shown &= w->parentWidget()->rect().translated(-offset);
    }
    return shown;
}

bool isShown(const QWidget *widget, const QWidget *window)
{
    return widget->window() == window && widget->isVisible() && !shownPart(widget).isEmpty();
}

void checkLabel(QLabel *label, int slack, QList<Clipped> &out)
{
    const QString text = label->text();
    if (text.isEmpty() || cutOnPurpose(text, label->toolTip()))
        return;
    const bool rich = label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0 && (label->alignment() & (Qt::AlignLeft | Qt::AlignRight)))
        room.setWidth(room.width() - indent);
    if (label->wordWrap()) {
        // A wrapped label needs the height of its lines at its width.
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height() + slack)
            out.append({name(label) + QStringLiteral(" (height)"), text, needed, label->height()});
        return;
    }
    int neededWidth = 0;
    int neededHeight = 0;
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(text);
        neededWidth = qCeil(document.idealWidth());
        document.setTextWidth(neededWidth);
        neededHeight = qCeil(document.size().height());
        if (document.toPlainText().trimmed().isEmpty())
            return;
    } else {
        const QFontMetrics metrics = label->fontMetrics();
        neededWidth = plainWidth(metrics, text);
        neededHeight = metrics.height() * (text.count(QLatin1Char('\n')) + 1);
    }
    if (neededWidth > room.width() + slack)
        out.append({name(label), text, neededWidth, room.width()});
    else if (neededHeight > room.height() + qMax(slack, 2))
        out.append({name(label) + QStringLiteral(" (height)"), text, neededHeight, room.height()});
}

void checkButton(QAbstractButton *button, int slack, QList<Clipped> &out)
{
    const QString text = shownButtonText(button->text());
    if (text.isEmpty() || cutOnPurpose(text, button->toolTip()))
        return;
    QStyle *style = button->style();
    const int needed = plainWidth(button->fontMetrics(), text);
    int room = 0;
    if (auto *tool = qobject_cast<QToolButton *>(button)) {
        const Qt::ToolButtonStyle shows = tool->toolButtonStyle();
        if (shows == Qt::ToolButtonIconOnly || (shows == Qt::ToolButtonFollowStyle && !tool->icon().isNull()))
            return;
        QStyleOptionToolButton option;
        option.initFrom(tool);
        // The frame and margins the style draws around the label.
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &option, tool);
        room = tool->width() - margin;
        if (shows == Qt::ToolButtonTextBesideIcon && !tool->icon().isNull())
            room -= tool->iconSize().width() + 4;
        if (tool->popupMode() == QToolButton::MenuButtonPopup)
            room -= style->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, tool);
    } else {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox *>(button))
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton *>(button))
            contents = QStyle::SE_RadioButtonContents;
        if (auto *push = qobject_cast<QPushButton *>(button)) {
            if (push->isFlat())
                option.features |= QStyleOptionButton::Flat;
            if (push->menu())
                option.features |= QStyleOptionButton::HasMenu;
        }
        room = style->subElementRect(contents, &option, button).width();
        if (!button->icon().isNull())
            room -= button->iconSize().width() + 4;
        if (option.features & QStyleOptionButton::HasMenu)
            room -= style->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button);
    }
    if (needed > room + slack)
        out.append({name(button), text, needed, room});
}

//! A number box must show its whole number: "9.9" for -9.9 is a wrong value, not a cut one.
void checkSpinBox(QAbstractSpinBox *box, int slack, QList<Clipped> &out)
{
    const QLineEdit *edit = box->findChild<QLineEdit *>();
    if (!edit || edit->text().isEmpty())
        return;
    const QMargins margins = edit->textMargins();
    // QLineEdit keeps two pixels on either side of its text.
    const int room = edit->contentsRect().width() - margins.left() - margins.right() - 4;
    const int needed = edit->fontMetrics().horizontalAdvance(edit->text());
    if (needed > room + slack)
        out.append({name(box), edit->text(), needed, room});
}

void checkComboBox(QComboBox *combo, int slack, QList<Clipped> &out)
{
    if (combo->isEditable() || combo->currentText().isEmpty())
        return;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.currentText = combo->currentText();
    option.currentIcon = combo->itemIcon(combo->currentIndex());
    option.iconSize = combo->iconSize();
    int room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
    if (!option.currentIcon.isNull())
        room -= option.iconSize.width() + 4;
    const int needed = combo->fontMetrics().horizontalAdvance(combo->currentText());
    const QString tip = combo->toolTip();
    if (needed > room + slack && !(tip.contains(combo->currentText())))
        out.append({name(combo), combo->currentText(), needed, room});
}

/*!
 * What a header section needs for its text, as the style measures it. Not
 * the header's own size hint: a model may give a size hint of its own, which
 * says nothing about the text.
 */
int headerSectionNeeds(const QHeaderView *header, int logical, const QString &text)
{
    const QAbstractItemModel *model = header->model();
    const Qt::Orientation orientation = header->orientation();
    QStyleOptionHeader option;
    option.initFrom(header);
    option.section = logical;
    option.orientation = orientation;
    option.text = text;
    const QVariant fontValue = model->headerData(logical, orientation, Qt::FontRole);
    QFont font = header->font();
    if (fontValue.isValid() && fontValue.canConvert<QFont>())
        font = qvariant_cast<QFont>(fontValue).resolve(header->font());
    option.fontMetrics = QFontMetrics(font);
    const QVariant decoration = model->headerData(logical, orientation, Qt::DecorationRole);
    option.icon = qvariant_cast<QIcon>(decoration);
    if (option.icon.isNull())
        option.icon = qvariant_cast<QPixmap>(decoration);
    QSize size = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header);
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == logical) {
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, header);
        size.rwidth() += size.height() + margin;
    }
    return size.width();
}

void checkHeader(QHeaderView *header, int slack, QList<Clipped> &out)
{
    const QAbstractItemModel *model = header->model();
    if (!model)
        return;
    const Qt::Orientation orientation = header->orientation();
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical))
            continue;
        const QString text = model->headerData(logical, orientation, Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        const QString tip = model->headerData(logical, orientation, Qt::ToolTipRole).toString();
        if (!tip.isEmpty() && tip.contains(text))
            continue;
        const int needed = headerSectionNeeds(header, logical, text);
        const int available = orientation == Qt::Horizontal ? header->sectionSize(logical) : header->width();
        if (needed > available + slack)
            out.append({name(header) + QStringLiteral(" section %1").arg(logical), text, needed, available});
    }
}

QList<QModelIndex> shownIndexes(QAbstractItemView *view)
{
    QList<QModelIndex> indexes;
    const QAbstractItemModel *model = view->model();
    const QRect viewport = view->viewport()->rect();
    if (!model)
        return indexes;
    if (auto *table = qobject_cast<QTableView *>(view)) {
        const int firstRow = qMax(0, table->rowAt(0));
        int lastRow = table->rowAt(viewport.height() - 1);
        if (lastRow < 0)
            lastRow = model->rowCount(view->rootIndex()) - 1;
        for (int row = firstRow; row <= lastRow && indexes.size() < 2000; ++row)
            for (int column = 0; column < model->columnCount(view->rootIndex()); ++column)
                if (!table->isRowHidden(row) && !table->isColumnHidden(column))
                    indexes << model->index(row, column, view->rootIndex());
        return indexes;
    }
    if (auto *tree = qobject_cast<QTreeView *>(view)) {
        for (QModelIndex index = tree->indexAt(QPoint(0, 0)); index.isValid() && indexes.size() < 2000;
             index = tree->indexBelow(index)) {
            if (tree->visualRect(index).top() > viewport.bottom())
                break;
            for (int column = 0; column < model->columnCount(index.parent()); ++column)
                if (!tree->isColumnHidden(column))
                    indexes << index.siblingAtColumn(column);
        }
        return indexes;
    }
    if (auto *list = qobject_cast<QListView *>(view); list && list->viewMode() == QListView::ListMode) {
        for (int row = 0; row < model->rowCount(view->rootIndex()) && indexes.size() < 2000; ++row) {
            const QModelIndex index = model->index(row, list->modelColumn(), view->rootIndex());
            if (!list->isRowHidden(row) && list->visualRect(index).intersects(viewport))
                indexes << index;
        }
    }
    return indexes;
}

bool wraps(const QAbstractItemView *view)
{
    if (auto *table = qobject_cast<const QTableView *>(view))
        return table->wordWrap();
    if (auto *tree = qobject_cast<const QTreeView *>(view))
        return tree->wordWrap();
    if (auto *list = qobject_cast<const QListView *>(view))
        return list->wordWrap();
    return false;
}

void checkCells(QAbstractItemView *view, int slack, QList<Clipped> &out, bool toolTipsExcuse = true)
{
    QStyle *style = view->style();
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    QSize decorationSize = view->iconSize();
    if (!decorationSize.isValid()) {
        const int extent = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view);
        decorationSize = QSize(extent, extent);
    }
    // Cells a scroll area around the view hides are not shown (nor painted, so their editors do not exist yet).
    const QRect shown = shownPart(view->viewport());
    for (const QModelIndex &index : shownIndexes(view)) {
        if (view->indexWidget(index))
            continue;
        const QRect cell = view->visualRect(index);
        if (cell.isEmpty() || !shown.intersects(cell))
            continue;
        const QVariant display = index.data(Qt::DisplayRole);
        const QString where = name(view) + QStringLiteral(" cell %1,%2").arg(index.row()).arg(index.column());
        const QMetaObject *delegate = view->itemDelegate(index)->metaObject();
        const bool printsValues =
            delegate == &QStyledItemDelegate::staticMetaObject || delegate == &QItemDelegate::staticMetaObject;
        if (display.userType() == QMetaType::Bool && printsValues) {
            out.append({where + QStringLiteral(" (a yes/no printed as a word)"), display.toString(), 0, 0});
            continue;
        }
        const QString text = display.toString();
        if (text.isEmpty())
            continue;
        const QString tip = index.data(Qt::ToolTipRole).toString();
        if (toolTipsExcuse && !tip.isEmpty() && tip.contains(text))
            continue;
        const QVariant fontValue = index.data(Qt::FontRole);
        const QFont font = fontValue.isValid() ? qvariant_cast<QFont>(fontValue).resolve(view->font()) : view->font();
        int needed = plainWidth(QFontMetrics(font), text) + 2 * textMargin;
        if (index.data(Qt::DecorationRole).isValid())
            needed += decorationSize.width() + 2 * textMargin;
        if (index.data(Qt::CheckStateRole).isValid())
            needed += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view) + 2 * textMargin;
        if (qobject_cast<const Tebik::TwoLineItemDelegate *>(view->itemDelegate(index))) {
            // Two-line cells draw their lines (the display text's two lines) indented and never elide them.
            needed = qMax(needed, Tebik::UiScale::px(16) + plainWidth(QFontMetrics(font), text) + Tebik::UiScale::px(5));
        }
        if (needed <= cell.width() + slack)
            continue;
        if (wraps(view)) {
            // A wrapping view shows the text on several lines when the row is high enough.
            const int textRoom = cell.width() - (needed - plainWidth(QFontMetrics(font), text));
            const QRect wrapped = QFontMetrics(font).boundingRect(QRect(0, 0, textRoom, 100000),
                                                                  Qt::TextWordWrap, text);
            if (wrapped.width() <= textRoom + slack && wrapped.height() <= cell.height() - 4)
                continue;
        }
        out.append({where, text, needed, cell.width()});
    }
}

/*!
 * A scroll area that cannot scroll sideways shows only the left part of a
 * content wider than its viewport: the fields on the right are cut off.
 */
void checkScrollArea(QScrollArea *area, int slack, QList<Clipped> &out)
{
    const QWidget *content = area->widget();
    if (!content || area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        return;
    const int room = area->viewport()->width();
    if (content->width() > room + slack)
        out.append({name(area) + QStringLiteral(" (content cut at the right)"), name(content), content->width(), room});
}

} // namespace

QString Clipped::describe() const
{
    if (needed == 0 && available == 0)
        return QStringLiteral("%1: \"%2\"").arg(widget, text);
    return QStringLiteral("%1: \"%2\" needs %3 px, has %4 px").arg(widget, text).arg(needed).arg(available);
}

QList<Clipped> clippedTexts(QWidget *window, int slack)
{
    QList<Clipped> found;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *widget : widgets) {
        if (!isShown(widget, window))
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (label->pixmap(Qt::ReturnByValue).isNull() && !label->movie() && label->picture(Qt::ReturnByValue).isNull())
                checkLabel(label, slack, found);
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            checkButton(button, slack, found);
        } else if (auto *box = qobject_cast<QAbstractSpinBox *>(widget)) {
            checkSpinBox(box, slack, found);
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            checkComboBox(combo, slack, found);
        } else if (auto *header = qobject_cast<QHeaderView *>(widget)) {
            checkHeader(header, slack, found);
        } else if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            checkCells(view, slack, found);
        } else if (auto *area = qobject_cast<QScrollArea *>(widget)) {
            checkScrollArea(area, slack, found);
        }
    }
    return found;
}

QList<Clipped> clippedCells(QAbstractItemView *view, int slack)
{
    QList<Clipped> found;
    checkCells(view, slack, found, false);
    return found;
}

QString windowFitProblem(const QWidget *window, const QRect &available)
{
    const int titleBar = Tebik::titleBarAllowance(window);
    QRect frame = window->frameGeometry();
    // Without a window manager there is no frame, and nobody moves the window below a title bar:
    // the window itself must lie on the screen, with room for a title bar above it.
    const bool framed = frame != window->geometry();
    const bool fits = framed ? available.contains(frame)
                             : available.contains(frame) && frame.height() + titleBar <= available.height();
    if (fits)
        return QString();
    return QStringLiteral("window of %1x%2 at (%3,%4)%5 does not fit the available screen %6x%7 at (%8,%9)")
        .arg(frame.width())
        .arg(frame.height())
        .arg(frame.x())
        .arg(frame.y())
        .arg(framed ? QString() : QStringLiteral(" and a title bar of %1 px").arg(titleBar))
        .arg(available.width())
        .arg(available.height())
        .arg(available.x())
        .arg(available.y());
}

} // namespace ScreenTest
