#include "textfit.h"

#include "contrast.h"

#include "tebik/widgets/style/uiscale.h"
#include "tebik/widgets/tables/richtextdelegate.h"
#include "tebik/widgets/tables/twolineitemdelegate.h"
#include "tebik/widgets/windowgeometry.h"

#include <QAbstractButton>
#include <QAction>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QItemDelegate>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextItem>
#include <QToolButton>
#include <QTreeView>
#include <QtMath>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>

#include <cmath>
#include <limits>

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
 * Whether \a widget shows in \a judged: the window or a page of it judged on
 * its own, the widget itself or one under it in the same window (not in a
 * window of its own, which is judged by itself).
 */
bool liesIn(const QWidget *widget, const QWidget *judged)
{
    return widget == judged || judged->isAncestorOf(widget);
}

bool isShown(const QWidget *widget, const QWidget *window)
{
    return liesIn(widget, window) && widget->isVisible() && !shownPart(widget).isEmpty();
}

//! The scroll area whose viewport \a widget is, or null.
const QAbstractScrollArea *viewportOf(const QWidget *widget)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
    return area && area->viewport() == widget ? area : nullptr;
}

bool scrolls(const QScrollBar *bar)
{
    return bar->maximum() > bar->minimum();
}

/*!
 * The part of a widget its ancestors up to the window leave for it to show,
 * in its own coordinates, and the ancestor that bounds it on each side (null
 * where the widget's own edge does). Inside a scroll area that scrolls one
 * way, nothing cuts it that way: the user brings the rest into view, and
 * where it lies beyond the area says nothing of what the window shows.
 */
struct Visible
{
    QRect rect;
    const QWidget *left = nullptr;
    const QWidget *top = nullptr;
    const QWidget *right = nullptr;
    const QWidget *bottom = nullptr;

    bool cut() const { return left || top || right || bottom; }
};

Visible visiblePart(const QWidget *widget)
{
    Visible visible;
    visible.rect = widget->rect();
    QPoint offset(0, 0);
    bool acrossScrolls = false;
    bool downScrolls = false;
    for (const QWidget *w = widget; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        offset += w->pos();
        const QWidget *parent = w->parentWidget();
        const QRect room = parent->rect().translated(-offset);
        const QAbstractScrollArea *area = viewportOf(parent);
        acrossScrolls = acrossScrolls || (area && scrolls(area->horizontalScrollBar()));
        downScrolls = downScrolls || (area && scrolls(area->verticalScrollBar()));
        // The viewport is the scroll area's inside: the area is what the user sees cut.
        const QWidget *cutter = area ? area : parent;
        QRect &r = visible.rect;
        if (!acrossScrolls && room.left() > r.left()) {
            r.setLeft(room.left());
            visible.left = cutter;
        }
        if (!acrossScrolls && room.right() < r.right()) {
            r.setRight(room.right());
            visible.right = cutter;
        }
        if (!downScrolls && room.top() > r.top()) {
            r.setTop(room.top());
            visible.top = cutter;
        }
        if (!downScrolls && room.bottom() < r.bottom()) {
            r.setBottom(room.bottom());
            visible.bottom = cutter;
        }
    }
    return visible;
}

/*!
 * A paint device that keeps the texts and pixmaps painted on it and nothing
 * else, with the resolution of the widget it stands in for, so that fonts
 * measure as they do on the screen.
 */
class Recorder : public QPaintDevice
{
public:
    explicit Recorder(const QWidget *original)
        : mOriginal(original)
        , mEngine(this)
    {
    }
    ~Recorder() override = default;

    QPaintEngine *paintEngine() const override { return const_cast<Engine *>(&mEngine); }
    const Painted &painted() const { return mPainted; }
    //! The widget that painted each text, as a PaintTracker told.
    const QList<QWidget *> &textPainters() const { return mTextPainters; }
    void setPainting(QWidget *widget) { mPainting = widget; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return mOriginal->width();
        case PdmHeight:
            return mOriginal->height();
        case PdmWidthMM:
            return mOriginal->widthMM();
        case PdmHeightMM:
            return mOriginal->heightMM();
        case PdmNumColors:
            return mOriginal->colorCount();
        case PdmDepth:
            return mOriginal->depth();
        case PdmDpiX:
            return mOriginal->logicalDpiX();
        case PdmDpiY:
            return mOriginal->logicalDpiY();
        case PdmPhysicalDpiX:
            return mOriginal->physicalDpiX();
        case PdmPhysicalDpiY:
            return mOriginal->physicalDpiY();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(Recorder *device)
            : QPaintEngine(QPaintEngine::AllFeatures)
            , mDevice(device)
        {
        }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &target, const QPixmap &, const QRectF &) override
        {
            record(mDevice->mPainted.pixmaps, QString(), target);
        }
        void drawImage(const QRectF &target, const QImage &, const QRectF &, Qt::ImageConversionFlags) override
        {
            record(mDevice->mPainted.pixmaps, QString(), target);
        }
        // Tiles fill a background: no icon.
        void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &at, const QTextItem &item) override
        {
            const QString text = item.text();
            if (text.trimmed().isEmpty())
                return;
            // The ink, not the line: a label may reach into the room of a descender it does not have. Upwards
            // and downwards the glyphs' tight bounds; sideways the advance the layout placed them by, less the
            // bearings of the first and the last glyph (the tight bounds of a string add up unhinted widths and
            // reach several pixels past what the screen shows).
            const QFontMetricsF metrics(item.font());
            const QRectF tight = metrics.tightBoundingRect(text);
            const double left = metrics.leftBearing(text.front());
            const double right = metrics.horizontalAdvance(text) - metrics.rightBearing(text.back());
            const QRectF ink(QPointF(at.x() + left, at.y() + tight.top()),
                             QPointF(at.x() + right, at.y() + tight.bottom()));
            record(mDevice->mPainted.texts, text, ink, item.font());
            mDevice->mTextPainters << mDevice->mPainting;
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        void record(QList<PaintedItem> &into, const QString &text, const QRectF &rect, const QFont &font = QFont())
        {
            // A text laid out in a rectangle it does not fit is clipped to it.
            const bool clipped = painter()->hasClipping();
            const QRectF clip = clipped ? painter()->clipBoundingRect() : QRectF();
            QRectF shown = clipped ? rect & clip : rect;
            if (clipped) {
                // The clip's bounding rectangle bounds its path as it was set, which may reach well past what it
                // lets through: a line edit draws its text around the selection, and again in the selection's
                // colours within it.
                QRectF inParts;
                for (const QRect &part : painter()->clipRegion())
                    if (const QRectF inPart = shown & QRectF(part); !inPart.isEmpty())
                        inParts = inParts.isEmpty() ? inPart : inParts | inPart;
                shown = inParts;
            }
            const QTransform &transform = state->transform();
            // A translucent painter lets what lies below show through the text.
            QColor colour = state->pen().color();
            colour.setAlphaF(colour.alphaF() * state->opacity());
            into << PaintedItem{text, transform.mapRect(rect), transform.mapRect(shown),
                                clipped ? transform.mapRect(clip) : QRectF(), colour, font};
        }

        Recorder *mDevice;
    };

    const QWidget *mOriginal;
    Engine mEngine;
    Painted mPainted;
    QWidget *mPainting = nullptr;
    QList<QWidget *> mTextPainters;
};

