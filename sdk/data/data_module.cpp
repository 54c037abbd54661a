/*
 * Binds the data manager to its core interface and loads the data settings through the installers.
 */
#include "sdk/data/data_module.h"

#include "sdk/data/data_manager.h"

namespace plix::data {

void UseDataModule(core::PlixInstallers& installers) {
  installers.game.BindManager<core::IDataManager, DataManager>();
  installers.data.LoadSettings<DataSettings, core::IDataSettings>();
}

}  // namespace plix::data
