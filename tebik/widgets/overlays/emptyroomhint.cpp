#include "tebik/widgets/overlays/emptyroomhint.h"

#include "tebik/preset/util/keeptogether.h"
#include "tebik/widgets/style/contrast.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QListView>
#include <QPainter>

#include <climits>

namespace Tebik {

namespace {

//! A scroll area moves the children of its viewport as it scrolls: a hint over a viewport lives beside it.
QWidget *hostOf(QWidget *area)
{
    auto *scrollArea = area ? qobject_cast<QAbstractScrollArea *>(area->parentWidget()) : nullptr;
    return scrollArea && scrollArea->viewport() == area ? scrollArea : area;
}

//! Runs \a follow on \a hint's side each time \a model's rows come, go or change order.
template <typename Follow>
void followRows(QAbstractItemModel *model, EmptyRoomHint *hint, Follow follow)
{
    QObject::connect(model, &QAbstractItemModel::rowsInserted, hint, follow);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, hint, follow);
    QObject::connect(model, &QAbstractItemModel::modelReset, hint, follow);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, hint, follow);
}

constexpr int kMarginChars = 2;
//! What a text needs to be read on its ground.
constexpr double kReadableContrast = 4.5;
constexpr int kColourSteps = 10;
//! Longer lines read badly in a wide pane: the sentence wraps at about this many characters.
constexpr int kLineChars = 48;

} // namespace

EmptyRoomHint::EmptyRoomHint(QWidget *area, FreeRoom freeRoom, const QString &text)
    : QWidget(hostOf(area))
    , mArea(area)
    , mFreeRoom(std::move(freeRoom))
    , mText(text)
{
    setObjectName(QStringLiteral("emptyRoomHint"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    mArea->installEventFilter(this);
    if (parentWidget() != mArea)
        parentWidget()->installEventFilter(this);
    followArea();
    show();
}

EmptyRoomHint *EmptyRoomHint::belowRows(QAbstractItemView *view, const QString &text)
{
    auto freeRoom = [view]() -> QRect {
        QWidget *viewport = view->viewport();
        QAbstractItemModel *model = view->model();
        const QModelIndex root = view->rootIndex();
        const int rows = model ? model->rowCount(root) : 0;
        if (rows == 0)
            return viewport->rect();
        auto *list = qobject_cast<QListView *>(view);
        const QRect last = view->visualRect(model->index(rows - 1, list ? list->modelColumn() : 0, root));
        if (!last.isValid())
            return QRect();
        QRect room = viewport->rect();
        room.setTop(last.bottom() + 1);
        return room.isValid() ? room : QRect();
    };
    auto *hint = new EmptyRoomHint(view->viewport(), freeRoom, text);
    if (QAbstractItemModel *model = view->model())
        followRows(model, hint, [hint] { hint->update(); });
    return hint;
}

EmptyRoomHint *EmptyRoomHint::whileEmpty(QAbstractItemView *view, const QString &text)
{
    EmptyRoomHint *hint = belowRows(view);
    QAbstractItemModel *model = view->model();
    const auto follow = [hint, model, text] { hint->setText(model->rowCount() > 0 ? QString() : text); };
    followRows(model, hint, follow);
    follow();
    return hint;
}

void EmptyRoomHint::setText(const QString &text)
{
    if (text == mText)
        return;
    mText = text;
    update();
}

QRect EmptyRoomHint::textRect() const
{
    if (mText.isEmpty() || !mArea->isVisibleTo(window()))
        return QRect();
    const QRect free = mFreeRoom ? mFreeRoom() : QRect();
    if (!free.isValid())
        return QRect();
    const QFontMetrics metrics(font());
    const int margin = kMarginChars * metrics.averageCharWidth();
    const QRect room = free.adjusted(margin, margin, -margin, -margin);
    if (!room.isValid())
        return QRect();
    const int width = qMin(room.width(), kLineChars * metrics.averageCharWidth());
    const QRect needed = metrics.boundingRect(QRect(0, 0, width, INT_MAX), Qt::AlignHCenter | Qt::TextWordWrap,
                                              lastWordsKeptTogether(mText));
    if (needed.height() > room.height() || needed.width() > room.width())
        return QRect();
    QRect placed(QPoint(0, 0), needed.size());
    placed.moveCenter(room.center());
    return placed;
}

QColor EmptyRoomHint::textColour() const
{
    const QColor ground = mArea->palette().color(mArea->backgroundRole());
    const QColor placeholder = composedOver(palette().color(QPalette::PlaceholderText), ground);
    const QColor text = composedOver(palette().color(QPalette::WindowText), ground);
    const auto readableTowards = [&](const QColor &target) {
        QColor colour = placeholder;
        for (int step = 1; step <= kColourSteps && contrastRatio(colour, ground) < kReadableContrast; ++step) {
            QColor towards = target;
            towards.setAlphaF(double(step) / kColourSteps);
            colour = composedOver(towards, placeholder);
        }
        return colour;
    };
    const QColor colour = readableTowards(text);
    if (contrastRatio(colour, ground) >= kReadableContrast)
        return colour;
    // A dark ground its palette's text does not read on (a plot canvas styled dark): towards white instead.
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    return readableTowards(contrastRatio(white, ground) > contrastRatio(black, ground) ? white : black);
}

bool EmptyRoomHint::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
        if (watched == mArea)
            followArea();
        break;
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
    case QEvent::LayoutRequest:
        // What the area shows changes its free room, and a new child would lie over the hint.
        if (watched == parentWidget()) {
            raise();
            update();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void EmptyRoomHint::followArea()
{
    setGeometry(parentWidget() == mArea ? mArea->rect() : mArea->geometry());
    raise();
    update();
}

void EmptyRoomHint::paintEvent(QPaintEvent *)
{
    const QRect where = textRect();
    if (where.isNull())
        return;
    // A view may go on drawing into the room it leaves (a plot's grid, its items): the sentence lies on
    // its area's own ground, opaque, as the strips on a plot's canvas do, so nothing runs through it.
    QColor ground = mArea->palette().color(mArea->backgroundRole());
    ground.setAlpha(255);
    const int pad = QFontMetrics(font()).averageCharWidth();
    QPainter painter(this);
    painter.fillRect(where.adjusted(-pad, -pad, pad, pad).intersected(mFreeRoom()), ground);
    painter.setPen(textColour());
    painter.drawText(where, Qt::AlignHCenter | Qt::TextWordWrap, lastWordsKeptTogether(mText));
}

} // namespace Tebik
