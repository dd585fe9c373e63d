#!/usr/bin/env python3
"""Kills dromak-cli at random moments of its long writes and checks that every table is old or new.

Not run by CTest (it takes minutes): run it by hand after changing how the program writes.

    python3 tests/fault/kill_loop.py build/bin/dromak-cli [RUNS] [posting,import,archive,restore,new-year]

For each operation it makes a working directory, runs the operation once to the end to learn the
"new" state, then RUNS times copies the directory, kills the operation after a random share of its
run time, lets the next command start (which settles a cut swap) and compares every table's
content with the old and the new one. A table that is neither is reported as BAD; for posting,
restore and archive a set of tables of which some are old and some new is reported as mixed. The
new year is run again after each kill and must then be complete.
"""
import os, random, shutil, sqlite3, subprocess, sys, tempfile, time, glob

BIN = sys.argv[1]
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 30
ONLY = sys.argv[3].split(',') if len(sys.argv) > 3 else None
random.seed(1234)

def cli(args, cwd_dir, kill_after=None, check=True):
    p = subprocess.Popen([BIN] + args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if kill_after is None:
        out, err = p.communicate()
        if check and p.returncode != 0:
            raise RuntimeError(f"{args}: {p.returncode} {err.decode()}")
        return p.returncode, out, err
    time.sleep(kill_after)
    p.kill()
    p.communicate()
    return p.returncode, b'', b''

def dump(path):
    if not os.path.exists(path):
        return None
    if os.path.getsize(path) == 0 and not os.path.exists(path + '-journal'):
        return 'EMPTY'
    try:
        con = sqlite3.connect(path)
        d = '\n'.join(con.iterdump())
        con.close()
        return d
    except Exception as e:
        return 'ERROR ' + str(e)

def tables(root):
    res = {}
    for f in glob.glob(os.path.join(root, '**', '*.DB'), recursive=True):
        d = dump(f)
        res[os.path.relpath(f, root)] = d.replace(root, '<ROOT>') if d else d
    return res

def clone(src, dst):
    """A copy of a working directory whose company record names the copy's own data directory."""
    shutil.copytree(src, dst, symlinks=True)
    for f in glob.glob(os.path.join(dst, '**', 'FIRMA.DB'), recursive=True):
        con = sqlite3.connect(f)
        con.execute("UPDATE FIRMA SET DR = replace(DR, ?, ?)", (src, dst))
        con.commit()
        con.close()

def wd_args(d):
    return ['--dir', d + '/', '--rok', '2026']

def scenario(name, prepare, command, check_sets, rerun=False):
    base = tempfile.mkdtemp(prefix='kl-')
    src = os.path.join(base, 'src')
    prepare(src)
    old = tables(src)
    full = os.path.join(base, 'full')
    clone(src, full)
    t0 = time.time()
    cli(command(full), full)
    T = time.time() - t0
    new = tables(full)
    bad = 0
    counts = {'old': 0, 'new': 0, 'mixed-set': 0}
    for i in range(RUNS):
        run = os.path.join(base, f'r{i}')
        clone(src, run)
        delay = random.uniform(0.0, T * 1.05)
        cli(command(run), run, kill_after=delay)
        cli(['pojazdy'] + wd_args(run), run, check=False)  # the next start settles a cut swap
        now = tables(run)
        states = []
        for rel in sorted(set(old) | set(new) | set(now)):
            v = now.get(rel)
            if v == old.get(rel):
                states.append((rel, 'old'))
            elif v == new.get(rel):
                states.append((rel, 'new'))
            else:
                states.append((rel, 'BAD'))
        broken = [r for r, s in states if s == 'BAD']
        if broken:
            bad += 1
            print(f"  {name} run {i} (kill after {delay:.3f}s): BAD tables {broken}")
        else:
            for group in check_sets:
                ss = {s for r, s in states if any(r.startswith(g) for g in group) and old.get(r) != new.get(r)}
                if len(ss) > 1:
                    counts['mixed-set'] += 1
                    print(f"  {name} run {i}: set {group} mixed {ss}")
            changed = [s for r, s in states if old.get(r) != new.get(r)]
            if changed and all(s == 'old' for s in changed): counts['old'] += 1
            elif changed and all(s == 'new' for s in changed): counts['new'] += 1
        if rerun and not broken:
            cli(command(run), run, check=False)
            if tables(run) != new:
                bad += 1
                print(f"  {name} run {i}: the rerun did not complete the work")
        shutil.rmtree(run)
    shutil.rmtree(base)
    print(f"{name}: {RUNS} kills over {T:.3f}s runs: tables bad in {bad} runs; all old {counts['old']}, all new {counts['new']}, mixed sets {counts['mixed-set']}")
    return bad + counts['mixed-set']

def init(d, extra=('42', '400', '100')):
    cli(['init', d, '--rok', '2026', '--przyklad', *extra], d)

def prep_posting(d):
    init(d)

def prep_import(d):
    init(d, ('3', '3000', '10'))
    rc, out, err = cli(['pojazdy'] + wd_args(d), d)
    pnr = out.decode().splitlines()[1].split('\t')[1]
    f = os.path.join(d, '..', 'imp.txt')
    cli(['eksport', '--pojazd', pnr, '--plik', f] + wd_args(d), d)
    data = open(f, 'rb').read().split(b'\r\n')
    head = data[0].split(b'\t')
    k = [h.strip(b'"').upper() for h in head].index(b'UWAGI1')
    outl = [data[0]]
    for line in data[1:]:
        if not line: continue
        c = line.split(b'\t'); c[k] = b'"ZMIANA"'; outl.append(b'\t'.join(c))
    open(f, 'wb').write(b'\r\n'.join(outl) + b'\r\n')
    prep_import.pnr = pnr

def import_cmd(d):
    f = os.path.join(d, '..', 'imp-' + os.path.basename(d) + '.txt')
    shutil.copy(os.path.join(d, '..', 'imp.txt'), f)
    return ['import', '--pojazd', prep_import.pnr, '--plik', f] + wd_args(d)

def prep_archive(d):
    init(d)
    cli(['archiwizuj', '--tak'] + wd_args(d), d)
    cli(['ksieguj', '--wszystkie', '--miesiac', '01', '--zamknij'] + wd_args(d), d)

def prep_restore(d):
    prep_archive(d)

def prep_newyear(d):
    init(d)

rc = 0
scen = {
 'posting': (prep_posting, lambda d: ['ksieguj', '--wszystkie', '--miesiac', '01', '--zamknij'] + wd_args(d), [['2026/AUTO/SUMA']]),
 'import': (prep_import, import_cmd, []),
 'archive': (prep_archive, lambda d: ['archiwizuj', '--tak'] + wd_args(d), [['ARCHIWUM', 'DANE/ARCHIWUM']]),
 'restore': (prep_restore, lambda d: ['odtworz', '--tak'] + wd_args(d), [['2026/']]),
 'new-year': (prep_newyear, lambda d: ['nowy-rok', '--z', '2026', '--na', '2027', '--tak'] + wd_args(d), []),
}
for n, (p, c, s) in scen.items():
    if ONLY and n not in ONLY: continue
    try:
        rc |= 1 if scenario(n, p, c, s, rerun=(n == 'new-year')) else 0
    except Exception as e:
        print(f"{n}: setup failed: {e}"); rc |= 1
sys.exit(rc)
