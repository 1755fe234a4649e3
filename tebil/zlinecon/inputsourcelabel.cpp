/*
 * Turns an input type number into the text for the input button by searching two tables, first the
 * analog and digital inputs, then the network inputs. A digital entry carries its own fallback
 * name, while a network input gets its chain from networkFallbackSuffix. No number stands in both
 * tables.
 */
#include "tebil/zlinecon/inputsourcelabel.h"

#include <QCoreApplication>

namespace ZlineCon {

namespace {

QString sourceText(const char *text)
{
    return QCoreApplication::translate("ZlineCon", text);
}

struct InputName
{
    int type;
    const char *name;
    //! The analog input a digital one falls back to; null for the others.
    const char *analogFallback;
};

const InputName inputNames[] = {
    {3, "A1", nullptr},   {4, "A2", nullptr},   {5, "A1+2", nullptr},   {20, "A3", nullptr},
    {21, "A4", nullptr},  {22, "A3+4", nullptr}, {7, "D1", "A1"},       {8, "D2", "A2"},
    {9, "D1+2", "A1+2"},  {23, "D3", "A3"},     {24, "D4", "A4"},       {25, "D3+4", "A3+4"},
};

struct NetworkName
{
    int type;
    const char *number;
};

const NetworkName networkNames[] = {{10, "1"}, {11, "2"}, {12, "3"}, {13, "4"}, {14, "1+2"}, {15, "3+4"}};

constexpr int InputOff = 16;

} // namespace

QString networkFallbackSuffix(const QString &number, bool fallbackToAnalog, bool fallbackToAes)
{
    // Both flags are tested first, or a single-flag branch would cut the chain short. One arg()
    // call fills both places of %1.
    if (fallbackToAes && fallbackToAnalog)
        return sourceText(" (\u2192 D%1 \u2192 A%1)").arg(number);
    if (fallbackToAes)
        return sourceText(" (\u2192 D%1)").arg(number);
    if (fallbackToAnalog)
        return sourceText(" (\u2192 A%1)").arg(number);
    return QString();
}

QString inputSourceLabel(int inputType, bool fallbackToAnalog, bool fallbackToAes)
{
    for (const InputName &input : inputNames) {
        if (input.type != inputType)
            continue;
        QString label = sourceText(input.name);
        // Type 9 with fallbackToAnalog gives "D1+2 (→ A1+2)"; fallbackToAes plays no part here.
        if (input.analogFallback && fallbackToAnalog)
            label += sourceText(" (\u2192 %1)").arg(sourceText(input.analogFallback));
        return label;
    }
    for (const NetworkName &network : networkNames) {
        if (network.type == inputType) {
            const QString number = QString::fromLatin1(network.number);
            // Type 14 with both flags gives "N1+2 (→ D1+2 → A1+2)".
            return sourceText("N%1").arg(number) + networkFallbackSuffix(number, fallbackToAnalog, fallbackToAes);
        }
    }
    if (inputType == InputOff)
        return sourceText("Select Input");
    // An unlisted number stays visible in hexadecimal: 40 gives "? (0x28)".
    return sourceText("? (0x%1)").arg(inputType, 2, 16, QLatin1Char('0'));
}

} // namespace ZlineCon
