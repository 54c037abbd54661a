#pragma once

namespace starlume::nft {

// Makes the calls and data controllers among the controllers `Extensions::CreateInstancesOfType` creates.
void RegisterNftSdkClasses();

}  // namespace starlume::nft
