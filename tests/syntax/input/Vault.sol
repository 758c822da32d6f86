// SPDX-License-Identifier: MIT
pragma solidity ^0.8.20;

import "./IERC20.sol";

/// @title A simple time-locked vault
/// @author Velloram contributors
contract Vault {
    /**
     * @notice Emitted when a deposit is made.
     * @param from the depositor
     */
    event Deposited(address indexed from, uint256 amount);
    error TooEarly(uint64 unlockAt);

    struct Lock {
        uint128 amount;
        uint64 unlockAt;
        bool active;
    }

    mapping(address => Lock) private locks;
    address public immutable owner;
    uint256 public constant MIN_DEPOSIT = 0.01 ether;
    uint256 public constant DELAY = 7 days;
    bytes32 private constant SALT = 0x1f2e3d4c5b6a79881f2e3d4c5b6a79881f2e3d4c5b6a79881f2e3d4c5b6a7988;
    uint8 internal decimals = 18;

    modifier onlyOwner() {
        require(msg.sender == owner, "not the owner\n");
        _;
    }

    constructor() {
        owner = msg.sender;
    }

    // TODO: allow topping up an active lock
    function deposit() external payable {
        if (msg.value < MIN_DEPOSIT) {
            revert("deposit too small");
        }
        locks[msg.sender] = Lock(uint128(msg.value), uint64(block.timestamp + DELAY), true);
        emit Deposited(msg.sender, msg.value);
    }

    function withdraw() external {
        Lock storage l = locks[msg.sender];
        if (block.timestamp < l.unlockAt) revert TooEarly(l.unlockAt);
        uint256 amount = l.amount;
        delete locks[msg.sender];
        (bool ok, ) = payable(msg.sender).call{value: amount}("");
        require(ok, 'transfer failed');
    }

    function fingerprint(string memory note) public pure returns (bytes32) {
        return keccak256(abi.encodePacked(note, hex"00ff", unicode"✓"));
    }

    function ratio() public view returns (uint256 r) {
        for (uint256 i = 0; i < 3; i++) {
            r += 1_000 * 2e3;
        }
        assembly {
            r := add(r, 1)
        }
        bool flag = false || true;
        return flag ? r : 0;
    }

    receive() external payable {}
}
