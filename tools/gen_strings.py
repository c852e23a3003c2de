#!/usr/bin/python3
"""Writes the two string tables, StringEN.txt and StringTC.txt (UTF-8, LF line ends).

Lines are key=value; "\n" in a value is a line break. Formats take exactly the numbers
their screens pass: Stagenumber/StageNumber the level, target1 the birds to burst,
target3 minutes and seconds, target5 the star birds; the others are plain text.
HUD read-outs are formatted into 50-byte buffers, the rest into 128 bytes, so every
text stays well short of that.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_common import DATA  # noqa: E402

# key, English, Traditional Chinese
STRINGS = [
    ("StageNumber", "Stage %d", "第 %d 關"),
    ("StageMsg", "Get ready!", "準備開始！"),
    ("target1", "Free %d birds", "解救 %d 隻小鳥"),
    ("target2", "Link 3 or more of one colour", "連起三隻以上同色小鳥"),
    ("target3", "Time limit %d:%02d", "限時 %d 分 %02d 秒"),
    ("target4", "Defeat the boss!", "打敗大魔王！"),
    ("target5", "Burst %d star birds", "擊破 %d 隻星星鳥"),
    ("HighScore", "Best", "最高分"),
    ("scoreTitle", "Score", "分數"),
    ("NewBest", "New best!", "新紀錄！"),
    ("AllLevelsDone", "All levels done!", "全部關卡完成！"),
    ("MsgExit", "Leave Plumtarn?\nYour progress is saved.", "要離開遊戲嗎？\n進度已經儲存。"),
    ("msg_moregames", "More games from Velmora are waiting in the store. Have a look?",
     "商店裡還有更多 Velmora 的遊戲，要去看看嗎？"),
    ("LocalBoardTitle", "Best scores of %s", "%s 的最高分"),
    ("LocalBoardTotal", "Total %d", "總分 %d"),
    ("LocalBoardEmpty", "Win a level and its best score shows here.", "過關之後，最高分會顯示在這裡。"),
    # Why a level was lost (the lose screen, under the score), and the local board's player without a name.
    ("LoseTime", "Time's up", "時間到了"),
    ("LoseBirds", "Too many birds", "小鳥太多了"),
    ("LocalBoardPlayer", "Player", "玩家"),
    # Play: first-time help, hints and the feedback of a burst. HelpStuck and HintShake come in two forms, for
    # a device that is tilted and shaken itself (Device) and for the desktop's keys (Keys).
    ("HelpDrag", "Slide over 3 or more touching birds of one colour, then let go!",
     "手指滑過三隻以上相連的同色小鳥，再放開！"),
    ("HelpStars", "Star birds are pinned in place. Link them with birds of their colour to burst them!",
     "星星鳥被釘在原地不會動，和同色小鳥連起來擊破它！"),
    ("HelpTimed", "Beat the clock: reach the goal before the time runs out!", "在時間用完之前達成目標，快和時間賽跑！"),
    ("HelpBoss", "Every burst strikes the boss with lightning. Longer chains hurt it more!",
     "每次消除都會用閃電打中大魔王，連得越長，傷害越大！"),
    ("HelpStarBoss", "Only star birds hurt this boss: burst them!", "只有星星鳥能傷到這個大魔王：快擊破它們！"),
    ("HelpGauge", "Too many birds and the level is lost: the bar at the top shows how close you are.",
     "小鳥太多就會輸掉這一關：上方長條顯示離上限多遠。"),
    ("HelpStuckKeys", "No chain to make? Press S to shake the birds, or tilt them with the Left and Right arrows.",
     "沒有可以連的小鳥？按 S 鍵搖一搖，或用左右方向鍵傾斜。"),
    ("HelpStuckDevice", "No chain to make? Shake the device, or tilt it to roll the birds.",
     "沒有可以連的小鳥？搖一搖裝置，或傾斜讓小鳥滾動。"),
    ("HintShakeKeys", "Shake them up: press S!", "按 S 鍵搖一搖！"),
    ("HintShakeDevice", "Shake them up: shake the device!", "搖一搖裝置吧！"),
    ("HelpAgain", "Tips will show again", "提示會再次出現"),
    ("BurstScore", "+%d", "+%d"),
    ("BurstBonus", "+%d ×%d", "+%d ×%d"),
    ("PraiseGood", "Great!", "很棒！"),
    ("PraiseBetter", "Amazing!", "太厲害了！"),
    ("PraiseBest", "Fantastic!", "超級厲害！"),
    ("GaugeLimit", "max %d", "上限 %d"),
]

HEADER = {
    "EN": "; Plumtarn texts, English. key=value, one per line; \\n breaks a line.",
    "TC": "; Plumtarn texts, Traditional Chinese. key=value, one per line; \\n breaks a line.",
}


def write(lang, col):
    folder = os.path.join(DATA, lang)
    os.makedirs(folder, exist_ok=True)
    lines = [HEADER[lang]]
    for row in STRINGS:
        lines.append("%s=%s" % (row[0], row[col].replace("\n", "\\n")))
    with open(os.path.join(folder, "String%s.txt" % lang), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def tc_text():
    """Every character the TC table shows; the TC fonts bake these."""
    return "".join(r[2] for r in STRINGS)


def en_text():
    """Every character the EN table shows; the EN fonts bake these beside ASCII."""
    return "".join(r[1] for r in STRINGS)


def main():
    write("EN", 1)
    write("TC", 2)
    print("StringEN.txt, StringTC.txt: %d keys" % len(STRINGS))


if __name__ == "__main__":
    main()
