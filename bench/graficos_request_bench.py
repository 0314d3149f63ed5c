#!/usr/bin/env python3
"""Whole-process time and peak memory of the history graph pages (report mode
G) through yrweb: one CGI process that loads the demo's history patient
(this analysis and 40 earlier ones, 30 of them graphed), draws one 640 x 480
picture per numeric test, lays the pages out and sends the PDF back.

  bench/graficos_request_bench.py BUILD_DIR [--runs N] [--smoke]

It lays out a demo site (scripts/make-site) in a temporary folder and asks
for the report of analysis 99610 as the web user MED1 with TIPO=G. --smoke
makes one request and checks its pictures (the ctest check).
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

from sitio_demo import SitioDemo

SID = 99610


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    build = os.path.abspath(args[0])
    smoke = "--smoke" in args
    runs = 1 if smoke else int(args[args.index("--runs") + 1]) if "--runs" in args else 5
    work = tempfile.mkdtemp(prefix="graficos_bench_")
    try:
        site = SitioDemo(build, work)
        db = sqlite3.connect(site.dir + "db/lab.db")
        fecha = int(db.execute("SELECT FECHA FROM ADATOS WHERE SID=?", (SID,)).fetchone()[0])
        db.close()
        best, rss, pdf = None, 0, os.path.join(work, "graficos.pdf")
        for _ in range(runs):
            dt, kb = site.informe("XSID=%d&XFECHA=%d&TIPO=G" % (SID, fecha), pdf)
            if best is None or dt < best:
                best, rss = dt, kb
        images = subprocess.run(["pdfimages", "-list", pdf], capture_output=True, text=True,
                                check=True).stdout.splitlines()[2:]
        sizes = sorted("%sx%s" % (l.split()[3], l.split()[4]) for l in images)
        if smoke:
            if sizes != ["640x480", "640x480"]:
                print("unexpected pictures: %s" % sizes)
                return 1
            print("history graph pages: %s" % sizes)
            return 0
        print("history graph pages of analysis %d: %d pictures (best of %d runs, whole process)"
              % (SID, len(sizes), runs))
        print("  yrweb request %8.3f s, peak resident memory %.1f MB" % (best, rss / 1024.0))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
