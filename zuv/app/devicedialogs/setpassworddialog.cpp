#include "zuv/app/devicedialogs/setpassworddialog.h"

#include "tebik/device/requests/abstractrequest.h"
#include "tebik/device/device.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/style/globalstyleparams.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QSizePolicy>
#include <QSpacerItem>

namespace Zuv::Man {

const char *const SetPasswordDialog::saltSettingsKey = "devicePinSalt";

namespace {

QLineEdit *makePinEdit(QWidget *parent, const char *objectName)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    // Digits only, four to be acceptable. An input mask would fill the empty
    // field with blanks: shown as dots instead of the placeholder, and a click
    // behind them puts the cursor where typed digits are dropped.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{4}")), edit));
    edit->setMaxLength(4);
    edit->setEchoMode(QLineEdit::Password);
    edit->setPlaceholderText(SetPasswordDialog::tr("PIN"));
    return edit;
}

} // namespace

SetPasswordDialog::SetPasswordDialog(Tebik::Device *device, QWidget *parent)
    : QDialog(parent)
    , mDevice(device)
{
    setObjectName(QStringLiteral("Zuv__Man__SetPasswordDialog"));
    resize(416, 239);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSizeConstraint(QLayout::SetFixedSize);
    mExplanationLabel = new QLabel(this);
    mExplanationLabel->setObjectName(QStringLiteral("explanationLabel"));
    mExplanationLabel->setWordWrap(true);
    grid->addWidget(mExplanationLabel, 0, 0, 1, 2);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 0);
    mPin1 = makePinEdit(this, "pwEdit1");
    grid->addWidget(mPin1, 2, 0);
    auto *label2 = new QLabel(tr("PIN"), this);
    label2->setObjectName(QStringLiteral("label_2"));
    grid->addWidget(label2, 2, 1);
    mPin2 = makePinEdit(this, "pwEdit2");
    grid->addWidget(mPin2, 3, 0);
    auto *label3 = new QLabel(tr("Repeat PIN"), this);
    label3->setObjectName(QStringLiteral("label_3"));
    grid->addWidget(label3, 3, 1);
    mShowPasswordBox = new QCheckBox(tr("Let me see what I'm typing"), this);
    mShowPasswordBox->setObjectName(QStringLiteral("showPasswdBox"));
    grid->addWidget(mShowPasswordBox, 4, 0, 1, 2);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);
    mLockScreenBox = new QCheckBox(tr("Lock screen immediately"), this);
    mLockScreenBox->setObjectName(QStringLiteral("lockScreenBox"));
    mLockScreenBox->setChecked(true);
    grid->addWidget(mLockScreenBox, 6, 0, 1, 2);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 7, 0);
    mErrorLabel = new QLabel(tr("Error: The repeated PIN is not the same!"), this);
    mErrorLabel->setObjectName(QStringLiteral("errorLabel"));
    mErrorLabel->setProperty("isWarning", true);
    grid->addWidget(mErrorLabel, 8, 0, 1, 2);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 9, 0);
    mButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(mButtonBox, 10, 0, 1, 2);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &SetPasswordDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &SetPasswordDialog::reject);
    setTabOrder(mPin1, mPin2);
    setTabOrder(mPin2, mShowPasswordBox);

    const QString name = mDevice->name();
    setWindowTitle(tr("Set PIN for \"%1\"...").arg(name));
    mExplanationLabel->setText(tr("Set a PIN consisting of 4 digits to lock the device screen of \"%1\"").arg(name));
    mExplanationLabel->setTextFormat(Qt::PlainText);
    mButtonBox->button(QDialogButtonBox::Ok)->setText(tr("Set PIN"));
    // The PIN's own picture, as the device menu's entry shows it: the style's tick reads as a plain OK.
    mButtonBox->button(QDialogButtonBox::Ok)->setIcon(Tebik::themedIcon(QStringLiteral("pin"), 0));
    connect(mShowPasswordBox, &QCheckBox::toggled, this, [this](bool shown) {
        const QLineEdit::EchoMode mode = shown ? QLineEdit::Normal : QLineEdit::Password;
        mPin1->setEchoMode(mode);
        mPin2->setEchoMode(mode);
    });
    for (QLineEdit *pin : {mPin1, mPin2})
        Tebik::repolishOnValidation(pin, [](const QString &) { return tr("A PIN has 4 digits."); });
    connect(mPin1, &QLineEdit::textChanged, this, &SetPasswordDialog::validatePins);
    connect(mPin2, &QLineEdit::textChanged, this, &SetPasswordDialog::validatePins);
    mPin1->setFocus();
    QSizePolicy keep = mErrorLabel->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    mErrorLabel->setSizePolicy(keep);
    validatePins();
}

