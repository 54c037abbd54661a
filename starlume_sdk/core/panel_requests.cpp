#include "starlume_sdk/core/panel_requests.h"

#include "engine/process_instance.h"

namespace starlume::core {
namespace {

struct State {
  engine::Event<> connectClicked;
  engine::Event<> disconnectClicked;
  engine::Event<const NftData&> nftSelected;
};

// The process's one state; tests put a fresh one in its place.
using StateInstance = engine::StaticInstance<State, &engine::MakeShared<State, State>>;

}  // namespace

engine::Event<>& PanelRequests::ConnectClicked() { return StateInstance::Get()->connectClicked; }
engine::Event<>& PanelRequests::DisconnectClicked() { return StateInstance::Get()->disconnectClicked; }
engine::Event<const NftData&>& PanelRequests::NftSelected() { return StateInstance::Get()->nftSelected; }

void PanelRequests::Reset() { StateInstance::Reset(); }

}  // namespace starlume::core
