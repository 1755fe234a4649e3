#pragma once

#include <QValidator>

namespace Tebik {

/*!
 * Accepts an IPv4 address other than 0.0.0.0, also while typed into the
 * input mask "000.000.000.000;_". 0.0.0.0 is Intermediate.
 */
class IpValidator : public QValidator
{
    Q_OBJECT

public:
    explicit IpValidator(QObject *parent = nullptr);

    State validate(QString &input, int &position) const override;

    //! A dotted quad rewritten from its octets' numbers ("010" becomes
    //! "10"); any other text unchanged.
    static QString normalizedAddress(const QString &text);
    //! The text of the input mask with its blanks filled: "___" becomes
    //! "0", any other "_" goes.
    static QString withoutMaskBlanks(const QString &text);
};

} // namespace Tebik
