#!/usr/bin/env node
// Starts the local development chain: a ganache node on 127.0.0.1 with a fixed seed and chain id 137,
// the NFT contract compiled from contracts/LocalNft.sol and deployed by the first account, and the
// NFTs of a designer-data file minted. When all of it is done it writes a ready file (JSON: port,
// contract address, chain id) and serves until it gets SIGTERM or SIGINT.
//
//   node chain.js --nfts FILE --ready FILE [--port N] [--seed TEXT] [--parent PID]
"use strict";

const crypto = require("crypto");
const fs = require("fs");
const path = require("path");
const ganache = require("ganache");

function parseArgs(argv) {
  const args = { port: 0, seed: "court-local-chain" };
  for (let i = 2; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, "");
    if (i + 1 >= argv.length) throw new Error("--" + key + " needs a value");
    args[key] = argv[i + 1];
  }
  if (!args.nfts || !args.ready) throw new Error("usage: chain.js --nfts FILE --ready FILE [--port N] [--seed TEXT]");
  args.port = Number(args.port);
  return args;
}

// The compiled contract is kept in build/ beside this script under the digest of what went into it
// (the compiler's version, the source and the settings): compiling takes seconds, and the chain starts
// while a player waits for the NFTs of the wallet just connected.
function compile() {
  const source = fs.readFileSync(path.join(__dirname, "contracts", "LocalNft.sol"), "utf8");
  const input = {
    language: "Solidity",
    sources: { "LocalNft.sol": { content: source } },
    settings: {
      // ganache 7.9.2 runs the "merge" rules: newer opcodes (PUSH0) are invalid there.
      evmVersion: "paris",
      optimizer: { enabled: true, runs: 200 },
      outputSelection: { "*": { "*": ["abi", "evm.bytecode.object", "evm.methodIdentifiers"] } },
    },
  };
  const solcVersion = JSON.parse(fs.readFileSync(require.resolve("solc/package.json"), "utf8")).version;
  const digest = crypto.createHash("sha256").update(solcVersion + "\n" + JSON.stringify(input)).digest("hex");
  const kept = path.join(__dirname, "build", "LocalNft-" + digest + ".json");
  try {
    const contract = JSON.parse(fs.readFileSync(kept, "utf8"));
    if (contract.evm.bytecode.object && contract.evm.methodIdentifiers["mint(address,string,uint256)"]) return contract;
  } catch (e) {
    // Not compiled yet, or the kept file is unreadable: compiled again below.
  }
  const solc = require("solc");
  const output = JSON.parse(solc.compile(JSON.stringify(input)));
  const errors = (output.errors || []).filter((e) => e.severity === "error");
  if (errors.length) throw new Error(errors.map((e) => e.formattedMessage).join("\n"));
  const contract = output.contracts["LocalNft.sol"].LocalNft;
  try {
    fs.mkdirSync(path.dirname(kept), { recursive: true });
    const part = kept + "." + process.pid + ".part";
    fs.writeFileSync(part, JSON.stringify(contract));
    fs.renameSync(part, kept);
  } catch (e) {
    // A folder that cannot be written compiles at every start.
  }
  return contract;
}

const word = (hex) => hex.replace(/^0x/, "").padStart(64, "0");
const uint = (n) => word(BigInt(n).toString(16));

function encodeMint(selector, to, uri, dob) {
  const bytes = Buffer.from(uri, "utf8");
  const padded = bytes.toString("hex").padEnd(Math.ceil(bytes.length / 32) * 64, "0");
  return "0x" + selector + word(to) + uint(96) + uint(dob) + uint(bytes.length) + padded;
}

async function send(provider, from, to, data) {
  const hash = await provider.request({ method: "eth_sendTransaction", params: [{ from, to, data, gas: "0x7a1200" }] });
  const receipt = await provider.request({ method: "eth_getTransactionReceipt", params: [hash] });
  if (!receipt || receipt.status !== "0x1") throw new Error("transaction " + hash + " failed");
  return receipt;
}

async function main() {
  const args = parseArgs(process.argv);
  const nfts = JSON.parse(fs.readFileSync(args.nfts, "utf8"));
  const contract = compile();
  const server = ganache.server({
    wallet: { seed: args.seed },
    chain: { chainId: 137, networkId: 137 },
    logging: { quiet: true },
  });
  await new Promise((resolve, reject) => server.listen(args.port, "127.0.0.1", (err) => (err ? reject(err) : resolve())));
  const provider = server.provider;
  const [deployer] = await provider.request({ method: "eth_accounts", params: [] });

  const lock = uint(nfts.GameplayLockSecs || 0);
  const deployed = await send(provider, deployer, null, "0x" + contract.evm.bytecode.object + lock);
  const address = deployed.contractAddress;
  const mint = contract.evm.methodIdentifiers["mint(address,string,uint256)"];
  for (const nft of nfts.Nfts || []) {
    await send(provider, deployer, address, encodeMint(mint, nft.Owner, nft.TokenUri, nft.Dob || 0));
  }

  const ready = { port: server.address().port, contract: address, chainId: 137 };
  fs.writeFileSync(args.ready + ".part", JSON.stringify(ready));
  fs.renameSync(args.ready + ".part", args.ready);

  const stop = async () => {
    await server.close();
    process.exit(0);
  };
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
  // A chain whose starter has gone (it crashed or was killed) stops on its own.
  if (args.parent) {
    setInterval(() => {
      try {
        process.kill(Number(args.parent), 0);
      } catch (e) {
        stop();
      }
    }, 1000).unref();
  }
}

main().catch((err) => {
  console.error("chain: " + (err && err.stack ? err.stack : err));
  process.exit(1);
});
