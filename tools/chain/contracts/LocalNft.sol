// SPDX-License-Identifier: UNLICENSED
pragma solidity ^0.8.19;

// The NFT contract of the local development chain: tokens minted by the deployer to wallets, each with
// its metadata URI and birth time, the per-wallet association list and the gameplay lock.
contract LocalNft {
    struct Item {
        uint256 dob;
        uint256 summonCount;
        uint256 lastSummoned;
        uint256 summonedFrom;
        bool summoned;
    }

    address private immutable minter;
    uint32 public gameplayLock;
    mapping(uint256 => Item) public items;
    mapping(uint256 => address) private owners;
    mapping(uint256 => string) private uris;
    mapping(address => uint256[]) private associations;
    uint256 private nextId = 1;

    constructor(uint32 lockSeconds) {
        minter = msg.sender;
        gameplayLock = lockSeconds;
    }

    function mint(address to, string calldata uri, uint256 dob) external returns (uint256 id) {
        require(msg.sender == minter, "only the deployer mints");
        require(to != address(0), "no owner");
        id = nextId++;
        owners[id] = to;
        uris[id] = uri;
        items[id] = Item(dob, 0, 0, 0, false);
        associations[to].push(id);
    }

    function getAddressAssociations(address owner) external view returns (uint256[] memory) {
        return associations[owner];
    }

    function getAssociationCount(address owner) external view returns (uint256) {
        return associations[owner].length;
    }

    function getAssociationByAddressIndex(address owner, uint256 index) external view returns (uint256) {
        require(index < associations[owner].length, "index out of range");
        return associations[owner][index];
    }

    function tokenURI(uint256 id) external view returns (string memory) {
        require(owners[id] != address(0), "no such token");
        return uris[id];
    }

    function ownerOf(uint256 id) external view returns (address) {
        require(owners[id] != address(0), "no such token");
        return owners[id];
    }
}
