#include "zuv/app/devicedialogs/encodersimulationdialog.h"

#include "tebil/mock/bsamockdevice.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>

namespace Zuv::Man {

namespace {

constexpr int EncoderPositions = 15;

} // namespace

EncoderSimulationDialog::EncoderSimulationDialog(Tebil::BsaMockDevice *device, QWidget *parent)
    : QDialog(parent)
    , mDevice(device)
    , mEncoder1(new QComboBox(this))
    , mEncoder2(new QComboBox(this))
    , mButtonBox(new QDialogButtonBox(Qt::Horizontal, this))
{
    setObjectName(QStringLiteral("Zuv__Man__EncoderSimulationDialog"));
    setWindowTitle(tr("Encoder Setting (DEMO)"));
    resize(258, 94);

    auto *layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("gridLayout"));
    mEncoder1->setObjectName(QStringLiteral("encoder1"));
    mEncoder2->setObjectName(QStringLiteral("encoder2"));
    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    mButtonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    for (int i = 0; i < EncoderPositions; ++i) {
        mEncoder1->addItem(QString(QChar(QLatin1Char('A').unicode() + i)));
        mEncoder2->addItem(QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    }
    layout->addWidget(mEncoder1, 0, 0);
    layout->addWidget(mEncoder2, 0, 1);
    layout->addWidget(mButtonBox, 1, 0, 1, 2);

    connect(mButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    mEncoder1->setCurrentIndex(device->encoderA());
    mEncoder2->setCurrentIndex(device->encoderB());
}

EncoderSimulationDialog::~EncoderSimulationDialog() = default;

void EncoderSimulationDialog::accept()
{
    mDevice->setEncoderPositions(quint8(mEncoder1->currentIndex()), quint8(mEncoder2->currentIndex()));
    QDialog::accept();
}

} // namespace Zuv::Man
