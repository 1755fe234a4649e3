/*
 * Resolves routing in both directions by comparing input types, without writing to the preset.
 * From an output, its type is split into member types and the first input of each is looked up.
 * From an input, its type is widened by the sum it belongs to, and the outputs are tested against
 * that set. Both directions take positions in a list of types as input or output indices, so those
 * lists must be in tree order.
 */
#include "tebil/devpresets/rules/inputrouting.h"

#include "tebil/devpresets/devpresetlayout.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/addresspatterns.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/protocol/v2/channelinputlevels.h"

#include <QDebug>

#include <algorithm>

namespace Tebil {

namespace {
const QString kInputtype = QStringLiteral("inputtype");

const Tebik::TIBAList &outputTypesPattern()
{
    // A local static, so the pattern text is parsed once, on the first call.
    static const Tebik::TIBAList pattern = Tebik::TIBAList::fromString(QStringLiteral("/device/output[*]/inputtype"));
    return pattern;
}
} // namespace

QSet<int> compatibleInputTypes(int type)
{
    // The type itself is always in the set, which outputsFedByInput relies on. Analog1 gives
    // Analog1 and AnalogSum, while AnalogSum reaches the default case and gives just itself.
    QSet<int> result{type};
    switch (type) {
    case E::User1:
    case E::User2:
        result.insert(E::UserSum);
        break;
    case E::Analog1:
    case E::Analog2:
        result.insert(E::AnalogSum);
        break;
    case E::Aes1:
    case E::Aes2:
        result.insert(E::AesSum);
        break;
    case E::Dante1:
    case E::Dante2:
        result.insert(E::DanteSum12);
        break;
    case E::Dante3:
    case E::Dante4:
        result.insert(E::DanteSum34);
        break;
    default:
        break;
    }
    return result;
}

QSet<int> memberInputTypes(int type)
{
    const QList<int> members = memberInputTypeList(type);
    return QSet<int>(members.begin(), members.end());
}

bool inputTypesCompatible(const Tebik::DPreset &preset, const Tebik::TIAddr &a, const Tebik::TIAddr &b)
{
    if (!preset.contains(a) || !preset.contains(b))
        return false;
    const Tebik::TIAddr typeA = a.child(kInputtype);
    if (!preset.contains(typeA))
        return true;
    // The order of a and b matters: a is the feeding side. Analog1 as a fits AnalogSum as b, but
    // not the other way round.
    return compatibleInputTypes(enumValueOf(preset.value(typeA)))
        .contains(enumValueOf(preset.value(b.child(kInputtype))));
}

QList<Tebik::TIAddr> inputsFeedingOutput(const Tebik::DPreset &preset, const Tebik::TIAddr &output)
{
    switch (preset.configTypeId()) {
    case 2000:
    case 2100:
    case 4000:
        return {Tebik::deviceInputAddr(0)};
    case 6401:
    case 6500:
        return inputsFeedingOutputByType(preset, output);
    default:
        return {};
    }
}

QList<Tebik::TIAddr> inputsFeedingOutputByType(const Tebik::DPreset &preset, const Tebik::TIAddr &output)
{
    const Tebik::TreeItem *item = preset.findItem(output);
    if (!item)
        return {};
    const int type = enumValueOf(item->childValue(kInputtype));
    // Checked before the type is used for the member lookup, so an out-of-range value ends in an
    // exception and not in an empty result.
    if (type < 0 || type >= Tebik::inputtypeCount)
        throw Tebik::TreeItemDataOutOfRange(type, kInputtype);

    const QList<int> inputTypes = childEnumValues(preset, Tebik::inputTypePattern);
    // memberInputTypeList keeps the table's order, so the warnings come in a fixed order.
    QList<int> indices;
    const QList<int> members = memberInputTypeList(type);
    for (int member : members) {
        // indexOf finds the first match, so if two inputs have the same type, the later one is not
        // reported.
        const int index = inputTypes.indexOf(member);
        if (index < 0) {
            qWarning() << "dph: preset inconsistent:" << E::Inputtype(member) << "not found in inputs!";
            continue;
        }
        indices.append(index);
    }
    // Members were looked up in table order. If they were found at inputs 3 and 1, sorting returns
    // input[1] before input[3].
    std::sort(indices.begin(), indices.end());
    QList<Tebik::TIAddr> result;
    // qAsConst keeps the range-for from detaching the Qt list.
    for (int index : qAsConst(indices))
        result.append(Tebik::deviceInputAddr(index));
    return result;
}

QList<Tebik::TIAddr> outputsFedByInput(const Tebik::DPreset &preset, const Tebik::TIAddr &input)
{
    const Tebik::TIAddr typeAddress = input.child(kInputtype);
    int inputType = 0;
    QList<int> outputTypes;
    if (preset.contains(typeAddress)) {
        inputType = enumValueOf(preset.value(typeAddress));
        outputTypes = childEnumValues(preset, outputTypesPattern());
    } else {
        // An input without a type keeps inputType 0, and each output gets a 0 too. As the
        // compatible set of 0 contains 0, the loop below accepts every output.
        for (int i = Tebik::deviceOutputCount(preset); i > 0; --i)
            outputTypes.append(0);
    }
    const QSet<int> fed = compatibleInputTypes(inputType);
    QList<Tebik::TIAddr> result;
    for (int i = 0; i < outputTypes.size(); ++i) {
        if (fed.contains(outputTypes.at(i)))
            result.append(Tebik::deviceOutputAddr(i));
    }
    return result;
}

} // namespace Tebil
