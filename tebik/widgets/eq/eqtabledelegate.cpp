#include "tebik/widgets/eq/eqtabledelegate.h"

#include "tebik/widgets/inputs/frequencydoublespinbox.h"
#include "tebik/widgets/tables/fancytabledelegate.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/guihelpers.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Tebik {

namespace {

const char JustClicked[] = "justclicked";
const char Uninitialized[] = "uninitialized";
const char ByView[] = "by_view";

//! The rectangle of the cell an open editor belongs to, as the view last placed it.
const char CellGeometry[] = "cellGeometry";

/*!
 * The width at which \a editor, a number box or a combo box, shows the text
 * it holds now whole: a choice as Qt sizes a combo box for its longest item,
 * a number in the field the box leaves it.
 */
int widthShowingItsText(const QWidget *editor)
{
    // Measured before the view shows it: in the font and padding the style sheets give it then.
    editor->ensurePolished();
    QStyle *style = editor->style();
    if (const auto *combo = qobject_cast<const QComboBox *>(editor)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        option.currentText = combo->currentText();
        const QSize text(combo->fontMetrics().boundingRect(combo->currentText()).width(), combo->height());
        return style->sizeFromContents(QStyle::CT_ComboBox, &option, text, combo).width();
    }
    const auto *box = static_cast<const QAbstractSpinBox *>(editor);
    QStyleOptionSpinBox option;
    option.initFrom(box);
    option.frame = box->hasFrame();
    option.buttonSymbols = box->buttonSymbols();
    option.subControls = QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxFrame;
    if (box->buttonSymbols() != QAbstractSpinBox::NoButtons)
        option.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    const QRect field = style->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField, box);
    // The text's room in the box's line edit, which a style sheet may give a border and padding of its own,
    // laid out as the line edit will be once the box is shown.
    const QLineEdit *edit = box->findChild<QLineEdit *>();
    QStyleOptionFrame panel;
    panel.initFrom(edit);
    panel.rect = QRect(QPoint(), field.size());
    panel.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, edit) : 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    const QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &panel, edit)
                           .marginsRemoved(edit->textMargins());
    // QLineEdit keeps two pixels on either side of its text, and scrolls it unless one more is left for the
    // cursor after it.
    return box->width() - room.width() + edit->fontMetrics().horizontalAdvance(box->text()) + 5;
}

/*!
 * \a editor over its cell, and where the text it shows is wider, only as
 * much wider as that text needs, centred on the cell and within the view:
 * cut to its cell, a box showed "0.0 d" while "-18.6 dB" was typed, and
 * "9.9" for -9.9, a wrong value rather than a short one.
 */
void fitToItsText(QWidget *editor)
{
    QRect geometry = editor->property(CellGeometry).toRect();
    const int width = widthShowingItsText(editor);
    if (width > geometry.width()) {
        geometry.setLeft(geometry.center().x() - width / 2);
        geometry.setWidth(width);
        if (const QWidget *parent = editor->parentWidget())
            geometry.moveLeft(qBound(0, geometry.left(), qMax(0, parent->width() - width)));
    }
    editor->setGeometry(geometry);
}

/*!
 * How much wider than the room of its text a cell of \a opt is: the view
 * places a cell's widget or editor in that room, inside the item's border
 * and margins.
 */
int besideTheText(QStyleOptionViewItem opt)
{
    opt.rect = QRect(0, 0, 1000, qMax(opt.rect.height(), 1));
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    return qMax(0, opt.rect.width() - text.width());
}

bool isRemoveCell(const QModelIndex &index)
{
    return index.data(ButtonStyleRole).toString() == QLatin1String("remove");
}

//! Marks a combo box whose popup list was pressed, so that the change that
//! follows ends the edit.
class PopupPressWatcher : public QObject
{
public:
    explicit PopupPressWatcher(QComboBox *combo)
        : QObject(combo)
        , mCombo(combo)
    {
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            mCombo->setProperty(ByView, true);
        return false;
    }

private:
    QComboBox *mCombo;
};

} // namespace

EqTableDelegate::EqTableDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , mView(view)
{
}

