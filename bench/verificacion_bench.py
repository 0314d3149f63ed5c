#!/usr/bin/env python3
"""Cost of the verification step and the signature in a report request.

  bench/verificacion_bench.py BUILD_DIR [--runs N]

Lays out a demo site and times the report request of one analysis (the
patient's login by analysis number, which answers the PDF) run as a CGI
program, in three set-ups: without the CHECK2 script (no record, QR code or
stamps), with the demo's CHECK2 script, and with the script and a signature
(a certificate made here with the openssl command). Prints the median of
each and the share of the report's own time that check and signature add.
"""
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def request(site, query):
    env = {"PATH": "/usr/bin:/bin", "REQUEST_METHOD": "GET", "QUERY_STRING": query,
           "REMOTE_ADDR": "127.0.0.1", "GATEWAY_INTERFACE": "CGI/1.1"}
    t = time.perf_counter()
    out = subprocess.run([os.path.join(site, "yrweb")], cwd=site, env=env, capture_output=True).stdout
    took = time.perf_counter() - t
    if b"application/pdf" not in out[:400]:
        sys.exit("verificacion_bench: the request did not answer a PDF")
    return took


def main():
    args = sys.argv[1:]
    build = os.path.abspath(args[0]) if args else os.path.join(ROOT, "build")
    runs = int(args[args.index("--runs") + 1]) if "--runs" in args else 15
    work = tempfile.mkdtemp(prefix="yr_verif_bench_")
    try:
        site = os.path.join(work, "site")
        subprocess.run([os.path.join(ROOT, "scripts/make-site"), site, build], cwd=ROOT, check=True,
                       stdout=subprocess.DEVNULL)
        db = sqlite3.connect(os.path.join(site, "db/lab.db"))
        db.text_factory = bytes
        pid, = db.execute("SELECT PID FROM ADATOS WHERE SID=10001 AND BAJA='3000-01-01 00:00:00' "
                          "ORDER BY FECHA DESC LIMIT 1").fetchone()
        query = "ACCION=UNO&USR=%s&PWD=10001" % pid.decode()
        check2 = db.execute("SELECT PROGRAMA1 FROM XPROCESOS WHERE PROCESO='CHECK2'").fetchone()[0]
        key, crt, pfx = (os.path.join(work, n) for n in ("k.pem", "c.pem", "c.pfx"))
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                        "/CN=Banco de pruebas", "-keyout", key, "-out", crt], check=True, capture_output=True)
        subprocess.run(["openssl", "pkcs12", "-export", "-inkey", key, "-in", crt, "-out", pfx,
                        "-passout", "pass:banco"], check=True, capture_output=True)

        def setup(script, web):
            db.execute("DELETE FROM XPROCESOS WHERE PROCESO IN ('CHECK2','WEB')")
            if script:
                db.execute("INSERT INTO XPROCESOS (PROCESO, PROGRAMA1) VALUES ('CHECK2', CAST(? AS TEXT))", (script,))
            if web:
                db.execute("INSERT INTO XPROCESOS (PROCESO, PROGRAMA1) VALUES ('WEB', ?)", (web,))
            db.commit()

        cases = [("report alone", None, None),
                 ("with check", check2, None),
                 ("with check and signature", check2, "PFX = '%s'; PFXPASSWORD = 'banco';" % pfx)]
        medians = {}
        for name, script, web in cases:
            setup(script, web)
            request(site, query)  # warm the caches
            medians[name] = statistics.median(request(site, query) for _ in range(runs))
            print("%-26s %7.1f ms (median of %d)" % (name, medians[name] * 1000, runs))
        base = medians["report alone"]
        for name in ("with check", "with check and signature"):
            print("%-26s +%5.1f%% of the report's own time" % (name, (medians[name] - base) / base * 100))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
