/*
 * Builds a header row for choosing an object and for renaming, adding or removing it. A stack
 * switches between the page with the selector and buttons and the page with the name field. The
 * connector passed to setup() writes the name, while selection and removal only go out as signals
 * and adding is left to the actions of the menu. currentObject() reads the selector's row, whereas
 * updateButtons() judges the object held by the connector, so the two agree only once the
 * connector has been given the chosen object.
 */
#include "zuv/dadui/editors/objecteditorheader.h"

#include "tebil/db/persistence/abstractpersistentobject.h"
#include "tebil/db/persistence/abstractpersistentobjectsmodel.h"
#include "tebil/db/models/adaptdecorationcolourproxymodel.h"
#include "tebil/dbui/widgetmodelconnector.h"

#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Zuv::Dad {

namespace {

constexpr int kHeaderButtonWidth = 32;
// The role under which the object model hands out a row's object as a QObject pointer.
constexpr int kHeaderObjectRole = Qt::UserRole + 1;

QPushButton *objectHeaderButton(const char *objectName, const QString &toolTip, const char *icon, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setToolTip(toolTip);
    button->setIcon(Tebik::GlobalStyleParams::instance()->icon(QString::fromLatin1(icon), 0));
    button->setText(QString());
    button->setFixedWidth(kHeaderButtonWidth);
    return button;
}

} // namespace

ObjectEditorHeader::ObjectEditorHeader(QWidget *parent)
    : QWidget(parent)
    , mNameStack(new QStackedWidget(this))
    , mObjectSelector(nullptr)
    , mEditButton(nullptr)
    , mAddButton(nullptr)
    , mRemoveButton(nullptr)
    , mNameEdit(nullptr)
{
    setObjectName(QStringLiteral("Zuv__Dad__ObjectEditorHeader"));
    setProperty("ziz4_style", QStringLiteral("transparent"));
    resize(389, 29);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 5);
    mNameStack->setObjectName(QStringLiteral("nameStack"));
    mNameStack->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(mNameStack);

    auto *mainPage = new QWidget(mNameStack);
    mainPage->setObjectName(QStringLiteral("mainPage"));
    auto *mainLayout = new QHBoxLayout(mainPage);
    mainLayout->setObjectName(QStringLiteral("horizontalLayout_6"));
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mObjectSelector = new QComboBox(mainPage);
    mObjectSelector->setObjectName(QStringLiteral("objectSelector"));
    QSizePolicy selectorPolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The selector takes all spare width, since the buttons beside it have a fixed one.
    selectorPolicy.setHorizontalStretch(1);
    mObjectSelector->setSizePolicy(selectorPolicy);
    mObjectSelector->setProperty("important", true);
    mainLayout->addWidget(mObjectSelector);
    mEditButton = objectHeaderButton("editButton", tr("Rename"), "edit", mainPage);
    mAddButton = objectHeaderButton("addButton", tr("Add ..."), "circle-add", mainPage);
    mAddButton->setProperty("arrow", QStringLiteral("small"));
    mRemoveButton = objectHeaderButton("removeButton", tr("Remove"), "circle-remove", mainPage);
    mainLayout->addWidget(mEditButton);
    mainLayout->addWidget(mAddButton);
    mainLayout->addWidget(mRemoveButton);
    // Added first, this page is number 0 and the edit page below becomes 1. The connections rely
    // on these numbers.
    mNameStack->addWidget(mainPage);

    auto *editPage = new QWidget(mNameStack);
    editPage->setObjectName(QStringLiteral("editPage"));
    auto *editLayout = new QHBoxLayout(editPage);
    editLayout->setObjectName(QStringLiteral("horizontalLayout_5"));
    editLayout->setContentsMargins(0, 0, 0, 0);
    mNameEdit = new QLineEdit(editPage);
    mNameEdit->setObjectName(QStringLiteral("nameEdit"));
    mNameEdit->setProperty("important", true);
    editLayout->addWidget(mNameEdit);
    mNameStack->addWidget(editPage);
    mNameStack->setCurrentIndex(0);

    connect(mEditButton, &QPushButton::clicked, this, [this] {
        mNameStack->setCurrentIndex(1);
        // With the focus in the field the user can type at once, and leaving the field ends the
        // edit and brings the main page back.
        mNameEdit->setFocus(Qt::OtherFocusReason);
    });
    // Connected before the connector's write, so the page switches first and a blank name is put back
    // before it is written.
    connect(mNameEdit, &QLineEdit::editingFinished, this, [this] {
        mNameStack->setCurrentIndex(0);
        if (!mConnector || !mNameEdit->text().trimmed().isEmpty())
            return;
        // Puts the object's name back into the field, so the message below quotes the name that is
        // kept, not the blank one. Spaces alone count as blank.
        mConnector->updateWidget(mNameEdit);
        Tebik::showStatusMessage(this, tr("A name cannot be empty: \"%1\" keeps its name.").arg(mNameEdit->text()));
    });
    connect(mObjectSelector, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &ObjectEditorHeader::objectSelected);
    connect(mRemoveButton, &QPushButton::clicked, this, &ObjectEditorHeader::removeRequested);
    // Lets eventFilter() see the Escape key before the field does.
    mNameEdit->installEventFilter(this);
    // The validator changes with the object shown: its reason is asked for when the field refuses something.
    Tebik::repolishOnValidation(mNameEdit,
                                [this](const QString &name) { return mNameRefusal ? mNameRefusal(name) : QString(); });
}

