#pragma once

#include <QTranslator>

namespace Zuv {

/*!
 * The English texts are written with their counts in place ("%n device(s)
 * selected"), for translations to give each language its forms. Without a
 * translation the user would read "1 device(s)": this translator, asked last,
 * gives English its own two forms, "1 device" and "2 devices".
 */
class EnglishPlurals : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override;
};

} // namespace Zuv
