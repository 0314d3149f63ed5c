#!/usr/bin/env python3
"""Analysis lists on a large laboratory: the demo generator's database with
ANALYSES analyses (100,000 by default), served by lighttpd, on SQLite and, when
the PostgreSQL test cluster is up (YR_PG_CONN, see scripts/pg-cluster), on
PostgreSQL too.

For each database:
  - the median time of the start page (GET, no session) and of list pages as
    ADMIN: the service list page by page (DESDE 0, 20, 40 ...), a patient's
    analyses (mode P), one day (mode F) and the monitor (mode M);
  - the database time of every list statement the program ran (read from its
    log, with sample values in place of the parameters), and of the per-row
    statements of the tables (state, incident, test description).
Targets: a list page within 2x the start page's time; no list statement slower
than 100 ms of database time.
    bench/list_bench.py BUILD [ANALYSES] [PAGES]
"""
import http.client
import os
import pathlib
import re
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse
import datetime

from lighttpd_sitio import serve

root = pathlib.Path(__file__).resolve().parent.parent
build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build").resolve()
analyses = int(sys.argv[2]) if len(sys.argv) > 2 else 100000
pages = int(sys.argv[3]) if len(sys.argv) > 3 else 10
REPEAT = 7
LIVE = "'3000-01-01 00:00:00'"


def post(conn, fields):
    body = urllib.parse.urlencode(fields, encoding="cp1252")
    start = time.perf_counter()
    conn.request("POST", "/cgi-bin/yrweb", body, {"Content-Type": "application/x-www-form-urlencoded"})
    r = conn.getresponse()
    data = r.read()
    return r.status, data, time.perf_counter() - start


def hidden(page, name):
    m = re.search(rb'name="%s" value="([^"]*)"' % name.encode(), page)
    return m.group(1).decode("cp1252") if m else ""


def median_ms(f):
    f()
    return statistics.median(f() for _ in range(REPEAT)) * 1000


def pg_run(conn_str, sql):
    p = dict(kv.split("=", 1) for kv in conn_str.split(";") if "=" in kv)
    p = {k.strip().upper(): v for k, v in p.items()}
    env = dict(os.environ, PGPASSWORD=p.get("PWD", ""), PGHOST=p.get("SERVER", "127.0.0.1"),
               PGPORT=p.get("PORT", "5432"), PGUSER=p.get("UID", ""), PGDATABASE=p.get("DATABASE", ""),
               PGCLIENTENCODING="WIN1252")
    return subprocess.run(["psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-c", sql], env=env,
                          capture_output=True, check=True).stdout.decode("cp1252")


def with_values(sql, values):
    return re.sub(r":([A-Z0-9]+)", lambda m: values.get(m.group(1), m.group(0)), sql)


def statements(site):
    """The distinct statements of the site's log that read the analyses."""
    seen = []
    for f in sorted((site / "log").glob("*")):
        for line in f.read_bytes().decode("cp1252").split("\r\n"):
            m = re.match(r"^[0-9:.]+ -> (SELECT .*)$", line)
            if m and ("ADATOS" in m.group(1)) and m.group(1) not in seen:
                seen.append(m.group(1))
    return seen


def db_time_ms(base, target, sql):
    if base == "sqlite":
        db = sqlite3.connect(target)
        db.text_factory = bytes

        def run():
            s = time.perf_counter()
            db.execute(sql).fetchall()
            return time.perf_counter() - s
        t = median_ms(run)
        db.close()
        return t
    out = pg_run(target, "EXPLAIN (ANALYZE, FORMAT TEXT) " + sql)
    times = []
    for _ in range(REPEAT):
        out = pg_run(target, "EXPLAIN (ANALYZE, FORMAT TEXT) " + sql)
        m = re.search(r"Execution Time: ([0-9.]+) ms", out)
        p = re.search(r"Planning Time: ([0-9.]+) ms", out)
        times.append(float(m.group(1)) + (float(p.group(1)) if p else 0))
    return statistics.median(times)


