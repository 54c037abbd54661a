#pragma once

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/elements.h"

namespace plix::economy {

// A label that shows the coin total from the first frame in which the economy controller exists, and
// every change of it after.
class PlixCurrencyUI : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> CoinAmountText;

  void Setup();
  void OnTotalCoinsChanged(int oldAmount, int newAmount);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine WaitForController();
};

}  // namespace plix::economy
