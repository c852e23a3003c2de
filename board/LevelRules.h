#pragma once
// How a level feeds its container and how it ends, by the numbers the level table and the goal functions use.

// How the container is fed, numbered as the level table's init_func column numbers it.
enum class SpawnMode : int {
    None = 0,       // no first birds and no spawning
    Timed = 1,      // the timer stage: add_count birds every interval seconds
    AfterBurst = 2, // the collect stage: after each burst as many birds as burst, or min_add ... max_add
};

// The spawn mode of an init_func value; None for any value but 1 and 2.
inline SpawnMode SpawnModeOf(int initFunc) {
    return initFunc == 1 || initFunc == 2 ? static_cast<SpawnMode>(initFunc) : SpawnMode::None;
}

// What a level's goal function says each frame, and what the board keeps once it is not Playing.
enum class LevelResult : int {
    Playing = 0,
    Won = 1,
    Lost = 2,
};
