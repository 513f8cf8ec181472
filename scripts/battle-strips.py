#!/usr/bin/env python3
"""Screenshot strips of the battle: the arena growing, pets firing, hits, the boss beaten across
the change to level 2, and a won game; also retakes the two battle screenshots (07, 14). Drives the
headless game through `--script -`.

  scripts/battle-strips.py build/tile-rescue docs/screenshots
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile


class Game:
    def __init__(self, exe, seed, save):
        self.p = subprocess.Popen([exe, '--headless', '--seed', str(seed), '--save-dir', save, '--script', '-'],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True, bufsize=1)

    def cmd(self, line):
        self.p.stdin.write(line + '\n')
        self.p.stdin.flush()

    def state(self):
        self.cmd('state')
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise SystemExit('the game ended early')
            if line.startswith('{'):
                return json.loads(line)

    def close(self):
        self.p.stdin.close()
        self.p.wait()


def play_puzzle(g, before_last=None):
    """Greedy picks until the phase leaves Common: the tile whose picture the tray holds most of.
    before_last() runs before the pick that empties the board."""
    for _ in range(600):
        s = g.state()
        if s['phase'] != 'Common':
            return s
        if before_last and len(s['board']) + len(s['hard']) == 1:
            before_last()
            before_last = None
        tray = {}
        for image in s['slots']:
            tray[image] = tray.get(image, 0) + 1
        best, score = None, -1
        for where in ('board', 'hard'):
            for i, r in enumerate(s[where]):
                if r['canMove'] and r['canOnClick'] and tray.get(r['image'], 0) > score:
                    best, score = (where, i), tray.get(r['image'], 0)
        if best is None:
            return s
        g.cmd('tap-piece %s %d' % best)
        g.cmd('wait 0.12')
    return g.state()


def wait_for(g, test, step=2, limit=3000):
    for _ in range(limit // step):
        s = g.state()
        if test(s):
            return s
        g.cmd('frames %d' % step)
    raise SystemExit('waited too long')


def shots(g, tmp, name, moments):
    """moments: frames to wait before each screenshot."""
    files = []
    for i, wait in enumerate(moments):
        if wait:
            g.cmd('frames %d' % wait)
        f = os.path.join(tmp, '%s-%d.png' % (name, i))
        g.cmd('screenshot ' + f)
        files.append(f)
    g.state()  # the screenshots are written once the game answers
    return files


def strip(files, out, width=240):
    subprocess.run(['convert', *files, '-resize', '%dx' % width, '+append', '-strip', '+dither', '-colors', '256',
                    '-define', 'png:compression-level=9', 'PNG8:' + out], check=True)
    print(out)


def crop_strip(files, out, geometry, guide=None):
    """Crops of the frames at full size (geometry WxH+X+Y), side by side; `guide` draws a thin
    vertical line at that x of each crop (to show a shake)."""
    crops = []
    for f in files:
        c = f[:-4] + '-crop.png'
        args = ['convert', f, '-crop', geometry, '+repage']
        if guide is not None:
            args += ['-stroke', '#ff00ff', '-strokewidth', '1', '-draw', 'line %d,0 %d,2000' % (guide, guide)]
        subprocess.run(args + [c], check=True)
        crops.append(c)
    subprocess.run(['convert', *crops, '+append', '-strip', '+dither', '-colors', '256',
                    '-define', 'png:compression-level=9', 'PNG8:' + out], check=True)
    print(out)


def boss_hit(g):
    """Frames until the boss's hit points change."""
    hp = g.state()['boss']['hp']
    return wait_for(g, lambda s: s['boss']['hp'] != hp, step=1)


def fresh_save(tmp, tag, boss_hp=None):
    save = os.path.join(tmp, tag)
    os.makedirs(save)
    with open(os.path.join(save, 'Settings.json'), 'w') as f:
        f.write('{"hintShown": true}')
    if boss_hp is not None:
        with open(os.path.join(save, 'LocalData.json'), 'w') as f:
            json.dump({'BossHp': boss_hp, 'BossMaxHp': 550}, f)
    return save


def main():
    exe, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    tmp = tempfile.mkdtemp(prefix='battle-strips-')
    try:
        # Level 1 played to a cleared board, the battle, the boss beaten, level 2.
        g = Game(exe, 3, fresh_save(tmp, 'l1'))
        g.cmd('frames 2')
        g.cmd('tap RemoveGameMainPanel/Start_Button')
        g.cmd('frames 2')
        before = []
        play_puzzle(g, lambda: before.extend(shots(g, tmp, 'puzzle', [0])))
        strip(before + shots(g, tmp, 'grow', [0, 8, 8, 12, 40]), os.path.join(out, 'feel-4-arena-grows.png'))
        g.cmd('wait 2.9')
        fire = shots(g, tmp, 'fire', [0, 6, 6, 6, 6])
        strip(fire, os.path.join(out, 'feel-4-pets-firing.png'))
        shutil.copy(fire[2], os.path.join(out, '07-battle-level1.png'))
        strip(shots(g, tmp, 'hit', [3, 3, 3, 3, 3]), os.path.join(out, 'feel-4-hit-flash-number-shake.png'))
        boss_hit(g)
        crop_strip(shots(g, tmp, 'hitzoom', [0, 4, 8, 12]), os.path.join(out, 'feel-4-hit-detail.png'), '420x300+150+300')
        boss_hit(g)
        crop_strip(shots(g, tmp, 'shake', [0, 1, 1, 1, 1, 1, 1, 6]), os.path.join(out, 'feel-4-boss-shake.png'),
                   '200x200+260+380', guide=100)
        wait_for(g, lambda s: s['bossDie'])
        strip(shots(g, tmp, 'down', [0, 9, 12, 9, 15, 30, 45, 24]), os.path.join(out, 'feel-5-boss-defeated-level-change.png'))
        g.close()

        # A level-2 boss nearly worn down: the won game.
        g = Game(exe, 5, fresh_save(tmp, 'l2', boss_hp=4))
        g.cmd('frames 2')
        g.cmd('tap RemoveGameMainPanel/Start_Button')
        g.cmd('frames 2')
        play_puzzle(g)
        wait_for(g, lambda s: s['gameLevel'] == 2 and s['phase'] == 'Common')
        g.cmd('wait 0.3')
        play_puzzle(g)
        wait_for(g, lambda s: s['phase'] == 'Battle' and any(p for p in s['pets']))
        g.cmd('wait 3.35')
        g.cmd('screenshot ' + os.path.join(out, '14-battle-level2.png'))
        s = wait_for(g, lambda s: s['phase'] != 'Battle')
        if 'RemoveGameWinPanel' not in s['panels']:
            raise SystemExit('level 2 was lost; pick another seed')
        strip(shots(g, tmp, 'win', [0, 8, 10, 12, 20, 40]), os.path.join(out, 'feel-5-win-celebration.png'))
        g.close()
    finally:
        if not os.environ.get('KEEP_FRAMES'):
            shutil.rmtree(tmp, ignore_errors=True)
        else:
            print('frames kept in', tmp)


if __name__ == '__main__':
    main()