bool EqTableDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // The view's Alt shortcuts keep working while a cell is edited.
    if (event->type() == QEvent::KeyPress && (static_cast<QKeyEvent *>(event)->modifiers() & Qt::AltModifier)) {
        QApplication::sendEvent(mView, event);
        return true;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

void EqTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.isValid()) {
        painter->save();
        painter->setPen(Qt::NoPen);
        painter->setBrush(background.value<QColor>());
        painter->drawRect(option.rect);
        painter->restore();
    }
    if (index.data(EditorKindRole).toString() != QLatin1String("button")) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QWidget *widget = indexWidgetOf(index);
    widget->setEnabled(index.model()->flags(index) & Qt::ItemIsEnabled);
    const QVariant shown = index.data(Qt::DisplayRole);
    if (shown.userType() == QMetaType::Bool) {
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setChecked(shown.toBool());
    }
}

QSize EqTableDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSize designed = index.data(Qt::SizeHintRole).toSize();
    if (index.data(EditorKindRole).toString() == QLatin1String("button")) {
        // The widget in the cell, a check box or a remove button, needs its own size hint: a column laid out by
        // its cells' needs cut the remove buttons to the designed width.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QSize widget = indexWidgetSizeHint(index) + QSize(besideTheText(opt), 0);
        return (designed.isValid() ? designed : QStyledItemDelegate::sizeHint(option, index)).expandedTo(widget);
    }
    // The designed widths assume short values in a small font: "-18.7 dB" in the style's font with its padding
    // needs more than the gain column's, and was cut to "-18.7 ..." where a table gives each column its needs.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), opt.widget).expandedTo(designed);
    if (mChoiceCellsFitTheirEditor && index.data(EditorKindRole).toString() == QLatin1String("valuelist")) {
        // A choice opens as a combo box whose arrow stands beside the text: in a column as wide as
        // "High Pass 12" the box grew over the next cell.
        size.setWidth(qMax(size.width(), choiceEditorWidth(index) + besideTheText(opt)));
    }
    return size;
}

int EqTableDelegate::choiceEditorWidth(const QModelIndex &index) const
{
    // Made alike in the viewport, for its style sheets, and let go: it shows the cell's text as the editor does.
    QComboBox probe(mView->viewport());
    probe.setFrame(false);
    probe.addItem(index.data(Qt::DisplayRole).toString());
    return widthShowingItsText(&probe);
}

QWidget *EqTableDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                       const QModelIndex &index) const
{
    const QString kind = index.data(EditorKindRole).toString();
    if (kind == QLatin1String("valuelist")) {
        auto *combo = new QComboBox(parent);
        combo->setFrame(false);
        const QStringList texts = index.data(ValueListRole).toStringList();
        const QVariantList values = index.data(ValueListDataRole).toList();
        for (int i = 0; i < texts.size(); ++i)
            combo->addItem(texts.at(i), values.value(i));
        combo->view()->viewport()->installEventFilter(new PopupPressWatcher(combo));
        // Giving up the focus lets the view commit the choice and close the editor.
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), combo, [combo] {
            if (combo->property(ByView).toBool())
                combo->clearFocus();
        });
        return combo;
    }
    if (kind == QLatin1String("scalar")) {
        const double resolution = index.data(StepRole).toDouble();
        const QString unit = index.data(UnitSuffixRole).toString();
        QDoubleSpinBox *box = FancyTableDelegate::createScalarEditor(parent, index.data(MinimumRole).toDouble(),
                                                                     index.data(MaximumRole).toDouble(),
                                                                     resolution, unit);
        if (auto *frequency = qobject_cast<FrequencyDoubleSpinBox *>(box))
            frequency->setKiloWhileEditing(FrequencyDoubleSpinBox::cellShowsKilo(index));
        // The number without unit is the filter's Q, kept finer than 0.01.
        if (unit.trimmed().isEmpty())
            takeQualityToItsStep(box, index);
        return box;
    }
    if (kind == QLatin1String("button"))
        return nullptr;
    qWarning() << "No editor implemented for type" << kind << "in EqTableDelegate!";
    return nullptr;
}

void EqTableDelegate::takeQualityToItsStep(QDoubleSpinBox *box, const QModelIndex &cell)
{
    box->setDecimals(std::max(box->decimals(), decimalsForStep(cell.data(StepRole).toDouble())));
}

void EqTableDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    auto *box = qobject_cast<QAbstractSpinBox *>(editor);
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!box && !combo)
        return;
    const bool placedBefore = editor->property(CellGeometry).isValid();
    editor->setProperty(CellGeometry, editor->geometry());
    if (!placedBefore) {
        // Beside the widest value of the range (what the box's size hint holds), the arrows and the frame took
        // the room of the value in a cell sized for what it shows, and pushed the box over the next cell: the
        // keys and the wheel still step the value without them.
        if (box && box->sizeHint().width() > editor->width()) {
            box->setButtonSymbols(QAbstractSpinBox::NoButtons);
            box->setFrame(false);
        }
        if (auto *field = box ? box->findChild<QLineEdit *>() : nullptr)
            connect(field, &QLineEdit::textChanged, box, [box] { fitToItsText(box); });
        else if (combo)
            connect(combo, &QComboBox::currentTextChanged, combo, [combo] { fitToItsText(combo); });
    }
    fitToItsText(editor);
}

void EqTableDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        combo->setCurrentText(index.data(Qt::DisplayRole).toString());
    else
        QStyledItemDelegate::setEditorData(editor, index);
    editor->setProperty(Uninitialized, false);
    // A number box fills its field with its signals blocked: the value it opens on is measured here.
    if (editor->property(CellGeometry).isValid())
        fitToItsText(editor);
}

void EqTableDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        model->setData(index, combo->currentData(Qt::UserRole), Qt::EditRole);
        return;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(editor)) {
        if (!button->property(JustClicked).toBool())
            return;
        button->setProperty(JustClicked, false);
        if (isRemoveCell(index)) {
            model->removeRow(index.row(), QModelIndex());
            return;
        }
        if (button->isChecked() != index.data(Qt::DisplayRole).toBool())
            model->setData(index, button->isChecked(), Qt::EditRole);
        return;
    }
    // Tab commits before the box has read its text, which it does on Return or when it loses the focus: the
    // value typed would be lost for the one the cell opened on.
    if (auto *box = qobject_cast<QAbstractSpinBox *>(editor))
        box->interpretText();
    QStyledItemDelegate::setModelData(editor, model, index);
}

bool EqTableDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &,
                                  const QModelIndex &)
{
    // A right press neither starts an edit nor changes the selection.
    if (event->type() == QEvent::MouseButtonPress)
        return static_cast<QMouseEvent *>(event)->button() == Qt::RightButton;
    return false;
}

QWidget *EqTableDelegate::indexWidgetOf(const QModelIndex &index) const
{
    QWidget *widget = mView->indexWidget(index);
    if (!widget) {
        widget = createIndexWidget(index);
        mView->setIndexWidget(index, widget);
    }
    return widget;
}

QSize EqTableDelegate::indexWidgetSizeHint(const QModelIndex &index) const
{
    if (const QWidget *widget = mView->indexWidget(index))
        return widget->sizeHint();
    // Asked before the view has shown the cell: one made alike in the viewport, for its style, and let go. Made
    // the cell's own here, it would be shown while the view lays out and take the selection's clicks.
    std::unique_ptr<QWidget> probe(createIndexWidget(index));
    probe->setParent(mView->viewport());
    probe->ensurePolished();
    return probe->sizeHint();
}

QWidget *EqTableDelegate::createIndexWidget(const QModelIndex &index) const
{
    if (isRemoveCell(index)) {
        auto *button = new QPushButton;
        // Without an installed icon factory the button stays plain.
        GlobalStyleParams *params = GlobalStyleParams::instance();
        if (params && params->iconProvider())
            button->setIcon(params->icon(QStringLiteral("circle-remove"), 3));
        connect(button, &QPushButton::clicked, this, &EqTableDelegate::onIndexWidgetClicked);
        return button;
    }
    auto *check = new QCheckBox;
    connect(check, &QCheckBox::toggled, this, &EqTableDelegate::onIndexWidgetClicked);
    return check;
}

void EqTableDelegate::onIndexWidgetClicked()
{
    auto *widget = qobject_cast<QWidget *>(sender());
    if (!widget || widget->property(Uninitialized).toBool())
        return;
    widget->setProperty(JustClicked, true);
    Q_EMIT commitData(widget);
}

} // namespace Tebik
