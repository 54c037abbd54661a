#pragma once

#include <memory>

#include "engine/object.h"
#include "engine/ui/elements.h"
#include "sdk/data/currency_data.h"
#include "sdk/data/game_data.h"

namespace plix::modules::ui {

// A small label with the player's amount of one currency, refreshed each time the currency record is
// published.
class UICurrencyEntry : public engine::Component {
 public:
  // Designer data.
  int currencyID = 0;
  engine::ui::Text* currencyAmount = nullptr;
  engine::ui::Image* currencyIcon = nullptr;

 protected:
  // Listens to the currency record, shows the currency's icon and asks for the record.
  void Start() override;
  // Stops listening, so a record published later never reaches an entry that is gone.
  void OnDestroy() override;

 private:
  void OnCurrencyLoaded(const std::shared_ptr<data::CurrencyData>& record);

  std::shared_ptr<data::GameData<data::CurrencyData>> holder_;
};

}  // namespace plix::modules::ui
