#!/usr/bin/env python3
"""Retakes the screenshots of every screen and moment in docs/screenshots/ that are not the
battle's (scripts/battle-strips.py takes those, 07 and 14 among them), by playing the headless game
through `--script -`, so the pictures stay true to the game. Needs ImageMagick's `convert` for the
strips and crops.

  scripts/screenshots.py build/tile-rescue docs/screenshots

Also writes phone-size copies (360 x 640) of a few screens into PHONE_DIR when it is set.
"""
import importlib.util
import json
import os
import shutil
import subprocess
import sys
import tempfile

_spec = importlib.util.spec_from_file_location(
    'battle_strips', os.path.join(os.path.dirname(os.path.abspath(__file__)), 'battle-strips.py'))
bs = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(bs)
Game, play_puzzle, wait_for, shots, strip, crop_strip = bs.Game, bs.play_puzzle, bs.wait_for, bs.shots, bs.strip, bs.crop_strip


def save_dir(tmp, tag, hint_shown=True, local=None):
    save = os.path.join(tmp, tag)
    os.makedirs(save)
    if hint_shown:
        with open(os.path.join(save, 'Settings.json'), 'w') as f:
            f.write('{"hintShown": true}')
    if local is not None:
        with open(os.path.join(save, 'LocalData.json'), 'w') as f:
            json.dump(local, f)
    return save


def shoot(g, path):
    g.cmd('screenshot ' + path)
    g.state()
    print(path)


def start(g):
    g.cmd('frames 2')
    g.cmd('tap RemoveGameMainPanel/Start_Button')
    g.cmd('frames 2')


def free(s, where='board', image=None, covered=False):
    for i, r in enumerate(s[where]):
        if r['canMove'] != covered and r['canOnClick'] and (image is None or r['image'] == image):
            return i
    return None


def no_triple(s):
    """A free tile whose picture the tray holds fewer than two of, the ones it holds none of first."""
    free_tiles = [(s['slots'].count(r['image']), i) for i, r in enumerate(s['board'])
                  if r['canMove'] and r['canOnClick'] and s['slots'].count(r['image']) < 2]
    return min(free_tiles)[1]


def pick_distinct(g, n):
    """Up to n picks that make no triple."""
    for _ in range(n):
        try:
            g.cmd('tap-piece board %d' % no_triple(g.state()))
        except ValueError:
            return
        g.cmd('wait 0.6')


def phone(src, name):
    out_dir = os.environ.get('PHONE_DIR')
    if out_dir:
        os.makedirs(out_dir, exist_ok=True)
        out = os.path.join(out_dir, name)
        subprocess.run(['convert', src, '-resize', '360x640', out], check=True)
        print(out)


