#pragma once

#include <optional>
#include <string>
#include <vector>

// Types that the module interfaces name and that the modules' own folders define. Only pointers,
// references and lists of them appear here, so these declarations are all the interfaces need.

namespace backend::kelto {
class ModelConfig;
}

namespace plix::data {
template <class T>
class GameData;
class PublicAccountData;
class PrivateAccountData;
class CurrencyData;
class InventoryData;
class TrackingData;
class PlayerData;
class AdvertisementData;
}  // namespace plix::data

namespace plix::events {
class IntegrationEvents;
}

namespace plix::content {
class PlixContentItem;
class RewardContentItem;
class PayoutContentItem;
}  // namespace plix::content

namespace plix::abtesting {
class ABTestingAdapter;
class ABVariantBool;
class ABVariantFloat;
class ABVariantInt;
class ABVariantString;
class ABVariantLong;
}  // namespace plix::abtesting

namespace plix::ads {
class AdRuleConfiguration;
class IAdProviderAdapter;
}  // namespace plix::ads

namespace plix::analytics {
class AnalyticsAdaptor;
}

namespace plix::attribution {
class AttributionAdaptor;
}

namespace plix::ml {
class LevelContainer;
class SessionContainer;
class BannerAdContainer;
class InterstitialAdContainer;
class RewardedAdContainer;
class HardcoreUserModel;
class HighValueUserModel;
class AdToleratorModel;
class SerialChurnerModel;
class MLDataCollection;
class CollectionEntry;
enum class HardcodedFeatureKeys : int;
}  // namespace plix::ml

namespace plix::modules::game_economics {
class ShopOfferTransaction;
class PayoutSpecification;
class PayoutResult;
}  // namespace plix::modules::game_economics

namespace plix::modules::ui {
class GlobalUIConfigurations;
class MobileDeviceSpecs;
}  // namespace plix::modules::ui

namespace engine {
class GameObject;
}

namespace plix::core {

class SDKInitializationStep;

// The text arrays of the SDK's event buses. The array itself may be missing (none), and so may each of
// its entries; listeners accept both.
using Text = std::optional<std::string>;
using TextArray = std::vector<Text>;
using EventData = std::optional<TextArray>;

}  // namespace plix::core
