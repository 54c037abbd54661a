/*
 * Builds an economy on designer data that a test writes into a temporary assets folder, with fakes
 * for the modules around it. CreateEconomy writes the files, creates the hub and picks up the
 * controller; StartEconomy adds a frame. The test screens note their calls in a journal, while
 * sent events are read back as texts from the game event fake. The resource root and the templates
 * are global, so the destructor restores the root and sets the templates to null.
 */
#include "tests/sdk/economy/economy_fixture.h"

#include <algorithm>
#include <fstream>

#include "engine/invariant.h"
#include "engine/ui/query.h"
#include "sdk/economy/game_economics_initializer.h"

namespace economy_test {
namespace {

using engine::invariant::ToString;

// Holds the realistic paths as well as the hyper-casual ones, so a test that registers either
// style is cleaned up. A path left out here would keep its template for the next test.
constexpr std::string_view kScreenPaths[] = {
    GameEconomicsController::HyperCasualUILevelCompleteTemplatePath,
    GameEconomicsController::HyperCasualUILevelFailTemplatePath,
    GameEconomicsController::HyperCasualUIShopTemplatePath,
    GameEconomicsController::RealisticUILevelCompleteTemplatePath,
    GameEconomicsController::RealisticUILevelFailTemplatePath,
    GameEconomicsController::RealisticUIShopTemplatePath,
    GameEconomicsController::RateUsPopupTemplatePath,
};

// The stream is a temporary that closes at the end of the statement, so the text is written out
// before the hub reads it.
void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

std::string ItemName(const ItemAsset& item) { return item ? item->ItemName : "<none>"; }

}  // namespace

std::string ItemJson(int id, const std::string& name, const std::string& rarity, const std::string& previewTemplate) {
  auto json = engine::json::Json::object();
  json["ItemId"] = id;
  json["ItemName"] = name;
  json["ItemRarity"] = rarity;
  json["ItemSprite"] = "Sprites/" + name;
  // Without a preview template both preview keys are left out, not written as false or empty.
  if (!previewTemplate.empty()) {
    json["Enable3DPreview"] = true;
    json["PreviewTemplate"] = previewTemplate;
  }
  return json.dump();
}

void TestResultScreen::Setup(bool success, int levelNo, int levelID) {
  notes.Note("Setup " + std::string(ToString(success)) + " " + ToString(levelNo) + " " + ToString(levelID));
}

void TestRetryScreen::Setup(int level, RewardType rewardType) {
  notes.Note("Setup " + ToString(level) + " " + engine::EnumName(rewardType));
}

void TestShopScreen::UseItemById(int itemId, ItemRarity itemRarity) {
  notes.Note("UseItemById " + ToString(itemId) + " " + engine::EnumName(itemRarity));
}

engine::Result<ItemAsset> TestShopScreen::UnlockItemById(int itemId, ItemRarity itemRarity) {
  // The id joins the list before the lookup and without a check for duplicates, so it stays there
  // even when the controller returns an error.
  lists[itemRarity].push_back(itemId);
  notes.Note("UnlockItemById " + ToString(itemId) + " " + engine::EnumName(itemRarity));
  return GameEconomicsController::Instance()->GetItemById(itemId, itemRarity);
}

engine::Result<ItemAsset> TestShopScreen::UnlockItemByName(const std::string& itemName, ItemRarity itemRarity) {
  auto item = GameEconomicsController::Instance()->GetItemByName(itemName, itemRarity);
  // An unknown name returns the error and notes nothing. A known one leaves two notes, by name and
  // then by id, because the work is handed to UnlockItemById.
  if (!item) return item;
  notes.Note("UnlockItemByName " + ItemName(*item));
  return UnlockItemById((*item)->ItemId, itemRarity);
}

engine::GameObject* TestShopScreen::PreviewCamera() const {
  // The flag is never reset here, so one request before Init stays visible to the test afterwards.
  // The camera is returned either way.
  if (!initialized) cameraAskedBeforeInit = true;
  return camera;
}

EconomyTest::EconomyTest() {
  gameEvents = Bind<plix_test::FakeGameEventManager, plix::core::IGameEventManager>("game events");
  analytics = Bind<plix_test::FakeAnalyticsManager, plix::core::IAnalyticsManager>("analytics");
  abTesting = Bind<plix_test::RemoteValues, plix::core::IABTestingManager>("A/B testing");
  ads = Bind<plix_test::FakeAdManager, plix::core::IAdManager>("ads");
  // Saved before SetRoot replaces it, for the destructor to restore.
  previousRoot = engine::Resources::Root();
  engine::Resources::SetRoot(assets.path());
  plix::economy::UseGameEconomics();
}

EconomyTest::~EconomyTest() {
  RemoveScreenTemplates();
  engine::Resources::RegisterTemplate(std::string(GameEconomicsController::TemplatePath), nullptr);
  engine::Resources::SetRoot(previousRoot);
}

void EconomyTest::RegisterHyperCasualScreens() {
  RegisterScreen<TestResultScreen>(GameEconomicsController::HyperCasualUILevelCompleteTemplatePath, "result");
  RegisterScreen<TestRetryScreen>(GameEconomicsController::HyperCasualUILevelFailTemplatePath, "retry");
  RegisterScreen<TestShopScreen>(GameEconomicsController::HyperCasualUIShopTemplatePath, "shop");
  RegisterScreen<TestRateUsPopup>(GameEconomicsController::RateUsPopupTemplatePath, "popup");
}

void EconomyTest::RemoveScreenTemplates() {
  for (auto path : kScreenPaths) engine::Resources::RegisterTemplate(std::string(path), nullptr);
}

GameEconomicsController* EconomyTest::CreateEconomy(const EconomyAsset& asset) {
  std::filesystem::path root(assets.path());
  WriteFile(root / "PlixGameEconomics/EconomicsData/GameEconomicsData.json", asset.json);
  for (const auto& [file, json] : asset.items) WriteFile(root / "PlixGameEconomics/ItemData" / (file + ".json"), json);
  // Assets loaded earlier may still be cached, so the cache is emptied after the files are written
  // and before the hub can load them.
  engine::Resources::ClearCache();
  CreateHub();
  controller = GameEconomicsController::Instance();
  return controller;
}

GameEconomicsController* EconomyTest::StartEconomy(const EconomyAsset& asset) {
  CreateEconomy(asset);
  tw.Step();
  return controller;
}

std::vector<std::vector<std::string>> EconomyTest::ExternalEvents() const {
  std::vector<std::vector<std::string>> sent;
  for (const auto& [kind, data] : gameEvents->dispatched) {
    if (kind != plix::core::GameEventType::OnExternalEventCallback) continue;
    std::vector<std::string> texts;
    for (const auto& text : data.value_or(plix::core::TextArray{})) texts.push_back(text.value_or("<none>"));
    sent.push_back(std::move(texts));
  }
  return sent;
}

int EconomyTest::CountExternal(std::string_view name) const {
  auto sent = ExternalEvents();
  return static_cast<int>(std::count_if(sent.begin(), sent.end(), [name](const std::vector<std::string>& texts) {
    return !texts.empty() && texts.front() == name;
  }));
}

std::vector<std::vector<std::string>> EconomyTest::EventsNamed(const std::string& name) const {
  std::vector<std::vector<std::string>> found;
  for (auto& texts : ExternalEvents()) {
    // Drops the name: {"A", "x", "y"} asked for as A gives {"x", "y"}.
    if (!texts.empty() && texts.front() == name) found.emplace_back(texts.begin() + 1, texts.end());
  }
  return found;
}

bool EconomyTest::Tap(const std::string& name) {
  // False covers both a control that is not found and one that refuses the tap.
  auto* object = engine::ui::FindTappable(tw.world(), name);
  return object && engine::ui::Tap(*object);
}

}  // namespace economy_test
