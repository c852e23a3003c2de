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


def main():
    write("EN", 1)
    write("TC", 2)
    print("StringEN.txt, StringTC.txt: %d keys" % len(STRINGS))


if __name__ == "__main__":
    main()
