/*
 * Carries the ad module's designer data between the JSON asset and the code that uses it. The
 * field table ties each stored key to a member, on top of the fields of the base settings, and the
 * getters hand out copies of those members, for the most part through the core interface. The
 * mediation adapter reads the three ad unit ids once, in its own Initialize, so a setter called
 * after that does not reach an adapter that is already initialized.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/json.h"
#include "sdk/core/i_ad_manager.h"
#include "sdk/core/module_settings.h"

namespace plix::ads {

// The ad module's settings asset: the ad unit ids, the ad networks' application keys and ids, the ad
// mediation SDK key and the attribution event tokens. Its start-up step is the ad module's
// `AdManagerInitializationStep`, whose provider step starts the ad mediation SDK. The keys are
// designer data: they live in the asset, never in code, and never reach a log line.
class AdSettings : public core::ModuleSettings, public core::IAdSettings {
 public:
  // Written without a file extension.
  static constexpr std::string_view AssetPath = "Plix/Settings/AdSettings";

  // Not part of the core interface, so it can be reached only through the concrete settings type.
  std::string GetProviderFactoryKey() { return providerFactoryKey; }
  // The setters take their argument by value and move it in, so a temporary is not copied.
  void SetProviderFactoryKey(std::string value) { providerFactoryKey = std::move(value); }
  std::string GetAppID() override { return appID; }
  void SetAppID(std::string value) { appID = std::move(value); }
  // An empty interstitial, rewarded or banner id makes the adapter log an error and request no ad
  // of that type, while the other types carry on.
  std::string GetInterstitialAdID() override { return interstitialAdID; }
  void SetInterstitialAdID(std::string value) { interstitialAdID = std::move(value); }
  // The three ad unit ids have to differ, because the adapter tells the type of a paid impression
  // by comparing ids. If this one equalled the interstitial id, rewarded impressions would be
  // counted as interstitial ones, since that id is compared first.
  std::string GetRewardedAdID() override { return rewardedAdID; }
  void SetRewardedAdID(std::string value) { rewardedAdID = std::move(value); }
  std::string GetBannerAdID() override { return bannerAdID; }
  void SetBannerAdID(std::string value) { bannerAdID = std::move(value); }
  std::string GetIronSourceApplicationKey() override { return ironSourceApplicationKey; }
  void SetIronSourceApplicationKey(std::string value) { ironSourceApplicationKey = std::move(value); }
  std::string GetMintegralAppID() override { return mintegralAppId; }
  void SetMintegralAppID(std::string value) { mintegralAppId = std::move(value); }
  std::string GetMintegralAppKey() override { return mintegralAppKey; }
  void SetMintegralAppKey(std::string value) { mintegralAppKey = std::move(value); }
  std::string GetGADAppId() override { return gAdAppId; }
  void SetGADAppId(std::string value) { gAdAppId = std::move(value); }
  std::string GetAppLovinSDKKey() override { return appLovinSDKKey; }
  void SetAppLovinSDKKey(std::string value) { appLovinSDKKey = std::move(value); }
  std::string GetSnapAppStoreAppId() override { return snapAppStoreAppId; }
  void SetSnapAppStoreAppId(std::string value) { snapAppStoreAppId = std::move(value); }
  std::string GetSKAdNetworkIDs() override { return skAdNetworkIds; }
  void SetSKAdNetworkIDs(std::string value) { skAdNetworkIds = std::move(value); }
  std::string GetAdjustIAPToken() override { return _adjustIAPToken; }
  void SetAdjustIAPToken(std::string value) { _adjustIAPToken = std::move(value); }
  std::string GetAdjustSubscriptionToken() override { return _adjustSubscriptionToken; }
  void SetAdjustSubscriptionToken(std::string value) { _adjustSubscriptionToken = std::move(value); }
  std::string GetAdjustPrePermissionPromptToken() override { return _adjustPrePermissionPromptToken; }
  void SetAdjustPrePermissionPromptToken(std::string value) { _adjustPrePermissionPromptToken = std::move(value); }
  std::string GetAdjustApplePopupToken() override { return _adjustApplePopupToken; }
  void SetAdjustApplePopupToken(std::string value) { _adjustApplePopupToken = std::move(value); }
  std::string GetAdNetworkGameID() override { return adNetworkGameID; }
  void SetAdNetworkGameID(std::string value) { adNetworkGameID = std::move(value); }

  // A new mediation adapter at every call; the adapter kind key is not consulted.
  std::shared_ptr<IAdProviderAdapter> GetAdapter() override;

  // The stored format of the asset: each entry pairs a key with the member it fills. A member can
  // be renamed freely, but changing a key string cuts existing assets off from their value. A new
  // member needs an entry here to take part.
  static constexpr auto JsonFields() {
    using engine::json::Field;
    using S = AdSettings;
    // The base fields have to be joined in, or the settings that every module shares would be
    // missing from the table.
    return std::tuple_cat(
        ModuleSettings::JsonFields(),
        std::make_tuple(Field("providerFactoryKey", &S::providerFactoryKey), Field("appID", &S::appID),
                        Field("interstitialAdID", &S::interstitialAdID), Field("rewardedAdID", &S::rewardedAdID),
                        Field("bannerAdID", &S::bannerAdID),
                        Field("ironSourceApplicationKey", &S::ironSourceApplicationKey),
                        Field("mintegralAppId", &S::mintegralAppId), Field("mintegralAppKey", &S::mintegralAppKey),
                        Field("gAdAppId", &S::gAdAppId), Field("appLovinSDKKey", &S::appLovinSDKKey),
                        Field("snapAppStoreAppId", &S::snapAppStoreAppId), Field("skAdNetworkIds", &S::skAdNetworkIds),
                        Field("_adjustIAPToken", &S::_adjustIAPToken),
                        Field("_adjustSubscriptionToken", &S::_adjustSubscriptionToken),
                        Field("_adjustPrePermissionPromptToken", &S::_adjustPrePermissionPromptToken),
                        Field("_adjustApplePopupToken", &S::_adjustApplePopupToken),
                        Field("adNetworkGameID", &S::adNetworkGameID)));
  }

  // In force until the asset or the setter replaces it.
  std::string providerFactoryKey = "max";
  std::string appID;
  std::string interstitialAdID;
  std::string rewardedAdID;
  std::string bannerAdID;
  std::string ironSourceApplicationKey;
  std::string mintegralAppId;
  std::string mintegralAppKey;
  std::string gAdAppId;
  std::string appLovinSDKKey;
  std::string snapAppStoreAppId;
  std::string skAdNetworkIds;
  // The leading underscore of these four members is part of their stored key as well.
  std::string _adjustIAPToken;
  std::string _adjustSubscriptionToken;
  std::string _adjustPrePermissionPromptToken;
  std::string _adjustApplePopupToken;
  std::string adNetworkGameID;
};

}  // namespace plix::ads