def one_base(base, tmp, pg_conn):
    site = tmp / base
    args = [str(root / "scripts/make-site"), str(site), str(build)]
    if base == "postgresql":
        args += ["--postgres", pg_conn]
    subprocess.check_call(args, stdout=subprocess.DEVNULL)
    t0 = time.perf_counter()
    db_args = [str(root / "scripts/make-db"), str(site), "--analyses", str(analyses)]
    if base == "postgresql":
        db_args += ["--postgres", pg_conn]
    subprocess.check_call(db_args, stdout=subprocess.DEVNULL)
    print(f"[{base}] database of {analyses} analyses made in {time.perf_counter() - t0:.0f} s")
    target = str(site / "db/lab.db") if base == "sqlite" else pg_conn
    proc, port = serve(site)
    try:
        claves = dict(l.split("=", 1) for l in (site / "demo-claves.txt").read_text().splitlines()
                      if "=" in l and not l.startswith("#"))
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
        status, page, _ = post(c, {"ACCION": "ACCESO", "USR": "ADMIN", "PWD": claves["ADMIN"]})
        if b'data-pagina="menu"' not in page:
            raise SystemExit(f"[{base}] the login of ADMIN was refused")
        session = {"SESIONID": hidden(page, "SESIONID"), "ACCIONID": "-1"}

        def start_page():
            s = time.perf_counter()
            c.request("GET", "/cgi-bin/yrweb")
            c.getresponse().read()
            return time.perf_counter() - s
        inicio = median_ms(start_page)
        print(f"[{base}] start page: {inicio:.1f} ms")

        def page_of(fields, check):
            def run():
                status, body, t = post(c, dict(session, **fields))
                if status != 200 or check not in body:
                    raise SystemExit(f"[{base}] bad answer to {fields}")
                return t
            return median_ms(run)

        worst = 0.0
        for i in range(pages):
            t = page_of({"ACCION": "LISTA", "DEMOS": "MI", "DESDE": str(20 * i)}, b"Total An")
            worst = max(worst, t)
            print(f"[{base}] service list, rows {20 * i}-{20 * i + 19}: {t:.1f} ms ({t / inicio:.2f}x start)")
        sql_db = sqlite3.connect(target) if base == "sqlite" else None
        one = (lambda q: sql_db.execute(q).fetchone()) if sql_db else (lambda q: pg_run(target, q).strip().split("|"))
        pid = one("SELECT PID FROM ADATOS WHERE BAJA=%s GROUP BY PID ORDER BY COUNT(*) DESC LIMIT 1" % LIVE)[0]
        sid, fecha = one("SELECT SID, FECHA FROM ADATOS WHERE BAJA=%s ORDER BY FECHA DESC LIMIT 1" % LIVE)[:2]
        hoy = int(datetime.date.today().strftime("%Y%m%d"))
        for name, fields in [("patient (P)", {"ACCION": "LISTA", "PID": str(pid)}),
                             ("one day (F)", {"ACCION": "LISTA", "FECHA": str(fecha)}),
                             ("monitor (M)", {"ACCION": "MONITOR", "DIAS": "1", "ESTADO": "T"})]:
            t = page_of(fields, b"Total An")
            worst = max(worst, t)
            print(f"[{base}] {name}: {t:.1f} ms ({t / inicio:.2f}x start)")
        print(f"[{base}] slowest list page {worst / inicio:.2f}x the start page (target 2x): "
              f"{'met' if worst <= 2 * inicio else 'NOT met'}")
        values = {"DEMOS": "'MI'", "DESDE": str(int((datetime.date.today() - datetime.timedelta(days=180))
                                                    .strftime("%Y%m%d"))),
                  "HASTA": str(hoy), "ALTA": "'%s'" % (datetime.datetime.now() - datetime.timedelta(days=1))
                  .strftime("%Y-%m-%d %H:%M:%S"), "PID": "'%s'" % pid, "P0": "'%s'" % pid,
                  "P1": "'%08d'" % int(pid), "SID": str(sid), "FECHA": str(fecha), "CODIGO": "'GLU'",
                  "PRUEBA": "'INCID'"}
        rows = [(s, False) for s in statements(site)] + [
            ("SELECT SID,FECHA,STATUS FROM AVALOR WHERE SID=:SID  AND FECHA=:FECHA AND BAJA=%s" % LIVE, True),
            ("SELECT VALOR,COMENTARIO FROM AVALOR WHERE SID=:SID  AND FECHA=:FECHA AND BAJA=%s AND PRUEBA=:PRUEBA"
             % LIVE, True),
            ("SELECT CODIGO,DESCRIPCION FROM PRUEBAS WHERE CODIGO=:CODIGO AND BAJA=%s" % LIVE, True)]
        slowest = 0.0
        for sql, per_row in rows:
            v = dict(values)
            if "B.FECHA=:DESDE" in sql or "BETWEEN :DESDE" in sql:
                v["DESDE"] = str(fecha)
            t = db_time_ms(base, target, with_values(sql, v))
            slowest = max(slowest, t)
            print(f"[{base}] db {t:7.2f} ms {'(per row) ' if per_row else ''}{sql[:150]}")
        print(f"[{base}] slowest statement {slowest:.1f} ms (target 100 ms): "
              f"{'met' if slowest <= 100 else 'NOT met'}")
        c.close()
    finally:
        proc.terminate()
        proc.wait()


tmp = pathlib.Path(tempfile.mkdtemp(prefix="yrlistbench."))
try:
    one_base("sqlite", tmp, None)
    pg = os.environ.get("YR_PG_CONN")
    if pg:
        p = {k.strip().upper(): v for k, v in (kv.split("=", 1) for kv in pg.split(";") if "=" in kv)}
        db = "yrlistbench"
        pg_run(pg, "DROP DATABASE IF EXISTS %s WITH (FORCE)" % db)
        pg_run(pg, "CREATE DATABASE %s ENCODING 'UTF8' TEMPLATE template0" % db)
        conn = ";".join(f"{k}={v}" for k, v in p.items() if k != "DATABASE") + ";Database=" + db
        try:
            one_base("postgresql", tmp, conn)
        finally:
            pg_run(pg, "DROP DATABASE IF EXISTS %s WITH (FORCE)" % db)
    else:
        print("[postgresql] not measured: no YR_PG_CONN (start scripts/pg-cluster)")
finally:
    shutil.rmtree(tmp, ignore_errors=True)
