#pragma once
// The player's lasting facts, stored enciphered in the store's record "Base": coin
// balance, best score, time of the last share. Nothing is cached. Game thread only.

#include <cstdint>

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
    // A share within the last 86400 s (a rolling window, not a calendar day).
    static bool isShareToday();
    static bool setShareTime(int64_t time);
};

// Store keys of the record "Base" this class and the first-launch stamp use.
namespace playerkeys {
constexpr char kRecord[] = "Base";
constexpr char kCoins[] = "C85E45E6-7AD1-4F07-B3EE-2EF57E32FFD5";
constexpr char kBestScore[] = "E7833911-237C-4372-A81C-71046E7B3FF9";
constexpr char kShareTime[] = "ED222664-0079-484E-BA3D-EED0BB5432B7";
constexpr char kFirstLaunch[] = "C7670FC6-71B0-4989-B108-A2A8C624B3FD";
}  // namespace playerkeys
