#pragma once

#include <QValidator>

namespace Tebik {

//! Accepts names for a Latin-1 field of maximumLength bytes, which keeps a
//! terminator; fixup cuts and converts to fit.
class NameValidator : public QValidator
{
    Q_OBJECT

public:
    explicit NameValidator(int maximumLength, QObject *parent = nullptr);

    State validate(QString &input, int &position) const override;
    void fixup(QString &input) const override;
    int maximumLength() const { return mMaximumLength; }

private:
    int mMaximumLength;
};

} // namespace Tebik
