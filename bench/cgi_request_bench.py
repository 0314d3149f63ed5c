#!/usr/bin/env python3
"""Per-request cost of yrweb answering the start page under lighttpd, against
a minimal C CGI program under the same lighttpd build in the same run.

Two sites are laid out, each served by its own lighttpd on a free loopback
port; requests go over one kept-alive connection per server, in alternating
rounds (A B A B ...), and the medians of the rounds are compared.
    bench/cgi_request_bench.py BUILD [REQUESTS_PER_ROUND] [ROUNDS]
"""
import http.client
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from lighttpd_sitio import serve

root = pathlib.Path(__file__).resolve().parent.parent
build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
per_round = int(sys.argv[2]) if len(sys.argv) > 2 else 200
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 7




def one_round(port, n):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    start = time.perf_counter()
    for _ in range(n):
        c.request("GET", "/cgi-bin/yrweb")
        r = c.getresponse()
        body = r.read()
        if r.status != 200 or not body:
            raise SystemExit(f"bad answer {r.status}")
    c.close()
    return (time.perf_counter() - start) / n


tmp = pathlib.Path(tempfile.mkdtemp(prefix="yrbench."))
procs = []
try:
    prog = tmp / "prog"
    subprocess.check_call([str(root / "scripts/make-site"), str(prog), str(build)])
    mini = tmp / "mini"
    subprocess.check_call([str(root / "scripts/make-site"), str(mini), str(build)])
    subprocess.check_call(["cc", "-O2", "-o", str(mini / "yrweb"), str(root / "bench/minimal_cgi.c")])
    pa, port_a = serve(prog)
    pb, port_b = serve(mini)
    procs = [pa, pb]
    one_round(port_a, 20)
    one_round(port_b, 20)
    a, b = [], []
    for _ in range(rounds):
        a.append(one_round(port_a, per_round))
        b.append(one_round(port_b, per_round))
    ratios = [x / y for x, y in zip(a, b)]
    print(f"yrweb start page : median {statistics.median(a) * 1000:.2f} ms/request "
          f"(min {min(a) * 1000:.2f}, max {max(a) * 1000:.2f})")
    print(f"minimal C CGI    : median {statistics.median(b) * 1000:.2f} ms/request "
          f"(min {min(b) * 1000:.2f}, max {max(b) * 1000:.2f})")
    print(f"ratio yrweb/minimal: median {statistics.median(ratios):.2f} "
          f"(min {min(ratios):.2f}, max {max(ratios):.2f}) over {rounds} rounds of {per_round}")
finally:
    for p in procs:
        p.terminate()
        p.wait()
    shutil.rmtree(tmp, ignore_errors=True)
