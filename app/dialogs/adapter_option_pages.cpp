// The adapter's pages of the options dialog.
#include <memory>

#include "app/dialogs/options_dialog.h"

namespace vddialogs {

struct AdapterPages {};

void AdapterPagesDeleter::operator()(AdapterPages* pages) const { std::default_delete<AdapterPages>()(pages); }

void COptionDlg::CreateAdapterPages(const std::vector<uint32_t>& /*planned*/) {}

}  // namespace vddialogs