/*!
 * Tells a recorder which widget paints: a window painted with its children
 * sends each widget its paint event before the widget paints.
 */
class PaintTracker : public QObject
{
public:
    explicit PaintTracker(Recorder *recorder)
        : mRecorder(recorder)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PaintTracker() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            mRecorder->setPainting(static_cast<QWidget *>(watched));
        return false;
    }

private:
    Recorder *mRecorder;
};

//! How much of the interval [from, to] lies in [roomFrom, roomTo].
double overlap(double from, double to, double roomFrom, double roomTo)
{
    return qMax(0.0, qMin(to, roomTo) - qMax(from, roomFrom));
}

//! Where a painted item may show: within its clip and the widget.
QRectF roomOf(const PaintedItem &item, const QRectF &bounds)
{
    if (item.clip.isNull())
        return bounds;
    // An empty intersection keeps its edges crossed, so that nothing overlaps it on either axis.
    return QRectF(QPointF(qMax(item.clip.left(), bounds.left()), qMax(item.clip.top(), bounds.top())),
                  QPointF(qMin(item.clip.right(), bounds.right()), qMin(item.clip.bottom(), bounds.bottom())));
}

double shownWidth(const PaintedItem &item, const QRectF &room)
{
    return overlap(item.rect.left(), item.rect.right(), room.left(), room.right());
}

double shownHeight(const PaintedItem &item, const QRectF &room)
{
    return overlap(item.rect.top(), item.rect.bottom(), room.top(), room.bottom());
}

