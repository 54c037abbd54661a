/*
 * Prepares an economy that uses the shop as shipped while ads, game states and storage are under
 * the test's control. The constructor binds the fakes, redirects the data folder and registers the
 * screen templates, all of which StartShop relies on when it starts the economy. The remaining
 * helpers read the running shop and its save file, so they need a started shop, except for
 * SavedContent, which needs only the data folder.
 */
#include "tests/sdk/economy/shop_fixture.h"

#include <filesystem>

#include "engine/device.h"
#include "engine/prefs.h"
#include "engine/ui/query.h"
#include "sdk/economy/plix_shop_saver.h"
#include "sdk/economy/shop_templates.h"
#include "tests/sdk/economy/shop_save_support.h"

namespace economy_test {
namespace {

namespace fs = std::filesystem;

using plix::economy::GameEconomicsData;

// Relative path used twice: below the shipped root as the source and below the temporary assets
// folder as the target.
constexpr const char* kShopDesign = "PlixGameEconomics/HyperCasualUIPrefabs/PlixShopScreenHC.json";

}  // namespace

// Items("Common", 2) gives the keys Common0 and Common1 with the names "Common 0" and "Common 1".
// A count of 0 gives an empty list.
std::vector<std::pair<std::string, std::string>> Items(const std::string& rarity, int count) {
  std::vector<std::pair<std::string, std::string>> items;
  for (int id = 0; id < count; ++id) {
    auto name = rarity + " " + std::to_string(id);
    items.emplace_back(rarity + std::to_string(id), ItemJson(id, name, rarity));
  }
  return items;
}

ShopTest::ShopTest() {
  rewardedAds = Bind<FakeRewardedAds, plix::core::IAdManager>("ads");
  // The base fixture's pointer is set to the same fake, so both refer to one ad module.
  ads = rewardedAds;
  states = Bind<RecordedGameStates, plix::core::IGameStateManager>("game states");
  engine::Device::Update([this](engine::DeviceFacts& facts) { facts.persistentDataPath = data.path(); });
  // The shop's designer data as shipped.
  auto design = fs::path(assets.path()) / kShopDesign;
  // Copying a file does not create missing folders, so they have to exist first.
  fs::create_directories(design.parent_path());
  fs::copy_file(previousRoot / kShopDesign, design);
  RegisterScreen<TestResultScreen>(GameEconomicsController::HyperCasualUILevelCompleteTemplatePath, "result");
  RegisterScreen<TestRetryScreen>(GameEconomicsController::HyperCasualUILevelFailTemplatePath, "retry");
  RegisterScreen<TestRateUsPopup>(GameEconomicsController::RateUsPopupTemplatePath, "popup");
  // The shop as shipped, with the test's journal subscribed before its Init.
  engine::Resources::RegisterTemplate(std::string(GameEconomicsController::HyperCasualUIShopTemplatePath),
                                      [journal = shopEvents](engine::World& world, engine::GameObject* parent) {
                                        auto* root = plix::economy::BuildShopScreen(
                                            GameEconomicsController::HyperCasualUIShopTemplatePath, world, parent);
                                        auto* shop = root->GetComponent<PlixShopScreen>();
                                        // Items restored from a save are reported during Init; a
                                        // subscription made after StartShop would miss them.
                                        shop->SelectedItemChanged().Subscribe([journal](const ItemAsset& item) {
                                          journal->push_back("selected " + (item ? item->ItemName : "<none>"));
                                        });
                                        shop->NewItemUnlocked().Subscribe([journal](const ItemAsset& item) {
                                          journal->push_back("unlocked " + (item ? item->ItemName : "<none>"));
                                        });
                                        return root;
                                      });
}

ShopTest::~ShopTest() {
  // The device facts outlive the test, so the path is cleared before the temporary folder it names
  // is removed.
  engine::Device::Update([](engine::DeviceFacts& facts) { facts.persistentDataPath.clear(); });
}

PlixShopScreen* ShopTest::StartShop(const Setup& setup) {
  auto settings = engine::json::Json::object();
  settings["EnableGameEconomics"] = true;
  settings["SelectedStyle"] = "HyperCasual";
  settings["SelectedItemSelection"] = engine::EnumName(setup.selection);
  settings["DevelopmentMode"] = setup.developmentMode;
  // The setup key marks the first run as done. Without it, the seeding would apply instead of the
  // given total.
  if (setup.coins) {
    engine::Prefs::SetInt(GameEconomicsController::GameEconomicsSetupKey, 1);
    engine::Prefs::SetInt(GameEconomicsController::CoinAmountStorageKey, *setup.coins);
  }
  StartEconomy(EconomyAsset{.json = settings.dump(), .items = setup.items});
  return Shop();
}

void ShopTest::OpenShop() {
  controller->ShowShopScreen();
  tw.Step();
}

PlixShopScreen* ShopTest::Shop() const {
  // Gives null before the economy has started, and also when the controller's screen is of another
  // type.
  return controller ? dynamic_cast<PlixShopScreen*>(controller->PlixShopScreen()) : nullptr;
}

PlixShopItem* ShopTest::Cell(ItemRarity rarity, int id) const { return Shop()->FindCell(id, rarity); }

// Ids come in the order of the rarity's cell array. Empty references and cells without the image
// are skipped.
std::vector<int> ShopTest::Marked(ItemRarity rarity, engine::Ref<engine::ui::Image> PlixShopItem::*mark) const {
  std::vector<int> ids;
  for (const auto& ref : *Shop()->ItemArrayDecider(rarity)) {
    auto* cell = ref.Get();
    auto* image = cell ? (cell->*mark).Get() : nullptr;
    // Looks at the image's own state and not at its parents, so marks also count in a closed shop
    // or on a hidden page.
    if (image && image->gameObject().activeSelf()) ids.push_back(cell->ItemId());
  }
  return ids;
}

std::string ShopTest::SavedContent() const {
  if (!fs::exists(plix::economy::PlixShopSaver::FilePath())) return "no file";
  auto save = plix::economy::ReadShopSave(ReadFile(plix::economy::PlixShopSaver::FilePath().string()));
  // A file that cannot be read yields its error text, so a failed comparison shows the cause.
  return save ? Describe(*save) : "error: " + save.error();
}

}  // namespace economy_test
