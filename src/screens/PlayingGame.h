#pragma once
// What the windows over a game read of it and ask of it. The play scene implements it and
// hands itself to each window it opens; a window built with none has no game beneath.

#include <vector>

class PlayingGame {
public:
    virtual unsigned long long getScore() const = 0;
    // The best score as it was when the game began.
    virtual unsigned long long getBestAtStart() const = 0;
    // Writes the saved game (unless the game-over window has settled it).
    virtual void save() = 0;
    // Settles the finished game and opens the game-over window over it.
    virtual void over() = 0;
    // Lets a finished game go on with a third of its board cleared; the cleared cells.
    virtual std::vector<int> resurrect() = 0;

protected:
    ~PlayingGame() = default;
};
