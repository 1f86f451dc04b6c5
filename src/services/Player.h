#pragma once
// The player's lasting facts, stored enciphered in the store's record "Base": coin
// balance, best score, time of the last share. Nothing is cached. Game thread only.

#include <cstdint>
#include <string>

class Player {
public:
    // 50 when nothing (or nothing readable) is stored; never negative.
    static int64_t getCoins();
    // Refused as a whole (false) when the balance would go negative or the write
    // fails; otherwise plays "coin_in" (delta >= 1) or "coin_out" (rate-limited),
    // dispatches "CoinChanged" and returns true.
    static bool changeCoins(int delta);
    // 0 when nothing is stored.
    static uint64_t getScore();
    // Stores `score` only when it beats the stored best.
    static void setScore(uint64_t score);
    // A share within the last 86400 s (a rolling window, not a calendar day). A stored
    // time later than now (a clock that was set ahead) counts as no share.
    static bool isShareToday();
    static bool setShareTime(int64_t time);
    // The share reward: the share time and the coins in one write of the record, so a
    // kill leaves both or neither. Sounds and dispatches as changeCoins does.
    static bool rewardShare(int64_t time, int coins);

    // The end of a game, paid in one write of the record: the coins, the best score when
    // `score` beats it, and `game` (what identifies that finished game) as the last game
    // paid. False when the write failed.
    static bool payGameEnd(int coins, uint64_t score, const std::string& game);
    // Whether `game` is the last game payGameEnd paid.
    static bool isLastPaidGame(const std::string& game);
};

// Store keys of the record "Base" this class and the first-launch stamp use.
namespace playerkeys {
constexpr char kRecord[] = "Base";
constexpr char kCoins[] = "C85E45E6-7AD1-4F07-B3EE-2EF57E32FFD5";
constexpr char kBestScore[] = "E7833911-237C-4372-A81C-71046E7B3FF9";
constexpr char kShareTime[] = "ED222664-0079-484E-BA3D-EED0BB5432B7";
constexpr char kFirstLaunch[] = "C7670FC6-71B0-4989-B108-A2A8C624B3FD";
constexpr char kLastPaidGame[] = "LastPaidGame";
}  // namespace playerkeys