//! The kind of a problem, with the ancestor that cuts it off where one does: " (height, cut by ...)".
QString kindOf(const QString &kind, const QWidget *cutter)
{
    QStringList parts;
    if (!kind.isEmpty())
        parts << kind;
    if (cutter)
        parts << QStringLiteral("cut by ") + name(cutter);
    return parts.isEmpty() ? QString() : QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

/*!
 * The ancestor that cuts \a item off across (\a across) or down, on the side
 * where it is cut most; null where the widget itself or its painter's clip
 * does.
 */
const QWidget *cutterOf(const PaintedItem &item, const Visible &visible, bool across)
{
    const QRectF bounds(visible.rect);
    const QRectF room = roomOf(item, bounds);
    const double before = across ? room.left() - item.rect.left() : room.top() - item.rect.top();
    const double after = across ? item.rect.right() - room.right() : item.rect.bottom() - room.bottom();
    // Where the clip lies within what the ancestors leave, the widget cut its content itself.
    if (before >= after)
        return across ? (room.left() <= bounds.left() ? visible.left : nullptr)
                      : (room.top() <= bounds.top() ? visible.top : nullptr);
    return across ? (room.right() >= bounds.right() ? visible.right : nullptr)
                  : (room.bottom() >= bounds.bottom() ? visible.bottom : nullptr);
}

//! Which of a painted widget's texts are judged, and in which widget's name.
struct PaintedJudgement
{
    QString text;
    //! The widget cuts its text on purpose: only its icons are judged.
    bool textExcused = false;
    //! Its texts judged in height only, its pixmaps not at all: a number or choice box is measured across by
    //! its text's advance in its field.
    bool heightOnly = false;
    QIcon icon;
    QSize iconSize;
    //! The widget the problems name; the painted one where null (a number box for its line edit).
    const QWidget *named = nullptr;
};

/*!
 * What \a widget paints, measured against what it and its ancestors leave
 * for it: a text is cut in width where one of its items is (the one cut
 * most is reported), in height where its lines together are; an icon
 * either way.
 */
void checkPainted(QWidget *widget, const PaintedJudgement &judgement, int slack, QList<Clipped> &out)
{
    const Painted painted = paintedBy(widget);
    const Visible visible = visiblePart(widget);
    const QRectF bounds(visible.rect);
    const QRectF own(widget->rect());
    const QString named = name(judgement.named ? judgement.named : widget);
    const QString &text = judgement.text;
    if (!judgement.textExcused) {
        const PaintedItem *widest = nullptr;
        const PaintedItem *tallest = nullptr;
        double widestCut = slack;
        double tallestCut = slack;
        double top = 0, bottom = 0, shownTop = 0, shownBottom = 0;
        bool any = false, anyShown = false;
        for (const PaintedItem &item : painted.texts) {
            const QRectF room = roomOf(item, bounds);
            // A glyph's fringe may touch the pixel beyond either edge.
            const double cutWidth = qMax(room.left() - item.rect.left(), item.rect.right() - room.right());
            if (cutWidth > widestCut && !judgement.heightOnly) {
                widestCut = cutWidth;
                widest = &item;
            }
            const double inHeight = shownHeight(item, room);
            const double cutHeight = qMax(room.top() - item.rect.top(), item.rect.bottom() - room.bottom());
            if (cutHeight > tallestCut) {
                tallestCut = cutHeight;
                tallest = &item;
            }
            top = any ? qMin(top, item.rect.top()) : item.rect.top();
            bottom = any ? qMax(bottom, item.rect.bottom()) : item.rect.bottom();
            any = true;
            if (inHeight > 0) {
                const double from = qMax(item.rect.top(), room.top());
                shownTop = anyShown ? qMin(shownTop, from) : from;
                shownBottom = anyShown ? qMax(shownBottom, from + inHeight) : from + inHeight;
                anyShown = true;
            }
        }
        if (widest)
            out.append({named + kindOf(QString(), cutterOf(*widest, visible, true)), text,
                        qCeil(widest->rect.width()), qFloor(shownWidth(*widest, roomOf(*widest, bounds)))});
        if (tallest)
            out.append({named + kindOf(QStringLiteral("height"), cutterOf(*tallest, visible, false)), text,
                        qCeil(bottom - top), anyShown ? qFloor(shownBottom - shownTop) : 0});
    }
    // A box's drop-down arrow and buttons go with its field, which is judged in width already.
    if (judgement.heightOnly)
        return;
    const QString iconOf = text.isEmpty() ? widget->toolTip() : text;
    // An icon placed beyond what the widget shows of it; a pixmap as large as the widget is its frame or
    // background, as some styles cache them.
    for (const PaintedItem &item : painted.pixmaps) {
        if (item.rect.contains(own))
            continue;
        const QRectF room = roomOf(item, bounds);
        const double inWidth = shownWidth(item, room);
        const double inHeight = shownHeight(item, room);
        if (item.rect.width() - inWidth > slack)
            out.append({named + kindOf(QStringLiteral("icon"), cutterOf(item, visible, true)), iconOf,
                        qCeil(item.rect.width()), qFloor(inWidth)});
        else if (item.rect.height() - inHeight > slack)
            out.append({named + kindOf(QStringLiteral("icon, height"), cutterOf(item, visible, false)), iconOf,
                        qCeil(item.rect.height()), qFloor(inHeight)});
    }
    // A style shrinks an icon to the room it has: one drawn smaller than it is at its size lacked room, on the
    // side where the widget kept the least around it.
    const QIcon &icon = judgement.icon;
    if (icon.isNull())
        return;
    const QSize full = icon.actualSize(judgement.iconSize);
    const PaintedItem *drawn = paintedIcon(painted, own);
    const QSizeF shown = drawn ? drawn->rect.size() : QSizeF(0, 0);
    if (shown.width() >= full.width() - slack && shown.height() >= full.height() - slack)
        return;
    if (own.width() - shown.width() <= own.height() - shown.height())
        out.append({named + QStringLiteral(" (icon)"), iconOf, full.width(), qFloor(shown.width())});
    else
        out.append({named + QStringLiteral(" (icon, height)"), iconOf, full.height(), qFloor(shown.height())});
}

/*!
 * A plain label or button given at least the size its style asks for
 * holds its text and icon: the style measures them with the padding and
 * border it paints them in. Painting it, which has Qt bring the whole
 * window to its final geometry first, would say nothing new. Subclasses
 * may answer for a size hint what they like, and are painted.
 */
bool holdsItsContent(const QWidget *widget)
{
    const QMetaObject *kind = widget->metaObject();
    if (kind != &QLabel::staticMetaObject && kind != &QPushButton::staticMetaObject
        && kind != &QToolButton::staticMetaObject && kind != &QCheckBox::staticMetaObject
        && kind != &QRadioButton::staticMetaObject)
        return false;
    // Whatever it holds, an ancestor may cut it off.
    if (visiblePart(widget).cut())
        return false;
    if (auto *label = qobject_cast<const QLabel *>(widget); label && label->wordWrap())
        return widget->width() >= widget->minimumSizeHint().width()
               && widget->height() >= widget->heightForWidth(widget->width());
    const QSize hint = widget->sizeHint();
    return widget->width() >= hint.width() && widget->height() >= hint.height();
}

/*!
 * An EQ plot's band marker lies centred on its band's point, as the point
 * lies: at the end of an axis the canvas cuts it as it cuts the curve.
 */
bool marksAPoint(const QWidget *widget)
{
    return widget->inherits("Tebik::EqMarker");
}

bool inStatusBar(const QWidget *widget)
{
    for (const QWidget *up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
        if (qobject_cast<const QStatusBar *>(up))
            return true;
    return false;
}

void checkLabel(QLabel *label, int slack, QList<Clipped> &out)
{
    const QString text = label->text();
    // A status line is read in passing, where nobody hovers for a tool tip: it must read whole.
    if (inStatusBar(label) && cutOnPurpose(text, label->toolTip())) {
        out.append({name(label) + QStringLiteral(" (status line cut short)"), label->toolTip(),
                    label->fontMetrics().horizontalAdvance(label->toolTip()), label->width()});
        return;
    }
    if ((text.isEmpty() && label->pixmap(Qt::ReturnByValue).isNull()) || holdsItsContent(label))
        return;
    PaintedJudgement judgement;
    judgement.text = text;
    judgement.textExcused = cutOnPurpose(text, label->toolTip());
    checkPainted(label, judgement, slack, out);
}

void checkButton(QAbstractButton *button, int slack, QList<Clipped> &out)
{
    const QString text = shownButtonText(button->text());
    if ((text.isEmpty() && button->icon().isNull()) || holdsItsContent(button))
        return;
    PaintedJudgement judgement;
    judgement.text = text;
    judgement.textExcused = cutOnPurpose(text, button->toolTip());
    // A tool button that shows its text alone paints no icon.
    judgement.icon = button->icon();
    if (auto *tool = qobject_cast<QToolButton *>(button); tool && tool->toolButtonStyle() == Qt::ToolButtonTextOnly)
        judgement.icon = QIcon();
    judgement.iconSize = button->iconSize();
    checkPainted(button, judgement, slack, out);
}

/*!
 * A field's text measured across against the part of \a field (in
 * \a widget's coordinates) that the widget's ancestors leave: \a needed
 * against that width, named after \a named.
 */
void checkFieldWidth(const QWidget *widget, const QWidget *named, const QRect &field, const QString &text,
                     int needed, int slack, bool excused, QList<Clipped> &out)
{
    const Visible visible = visiblePart(widget);
    const QRect shown = field & visible.rect;
    const int room = shown.isEmpty() ? 0 : shown.width();
    if (needed <= room + slack)
        return;
    const QWidget *cutter = nullptr;
    if (room < field.width())
        cutter = field.right() > visible.rect.right() ? visible.right : visible.left;
    // A tool tip tells what the box cannot show itself, not what an ancestor hides.
    if (excused && !cutter)
        return;
    out.append({name(named) + kindOf(QString(), cutter), text, needed, room});
}

//! A number box must show its whole number: "9.9" for -9.9 is a wrong value, not a cut one.
void checkSpinBox(QAbstractSpinBox *box, int slack, QList<Clipped> &out)
{
    QLineEdit *edit = box->findChild<QLineEdit *>();
    if (!edit || edit->text().isEmpty())
        return;
    // QLineEdit keeps two pixels on either side of its text.
    const QRect field = edit->contentsRect().marginsRemoved(edit->textMargins()).adjusted(2, 0, -2, 0);
    checkFieldWidth(edit, box, field, edit->text(), edit->fontMetrics().horizontalAdvance(edit->text()), slack,
                    false, out);
    PaintedJudgement judgement;
    judgement.text = edit->text();
    judgement.heightOnly = true;
    judgement.named = box;
    checkPainted(edit, judgement, slack, out);
}

void checkComboBox(QComboBox *combo, int slack, QList<Clipped> &out)
{
    if (combo->currentText().isEmpty())
        return;
    PaintedJudgement judgement;
    judgement.text = combo->currentText();
    judgement.heightOnly = true;
    if (QLineEdit *edit = combo->lineEdit()) {
        // An editable box scrolls its text as a line edit does.
        judgement.named = combo;
        checkPainted(edit, judgement, slack, out);
        return;
    }
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.currentText = combo->currentText();
    option.currentIcon = combo->itemIcon(combo->currentIndex());
    option.iconSize = combo->iconSize();
    QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    if (!option.currentIcon.isNull())
        field.setLeft(field.left() + option.iconSize.width() + 4);
    checkFieldWidth(combo, combo, field, combo->currentText(), combo->fontMetrics().horizontalAdvance(combo->currentText()),
                    slack, combo->toolTip().contains(combo->currentText()), out);
    checkPainted(combo, judgement, slack, out);
}

/*!
 * A line edit nobody types in shows the start of its text. Given a text
 * longer than its field, a line edit scrolls to the end (its cursor goes
 * there), so "CusCon 2026-12-30T23:26:38" read "sCon 2026-12-30T23:26:38":
 * the start tells names apart, the end is what a user types at.
 */
void checkLineEdit(QLineEdit *edit, int slack, QList<Clipped> &out)
{
    // A cell's open editor is typed in, wherever the focus is.
    if (edit->hasFocus() || edit->echoMode() != QLineEdit::Normal || edit->displayText().isEmpty()
        || qobject_cast<const QAbstractSpinBox *>(edit->parentWidget()) || viewportOf(edit->parentWidget()))
        return;
    // QLineEdit keeps two pixels on either side of its text.
    const QRect field = edit->contentsRect().marginsRemoved(edit->textMargins()).adjusted(2, 0, -2, 0);
    if (edit->fontMetrics().horizontalAdvance(edit->displayText()) <= field.width() + slack)
        return;
    // The line edit scrolls its text as it paints: painted once, it shows what the window shows.
    QImage painted(edit->size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    edit->render(&painted);
    if (edit->cursorPositionAt(QPoint(field.left() + slack, field.center().y())) == 0)
        return;
    auto *combo = qobject_cast<QComboBox *>(edit->parentWidget());
    const QWidget *named = combo && combo->lineEdit() == edit ? static_cast<QWidget *>(combo) : edit;
    out.append({name(named) + QStringLiteral(" (start cut)"), edit->displayText(),
                edit->fontMetrics().horizontalAdvance(edit->displayText()), field.width()});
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

/*!
 * How much of the interval [\a from, \a to) across \a view's viewport the
 * view shows: all of it where the user can scroll sideways to the rest, else
 * what lies in the viewport. \a cutter becomes the view where that is less.
 */
int shownAcross(const QAbstractItemView *view, int from, int to, const QWidget *&cutter)
{
    const QScrollBar *across = view->horizontalScrollBar();
    // A bar the view keeps hidden scrolls nothing a user can reach.
    if (scrolls(across) && across->isVisible())
        return qMax(0, to - from);
    const QRect viewport = view->viewport()->rect();
    const int inside = qMax(0, qMin(to, viewport.right() + 1) - qMax(from, viewport.left()));
    if (inside < to - from)
        cutter = view;
    return inside;
}

/*!
 * A widget in a cell (a check box, a remove button, an icon) is cut where
 * its cell, or the viewport across what the user cannot scroll, leaves it
 * less than its size hint: it shows a piece of its frame, its indicator or
 * its icon. The view places it on its cell, and no ancestor widget of it
 * says so.
 */
void checkCellWidget(QAbstractItemView *view, const QModelIndex &index, const QWidget *widget, int slack,
                     QList<Clipped> &out)
{
    // A field's size hint is its widest value's; what it shows is judged in its field (an editor open on a cell).
    if (!widget->isVisible() || qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QComboBox *>(widget))
        return;
    const QRect cell = view->visualRect(index);
    const QRect geometry = widget->geometry();
    const QWidget *cutter = nullptr;
    const int shown = shownAcross(view, qMax(geometry.left(), cell.left()), qMin(geometry.right(), cell.right()) + 1,
                                  cutter);
    const int needed = widget->sizeHint().width();
    if (shown + slack >= needed)
        return;
    QString text;
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        text = shownButtonText(button->text());
    if (text.isEmpty())
        text = widget->toolTip();
    QString kind = name(widget);
    if (cutter)
        kind += QStringLiteral(", cut by ") + name(cutter);
    out.append({name(view) + QStringLiteral(" cell %1,%2 (%3)").arg(index.row()).arg(index.column()).arg(kind), text,
                needed, shown});
}

/*!
 * What a view paints in its cells: a text it shortens with an ellipsis is
 * cut whatever the model and the view's font say it needs (a style sheet's
 * padding and font, a delegate's own margins, a size hint the model fixes
 * the column by), unless the cell's tool tip holds the whole text. Cells
 * in \a reported are found cut already.
 */
void checkPaintedCells(QAbstractItemView *view, const QRect &shown, QSet<QModelIndex> &reported,
                       bool toolTipsExcuse, QList<Clipped> &out)
{
    for (const PaintedItem &item : paintedBy(view->viewport()).texts) {
        if (!item.text.contains(ellipsis) || item.shown.isEmpty())
            continue;
        const QModelIndex index = view->indexAt(item.rect.center().toPoint());
        if (!index.isValid() || reported.contains(index) || view->indexWidget(index))
            continue;
        const QRect cell = view->visualRect(index);
        if (!shown.intersects(cell))
            continue;
        QString whole = index.data(Qt::DisplayRole).toString();
        if (auto *delegate = qobject_cast<const QStyledItemDelegate *>(view->itemDelegate(index)))
            whole = delegate->displayText(index.data(Qt::DisplayRole), view->locale());
        // The model's own ellipsis, painted as it is.
        if (whole.contains(item.text))
            continue;
        if (toolTipsExcuse && cutOnPurpose(item.text, index.data(Qt::ToolTipRole).toString()))
            continue;
        reported.insert(index);
        out.append({name(view) + QStringLiteral(" cell %1,%2 (painted cut)").arg(index.row()).arg(index.column()),
                    item.text, 0, 0,
                    QStringLiteral("stands for \"%1\" in a cell of %2 px").arg(whole).arg(cell.width())});
    }
}

/*!
 * The cells of a view: each text measured against its cell in the view's
 * font, each as the view paints it, and each cell's widget against its
 * cell.
 */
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
    QSet<QModelIndex> reported;
    for (const QModelIndex &index : shownIndexes(view)) {
        const QRect cell = view->visualRect(index);
        if (cell.isEmpty() || !shown.intersects(cell))
            continue;
        if (const QWidget *widget = view->indexWidget(index)) {
            checkCellWidget(view, index, widget, slack, out);
            continue;
        }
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
        const bool excused = toolTipsExcuse && !tip.isEmpty() && tip.contains(text);
        const QVariant fontValue = index.data(Qt::FontRole);
        const QFont font = fontValue.isValid() ? qvariant_cast<QFont>(fontValue).resolve(view->font()) : view->font();
        int needed = plainWidth(QFontMetrics(font), text) + 2 * textMargin;
        if (index.data(Qt::DecorationRole).isValid())
            needed += decorationSize.width() + 2 * textMargin;
        if (index.data(Qt::CheckStateRole).isValid())
            needed += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, view) + 2 * textMargin;
        if (const auto *rich = qobject_cast<const Tebik::RichTextDelegate *>(view->itemDelegate(index))) {
            // A rich-text cell lays its markup out as a document, a line for each break, and paints it unwrapped:
            // its widest line counts, as the delegate measures it with all the room it could want.
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.font = font;
            option.rect.setWidth(QWIDGETSIZE_MAX);
            needed = rich->sizeHint(option, index).width();
        }
        if (qobject_cast<const Tebik::TwoLineItemDelegate *>(view->itemDelegate(index))) {
            // Two-line cells draw their lines (the display text's two lines) indented and never elide them.
            needed = qMax(needed, Tebik::UiScale::px(16) + plainWidth(QFontMetrics(font), text) + Tebik::UiScale::px(5));
        }
        const QWidget *cutter = nullptr;
        const int available = shownAcross(view, cell.left(), cell.right() + 1, cutter);
        // A tool tip tells what the cell cannot show itself, not what the viewport hides.
        if (needed <= available + slack || (excused && !cutter))
            continue;
        if (wraps(view) && !cutter) {
            // A wrapping view shows the text on several lines when the row is high enough.
            const int textRoom = cell.width() - (needed - plainWidth(QFontMetrics(font), text));
            const QRect wrapped = QFontMetrics(font).boundingRect(QRect(0, 0, textRoom, 100000),
                                                                  Qt::TextWordWrap, text);
            if (wrapped.width() <= textRoom + slack && wrapped.height() <= cell.height() - 4)
                continue;
        }
        reported.insert(index);
        out.append({where + kindOf(QString(), cutter), text, needed, available});
    }
    checkPaintedCells(view, shown, reported, toolTipsExcuse, out);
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

//! An item view's rows: how many, how many lie whole in its viewport, and their heights.
struct Rows
{
    int count = 0;
    int whole = 0;
    //! The heights of the first rows, as many as a view is asked to show.
    QList<int> firstHeights;
    //! Where the last row ends in the viewport; -1 while the rows do not all fit.
    int usedHeight = -1;
};

//! How many rows a view should show whole: all of a short list, four of a long one meant to scroll.
constexpr int shortList = 8;
constexpr int scrolledList = 4;

bool wholeIn(int top, int height, int viewportHeight)
{
    return top >= 0 && top + height <= viewportHeight;
}

/*!
 * The rows of a table, a list in list mode flowing down, or a tree; false
 * for other views (headers, icon grids), which are not judged.
 */
bool rowsOf(const QAbstractItemView *view, Rows &rows)
{
    const QAbstractItemModel *model = view->model();
    if (!model || qobject_cast<const QHeaderView *>(view))
        return false;
    const int viewportHeight = view->viewport()->height();
    const bool fits = view->verticalScrollBar()->maximum() == 0;
    // Rows lie in order from the top: past the viewport and the first rows' heights, they are only counted
    // (measuring every row of a long tree costs a search each).
    int lastTop = std::numeric_limits<int>::min();
    const auto add = [&](const auto &rectOf) {
        ++rows.count;
        if (rows.firstHeights.size() > shortList && lastTop > viewportHeight)
            return;
        const QRect rect = rectOf();
        lastTop = rect.top();
        if (rows.firstHeights.size() <= shortList)
            rows.firstHeights << rect.height();
        if (wholeIn(rect.top(), rect.height(), viewportHeight))
            ++rows.whole;
        if (fits)
            rows.usedHeight = qMax(rows.usedHeight, rect.top() + rect.height());
    };
    const QModelIndex root = view->rootIndex();
    if (auto *table = qobject_cast<const QTableView *>(view)) {
        for (int row = 0; row < model->rowCount(root); ++row)
            if (!table->isRowHidden(row))
                add([&] { return QRect(0, table->rowViewportPosition(row), 1, table->rowHeight(row)); });
        return true;
    }
    if (auto *list = qobject_cast<const QListView *>(view)) {
        if (list->viewMode() != QListView::ListMode || list->flow() != QListView::TopToBottom || list->isWrapping())
            return false;
        for (int row = 0; row < model->rowCount(root); ++row)
            if (!list->isRowHidden(row))
                add([&] { return list->visualRect(model->index(row, list->modelColumn(), root)); });
        return true;
    }
    if (auto *tree = qobject_cast<const QTreeView *>(view)) {
        for (QModelIndex index = model->index(0, 0, root); index.isValid() && rows.count < 100000;
             index = tree->indexBelow(index))
            add([&] { return tree->visualRect(index); });
        return true;
    }
    return false;
}

//! Spare height somewhere in a window, and where.
struct Room
{
    int height = 0;
    QString where;
};

/*!
 * Spare height in and beside the widgets a view lies in: what a layout,
 * a label, another view or a scroll area holds but does not fill.
 */
class RoomSearch
{
public:
    QList<Room> rooms;

    //! The spare height of a widget beside the view, and of what it holds.
    void inWidget(QWidget *widget)
    {
        if (!widget->isVisible() || widget->isWindow())
            return;
        // Plots paint their whole area, whatever controls lie on them.
        if (widget->inherits("QwtPlot") || widget->inherits("QwtPlotCanvas"))
            return;
        if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            Rows rows;
            const int viewportHeight = view->viewport()->height();
            if (rowsOf(view, rows) && rows.count > 0 && rows.usedHeight >= 0) {
                const int empty = viewportHeight - rows.usedHeight;
                if (empty > 0 && 3 * empty >= viewportHeight)
                    add(empty, QStringLiteral("below the %1 rows of %2").arg(rows.count).arg(name(view)));
            }
            return;
        }
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            if (!label->text().isEmpty() && label->pixmap(Qt::ReturnByValue).isNull() && !label->hasScaledContents()) {
                const int needs =
                    label->hasHeightForWidth() ? label->heightForWidth(label->width()) : label->sizeHint().height();
                add(label->height() - needs, QStringLiteral("in %1 around its text").arg(name(label)));
            }
            return;
        }
        if (auto *scroll = qobject_cast<QScrollArea *>(widget)) {
            if (QWidget *content = scroll->widget()) {
                below(scroll, content);
                inWidget(content);
            }
            return;
        }
        if (qobject_cast<QAbstractScrollArea *>(widget))
            return;
        if (auto *tabs = qobject_cast<QTabWidget *>(widget)) {
            if (tabs->currentWidget())
                inWidget(tabs->currentWidget());
            return;
        }
        if (auto *splitter = qobject_cast<QSplitter *>(widget)) {
            for (int i = 0; i < splitter->count(); ++i)
                inWidget(splitter->widget(i));
            return;
        }
        if (QLayout *layout = widget->layout())
            inLayout(layout, nullptr, widget);
    }

    /*!
     * The spare height of a layout of \a owner: its vertical stretches, the
     * band its items leave empty above or below, and what its widgets other
     * than \a skip hold.
     */
    void inLayout(QLayout *layout, const QWidget *skip, const QWidget *owner)
    {
        int top = std::numeric_limits<int>::max();
        int bottom = std::numeric_limits<int>::min();
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (!item)
                continue;
            if (QSpacerItem *spacer = item->spacerItem()) {
                if (spacer->expandingDirections() & Qt::Vertical)
                    add(spacer->geometry().height(), QStringLiteral("in a stretch of %1").arg(name(owner)));
                continue;
            }
            if (item->isEmpty())
                continue;
            top = qMin(top, item->geometry().top());
            bottom = qMax(bottom, item->geometry().bottom());
            if (QLayout *inner = item->layout())
                inLayout(inner, skip, owner);
            else if (QWidget *widget = item->widget(); widget && widget != skip)
                inWidget(widget);
        }
        if (top > bottom)
            return;
        const QRect contents = layout->contentsRect();
        add(top - contents.top(), QStringLiteral("above the items of %1").arg(name(owner)));
        add(contents.bottom() - bottom, QStringLiteral("below the items of %1").arg(name(owner)));
    }

    //! What a scroll area's viewport holds below a content shorter than it.
    void below(QScrollArea *area, const QWidget *content)
    {
        add(area->viewport()->height() - content->height(), QStringLiteral("below the content of %1").arg(name(area)));
    }

    const Room *largest() const
    {
        const Room *found = nullptr;
        for (const Room &room : rooms)
            if (!found || room.height > found->height)
                found = &room;
        return found;
    }

private:
    void add(int height, const QString &where)
    {
        if (height > 0)
            rooms.append({height, where});
    }
};

