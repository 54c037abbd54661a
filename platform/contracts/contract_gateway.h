#pragma once

#include <memory>
#include <string>

#include "engine/process_instance.h"

// The contract-call gateway: one read-only call of a contract's function on a chain's node, answered
// as text. Every failure is answered as text too, beginning with one of "RPC Error:", "Timeout:" or
// "Invalid answer:" (or "Invalid request:" for a call that cannot be made), so that a caller that
// looks for those words sees it.
namespace standin::contracts {

class IContractGateway {
 public:
  virtual ~IContractGateway() = default;

  // Calls `method` of the contract at `contract` (its ABI as JSON text) with `args` (a JSON list of
  // texts, or the JSON text of an empty text for none) on the node at `rpc`. `chain`/`network` name
  // the chain the node must be on ("polygon"/"mainnet": chain id 137). Blocks; safe from any thread.
  virtual std::string Call(const std::string& chain, const std::string& network, const std::string& contract,
                           const std::string& abi, const std::string& method, const std::string& args,
                           const std::string& rpc) = 0;
};

// The gateway over JSON-RPC (`eth_chainId`, `eth_call`) with the process's web settings (routes,
// extra trusted certificates) and a time-out of its own.
std::shared_ptr<IContractGateway> MakeJsonRpcContractGateway(int timeoutMs = 10000);
std::shared_ptr<IContractGateway> MakeDefaultContractGateway();
using ContractGateway = engine::StaticInstance<IContractGateway, &MakeDefaultContractGateway>;

}  // namespace standin::contracts
