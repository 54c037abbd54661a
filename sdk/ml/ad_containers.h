#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "sdk/ml/base_collection_container.h"
#include "sdk/ml/record_details.h"
#include "sdk/ml/time_detail.h"

namespace plix::ml {

// One record per ad lifecycle: its timeline and its advertisement detail. Each callback of the ad module
// writes its state and time into the last record; a new request starts a new record. Every operation
// stores the record at once, except an impression, whose saving waits for a later frame on the main
// thread. The container also counts its records whose ad was seen (triggered, or for banners loaded)
// and clicked.
class BaseAdContainer : public BaseCollectionContainer {
 public:
  virtual void AdRequested(const std::string& adUnitID);
  // A failure once the ad had loaded is a failure to show; before, a failure to load.
  virtual void AdFailed();
  virtual void AdLoaded();
  virtual void AdTriggered(const std::string& context);
  // The record changes at once and is saved in a later frame, on the main thread.
  virtual void AdImpression(const std::string& adNetwork, const std::string& placementId, double revenue, int priority);
  virtual void AdClicked();

  // A record with a timeline and an advertisement detail of the container's ad kind.
  std::shared_ptr<CollectionEntry> CreateEntry() override;
  int Load() override;
  void Collection(std::shared_ptr<MLDataCollection> collection) override;
  using BaseCollectionContainer::Collection;

  ml::AdType AdType() const { return adType_; }
  int SeenCount() const { return seen_; }
  int ClickedCount() const { return clicked_; }

 protected:
  explicit BaseAdContainer(ml::AdType adType) : adType_(adType) {}

  struct Ad {
    std::shared_ptr<CollectionEntry> entry;
    TimeDetail* time;
    AdvertisementDetail* ad;
  };
  // The last record; a fresh one takes its place at the end when it lacks an ad record's details.
  Ad Last();
  // Changes the last record, keeping the counts in step, and stores it unless told otherwise.
  Ad ChangeLast(const std::function<void(const Ad&)>& change, bool store = true);
  // Stops the timeline, starting it first when it never started.
  static void StartAndStop(TimeDetail& time);
  // The impression's network, placement, revenue, priority and time.
  static void Impress(const Ad& record, const std::string& adNetwork, const std::string& placementId, double revenue,
                      int priority);

 private:
  static std::optional<Ad> Parts(const std::shared_ptr<CollectionEntry>& entry);
  bool Seen(const AdvertisementDetail& ad) const;
  void Recount();

  ml::AdType adType_;
  int seen_ = 0;
  int clicked_ = 0;
};

// Interstitial and rewarded ads, which can also expire and are dismissed.
class BaseVideoAdContainer : public BaseAdContainer {
 public:
  virtual void AdExpired();
  virtual void AdDismissed();

 protected:
  using BaseAdContainer::BaseAdContainer;
};

class InterstitialAdContainer final : public BaseVideoAdContainer {
 public:
  static constexpr std::string_view Key = "interstitial-ad-container";
  InterstitialAdContainer() : BaseVideoAdContainer(ml::AdType::Interstitial) {}
  std::string ContainerKey() const override { return std::string(Key); }
};

class RewardedAdContainer final : public BaseVideoAdContainer {
 public:
  static constexpr std::string_view Key = "rewarded-ad-container";
  RewardedAdContainer() : BaseVideoAdContainer(ml::AdType::Rewarded) {}
  std::string ContainerKey() const override { return std::string(Key); }
  virtual void AdRewarded();
};

// Banners: a failure or an impression closes the record and, with auto-refresh (the default), starts a
// new one waiting for the next refresh.
class BannerAdContainer final : public BaseAdContainer {
 public:
  static constexpr std::string_view Key = "banner-ad-container";
  BannerAdContainer() : BaseAdContainer(ml::AdType::Banner) {}
  std::string ContainerKey() const override { return std::string(Key); }

  using BaseAdContainer::AdRequested;
  // The request, then the record's auto-refresh flag (stored with its next save).
  virtual void AdRequested(const std::string& adUnitID, bool autoRefresh);
  // Always a failure to load.
  void AdFailed() override;
  // Stored at once.
  void AdImpression(const std::string& adNetwork, const std::string& placementId, double revenue,
                    int priority) override;
  // Appends a requested banner record for lastEntry's ad unit and stores its details.
  virtual void AutoStartBannerEntry(const std::shared_ptr<CollectionEntry>& lastEntry);

 private:
  // With auto-refresh on, logs and starts the next record; otherwise only logs.
  void FollowUp(const Ad& record, std::string_view callback);
};

}  // namespace plix::ml
