#include "tebik/binpreset/xoverpresetinfolistview.h"

namespace Tebik {

XoverPresetInfoListView::~XoverPresetInfoListView() = default;

} // namespace Tebik
