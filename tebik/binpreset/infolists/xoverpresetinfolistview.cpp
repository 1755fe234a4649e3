#include "tebik/binpreset/infolists/xoverpresetinfolistview.h"

namespace Tebik {

XoverPresetInfoListView::~XoverPresetInfoListView() = default;

} // namespace Tebik