ObjectEditorHeader::~ObjectEditorHeader() = default;

void ObjectEditorHeader::setup(WidgetModelConnector *connector, QAbstractItemModel *objects, int column,
                               const QList<QAction *> &addActions)
{
    mConnector = connector;
    mConnector->bindLineEdit(QStringLiteral("name"), mNameEdit);
    // selectObject() reaches the original model through this proxy's sourceModel().
    mProxy = new Tebil::AdaptDecorationColourProxyModel(objects, 0, column, this);
    mObjectSelector->setModel(mProxy);
    mObjectSelector->setModelColumn(column);
    // setMenu() does not take ownership, so the menu is parented to the header.
    mAddMenu = new QMenu(this);
    mAddMenu->addActions(addActions);
    mAddButton->setMenu(mAddMenu);
    updateButtons();
}

QObject *ObjectEditorHeader::currentObject() const
{
    const int row = mObjectSelector->currentIndex();
    if (row < 0 || !mObjectSelector->model())
        return nullptr;
    // The object is asked for in column 0, whichever column the selector displays. A row without a
    // persistent object gives null.
    const QModelIndex index = mObjectSelector->model()->index(row, 0);
    return qobject_cast<Tebil::AbstractPersistentObject *>(index.data(kHeaderObjectRole).value<QObject *>());
}

void ObjectEditorHeader::setCurrentIndex(int row)
{
    mObjectSelector->setCurrentIndex(row);
}

void ObjectEditorHeader::selectObject(Tebil::AbstractPersistentObject *object)
{
    auto *objects =
        qobject_cast<Tebil::AbstractPersistentObjectsModel *>(mProxy ? mProxy->sourceModel() : nullptr);
    if (!object || !objects)
        return;
    const int row = objects->rowOfId(object->id());
    // A matching id is not enough: the row must hold this very object, so one from elsewhere with
    // an equal id leaves the selection alone. The source row is used as the selector's row, which
    // requires the proxy to keep the order of rows.
    if (row >= 0 && objects->objectAt(row) == object)
        setCurrentIndex(row);
}

void ObjectEditorHeader::setNameValidator(QValidator *validator, std::function<QString(const QString &name)> why)
{
    // The reason is kept only together with a validator, so a removed validator leaves no stale
    // explanation. The field does not take ownership of the validator.
    mNameRefusal = validator ? std::move(why) : nullptr;
    mNameEdit->setValidator(validator);
}

void ObjectEditorHeader::setRemovalRefusal(std::function<QString(Tebil::AbstractPersistentObject *)> why)
{
    mRemovalRefusal = std::move(why);
    // The tooltip of a disabled remove button may depend on the new callback.
    updateButtons();
}

void ObjectEditorHeader::updateButtons()
{
    // Before setup() there is no connector, and both buttons are disabled as if nothing were
    // chosen.
    Tebil::AbstractPersistentObject *object = mConnector ? mConnector->object() : nullptr;
    const bool renamable = object && !object->isReadOnly();
    const bool removable = object && object->isRemovable();
    mEditButton->setEnabled(renamable);
    mRemoveButton->setEnabled(removable);

    // A greyed button says why it is greyed.
    QString renameWhy;
    QString removeWhy;
    if (!object) {
        renameWhy = tr("nothing is chosen");
        removeWhy = renameWhy;
    } else {
        const QString name = object->value(QStringLiteral("name")).toString();
        // Both reasons are filled in, but each is used only if its button is disabled: a read-only
        // object that is removable still shows plain "Remove".
        if (object->isReadOnly()) {
            renameWhy = tr("\"%1\" is read-only").arg(name);
            removeWhy = renameWhy;
        } else if (!removable) {
            // The callback's own reason comes first, and the general sentence stands in when there
            // is no callback or it returns an empty text.
            removeWhy = mRemovalRefusal ? mRemovalRefusal(object) : QString();
            if (removeWhy.isEmpty())
                removeWhy = tr("\"%1\" cannot be removed").arg(name);
        }
    }
    mEditButton->setToolTip(renamable ? tr("Rename") : tr("Rename: %1").arg(renameWhy));
    mRemoveButton->setToolTip(removable ? tr("Remove") : tr("Remove: %1").arg(removeWhy));
}

bool ObjectEditorHeader::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mNameEdit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // The old name goes back into the field before the page switches. Switching takes the
        // focus from the field, which can fire editingFinished, and the discarded text would then
        // be written as the new name.
        if (mConnector)
            mConnector->updateWidget(mNameEdit);
        mNameStack->setCurrentIndex(0);
        // Consumes the key, so that Escape ends only the renaming and does not also close a
        // surrounding dialog.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Zuv::Dad
