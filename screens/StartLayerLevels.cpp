// The title layer's second role, the level list: it slides in over the title, its table's rows come from
// LevelListViewSource, and as the table's delegate the layer starts the level of a touched playable row over
// the title scene.
#include "app/Sound.h"
#include "app/UIHelpers.h"
#include "data/PlayerInfo.h"
#include "engine/Action.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "screens/GameScene.h"
#include "screens/LevelListViewSource.h"
#include "screens/ScrollBar.h"
#include "screens/StartLayer.h"
#include "screens/StartLayerParts.h"
#include "screens/UILayer.h"

#include <memory>

using title::kClick;
using title::Win;

namespace {

// The level menu owns the data source of its table: the table does not, and both go together.
class LevelMenu : public eng::Menu {
public:
    static LevelMenu* create() { return eng::createNode<LevelMenu>(); }
    ~LevelMenu() override {
        // The table goes first, so it never outlives the rows' source.
        removeAllChildrenWithCleanup(true);
    }
    std::unique_ptr<LevelListViewSource> source{new LevelListViewSource()};
};

// On the ground under the level list, whose bottom stays put on every window: none peeks out between rows.
const title::Decoration kSelectBirds[] = {
    {"Selet_Bird_02.png", 470, 650},
    {"Selet_Bird_01c.png", 224, 627},
    {"Selet_Bird_01b.png", 33, 702},
    {"Selet_Bird_01a.png", 210, 772},
};

} // namespace

void StartLayer::LoadLevelMenu() {
    const eng::Size win = Win();
    LevelMenu* levelMenu = LevelMenu::create();
    levelMenu->setPosition(win.width, 0);
    addChild(levelMenu, 0, kLevelMenuTag);

    eng::MenuItem* decoration = eng::MenuItem::create();
    decoration->setPosition(0, 0);
    title::AddDecorations(decoration, kSelectBirds, sizeof kSelectBirds / sizeof kSelectBirds[0], 0);
    // The heading comes down a quarter of a taller window's extra height; the back button stays beside it.
    const float headingY = win.height - 80 - (win.height - 1136) / 4;
    if (eng::Sprite* heading = CreateSpriteA("Stage_Select.png", true)) {
        heading->setPosition(win.width / 2, headingY);
        decoration->addChild(heading);
    }
    levelMenu->addChild(decoration);

    if (eng::Sprite* picture = CreateSpriteA("Button_Back_to_Menu.png", true)) {
        eng::MenuItemLabel* back =
            eng::MenuItemLabel::create(picture, [this](eng::Ref* s) { menuCallbackCloseLvl(s); });
        back->setPosition(60, headingY);
        levelMenu->addChild(back);
    }

    eng::MenuItem* list = eng::MenuItem::create();
    list->setPosition(0, 0);
    const eng::Size tableSize(win.width - 100, win.height - 500 - (win.height - 1136) / 4);
    eng::TableView* table = eng::TableView::create(levelMenu->source.get(), tableSize);
    table->setDirection(eng::ScrollViewDirection::Vertical);
    table->setDelegate(this);
    table->setVerticalFillOrder(eng::TableViewVerticalFillOrder::TopDown);
    // One past the last row: the table settles at the end and shows the newest playable level.
    const PlayerInfo* player = PlayerInfo::share();
    table->scrollToCellIndex(player ? unsigned(player->GetLastLevel()) : 0u);
    table->reloadData();
    table->setPosition((win.width - tableSize.width) / 2, 350);
    list->addChild(table);
    list->setEnabled(false);

    if (ScrollBar* bar = ScrollBar::create("vr_slider_bg.png", "vr_slider.png", table, ScrollBarDirection_Vertical)) {
        bar->setPosition(win.width - 25, table->getPositionY() + tableSize.height / 2);
        bar->SetWidth(25);
        bar->SetTableView(table);
        list->addChild(bar);
    }
    levelMenu->addChild(list);

    levelMenu->runAction(eng::MoveTo::create(kSlideTime, eng::Vec2(0, 0)));
}

void StartLayer::CloseLevelMenu() {
    eng::Node* levelMenu = getChildByTag(kLevelMenuTag);
    if (!levelMenu) return;
    levelMenu->setTag(-1);
    // Its buttons and rows no longer answer while it slides away.
    if (auto* menu = dynamic_cast<eng::Menu*>(levelMenu)) menu->setEnabled(false);
    levelMenu->runAction(eng::Sequence::create(eng::MoveTo::create(kSlideTime, eng::Vec2(Win().width, 0)),
                                               eng::CallFuncN::create([](eng::Node* n) { n->removeFromParent(); })));
}

void StartLayer::menuCallbackCloseLvl(eng::Ref*) {
    PlayEffect(kClick);
    CloseLevelMenu();
    LoadMainMenu();
}

void StartLayer::tableCellTouched(eng::TableView*, eng::TableViewCell* cell) {
    if (!cell || cell->getTag() == LevelListViewSource::kLockedTag) return;
    // A list already on its way out (a row or back was pressed) starts nothing more.
    if (!getChildByTag(kLevelMenuTag)) return;
    PlayEffect(kClick);
    CloseLevelMenu();
    PlayLevel(int(cell->getIdx()));
}

void StartLayer::PlayLevel(int levelIndex) {
    if (PlayerInfo* player = PlayerInfo::share()) player->curLevel = levelIndex;
    eng::Node* scene = getParent();
    if (!scene) return;
    if (GameScene* game = GameScene::create()) scene->addChild(game, 0, kGameTag);
    if (UILayer* hud = UILayer::create()) scene->addChild(hud, 0, kHudTag);
}
