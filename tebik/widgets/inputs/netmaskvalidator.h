#pragma once

#include <QValidator>

namespace Tebik {

/*!
 * Accepts a contiguous IPv4 netmask with a prefix of 1 to 30 bits, also
 * while typed into the input mask "000.000.000.000;_". Other masks, /0, /31
 * and /32 are Intermediate.
 */
class NetmaskValidator : public QValidator
{
    Q_OBJECT

public:
    explicit NetmaskValidator(QObject *parent = nullptr);

    State validate(QString &input, int &position) const override;
};

} // namespace Tebik
