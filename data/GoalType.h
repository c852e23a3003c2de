#pragma once
// What a level asks of the player, numbered as the level table's check_func column numbers it.
enum class GoalType : int {
    None = 0,       // no goal: the level neither wins nor loses
    Birds = 1,      // free a number of birds
    Stars = 2,      // burst every pinned star bird
    TimedBirds = 3, // free a number of birds before the clock runs out
    TimedStars = 4, // burst every star bird before the clock runs out
    Boss1 = 5,      // beat the boss: the lightning of every burst hurts it
    Boss2 = 6,
    Boss3 = 7,
    StarBoss = 8, // beat the boss: burst star birds hurt it, the lightning only shows
    Boss5 = 9,
};

// The goal of a check_func value; None for a value outside 1 ... 9.
inline GoalType GoalTypeOf(int checkFunc) {
    return checkFunc >= 1 && checkFunc <= 9 ? static_cast<GoalType>(checkFunc) : GoalType::None;
}
inline bool IsBoss(GoalType t) { return t >= GoalType::Boss1 && t <= GoalType::Boss5; }
inline bool IsTimed(GoalType t) { return t == GoalType::TimedBirds || t == GoalType::TimedStars; }
inline bool HasStars(GoalType t) {
    return t == GoalType::Stars || t == GoalType::TimedStars || t == GoalType::StarBoss;
}
// Whether the target is a number of freed birds.
inline bool CountsBirds(GoalType t) { return t == GoalType::Birds || t == GoalType::TimedBirds; }