void checkRows(QAbstractItemView *view, QWidget *window, QList<Clipped> &out)
{
    Rows rows;
    if (!rowsOf(view, rows) || rows.count == 0)
        return;
    const int wanted = rows.count <= shortList ? rows.count : scrolledList;
    if (rows.whole >= wanted)
        return;
    int needed = 0;
    for (int i = 0; i < wanted && i < rows.firstHeights.size(); ++i)
        needed += rows.firstHeights.at(i);
    const int viewportHeight = view->viewport()->height();
    const int rowHeight = rows.firstHeights.isEmpty() ? 0 : rows.firstHeights.first();
    const int missing = qMax(needed - viewportHeight, 1);

    // Up from the view to the window: the layouts it lies in, the panes beside it, the scroll areas around it.
    RoomSearch search;
    const QAbstractScrollArea *scrollingPage = nullptr;
    QWidget *child = view;
    for (QWidget *up = view->parentWidget(); up && child != window; child = up, up = up->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(up)) {
            if (child != area->viewport())
                continue;
            if (auto *scroll = qobject_cast<QScrollArea *>(area); scroll && scroll->widget())
                search.below(scroll, scroll->widget());
            if (!scrollingPage && area->verticalScrollBar()->maximum() > 0)
                scrollingPage = area;
        } else if (auto *splitter = qobject_cast<QSplitter *>(up)) {
            for (int i = 0; i < splitter->count(); ++i)
                if (splitter->widget(i) != child)
                    search.inWidget(splitter->widget(i));
        } else if (QLayout *layout = up->layout()) {
            search.inLayout(layout, child, up);
        }
    }
    const Room *largest = search.largest();
    QString room;
    if (scrollingPage)
        room = QStringLiteral("the page %1 around it scrolls").arg(name(scrollingPage));
    else if (largest && largest->height >= qMin(missing, 2 * rowHeight))
        room = QStringLiteral("%1 px %2").arg(largest->height).arg(largest->where);
    else
        return;
    out.append({name(view) + QStringLiteral(" (rows)"),
                QStringLiteral("%1 of %2 rows shown whole; room: %3").arg(rows.whole).arg(rows.count).arg(room), needed,
                viewportHeight});
}

