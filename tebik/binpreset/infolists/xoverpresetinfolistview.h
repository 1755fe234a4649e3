#pragma once

#include "tebik/binpreset/infolists/xoverpresetinfoprovider.h"
#include "tebik/config/xoverpresetid.h"

#include <QHashFunctions>
#include <QPair>

namespace Tebik {

/*!
 * Read access to a crossover preset info list as nested product lines,
 * components and presets, for code that walks or compares whole lists.
 */
class XoverPresetInfoListView
{
public:
    //! A position in the nested lists; -1 parts where a search stopped.
    struct Key
    {
        int preset = -1;
        int component = -1;
        int productLine = -1;

        bool isValid() const { return preset >= 0 && component >= 0 && productLine >= 0; }
        bool operator==(const Key &o) const
        {
            return preset == o.preset && component == o.component && productLine == o.productLine;
        }
        bool operator!=(const Key &o) const { return !(*this == o); }
    };

    virtual int productLineCount() const = 0;
    //! Components of the key's product line.
    virtual int componentCount(const Key &key) const = 0;
    //! Presets of the key's component.
    virtual int presetCount(const Key &key) const = 0;
    virtual XoverPresetInfoProvider::Info infoAt(const Key &key) const = 0;
    //! Filled level by level as far as the ids match.
    virtual Key findKey(const XoverPresetId &id) const = 0;
    virtual ~XoverPresetInfoListView();
};

inline decltype(::qHash(0)) qHash(const XoverPresetInfoListView::Key &key, decltype(::qHash(0)) seed = 0)
{
    return ::qHash(qMakePair(qMakePair(key.preset, key.component), key.productLine), seed);
}

} // namespace Tebik
