#pragma once

#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui/elements.h"

namespace plix::economy {

// A label that shows the coin total, and every change of it after: from its creation when the economy
// controller exists by then, else from the first frame in which it exists.
class PlixCurrencyUI : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> CoinAmountText;

  // Shows the total; the first call subscribes to its changes.
  void Setup();
  void OnTotalCoinsChanged(int oldAmount, int newAmount);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Routine WaitForController();

  bool subscribed_ = false;
};

}  // namespace plix::economy