/*!
 * A status bar paints its message from its left up to the first widget it
 * keeps shown beside it (a permanent widget, the size grip): past that the
 * message lies under that widget, or past the window's edge.
 */
void checkStatusBar(QStatusBar *bar, int slack, QList<Clipped> &out)
{
    if (bar->currentMessage().isEmpty())
        return;
    const Visible visible = visiblePart(bar);
    const bool leftToRight = bar->layoutDirection() == Qt::LeftToRight;
    QRect room = visible.rect;
    const QWidget *beside = nullptr;
    // While a message shows, the bar hides its other widgets.
    for (QWidget *child : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible() || child->isWindow())
            continue;
        const QRect at = child->geometry();
        if (leftToRight && at.left() <= room.right()) {
            room.setRight(at.left() - 1);
            beside = child;
        } else if (!leftToRight && at.right() >= room.left()) {
            room.setLeft(at.right() + 1);
            beside = child;
        }
    }
    for (const PaintedItem &item : paintedBy(bar).texts) {
        const double cut = qMax(room.left() - item.rect.left(), item.rect.right() - (room.right() + 1));
        if (cut <= slack)
            continue;
        const bool underWidget = leftToRight ? item.rect.right() > room.right() + 1 && room.right() < visible.rect.right()
                                             : item.rect.left() < room.left() && room.left() > visible.rect.left();
        const QWidget *cutter = leftToRight ? visible.right : visible.left;
        QString kind = QStringLiteral(" (message");
        if (underWidget && beside)
            kind += QStringLiteral(", under ") + name(beside);
        else if (cutter)
            kind += QStringLiteral(", cut by ") + name(cutter);
        out.append({name(bar) + kind + QLatin1Char(')'), bar->currentMessage(), qCeil(item.rect.width()),
                    qFloor(overlap(item.rect.left(), item.rect.right(), room.left(), room.right() + 1))});
    }
}