def main():
    exe, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix='screenshots-')
    o = lambda name: os.path.join(out, name)
    # A crop leaves its pieces beside its frames: crops of kept pictures are cut from copies.
    copy = lambda path: shutil.copy(path, os.path.join(tmp, 'copy-' + os.path.basename(path)))
    try:
        # A first run: the main screen, its settings, the hint, a level-1 game.
        g = Game(exe, 3, save_dir(tmp, 'first', hint_shown=False))
        g.cmd('frames 30')
        shoot(g, o('01-main-screen.png'))
        g.cmd('tap RemoveGameMainPanel/Setting_Button')
        g.cmd('frames 20')
        shoot(g, o('02-settings-from-main.png'))
        g.cmd('tap RemoveGameSettingPanel/Close_Button')
        g.cmd('tap RemoveGameMainPanel/Start_Button')
        g.cmd('frames 20')
        shoot(g, o('03-first-run-hint.png'))
        g.cmd('tap HintPanel/OK_Button')
        g.cmd('frames 2')
        s = g.state()
        # The pick: the tile lifts and flies, and lands with a bounce.
        g.cmd('tap-piece board %d' % free(s))
        pick = shots(g, tmp, 'pick', [0, 4, 8, 12, 12, 14, 8])
        crop_strip(pick, o('feel-1-pick.png'), '720x420+0+760')
        # A covered tile: the wiggle and the blush.
        g.cmd('tap-piece board %d' % free(g.state(), covered=True))
        blocked = shots(g, tmp, 'blocked', [0, 3, 3, 3, 3, 6])
        crop_strip(blocked, o('feel-1-blocked.png'), '640x500+40+380')
        pick_distinct(g, 2)
        shoot(g, o('04-level1-in-progress.png'))
        phone(o('04-level1-in-progress.png'), 'phone-level1.png')
        g.cmd('key escape')
        g.cmd('frames 20')
        shoot(g, o('05-settings-from-game.png'))
        crop_strip([copy(o('05-settings-from-game.png'))], o('feel-8-settings.png'), '720x427+0+300')
        g.cmd('key escape')
        g.cmd('frames 2')
        # The undo badge, then the undo.
        crop_strip(shots(g, tmp, 'undo-before', [0]), tmp + '/undo-a.png', '360x90+180+1130')
        g.cmd('tap RemoveGamePanel/RevocationProp')
        g.cmd('wait 0.7')
        crop_strip(shots(g, tmp, 'undo-after', [0]), tmp + '/undo-b.png', '360x90+180+1130')
        g.cmd('wait 0.1')
        g.close()

        # Triples and a combo.
        g = Game(exe, 3, save_dir(tmp, 'triple'))
        start(g)
        s = g.state()
        top = [r['image'] for r in s['board'] if r['canMove']]
        a = next(x for x in top if top.count(x) >= 3) if any(top.count(x) >= 3 for x in top) else None
        if a is not None:
            for _ in range(2):
                g.cmd('tap-piece board %d' % free(g.state(), image=a))
                g.cmd('wait 0.2')
            g.cmd('tap-piece board %d' % free(g.state(), image=a))
            crop_strip(shots(g, tmp, 'triple', [20, 6, 4, 4, 6, 10, 14]), o('feel-2-triple.png'), '720x250+0+780')
            # A second triple within the combo's time: "Combo x2".
            s = g.state()
            free_images = [r['image'] for r in s['board'] if r['canMove'] and r['canOnClick']]
            b = next((x for x in free_images if free_images.count(x) >= 3), None)
            if b is not None:
                for _ in range(3):
                    g.cmd('tap-piece board %d' % free(g.state(), image=b))
                    g.cmd('wait 0.15')
                crop_strip(shots(g, tmp, 'combo', [14, 8, 8, 10, 12, 14]), o('feel-2-combo.png'), '720x300+0+900')
            else:
                print('no second triple free on this deal; feel-2-combo not retaken', file=sys.stderr)
        g.close()

        # A cleared level 1: the level-up, the battle, level 2, the props earned and a shuffle.
        g = Game(exe, 3, save_dir(tmp, 'level2'))
        start(g)
        play_puzzle(g)
        g.cmd('frames 20')
        shoot(g, o('06-level-up-effect.png'))
        wait_for(g, lambda s: s['gameLevel'] == 2 and s['phase'] == 'Common')
        g.cmd('wait 2.5')  # the "Boss defeated!" banner has gone
        shoot(g, o('08-level2-fresh-board.png'))
        phone(o('08-level2-fresh-board.png'), 'phone-level2.png')
        g.cmd('tap RemoveGamePanel/RemoveProp')
        g.cmd('frames 20')
        shoot(g, o('09-prop-reward-screen.png'))
        g.cmd('tap GetPropPanel/GetProp_Button')
        g.cmd('wait 1.5')
        shoot(g, o('10-rewarded-video-overlay.png'))
        wait_for(g, lambda s: not s['ads'].get('overlay'))
        g.cmd('wait 0.5')
        shoot(g, o('11-props-earned.png'))
        g.cmd('tap RemoveGamePanel/ShuffleProp')
        g.cmd('frames 12')
        shoot(g, o('12-level2-shuffling.png'))
        g.cmd('wait 1')
        shoot(g, o('13-level2-after-shuffle.png'))
        # The tray filling before any pet of this level: the warning from 6 of 7, "Tray full!",
        # the last tile landing, then the game-over screen coming in with its reason.
        pick_distinct(g, 6)
        crop_strip(shots(g, tmp, 'warn', [0, 10, 10, 10, 10, 10]), o('feel-3-warning.png'), '720x130+0+1045')
        g.cmd('tap-piece board %d' % no_triple(g.state()))
        full = shots(g, tmp, 'full', [2, 8, 10, 20, 20, 30])
        crop_strip(full, o('feel-3-tray-full.png'), '720x300+0+880')
        g.cmd('wait 1')
        crop_strip(shots(g, tmp, 'reason', [0]), o('feel-3-loss-reason.png'), '720x427+0+300')
        g.close()

        # A battle lost on level 2 with a few pets: the game-over card and its bar; then the main
        # screen's progress.
        g = Game(exe, 3, save_dir(tmp, 'lost'))
        start(g)
        play_puzzle(g)
        wait_for(g, lambda s: s['gameLevel'] == 2 and s['phase'] == 'Common')
        g.cmd('wait 0.6')
        for _ in range(2):
            s = g.state()
            counts = {}
            for r in s['board']:
                if r['canMove'] and r['canOnClick']:
                    counts[r['image']] = counts.get(r['image'], 0) + 1
            image = next((k for k, v in counts.items() if v >= 3), None)
            if image is None:
                break
            for _ in range(3):
                g.cmd('tap-piece board %d' % free(g.state(), image=image))
                g.cmd('wait 0.2')
            g.cmd('wait 0.6')
        g.cmd('key k')
        wait_for(g, lambda s: 'RemoveGameOverPanel' in s['panels'], step=1)
        bar = shots(g, tmp, 'bar', [0, 30, 18, 12, 18, 60])
        strip(bar, o('feel-6-gameover-bar.png'))
        crop_strip(bar, o('feel-6-gameover-bar-detail.png'), '320x69+200+720')
        shoot(g, o('15-game-over-screen.png'))
        phone(o('15-game-over-screen.png'), 'phone-game-over.png')
        g.cmd('tap RemoveGameOverPanel/ReturnMain_Button')
        g.cmd('frames 20')
        crop_strip(shots(g, tmp, 'progress', [0]), o('feel-6-main-progress.png'), '720x427+0+853')
        g.close()

        # A won game (the boss worn down in earlier attempts), then the main screen with her free.
        local = {'BossHp': 4, 'BossMaxHp': 550}
        g = Game(exe, 5, save_dir(tmp, 'won', local=local))
        start(g)
        play_puzzle(g)
        wait_for(g, lambda s: s['gameLevel'] == 2 and s['phase'] == 'Common')
        g.cmd('wait 0.3')
        play_puzzle(g)
        s = wait_for(g, lambda s: s['phase'] != 'Battle' and s['phase'] != 'Common')
        if 'RemoveGameWinPanel' in s['panels']:
            g.cmd('wait 2')
            shoot(g, o('16-win-screen.png'))
            g.cmd('tap RemoveGameWinPanel/ReturnMain_Button')
            g.cmd('frames 30')
            shoot(g, o('17-main-screen-one-princess-free.png'))
            crop_strip([copy(o('17-main-screen-one-princess-free.png'))], tmp + '/portraits-after.png', '720x400+0+430')
            crop_strip([copy(o('01-main-screen.png'))], tmp + '/portraits-before.png', '720x400+0+430')
            subprocess.run(['convert', tmp + '/portraits-before.png', tmp + '/portraits-after.png', '+append',
                            '-strip', 'PNG8:' + o('feel-8-portraits-padlock-before-after.png')], check=True)
        else:
            print('level 2 was lost; 16 and 17 not retaken (pick another seed)', file=sys.stderr)
        g.close()

        # Free play: every princess freed.
        local = {'PrincessesDic': {'0': True, '1': True, '2': True, '3': True, '4': True}, 'CurrentPrinvess': 4,
                 'ChallengeNum': {'0': 3, '1': 5, '2': 2, '3': 7}, 'BossHp': 650, 'BossMaxHp': 650, 'IsOpenMusic': True}
        g = Game(exe, 3, save_dir(tmp, 'free', local=local))
        g.cmd('frames 30')
        strip(shots(g, tmp, 'free', [0]), o('feel-7-free-play.png'), width=480)
        g.close()

        subprocess.run(['convert', tmp + '/undo-a.png', tmp + '/undo-b.png', '+append', '-strip',
                        'PNG8:' + o('feel-8-undo-badge.png')], check=True)
    finally:
        if not os.environ.get('KEEP_FRAMES'):
            shutil.rmtree(tmp, ignore_errors=True)
        else:
            print('frames kept in', tmp)


if __name__ == '__main__':
    main()
