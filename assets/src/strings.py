#!/usr/bin/env python3
"""Writes the two string tables from one table, so both languages always hold the same keys.

Labels without fixed dimensions do not wrap, so long texts carry their own line breaks,
sized for the window that shows them. The two share texts are printf formats: the product
page address is appended directly after them, hence the trailing space.

Usage: strings.py OUT_DATA_DIR
"""
import os
import sys
from xml.sax.saxutils import escape

# key: (English, Simplified Chinese)
STRINGS = {
    "AppName": ("Vexel", "Vexel六角合成"),
    "AppShareWord": ("I'm hooked on %s, a relaxing hex puzzle where numbers merge. Come and play: ",
                     "我在玩《%s》，一款轻松的六边形数字合成游戏，快来一起玩吧："),
    "GameOverShareWord": ("I just played %s and scored %llu points. Can you beat me? ",
                          "我在《%s》里拿到了%llu分，你能超过我吗？"),
    "Best": ("Best", "最高分"),
    "Bomb": ("Bomb", "炸弹"),
    "BombIntro": ("8 is the highest tile.\nMerge three 8s to blow\nup every tile around!",
                  "8 是最大的数字。\n三个 8 合在一起就会爆炸，\n清除周围所有的方块！"),
    "Help": ("Help", "帮助"),
    "DeleteIntro": ("Throw away the waiting piece\nand get a brand new one.",
                    "把待放的方块扔进回收站，\n换一个新的。"),
    "HammerIntro": ("Tap any tile on the board\nto smash it with the hammer.",
                    "用锤子点一下棋盘上的方块，\n就能把它敲碎。"),
    "CastIntro": ("Each use costs one short video", "每次使用需要观看一段短视频"),
    "OK": ("OK", "知道了"),
    "Pause": ("Pause", "暂停"),
    "Home": ("Home", "主页"),
    "Restart": ("Restart", "重新开始"),
    "Sound": ("Sound", "声音"),
    "Setting": ("Settings", "设置"),
    "Props": ("Tools", "道具说明"),
    "Tutorials": ("Tutorial", "新手教程"),
    "Feedback": ("Feedback", "意见反馈"),
    "NoVideo": ("No video is ready yet. Please try again later.",
                "暂时没有可以播放的视频，请稍后再试。"),
    "VideoTips": ("Watch the whole video to get your reward.", "完整看完视频才能获得奖励哦。"),
    "Resurrect": ("Continue", "继续游戏"),
    "ResurrectIntro": ("Watch a video to clear a third of\nthe board and keep on playing",
                       "观看视频，清除三分之一的方块，继续游戏"),
}


def table(lang_index):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
             '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
             '<plist version="1.0">', '<dict>']
    for key in sorted(STRINGS):
        lines.append('    <key>%s</key>' % escape(key))
        lines.append('    <string>%s</string>' % escape(STRINGS[key][lang_index]))
    lines += ['</dict>', '</plist>', '']
    return "\n".join(lines)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for i, lang in enumerate(("en", "zh")):
        d = os.path.join(sys.argv[1], "res", "localized", lang)
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, "string.plist"), "w", encoding="utf-8") as f:
            f.write(table(i))
    print("strings: %d keys in en and zh" % len(STRINGS))


if __name__ == "__main__":
    main()