QColor blended(const QColor &top, double alpha, const QColor &below)
{
    const auto mix = [alpha](int a, int b) { return qRound(alpha * a + (1 - alpha) * b); };
    return QColor(mix(top.red(), below.red()), mix(top.green(), below.green()), mix(top.blue(), below.blue()));
}

/*!
 * A widget drawn through opacity effects (its own or its ancestors'): how
 * much of it shows, and the outermost widget so drawn, which lies
 * translucent over its parent.
 */
struct Translucency
{
    double opacity = 1;
    const QWidget *layer = nullptr;
};

Translucency translucencyOf(const QWidget *widget)
{
    Translucency translucency;
    for (const QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        auto *effect = qobject_cast<const QGraphicsOpacityEffect *>(w->graphicsEffect());
        if (effect && effect->isEnabled() && effect->opacity() < 1) {
            translucency.opacity *= effect->opacity();
            translucency.layer = w;
        }
    }
    return translucency;
}

/*!
 * Whether the text at \a at (in \a widget's coordinates) is a part of an
 * enabled widget that cannot be used: a row that cannot be chosen in an item
 * view (\a widget its viewport), a tab that cannot be opened, a menu that
 * cannot be opened. Its colour says nothing: a text drawn in the palette's
 * disabled colour on a part that can be used must read like any other.
 */
