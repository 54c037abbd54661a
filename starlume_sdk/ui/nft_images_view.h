#pragma once

#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/object.h"
#include "engine/ui/elements.h"
#include "starlume_sdk/core/wallet_data.h"

namespace starlume::ui {

// One item of the NFT list: a placeholder until it is filled with a record, then the NFT's picture,
// balance and rewarding window, with a mark while it is the selected NFT. Tapping it selects that NFT.
class NftImageBehaviour : public engine::Component {
 public:
  // The player picked an item; the SDK makes the record the selected NFT.
  static engine::Event<const core::NftData&>& NftSelected();

  void Init();
  // The item shows `nftData`; the object is named "Nft_" and the NFT's id, for scripts to tap.
  void FillNftDetails(const core::NftData& nftData);
  void Dispose();

  engine::ui::RawImage* _nftRawImage = nullptr;
  engine::GameObject* _selectionImage = nullptr;
  engine::GameObject* _loadedObject = nullptr;
  engine::GameObject* _loadingObject = nullptr;
  engine::ui::Text* _remainingWindowText = nullptr;
  engine::ui::Text* _nftBalanceText = nullptr;

  bool Selected() const { return _selected; }
  bool Initialized() const { return _initialized; }
  const core::NftData& Data() const { return _nftData; }

  // Forgets the item's class-wide event's subscribers (tests).
  static void Reset();

 protected:
  void OnDestroy() override;

 private:
  void Select();
  void Unsubscribe();

  engine::ui::Button* _selectButton = nullptr;
  core::NftData _nftData;
  bool _selected = false;
  bool _initialized = false;
};

// The NFT list: placeholders for the NFTs the wallet is known to hold, then one filled item per record
// of each update, emptied when the wallet goes.
class NftImagesView : public engine::Component {
 public:
  void Init();
  void Dispose();

  // The template of one item, and where the items go.
  std::string _nftImageBehaviour;
  engine::GameObject* _nftImageBehaviourParent = nullptr;

  const std::vector<NftImageBehaviour*>& Items() const { return _nftImageBehaviours; }

 protected:
  void OnDestroy() override;

 private:
  void OnWalletNftCountReceived(int count);
  void OnAllNftDatasUpdateCompleted(const std::vector<core::NftData>& nftDatas);
  NftImageBehaviour* CreateItem();
  void Clear();

  std::vector<NftImageBehaviour*> _nftImageBehaviours;
};

}  // namespace starlume::ui
