#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "engine/json.h"

namespace starlume::ui {

// The panel's designer data: its texts, the fly-in's length, the default profile picture, the addresses
// its buttons open, and the text and custom event of its help button.
struct StarlumePanelData {
  static constexpr std::string_view AssetPath = "Starlume/StarlumePanel";

  std::string OpenPanelCaption = "Starlume";
  std::string TopSideText = "Play with your NFT to earn tokens";
  std::string NotConnectedTitle = "Connect your wallet to play with your NFTs";
  std::string NoNftSelectedTitle = "Pick an NFT to earn tokens with";
  std::string NotPolygonTitle = "Switch your wallet to the Polygon network";
  std::string NftSelectedTitle = "Playing with your NFT";
  std::string HasNoNftTitle = "Your wallet holds no NFT of the platform";
  std::string NftListTitle = "Your NFTs";
  std::string RemainingTitle = "Reward window";
  std::string NoSupportedWalletText = "Install a supported wallet app to connect.";
  std::string DisconnectWalletText = "Disconnect your wallet?";
  std::string OpenYourBrowserText = "Open your browser to get an NFT of the platform.";
  // Empty: the panel offers no help.
  std::string HelpText;
  float RewardDuration = 2;
  std::string DefaultProfilePicture = "Starlume/DefaultProfile";
  std::string MarketplaceUrl;
  std::string MarketplaceUrlAndroid;
  std::string MarketplaceUrlIOS;
  std::string HelpEventName = "Starlume_Help_Clicked";

  static constexpr auto JsonFields() {
    using engine::json::Field;
    using D = StarlumePanelData;
    return std::make_tuple(
        Field("OpenPanelCaption", &D::OpenPanelCaption), Field("TopSideText", &D::TopSideText),
        Field("NotConnectedTitle", &D::NotConnectedTitle), Field("NoNftSelectedTitle", &D::NoNftSelectedTitle),
        Field("NotPolygonTitle", &D::NotPolygonTitle), Field("NftSelectedTitle", &D::NftSelectedTitle),
        Field("HasNoNftTitle", &D::HasNoNftTitle), Field("NftListTitle", &D::NftListTitle),
        Field("RemainingTitle", &D::RemainingTitle), Field("NoSupportedWalletText", &D::NoSupportedWalletText),
        Field("DisconnectWalletText", &D::DisconnectWalletText), Field("OpenYourBrowserText", &D::OpenYourBrowserText),
        Field("HelpText", &D::HelpText), Field("RewardDuration", &D::RewardDuration),
        Field("DefaultProfilePicture", &D::DefaultProfilePicture), Field("MarketplaceUrl", &D::MarketplaceUrl),
        Field("MarketplaceUrlAndroid", &D::MarketplaceUrlAndroid), Field("MarketplaceUrlIOS", &D::MarketplaceUrlIOS),
        Field("HelpEventName", &D::HelpEventName));
  }
};

// The templates of one NFT item and of the fly-in.
inline constexpr const char* kNftItemTemplate = "Starlume/NftItem";
inline constexpr const char* kRewardTemplate = "Starlume/RewardFlyIn";

// Gives the SDK controller's template its panel and registers the item and fly-in templates. Before
// the controller is made.
void RegisterStarlumePanel();

}  // namespace starlume::ui