bool partCannotBeUsed(const QWidget *widget, const QPoint &at)
{
    if (auto *view = qobject_cast<const QAbstractItemView *>(viewportOf(widget))) {
        const QModelIndex index = view->indexAt(at);
        return index.isValid() && !(index.flags() & Qt::ItemIsEnabled);
    }
    if (auto *tabs = qobject_cast<const QTabBar *>(widget)) {
        const int tab = tabs->tabAt(at);
        return tab >= 0 && !tabs->isTabEnabled(tab);
    }
    if (auto *bar = qobject_cast<const QMenuBar *>(widget)) {
        const QAction *menu = bar->actionAt(at);
        return menu && !menu->isEnabled();
    }
    return false;
}

//! A text with the widget that painted it, in the widget's coordinates.
struct WidgetText
{
    QWidget *widget;
    PaintedItem item;
};

/*!
 * The texts the shown widgets of \a window paint. The window is painted
 * once with its children: painting each widget on its own has Qt bring the
 * whole window to its final geometry first, each time. What that leaves
 * out is asked for again: a plot's canvas paints the cache of its last
 * drawing, whose items (legends, markers, texts) draw again, and a widget
 * under an opacity effect is painted into a picture of its own first.
 */
QList<WidgetText> textsShownIn(QWidget *window)
{
    QList<WidgetText> texts;
    const auto add = [&texts](QWidget *widget, PaintedItem item, const QPointF &from) {
        item.rect.translate(-from);
        item.shown.translate(-from);
        if (!item.clip.isNull())
            item.clip.translate(-from);
        texts.append({widget, item});
    };
    Recorder recorder(window);
    {
        const PaintTracker tracker(&recorder);
        QPainter painter(&recorder);
        window->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    for (int i = 0; i < recorder.painted().texts.size(); ++i)
        if (QWidget *widget = recorder.textPainters().at(i))
            add(widget, recorder.painted().texts.at(i), widget->mapTo(window, QPoint(0, 0)));
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!isShown(widget, window))
            continue;
        auto *canvas = qobject_cast<QwtPlotCanvas *>(widget);
        if (canvas && canvas->plot()) {
            Recorder items(canvas);
            QPainter painter(&items);
            canvas->plot()->drawCanvas(&painter);
            painter.end();
            for (const PaintedItem &item : items.painted().texts)
                add(canvas, item, QPointF());
        } else if (translucencyOf(widget).layer) {
            // A widget painted on its own gets its own effect, which paints it into a picture again.
            QGraphicsEffect *effect = widget->graphicsEffect();
            const bool ownEffect = effect && effect->isEnabled();
            if (ownEffect)
                effect->setEnabled(false);
            for (const PaintedItem &item : paintedBy(widget).texts)
                add(widget, item, QPointF());
            if (ownEffect)
                effect->setEnabled(true);
        }
    }
    return texts;
}

} // namespace

/*!
 * What lies above \a widget where it shows, in the window's coordinates:
 * its children and the widgets stacked above it and above its ancestors.
 */
QRegion coveredPart(const QWidget *widget, const QWidget *window)
{
    QRegion covered;
    const auto cover = [&](const QWidget *child) {
        if (!child->isVisible() || child->isWindow())
            return;
        const QPoint at = child->parentWidget()->mapTo(window, child->pos());
        // A widget cut to a mask covers only what the mask lets through: a picker's readout is drawn in an
        // overlay as large as the canvas, masked to the readout.
        covered += child->mask().isEmpty() ? QRegion(QRect(at, child->size())) : child->mask().translated(at);
    };
    for (const QWidget *child : widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        cover(child);
    for (const QWidget *w = widget; w != window && w->parentWidget(); w = w->parentWidget()) {
        bool above = false;
        for (const QObject *sibling : w->parentWidget()->children()) {
            if (sibling == w)
                above = true;
            else if (above && sibling->isWidgetType())
                cover(static_cast<const QWidget *>(sibling));
        }
    }
    return covered;
}

namespace {

//! The colour counted most often (the lowest of equals, so that a draw is decided the same each time); invalid for none.
QColor mostCommon(const QHash<QRgb, int> &counts)
{
    QRgb most = 0;
    int mostCount = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > mostCount || (it.value() == mostCount && it.key() < most)) {
            most = it.key();
            mostCount = it.value();
        }
    return mostCount > 0 ? QColor::fromRgb(most) : QColor();
}

/*!
 * The colour most of \a region's pixels of \a page have, leaving out those
 * of \a ink: the text's own background, whatever curves or lines cross it
 * and however the glyphs' edges are smoothed. Invalid where nothing is left.
 */
QColor backgroundIn(const QImage &page, const QRegion &region, QRgb ink)
{
    QHash<QRgb, int> counts;
    for (const QRect &rect : region) {
        const QRect inPage = rect & page.rect();
        for (int y = inPage.top(); y <= inPage.bottom(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(page.constScanLine(y));
            for (int x = inPage.left(); x <= inPage.right(); ++x)
                if (qRgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x])) != ink)
                    ++counts[line[x] | 0xff000000u];
        }
    }
    return mostCommon(counts);
}

/*!
 * What lies below a translucent widget where \a region of \a page shows
 * \a shown: the colour most of those pixels have in \a below, which holds
 * the widget's parent from \a belowAt of the page on. Taken where the page
 * shows the text's background, so that both come from the same place of a
 * parent that is not of one colour (a map below a plot's strip).
 */
QColor colourBelow(const QImage &page, const QRegion &region, const QImage &below, const QPoint &belowAt, QRgb shown)
{
    QHash<QRgb, int> counts;
    for (const QRect &rect : region) {
        const QRect inPage = rect & page.rect() & below.rect().translated(belowAt);
        for (int y = inPage.top(); y <= inPage.bottom(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(page.constScanLine(y));
            const auto *belowLine = reinterpret_cast<const QRgb *>(below.constScanLine(y - belowAt.y()));
            for (int x = inPage.left(); x <= inPage.right(); ++x)
                if ((line[x] | 0xff000000u) == (shown | 0xff000000u))
                    ++counts[belowLine[x - belowAt.x()] | 0xff000000u];
        }
    }
    return mostCommon(counts);
}

} // namespace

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