SetPasswordDialog::~SetPasswordDialog()
{
    // Closed while the request runs (Escape): the wait cursor goes with the dialog.
    restoreCursor();
}

void SetPasswordDialog::restoreCursor()
{
    if (!mCursorSet)
        return;
    mCursorSet = false;
    QApplication::restoreOverrideCursor();
}

void SetPasswordDialog::validatePins()
{
    enum State { Empty, Match, Mismatch, Incomplete };
    State state = Incomplete;
    if (mPin1->text().isEmpty() || mPin2->text().isEmpty())
        state = Empty;
    else if (mPin1->hasAcceptableInput() && mPin2->hasAcceptableInput())
        state = mPin1->text() == mPin2->text() ? Match : Mismatch;
    QPushButton *set = mButtonBox->button(QDialogButtonBox::Ok);
    set->setEnabled(state == Match);
    switch (state) {
    case Empty: set->setToolTip(tr("Type the same PIN of 4 digits in both fields.")); break;
    case Incomplete: set->setToolTip(tr("A PIN has 4 digits.")); break;
    case Mismatch: set->setToolTip(tr("The repeated PIN is not the same.")); break;
    case Match: set->setToolTip(QString()); break;
    }
    // Both typed but still refused: the red frame alone would not say that a PIN is short.
    mErrorLabel->setText(state == Incomplete ? tr("Error: A PIN has 4 digits.")
                                             : tr("Error: The repeated PIN is not the same!"));
    mErrorLabel->setVisible(state == Mismatch || state == Incomplete);
}

QByteArray SetPasswordDialog::salt()
{
    return QSettings().value(QLatin1String(saltSettingsKey), QStringLiteral("brimol")).toString().toLatin1();
}

QByteArray SetPasswordDialog::pinEntry(const QString &pin, bool lockImmediately, const QByteArray &salt)
{
    const QByteArray digest = QCryptographicHash::hash(pin.toLatin1() + salt, QCryptographicHash::Sha256);
    QByteArray entry(6, '\0');
    entry[0] = char(0x0A);
    entry[1] = char(0x0E);
    entry[2] = char(lockImmediately ? 0x0F : 0x05);
    return entry + digest.left(8);
}

void SetPasswordDialog::accept()
{
    if (!mButtonBox->button(QDialogButtonBox::Ok)->isEnabled())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    mCursorSet = true;
    const QByteArray entry = pinEntry(mPin1->text(), mLockScreenBox->isChecked(), salt());
    Tebik::AbstractRequest *request = Tebik::createSubmitDeviceDataRequest(mDevice, entry, 255);
    mButtonBox->setEnabled(false);
    // The request may outlive the dialog: its results reach only a dialog that still exists.
    connect(request, &Tebik::AbstractRequest::finished, this, [this] {
        restoreCursor();
        Tebik::showStatusMessage(this, tr("The PIN of \"%1\" is set.").arg(mDevice->name()));
        close();
    });
    connect(request, &Tebik::AbstractRequest::failed, this, [this](Tebik::AbstractRequest::FailureReason reason) {
        restoreCursor();
        QMessageBox box(QMessageBox::Critical, tr("Error Setting PIN"),
                        tr("Something went wrong while trying to set a new PIN on \"%1\":\n%2")
                            .arg(mDevice->name(), Tebik::AbstractRequest::failureReasonText(reason)),
                        QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        Tebik::Prompt::instance().exec(box);
        close();
    });
}

} // namespace Zuv::Man
