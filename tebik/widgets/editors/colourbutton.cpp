#include "tebik/widgets/editors/colourbutton.h"

#include "tebik/widgets/prompt.h"

#include <QDynamicPropertyChangeEvent>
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
    QPixmap swatch(23, 23);
    swatch.fill(mColour);
    mButton->setIcon(QIcon(swatch));
}

} // namespace Tebik
