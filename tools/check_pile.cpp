// Drops each level's first birds into the funnel (640 x 1136, 32 px per metre, gravity
// -100 m/s^2, 8/1 iterations) with its star birds pinned, and reports how high the pile
// settles, so layouts and limits are judged on the moving pile rather than on paper.
// Build: g++ -O2 -std=c++17 tools/check_pile.cpp -lbox2d -o build-assets/check_pile
// Run:   build-assets/check_pile resources/Data   (prints one line per level; exit 1 on a problem)
// A level passes when its first drop buries every star and a full board (its limit, worst
// of three drops) keeps every bird on screen with a margin (top edge at most 1100 px; a
// typical 58-bird pile settles near 990 px, under the HUD).
#include <box2d/box2d.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

static const float W = 640, H = 1136, PTM = 32, FLOOR = 128;
// The game gives each bird 1 kg (Box2D 2.2 turns density 0 into 1 kg; 2.4 leaves it
// massless, so here the density is spelled out).
static const float kDensity = 1.0f / (3.14159265f * 1.5f * 1.5f);

static std::vector<std::vector<std::string>> ReadCsv(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::string cell;
        std::stringstream ss(line);
        while (std::getline(ss, cell, ',')) cells.push_back(cell);
        if (!line.empty() && line.back() == ',') cells.push_back("");
        rows.push_back(cells);
    }
    return rows;
}

struct Star {
    float x, y;
    b2Body* body;
};

// Settled pile top in pixels after dropping `n` birds around `stars`.
static float Pile(int n, std::vector<Star> stars, unsigned seed) {
    b2World world(b2Vec2(0, -100));
    b2BodyDef gd;
    b2Body* ground = world.CreateBody(&gd);
    auto edge = [&](float x0, float y0, float x1, float y1) {
        b2EdgeShape e;
        e.SetTwoSided(b2Vec2(x0 / PTM, y0 / PTM), b2Vec2(x1 / PTM, y1 / PTM));
        ground->CreateFixture(&e, 0);
    };
    edge(0, 11360, W, 11360);
    edge(W / 2 - 170, FLOOR, W / 2 + 170, FLOOR);
    edge(0, FLOOR + 64, W / 2 - 170, FLOOR);
    edge(W / 2 + 170, FLOOR, W, FLOOR + 64);
    edge(0, FLOOR + 64, 0, 11360);
    edge(W, FLOOR + 64, W, 11360);
    b2CircleShape c;
    c.m_radius = 1.5f;
    auto makeBird = [&](float x, float y) {
        b2BodyDef bd;
        bd.type = b2_dynamicBody;
        bd.position.Set(x / PTM, y / PTM);
        b2Body* b = world.CreateBody(&bd);
        b->CreateFixture(&c, kDensity);
        return b;
    };
    for (auto& s : stars) {
        s.body = makeBird(s.x, s.y);
        s.body->SetGravityScale(0);
    }
    srand(seed);
    std::vector<b2Body*> birds;
    std::vector<float> dropAt;
    for (int i = 0; i < n; ++i) {
        b2BodyDef bd;
        bd.type = b2_staticBody;
        bd.position.Set(200 / PTM, 2000 / PTM);
        b2Body* b = world.CreateBody(&bd);
        b->CreateFixture(&c, kDensity);
        birds.push_back(b);
        dropAt.push_back(i * 0.02f);
    }
    float t = 0;
    for (int step = 0; step < 60 * 8; ++step) {
        for (size_t i = 0; i < birds.size(); ++i) {
            if (dropAt[i] >= 0 && t >= dropAt[i]) {
                dropAt[i] = -1;
                birds[i]->SetType(b2_dynamicBody);
                int r1 = rand(), r2 = rand();
                float x = (r1 % 101) / 100.0f;
                if (r2 & 1) x = -x;
                birds[i]->SetLinearVelocity(b2Vec2(2 * x, -2));
                birds[i]->SetAwake(true);
            }
        }
        world.Step(1 / 60.0f, 8, 1);
        for (auto& s : stars) {
            s.body->SetLinearVelocity(b2Vec2(0, 0));
            s.body->SetAngularVelocity(0);
            s.body->SetTransform(b2Vec2(s.x / PTM, s.y / PTM), 0);
        }
        t += 1 / 60.0f;
    }
    float top = 0;
    for (b2Body* b : birds) top = std::fmax(top, b->GetPosition().y * PTM + 48);
    for (auto& s : stars) top = std::fmax(top, s.y + 48);
    return top;
}

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IONBF, 0);
    std::string dir = argc > 1 ? argv[1] : "resources/Data";
    auto lv = ReadCsv(dir + "/level.csv");
    std::map<std::string, int> col;
    for (size_t i = 0; i < lv[1].size(); ++i) col[lv[1][i]] = (int)i;
    int bad = 0;
    std::printf("birds alone: 40 -> %.0f px, 60 -> %.0f px, 70 -> %.0f px\n", Pile(40, {}, 1), Pile(60, {}, 1),
                Pile(70, {}, 1));
    for (size_t r = 2; r < lv.size(); ++r) {
        auto& row = lv[r];
        int id = std::atoi(row[col["id"]].c_str()), base = std::atoi(row[col["bubble_base"]].c_str());
        int goal = std::atoi(row[col["check_func"]].c_str()), sl = std::atoi(row[col["star_level"]].c_str());
        int over = std::atoi(row[col["overflow"]].c_str());
        std::vector<Star> stars;
        if (goal == 2 || goal == 4 || goal == 8) {
            auto st = ReadCsv(dir + "/star_lv" + std::to_string(sl) + ".csv");
            for (size_t i = 2; i < st.size(); ++i)
                for (size_t c2 = 1; c2 < st[i].size() && c2 <= 20; ++c2)
                    if (!st[i][c2].empty())
                        stars.push_back({W / 2 + ((int)c2 - 1 - 9) * 32.0f,
                                         std::floor(128 + (30 - (int)(i - 2)) * 32.0f), nullptr});
        }
        float first = Pile(base, stars, 7 + id);
        float full = 0;
        for (unsigned seed = 0; seed < 3; ++seed)
            full = std::fmax(full, Pile(over - (int)stars.size(), stars, 11 + id + 100 * seed));
        float highestStar = 0;
        for (auto& s : stars) highestStar = std::fmax(highestStar, s.y);
        bool ok = full <= 1100 && (stars.empty() || first >= highestStar + 48);
        if (!ok) ++bad;
        std::printf("level %2d: %2d birds + %2zu stars -> %4.0f px; at the limit (%d) -> %4.0f px%s\n", id, base,
                    stars.size(), first, over, full, ok ? "" : "  <-- check");
    }
    return bad ? 1 : 0;
}
