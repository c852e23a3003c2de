#pragma once
// The level table and the star layouts, read once at start-up and kept for the life of the process.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One level, one row of "level.csv". Every field is named after its column.
struct Level_Data {
    static constexpr int32_t kMostStars = 3;

    int32_t id = 0;
    int32_t bubbles = 0;
    int32_t special = 0;
    int32_t init_func = 0;
    int32_t check_func = 0;
    int32_t bubble_base = 0;
    float interval = 0.0f;
    int32_t add_count = 0;
    int32_t min_add = 0;
    int32_t max_add = 0;
    int32_t overflow = 0;
    int32_t collect = 0;
    int32_t star_level = 0;
    int32_t dead_sec = 0;
    int32_t hp = 0;
    std::string name;
    // The scores that earn a win its second and third star; 0: that star cannot be earned. Nothing in play
    // reads them.
    int32_t two_stars = 0;
    int32_t three_stars = 0;

    // The stars of a win with this score: one, two once the score reaches two_stars, three once it reaches
    // three_stars as well.
    int32_t StarsFor(int32_t score) const;
};

// One filled cell of a star layout: a pinned star bird of colour value.
struct StarCell {
    int32_t value = 0;
    int32_t column = 0; // 0 to 19
    int32_t row = 0;    // 0-based data row
};

struct Stars {
    int32_t id = 0;
    std::vector<StarCell> cells; // row by row, left to right
};

class Stage {
public:
    // The star tables, in the order they are loaded.
    static constexpr int kStarTableCount = 20;
    static const int32_t kStarTableIds[kStarTableCount];

    static bool Create();
    static Stage* shareStage();
    static void Destroy();

    bool Init();
    void Uninit();

    Level_Data* GetLevel(int id) const;
    Stars* GetStarLevel(int id) const;

    std::map<int32_t, Level_Data*> levels; // owning
    std::map<int32_t, Stars*> starLevels;  // owning

private:
    Stage() = default;
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    bool LoadLevels();
    bool LoadStars(int32_t id);
};
