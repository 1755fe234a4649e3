#include "tebik/widgets/editors/colourbutton.h"

#include "tebik/widgets/prompt.h"

#include <QDynamicPropertyChangeEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tebik {

ColourButton::ColourButton(QWidget *parent)
    : AbstractPresetValueEditor(parent)
    , mButton(new QPushButton(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mButton);
    mButton->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(mButton, &QPushButton::clicked, this, &ColourButton::chooseColour);
}

void ColourButton::setValue(const QVariant &value)
{
    mColour = value.value<QColor>();
    showColour();
}

double ColourButton::numericValue() const
{
    return 1.0;
}

void ColourButton::setText(const QString &text)
{
    mButton->setText(text);
}

void ColourButton::setTitle(const QString &title)
{
    mTitle = title;
}

bool ColourButton::event(QEvent *event)
{
    // Style sheets are written for the editor; the button is what shows them.
    if (event->type() == QEvent::DynamicPropertyChange) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName();
        mButton->setProperty(name.constData(), property(name.constData()));
    }
    return AbstractPresetValueEditor::event(event);
}

void ColourButton::chooseColour()
{
    const QColor chosen = Prompt::instance().getColour(mColour, this, mTitle);
    if (!chosen.isValid())
        return;
    mColour = chosen;
    showColour();
    Q_EMIT valueChanged(QVariant(mColour));
}

void ColourButton::showColour()
{
    // Drawn at the size the button shows it, framed by a light and a dark line: a colour near the button's own
    // face, dark or light, still shows where the swatch is.
    const QSize size = mButton->iconSize();
    QPixmap swatch(size);
    swatch.fill(mColour);
    QPainter painter(&swatch);
    painter.setPen(QColor(236, 236, 236));
    painter.drawRect(QRect(QPoint(0, 0), size - QSize(1, 1)));
    painter.setPen(QColor(38, 38, 38));
    painter.drawRect(QRect(QPoint(1, 1), size - QSize(3, 3)));
    painter.end();
    mButton->setIcon(QIcon(swatch));
}

} // namespace Tebik