const PaintedItem *paintedIcon(const Painted &painted, const QRectF &own)
{
    const PaintedItem *drawn = nullptr;
    for (const PaintedItem &item : painted.pixmaps) {
        if (item.rect.contains(own))
            continue;
        if (!drawn || item.rect.width() * item.rect.height() > drawn->rect.width() * drawn->rect.height())
            drawn = &item;
    }
    return drawn;
}

QColor mostCommonColour(const QImage &page, const QRegion &region)
{
    // No pixel of the page is fully transparent: none is left out.
    return backgroundIn(page, region, qRgba(0, 0, 0, 0));
}

QRect reachablePart(const QWidget *widget)
{
    return visiblePart(widget).rect;
}

QString widgetName(const QWidget *widget)
{
    return name(widget);
}

QString Clipped::describe() const
{
    if (!measure.isEmpty())
        return QStringLiteral("%1: \"%2\" %3").arg(widget, text, measure);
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
            if (!label->movie() && label->picture(Qt::ReturnByValue).isNull() && !marksAPoint(label))
                checkLabel(label, slack, found);
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            checkButton(button, slack, found);
        } else if (auto *box = qobject_cast<QAbstractSpinBox *>(widget)) {
            checkSpinBox(box, slack, found);
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            checkComboBox(combo, slack, found);
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            checkLineEdit(edit, slack, found);
        } else if (auto *header = qobject_cast<QHeaderView *>(widget)) {
            checkHeader(header, slack, found);
        } else if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            checkCells(view, slack, found);
        } else if (auto *area = qobject_cast<QScrollArea *>(widget)) {
            checkScrollArea(area, slack, found);
        } else if (auto *bar = qobject_cast<QStatusBar *>(widget)) {
            checkStatusBar(bar, slack, found);
        }
    }
    return found;
}

QList<Clipped> unreadableTexts(QWidget *window, double least, const QWidget *within)
{
    QList<Clipped> found;
    const QPixmap grabbed = window->grab();
    const QImage page = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    const double ratio = grabbed.devicePixelRatio();
    const auto inPage = [ratio](const QRegion &region) {
        QRegion scaled;
        for (const QRect &rect : region)
            scaled += QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio)
                          .toAlignedRect();
        return scaled;
    };
    // What lies below a translucent widget: its parent as it paints itself, at the window's resolution.
    QHash<const QWidget *, QImage> below;
    const auto belowLayer = [&](const QWidget *layer) -> const QImage & {
        auto it = below.find(layer);
        if (it == below.end()) {
            QWidget *parent = layer->parentWidget();
            QImage image(parent->size() * ratio, QImage::Format_RGB32);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::black);
            parent->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
            it = below.insert(layer, image);
        }
        return *it;
    };
    QHash<QPair<const QWidget *, QString>, QPair<int, double>> reported;
    QHash<const QWidget *, QRegion> coveredParts;
    for (const WidgetText &painted : textsShownIn(window)) {
        QWidget *widget = painted.widget;
        const PaintedItem &item = painted.item;
        // Controls that cannot be used need not stand out.
        if (!isShown(widget, window) || !widget->isEnabled())
            continue;
        if (within && widget != within && !within->isAncestorOf(widget))
            continue;
        const QRect shown = shownPart(widget);
        const QPoint offset = widget->mapTo(window, QPoint(0, 0));
        const Translucency translucency = translucencyOf(widget);
        const QRect glyphs = item.shown.toAlignedRect() & shown;
        if (glyphs.isEmpty() || item.colour.alpha() == 0 || partCannotBeUsed(widget, item.rect.center().toPoint()))
            continue;
        auto covered = coveredParts.find(widget);
        if (covered == coveredParts.end())
            covered = coveredParts.insert(widget, coveredPart(widget, window));
        // The pixels around the glyphs, as far as this widget shows them: two pixels beyond the ink's bounds
        // on every side, less what other widgets cover.
        const QRegion around =
            QRegion((glyphs.adjusted(-2, -2, 2, 2) & shown).translated(offset)).subtracted(*covered);
        if (!around.intersects(glyphs.translated(offset)))
            continue;
        const QRgb ink = item.colour.rgb();
        const QColor background = backgroundIn(page, inPage(around), ink);
        if (!background.isValid())
            continue;
        const double alpha = item.colour.alphaF();
        QColor text = blended(item.colour, alpha, background);
        if (translucency.layer) {
            // The widget is painted opaque, then laid over what lies below it: its text and its own
            // background both show through with what lies there.
            const double opacity = translucency.opacity;
            const QPoint parentAt = translucency.layer->parentWidget()->mapTo(window, QPoint(0, 0));
            const QColor under = colourBelow(page, inPage(around), belowLayer(translucency.layer),
                                             QPoint(qRound(parentAt.x() * ratio), qRound(parentAt.y() * ratio)),
                                             background.rgb());
            if (under.isValid()) {
                const auto own = [&](int shownChannel, int underChannel) {
                    return qBound(0, qRound((shownChannel - (1 - opacity) * underChannel) / opacity), 255);
                };
                const QColor ownBackground(own(background.red(), under.red()), own(background.green(), under.green()),
                                           own(background.blue(), under.blue()));
                text = blended(blended(item.colour, alpha, ownBackground), opacity, under);
            }
        }
        const double contrast = ZuvTest::contrast(text, background);
        if (contrast >= least)
            continue;
        const QString measure = QStringLiteral("is %1 on %2: a contrast of %3:1, needs %4:1")
                                    .arg(text.name(), background.name(), QString::number(contrast, 'f', 2),
                                         QString::number(least, 'g', 3));
        const Clipped problem(name(widget) + QStringLiteral(" (contrast)"), item.text, 0, 0, measure);
        // Each text once, where it reads worst.
        const QPair<const QWidget *, QString> key(widget, item.text);
        if (auto it = reported.find(key); it != reported.end()) {
            if (contrast < it->second) {
                found[it->first] = problem;
                it->second = contrast;
            }
            continue;
        }
        reported.insert(key, {found.size(), contrast});
        found << problem;
    }
    return found;
}

Painted paintedBy(QWidget *widget)
{
    Recorder recorder(widget);
    QPainter painter(&recorder);
    widget->render(&painter, QPoint(), QRegion(), QWidget::RenderFlags());
    painter.end();
    return recorder.painted();
}

QList<Clipped> shortViews(QWidget *window)
{
    QList<Clipped> found;
    // Also a view its page has scrolled away: scrolled to, it shows as few rows.
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>())
        if (liesIn(view, window) && view->isVisible())
            checkRows(view, window, found);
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
