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
import datetime
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
SID = 99610
AZAR = ".0123456789abcdef0123456789abcdef"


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
        site = os.path.join(work, "site") + "/"
        subprocess.run([os.path.join(SOURCE, "scripts", "make-site"), site, build], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        db = sqlite3.connect(site + "db/lab.db")
        db.execute("UPDATE SECCION SET PARAMS=REPLACE(PARAMS,'CHECK=S','CHECK=N') "
                   "WHERE SECCION1='-' AND SECCION2='-' AND SECCION3='-'")
        fecha = int(db.execute("SELECT FECHA FROM ADATOS WHERE SID=?", (SID,)).fetchone()[0])
        db.commit()
        db.close()
        best, rss, pdf = None, 0, os.path.join(work, "graficos.pdf")
        for _ in range(runs):
            now = datetime.datetime.now()
            sesion = now.strftime("%Y%m%d") + "115900_MED1" + AZAR
            with open(site + "sesion/" + sesion + ".AUTH", "w") as f:
                f.write("USR=MED1\r\nIP=127.0.0.1\r\nFECHA=%s\r\nHORA=%s\r\nTUSR=0\r\n"
                        % (now.strftime("%Y%m%d"), now.strftime("%H%M%S")))
            env = {"GATEWAY_INTERFACE": "CGI/1.1", "SERVER_PROTOCOL": "HTTP/1.1", "SCRIPT_NAME": "/cgi-bin/yrweb",
                   "PATH": "/usr/bin:/bin", "REQUEST_METHOD": "GET", "REMOTE_ADDR": "127.0.0.1",
                   "QUERY_STRING": "ACCION=INFORME&XSID=%d&XFECHA=%d&TIPO=G&SESIONID=%s" % (SID, fecha, sesion)}
            t0 = time.perf_counter()
            with open(pdf + ".cgi", "wb") as out:
                p = subprocess.Popen([site + "yrweb"], cwd=site, env=env, stdout=out, stderr=subprocess.DEVNULL,
                                     stdin=subprocess.DEVNULL)
                _, _, usage = os.wait4(p.pid, 0)
            dt = time.perf_counter() - t0
            data = open(pdf + ".cgi", "rb").read()
            at = data.find(b"%PDF-")
            if at < 0:
                raise RuntimeError("no PDF in the answer: " + data[:400].decode("latin-1"))
            with open(pdf, "wb") as f:
                f.write(data[at:])
            if best is None or dt < best:
                best, rss = dt, usage.ru_maxrss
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
