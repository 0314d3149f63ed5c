#!/usr/bin/env python3
"""Requests per second of two pages of yrweb under lighttpd, against the
minimal ODBC CGI program (bench/minimal_odbc_cgi.c: opens the site's database
over ODBC, runs one SELECT, prints a fixed page) under the same lighttpd in
the same run:
  - the login page (GET, no session);
  - the menu page (POST ACCION=MENU with the session of a demo web user, which
    checks and rewrites the session file and fills the menu template).

Two sites are laid out, each with its own lighttpd on a free loopback port;
each measurement goes over one kept-alive connection, in alternating rounds
(yrweb, minimal, yrweb, ...): the median of the paired rounds' ratios is
the figure (targets: login page at most 1.3x, menu page at most 1.5x the
minimal program's time a request), with the load average of the run.
    bench/page_bench.py BUILD [REQUESTS_PER_ROUND] [ROUNDS] [USER]
"""
import http.client
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

from lighttpd_sitio import serve

root = pathlib.Path(__file__).resolve().parent.parent
build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
per_round = int(sys.argv[2]) if len(sys.argv) > 2 else 100
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
user = sys.argv[4] if len(sys.argv) > 4 else "MED1"




def post(conn, fields):
    body = urllib.parse.urlencode(fields, encoding="cp1252")
    conn.request("POST", "/cgi-bin/yrweb", body, {"Content-Type": "application/x-www-form-urlencoded"})
    r = conn.getresponse()
    return r.status, r.read()


def hidden(page, name):
    m = re.search(rb'name="%s" value="([^"]*)"' % name.encode(), page)
    return m.group(1).decode("cp1252") if m else ""


def login(port, password):
    """The session fields of a fresh login, or None when the login is refused."""
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    status, page = post(c, {"ACCION": "ACCESO", "USR": user, "PWD": password})
    c.close()
    if status != 200 or b'data-pagina="menu"' not in page:
        return None
    return {"ACCION": "MENU", "SESIONID": hidden(page, "SESIONID"), "ACCIONID": hidden(page, "ACCIONID")}


def one_round(port, n, fields):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    start = time.perf_counter()
    for _ in range(n):
        if fields is None:
            c.request("GET", "/cgi-bin/yrweb")
            r = c.getresponse()
            status, body = r.status, r.read()
        else:
            status, body = post(c, fields)
        if status != 200 or not body:
            raise SystemExit(f"bad answer {status}")
    c.close()
    return n / (time.perf_counter() - start)


def measure(name, port_a, port_b, fields):
    one_round(port_a, 10, fields)
    one_round(port_b, 10, fields)
    a, b = [], []
    for _ in range(rounds):
        a.append(one_round(port_a, per_round, fields))
        b.append(one_round(port_b, per_round, fields))
    ratios = [y / x for x, y in zip(a, b)]  # time a request, yrweb over minimal
    print(f"{name:12s}: yrweb median {statistics.median(a):7.1f} req/s (best {max(a):.1f}); "
          f"minimal ODBC CGI median {statistics.median(b):7.1f} req/s (best {max(b):.1f}); "
          f"yrweb/minimal time a request: median {statistics.median(ratios):.2f} of the paired rounds "
          f"(best {min(ratios):.2f})")


tmp = pathlib.Path(tempfile.mkdtemp(prefix="yrpagebench."))
procs = []
try:
    prog = tmp / "prog"
    subprocess.check_call([str(root / "scripts/make-site"), str(prog), str(build)], stdout=subprocess.DEVNULL)
    mini = tmp / "mini"
    subprocess.check_call([str(root / "scripts/make-site"), str(mini), str(build)], stdout=subprocess.DEVNULL)
    subprocess.check_call(["cc", "-O2", "-o", str(mini / "yrweb"), str(root / "bench/minimal_odbc_cgi.c"), "-lodbc"])
    pa, port_a = serve(prog)
    pb, port_b = serve(mini)
    procs = [pa, pb]
    print(f"{rounds} alternating rounds of {per_round} requests, one kept-alive connection each; "
          f"load average {' '.join(open('/proc/loadavg').read().split()[:3])}")
    measure("login page", port_a, port_b, None)
    claves = dict(l.split("=", 1) for l in (prog / "demo-claves.txt").read_text().splitlines()
                  if "=" in l and not l.startswith("#"))
    fields = login(port_a, claves.get(user, ""))
    if fields is None:
        print(f"menu page   : not measured, the login of {user} was refused")
    else:
        measure("menu page", port_a, port_b, fields)
    print(f"load average at the end: {' '.join(open('/proc/loadavg').read().split()[:3])}")
finally:
    for p in procs:
        p.terminate()
        p.wait()
    shutil.rmtree(tmp, ignore_errors=True)
