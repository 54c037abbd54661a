/*
 * Turns a payout context into a list of random rewards and logs the outcome. DrawPayout settles
 * how many slots to fill; each slot takes its matching scripted results or, failing those, one
 * pick by the context's draw mode. Each pick goes through Draw, which appends the result and moves
 * the counters of the context's DrawEntry. Those counters steer later picks: nthDraw selects
 * scripted results, the count and average set the TargetedValue target, and the remaining deck
 * limits FixedOdds. The record list and its lookup cache share each entry by pointer, so a change
 * made through one shows in the other.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/random.h"
#include "sdk/content/content_item.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/modules/game_economics/game_economics_manager.h"

namespace plix::modules::game_economics {
namespace {

using engine::invariant::ToString;

// 32-bit integer arithmetic that wraps around, as the statistics are kept, without undefined overflow.
int WrapAdd(int a, int b) { return static_cast<std::int32_t>(static_cast<std::int64_t>(a) + b); }
int WrapSubtract(int a, int b) { return static_cast<std::int32_t>(static_cast<std::int64_t>(a) - b); }
// The 64-bit product is exact and the narrowing keeps its low 32 bits: 65536 * 65536 gives 0.
int WrapMultiply(int a, int b) { return static_cast<std::int32_t>(static_cast<std::int64_t>(a) * b); }

// A uniform integer of [minInclusive, maxInclusive] from the engine's generator; the lower bound when
// the range is empty.
int RandomInclusive(int minInclusive, int maxInclusive) {
  // The distribution requires a lower bound no greater than the upper one, so a reversed range
  // must not reach it.
  if (maxInclusive < minInclusive) return minInclusive;
  return std::uniform_int_distribution<int>(minInclusive, maxInclusive)(engine::Random::Generator());
}

// A uniform index of [0, count) as the engine draws list indexes.
std::int64_t RandomIndex(std::int64_t count) {
  if (count <= std::numeric_limits<int>::max()) return engine::Random::Range(0, static_cast<int>(count));
  // This distribution includes its upper bound, hence count - 1.
  return std::uniform_int_distribution<std::int64_t>(0, count - 1)(engine::Random::Generator());
}

}  // namespace

int GameEconomicsManager::DrawEntry::GetAverageValue() const {
  if (totalDrawCount == 0) return 0;
  // Dividing in 64 bits avoids the overflow of the lowest int divided by -1, which wrapped
  // counters could produce. A total of 7 over 2 results gives 3.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(totalDrawValue) / totalDrawCount);
}

std::shared_ptr<GameEconomicsManager::DrawEntry> GameEconomicsManager::DrawRecords::GetDrawEntryByContext(
    const std::string& context) {
  // The cache is built once, at the first lookup, so later entries must come in through
  // AddDrawEntry to be found. Of duplicate contexts, try_emplace keeps the first.
  if (!entryCache) {
    entryCache.emplace();
    for (const auto& entry : allDrawEnteries) {
      if (entry) entryCache->try_emplace(entry->payoutContext, entry);
    }
  }
  auto it = entryCache->find(context);
  return it == entryCache->end() ? nullptr : it->second;
}

std::shared_ptr<GameEconomicsManager::DrawEntry> GameEconomicsManager::DrawRecords::AddDrawEntry(
    const std::string& context) {
  // Called for its side effect: entryCache must hold a map before it is dereferenced below.
  GetDrawEntryByContext(context);
  auto entry = std::make_shared<DrawEntry>(context);
  allDrawEnteries.push_back(entry);
  entryCache->try_emplace(context, entry);
  return entry;
}

std::shared_ptr<GameEconomicsManager::DrawEntry> GameEconomicsManager::EntryFor(const std::string& context) {
  if (auto entry = payoutDrawRecords.GetDrawEntryByContext(context)) return entry;
  return payoutDrawRecords.AddDrawEntry(context);
}

std::vector<PayoutResult> GameEconomicsManager::DrawPayout(const std::string& payoutContext) {
  std::vector<PayoutResult> results;
  if (auto payout = GetPayoutSpecification(payoutContext)) {
    int slots = RandomInclusive(payout->MinItemsPerDraw(), payout->MaxItemsPerDraw());
    auto entry = EntryFor(payoutContext);
    for (int slot = 0; slot < slots; ++slot) {
      // Each result advances `nthDraw`, so later scripted results of the list meet the advanced number.
      bool scripted = false;
      // With nthDraw at 3, scripts for 3 and then 4 both fire in this one slot, giving two
      // results. Listed the other way round, 4 is passed over now and waits for the next slot.
      for (const auto& forced : payout->ScriptedPayouts()) {
        if (forced.nthDraw == entry->nthDraw && Draw(*entry, forced.payoutName, results)) scripted = true;
      }
      // A script whose payout name is unknown does not count, so the slot still gets a pick by
      // draw mode.
      if (!scripted) DrawByMode(*payout, *entry, results);
    }
  }
  StoreDrawRecords();
  return results;
}

// An unknown name returns before anything changes, so the counters cover real results only. An
// amount of 3 with a unit value of 20 adds 60 to the total value and 1 to both the count and
// nthDraw.
bool GameEconomicsManager::Draw(DrawEntry& entry, const std::string& payoutName, std::vector<PayoutResult>& results) {
  auto item = GetPayoutContentItemByName(payoutName);
  if (!item) return false;
  int amount = RandomInclusive(item->MinAmount(), item->MaxAmount());
  results.emplace_back(item->RewardID(), amount, payoutName);
  entry.totalDrawCount = WrapAdd(entry.totalDrawCount, 1);
  entry.totalDrawValue = WrapAdd(entry.totalDrawValue, WrapMultiply(amount, item->UnitValue()));
  entry.nthDraw = WrapAdd(entry.nthDraw, 1);
  return true;
}

void GameEconomicsManager::DrawByMode(const PayoutSpecification& payout, DrawEntry& entry,
                                      std::vector<PayoutResult>& results) {
  switch (payout.DrawMode()) {
    case PayoutDrawMode::FullRandom: {
      const auto& names = payout.IncludedPayoutItems();
      if (names.empty()) return;
      // A name listed twice has twice the chance; an unknown name leaves the slot without a
      // result.
      Draw(entry, names[static_cast<std::size_t>(RandomIndex(static_cast<std::int64_t>(names.size())))], results);
      return;
    }
    case PayoutDrawMode::FixedOdds: DrawFixedOdds(payout, entry, results); return;
    case PayoutDrawMode::TargetedValue: DrawTargetedValue(payout, entry, results); return;
  }
}

void GameEconomicsManager::DrawFixedOdds(const PayoutSpecification& payout, DrawEntry& entry,
                                         std::vector<PayoutResult>& results) {
  // A new deck is made only once the old one is used up, so changed weights wait until then. With
  // a mode value of 2 and weights of 3 and 1, it holds 8 cards, 6 and 2.
  if (entry.deck.empty()) {
    for (int copy = 0; copy < payout.DrawModeValue(); ++copy) {
      for (const auto& name : payout.IncludedPayoutItems()) {
        auto item = GetPayoutContentItemByName(name);
        for (int card = 0; item && card < item->Weight(); ++card) entry.deck.push_back(name);
      }
    }
    if (entry.deck.empty()) return;
  }
  // Without replacement: the deck carries over to later draws and later runs.
  auto index = static_cast<std::size_t>(RandomIndex(static_cast<std::int64_t>(entry.deck.size())));
  // Copied, because the erase below destroys or overwrites the string in the deck.
  auto name = entry.deck[index];
  entry.deck.erase(entry.deck.begin() + static_cast<std::ptrdiff_t>(index));
  Draw(entry, name, results);
}

void GameEconomicsManager::DrawTargetedValue(const PayoutSpecification& payout, DrawEntry& entry,
                                             std::vector<PayoutResult>& results) {
  // The value of a next result that would bring the running average to the target.
  int v = payout.DrawModeValue();
  // With v 10, 4 results so far and an average of 7, the target is 10 + 4 * 3 = 22, and (28 + 22)
  // / 5 is 10 again. Before the first result it is v itself.
  int target = WrapAdd(v, WrapMultiply(entry.totalDrawCount, WrapSubtract(v, entry.GetAverageValue())));
  std::vector<PayoutValueDistanceEntry> distances;
  for (const auto& name : payout.IncludedPayoutItems()) {
    if (auto item = GetPayoutContentItemByName(name)) {
      distances.push_back({std::abs(static_cast<std::int64_t>(item->GetExpectedValue()) - target), name});
    }
  }
  // Farthest first, so the position can serve as the rank. Among equal distances the stable sort
  // puts the later listed item higher, which gives it more copies.
  std::stable_sort(distances.begin(), distances.end(),
                   [](const auto& a, const auto& b) { return a.distance > b.distance; });
  if (distances.empty()) return;
  // Position i gets ceil(i⁴) copies, divided by how much farther than the closest it is: the closest
  // item gets most and the farthest none. Weights stand in for the list of copies, with the same choice
  // for the same random number.
  auto closest = distances.back().distance;
  // Distances 12, 11 and 10 have powers 0, 1 and 16 and spreads 2, 1 and 0, giving 0, 1 and 16
  // copies: the closest wins 16 times in 17. The spread of 0 divides as 1.
  std::vector<std::int64_t> copies;
  std::int64_t total = 0;
  for (std::size_t i = 0; i < distances.size(); ++i) {
    auto position = static_cast<float>(i);
    auto power = static_cast<std::int64_t>(std::ceil(position * position * position * position));
    auto spread = distances[i].distance - closest;
    copies.push_back(power / (spread == 0 ? 1 : spread));
    total += copies.back();
  }
  // A lone candidate sits at position 0 with no copies, so the slot ends here without a result.
  if (total <= 0) return;
  auto pick = RandomIndex(total);
  for (std::size_t i = 0; i < copies.size(); ++i) {
    // With copies 0, 1 and 16, pick 0 lands on the second item and picks 1 to 16 on the third.
    if (pick < copies[i]) {
      Draw(entry, distances[i].payoutContext, results);
      return;
    }
    pick -= copies[i];
  }
}

void GameEconomicsManager::LogEntry(const DrawEntry& entry) const {
  engine::Log::Info("============= ENTRY ============");
  engine::Log::Info("Name = " + entry.payoutContext);
  engine::Log::Info("DeckCount = " + ToString(static_cast<std::int64_t>(entry.deck.size())));
  // nthDraw numbers the next result, so one less is the last one drawn; widening first keeps the
  // subtraction from overflowing.
  engine::Log::Info("Nth Draw = " + ToString(static_cast<std::int64_t>(entry.nthDraw) - 1));
  engine::Log::Info("Count = " + ToString(entry.totalDrawCount));
  engine::Log::Info("Value = " + ToString(entry.totalDrawValue));
  engine::Log::Info("Avrg = " + ToString(entry.GetAverageValue()));
}

void GameEconomicsManager::PrintDrawEntries(const std::string& specContext) {
  // Looks up without EntryFor, so printing an unknown context adds no entry to the records.
  auto entry = payoutDrawRecords.GetDrawEntryByContext(specContext);
  if (!entry) return;
  LogEntry(*entry);
  engine::Log::Info("==============  END  ===========");
}

void GameEconomicsManager::PrintResults(const std::vector<PayoutResult>& result, const std::string& specContext) {
  auto entry = payoutDrawRecords.GetDrawEntryByContext(specContext);
  if (!entry) return;
  LogEntry(*entry);
  engine::Log::Info("============= DRAWS ============");
  auto* hub = core::PlixGameManager::Instance();
  auto content = hub ? hub->GameModManager() : nullptr;
  int number = 1;
  for (const auto& drawn : result) {
    // Without a hub, a content module or a matching reward, the line is still logged, only without
    // the item's name.
    auto reward = content ? content->GetRewardItem(drawn.rewardID) : nullptr;
    engine::Log::Info(ToString(number++) + ". Draw: " + drawn.payoutName + ToString(drawn.amount) +
                      (reward ? reward->ItemName() : std::string()));
  }
  engine::Log::Info("==============  END  ===========");
}

}  // namespace plix::modules::game_economics
