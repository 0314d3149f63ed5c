#!/usr/bin/env python3
"""The load a site holds: the demo laboratory over PostgreSQL, served by
lighttpd, under N parallel clients of each kind for a bounded time, at 1, 8
and 32 clients, on one web server and then on two (two lighttpd on two ports,
each with its own copy of the site folder, sharing the database and the
sessions folder, as a laboratory grows past one machine).

The kinds of client, each looping until the time is up:
  login    a web user (MED1..MED4, by turns) logs in and lists his analyses:
           two pages, "login" and "lista";
  informe  a web user, logged in once, downloads the PDF report of one of his
           centre's analyses, again and again;
  portal   a patient logs in to the portal, whose answer is the list of his
           analyses (the demo's active account and, for more clients than one,
           portal accounts the bench gives to further demo patients);
  fallo    a failed login: a wrong password for ENF1..ENF4, by turns.
Each client has its own loopback address (127.0.K.I), as each would be its own
machine; --una-direccion puts them all on 127.0.0.1. With two servers each
client sends its requests to the two by turns, so a session opened on one is
used on the other.

Every answer is checked: the menu page and a session id for a login; the
list's total as a sequential request gave it beforehand; a PDF whose page count
and size are those of the report made beforehand (the page count read back
with pdfinfo after the run, once per distinct answer); the portal list with the
patient's name and his rows; the refusal text of a failed login. After each run
the database and the sessions folder are compared with what the clients did:
every session id handed out is a session file and there is no other new one;
the login log LOPD1 has one accepted row per login and one refused row per
failed login; each ENF user's failed-attempt count grew by the failures sent
to it, and the MED users' counts are 0; the print records LOPD2 grew by the
reports sent; the portal log has one "Entrada" row per portal login and the
accounts' counts are 0; each list left its one CSV file in pdf/ (kept for the
session to download), no report file is left there and nothing in tmp/. The
requests found in the program's logs are counted too: a process that finds the
day's log file held by another loses that line and goes on in a file of
another name, so under load the logs may miss a few (reported, not a fault).

Figures per page kind: requests per second (answers within the run over its
length) and the median and 95th percentile of the answer times, with the load
average: the machine may be loaded by other work.

The PostgreSQL server is YR_PG_CONN's (see scripts/pg-cluster), or one the
bench starts for itself in its work folder.
    bench/load_bench.py BUILD [--segundos S (20)] [--clientes 1,8,32] [--servidores 1,2]
                              [--una-direccion] [--rafaga K]
--rafaga K then sends K right logins of MED1 at once, five times: each login
counts its attempt before it compares the password, so parallel right logins
must neither refuse one another nor leave a count behind.
"""
import argparse
import datetime
import hashlib
import http.client
import os
import pathlib
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

from lighttpd_sitio import serve

root = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(root / "site" / "db"))
import demo  # noqa: E402  (the demo's own password form for the portal accounts)

LIVE = "'3000-01-01 00:00:00'"
MEDICOS = ["MED1", "MED2", "MED3", "MED4"]
CENTRO = {"MED1": "C01", "MED2": "C02", "MED3": "C03", "MED4": "C04"}
FALLIDOS = ["ENF1", "ENF2", "ENF3", "ENF4"]
KINDS = ["login", "lista", "informe", "portal", "fallo"]


# ---------------------------------------------------------------- PostgreSQL

def pares(conn):
    return {k.strip().upper(): v for k, v in (kv.split("=", 1) for kv in conn.split(";") if "=" in kv)}


def pg(conn, sql):
    p = pares(conn)
    env = dict(os.environ, PGPASSWORD=p.get("PWD", ""), PGHOST=p.get("SERVER", "127.0.0.1"),
               PGPORT=p.get("PORT", "5432"), PGUSER=p.get("UID", ""), PGDATABASE=p.get("DATABASE", ""),
               PGCLIENTENCODING="WIN1252")
    out = subprocess.run(["psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-c", sql], env=env,
                         capture_output=True, check=True).stdout.decode("cp1252")
    return [line.split("|") for line in out.splitlines() if line]


def con_base(conn, base):
    return ";".join(f"{k}={v}" for k, v in pares(conn).items() if k != "DATABASE") + ";Database=" + base


# ---------------------------------------------------------------- HTTP

def hidden(page, name):
    m = re.search(rb'name="%s" value="([^"]*)"' % name.encode(), page)
    return m.group(1).decode("cp1252") if m else ""


class Cliente:
    """One client machine: its own address and one kept-alive connection to
    each server, used by turns."""

    def __init__(self, ports, address):
        self.ports = ports
        self.address = address
        self.conns = [None] * len(ports)
        self.turn = 0

    def post(self, fields):
        i = self.turn % len(self.ports)
        self.turn += 1
        body = urllib.parse.urlencode(fields, encoding="cp1252")
        for attempt in (0, 1):
            if self.conns[i] is None:
                self.conns[i] = http.client.HTTPConnection("127.0.0.1", self.ports[i], timeout=300,
                                                           source_address=(self.address, 0))
            c = self.conns[i]
            t0 = time.perf_counter()
            try:
                c.request("POST", "/cgi-bin/yrweb", body, {"Content-Type": "application/x-www-form-urlencoded"})
                r = c.getresponse()
                data = r.read()
            except (http.client.RemoteDisconnected, ConnectionResetError, BrokenPipeError) as e:
                # A kept-alive connection the server closed between requests.
                c.close()
                self.conns[i] = None
                if attempt:
                    return 0, "", repr(e).encode(), time.perf_counter() - t0
                continue
            except (OSError, http.client.HTTPException) as e:
                # No answer: a wrong one, with what happened as its body.
                c.close()
                self.conns[i] = None
                return 0, "", repr(e).encode(), time.perf_counter() - t0
            return r.status, r.getheader("Content-Type") or "", data, time.perf_counter() - t0
        raise AssertionError("unreachable")

    def close(self):
        for c in self.conns:
            if c is not None:
                c.close()


# ---------------------------------------------------------------- the site

class Sitio:
    def __init__(self, build, work, conn, una_direccion):
        self.work = work
        self.conn = conn
        self.una_direccion = una_direccion
        self.a = work / "sitio-a"
        subprocess.check_call([str(root / "scripts/make-site"), str(self.a), str(build), "--postgres", conn],
                              stdout=subprocess.DEVNULL)
        self.claves = dict(line.split("=", 1) for line in (self.a / "demo-claves.txt").read_text().splitlines()
                           if "=" in line and not line.startswith("#"))
        # The second server: a copy of the program's folder (keys, settings,
        # credentials) whose sessions folder is the first one's.
        self.b = work / "sitio-b"
        shutil.copytree(self.a, self.b, symlinks=True,
                        ignore=shutil.ignore_patterns("sesion", "log", "pdf", "tmp", "lighttpd*"))
        for d in ("log", "pdf", "tmp"):
            (self.b / d).mkdir(mode=0o700)
        (self.b / "sesion").symlink_to(self.a / "sesion")
        self.portal = self.cuentas_portal(32)
        self.procs = []
        self.ports = []

    def cuentas_portal(self, n):
        """(dni, password, name, rows) of n portal accounts: the demo's active
        one first, then accounts given to further demo patients with analyses."""
        cuentas = [(demo.LISTS_PID, "PORTAL77")]
        otros = pg(self.conn, "SELECT P.PID FROM PACIENTE P WHERE P.BAJA=%s AND P.PID<>'%s' "
                              "AND NOT EXISTS (SELECT 1 FROM WEBDniAcceso W WHERE W.dni=P.PID) "
                              "AND EXISTS (SELECT 1 FROM ADATOS A WHERE A.PID=P.PID AND A.BAJA=%s) "
                              "ORDER BY P.PID LIMIT %d" % (LIVE, demo.LISTS_PID, LIVE, n - 1))
        for k, (pid,) in enumerate(otros):
            clave = "Carga-%02d-%s" % (k, hashlib.sha256(pid.encode()).hexdigest()[:8])
            pwd = demo.portal_password(clave, "carga:%s" % pid)
            pg(self.conn, "INSERT INTO WEBDniAcceso (dni, alta, pwd, email, intentos) VALUES "
                          "('%s', '2024-01-01 00:00:00', '%s', 'carga%02d@example.org', 0)" % (pid, pwd, k))
            cuentas.append((pid, clave))
        r = []
        for pid, clave in cuentas:
            filas = int(pg(self.conn, "SELECT COUNT(*) FROM ADATOS WHERE PID='%s' AND BAJA=%s" % (pid, LIVE))[0][0])
            ape1, ape2, nombre = pg(self.conn, "SELECT APE1, APE2, NOMBRE FROM PACIENTE WHERE PID='%s' AND BAJA=%s"
                                    % (pid, LIVE))[0]
            nombre = "%s %s, %s" % (ape1, ape2, nombre)
            for a, b in (("&", "&amp;"), ("<", "&lt;"), (">", "&gt;"), ('"', "&quot;"), ("'", "&#39;")):
                nombre = nombre.replace(a, b)
            r.append((pid, clave, nombre.encode("cp1252"), filas))
        return r

    def sirve(self, servidores):
        self.para()
        for s in [self.a, self.b][:servidores]:
            proc, port = serve(s)
            self.procs.append(proc)
            self.ports.append(port)

    def para(self):
        for p in self.procs:
            p.terminate()
            p.wait()
        self.procs, self.ports = [], []

    def direccion(self, kind, i):
        return "127.0.0.1" if self.una_direccion else "127.0.%d.%d" % (KINDS.index(kind) + 1, i + 1)

    def sesiones(self):
        return {f.name[:-5] for f in (self.a / "sesion").glob("*.AUTH") if not f.name.startswith("FALLOS")}

    def ficheros(self):
        """The files of the servers' pdf/ and tmp/ folders."""
        return {str(f.relative_to(self.work)) for s in (self.a, self.b) for d in ("pdf", "tmp")
                for f in (s / d).iterdir()}

    def registradas(self):
        """The requests in the program's logs of both servers (each process
        writes the day file, or another when that one is busy)."""
        return sum(f.read_bytes().count(b"-> Antes Procesar") for s in (self.a, self.b)
                   for f in (s / "log").glob("*"))

    def cuenta(self, sql):
        return int(pg(self.conn, sql)[0][0])

    def estado(self):
        """What the database holds of the counted things."""
        return {
            "lopd1_4": self.cuenta("SELECT COUNT(*) FROM LOPD1 WHERE STATUS=4"),
            "lopd1_3": self.cuenta("SELECT COUNT(*) FROM LOPD1 WHERE STATUS=3"),
            "intentos": {c: int(n or 0) for c, n in pg(self.conn, "SELECT CODIGO, INTENTOS FROM WEBUSR")},
            "lopd2": {int(s): int(n) for s, n in pg(self.conn, "SELECT SID, COUNT(*) FROM LOPD2 WHERE MODULO='W' "
                                                               "GROUP BY SID")},
            "entradas": self.cuenta("SELECT COUNT(*) FROM WEBDNILOG WHERE tipo='Entrada'"),
            "portal": {d: i for d, i in pg(self.conn, "SELECT dni, intentos FROM WEBDniAcceso")},
        }


# ---------------------------------------------------------------- references

def login(cli, usuario, clave):
    status, tipo, page, t = cli.post({"ACCION": "ACCESO", "USR": usuario, "PWD": clave})
    sesion = hidden(page, "SESIONID")
    ok = status == 200 and b'data-pagina="menu"' in page and re.fullmatch(
        r"[0-9]{14}_%s\.[0-9a-f]{32}" % usuario, sesion) is not None
    return ok, sesion, t, page


def total_lista(page):
    m = re.search(rb"Total An[^0-9<]*?:?\s*(?:<[^>]*>\s*)*([0-9]+)", page)
    return int(m.group(1)) if m else None


def lista(cli, sesion):
    # The analyses of the last 30 days.
    hoy = datetime.date.today()
    return cli.post({"ACCION": "LISTA", "SESIONID": sesion, "ACCIONID": "-1",
                     "FECHA": (hoy - datetime.timedelta(days=30)).strftime("%Y%m%d"), "HASTA": hoy.strftime("%Y%m%d")})


def informe(cli, sesion, sid, fecha):
    return cli.post({"ACCION": "INFORME", "SESIONID": sesion, "XSID": str(sid), "XFECHA": str(fecha)})


def paginas_pdf(data, work):
    f = work / ("ref-%d.pdf" % threading.get_ident())
    f.write_bytes(data)
    out = subprocess.run(["pdfinfo", str(f)], capture_output=True, text=True).stdout
    f.unlink()
    m = re.search(r"^Pages:\s+([0-9]+)", out, re.M)
    return int(m.group(1)) if m else None


def referencias(sitio):
    """Sequential answers that the loaded ones are checked against: each
    doctor's list total and the report of one analysis of his centre."""
    cli = Cliente(sitio.ports[:1], "127.0.0.1")
    ref = {}
    for u in MEDICOS:
        ok, sesion, _, page = login(cli, u, sitio.claves[u])
        if not ok:
            raise SystemExit("the login of %s was refused: %r" % (u, page[:300]))
        _, _, page, _ = lista(cli, sesion)
        total = total_lista(page)
        if not total:
            raise SystemExit("no total in the list of %s: %r" % (u, page[page.find(b"listado"):][:1500]))
        candidatos = pg(sitio.conn, "SELECT A.SID, A.FECHA FROM ADATOS A WHERE A.DEMO0='%s' AND A.BAJA=%s "
                                    "AND A.BLOQUEADO<>'1' AND EXISTS (SELECT 1 FROM AVALOR V WHERE V.SID=A.SID "
                                    "AND V.FECHA=A.FECHA AND V.BAJA=%s) ORDER BY A.FECHA DESC, A.SID LIMIT 20"
                        % (CENTRO[u], LIVE, LIVE))
        for sid, fecha in candidatos:
            status, tipo, pdf, _ = informe(cli, sesion, sid, fecha)
            if status == 200 and tipo.startswith("application/pdf") and pdf.startswith(b"%PDF-"):
                # The second one: the first marks the results as reported.
                status, tipo, pdf, _ = informe(cli, sesion, sid, fecha)
                ref[u] = {"total": total, "sid": int(sid), "fecha": int(fecha), "bytes": len(pdf),
                          "paginas": paginas_pdf(pdf, sitio.work)}
                break
        else:
            raise SystemExit("no analysis of %s gives a report" % CENTRO[u])
    for dni, clave, nombre, filas in sitio.portal:
        status, _, page, _ = cli.post({"ACCION": "ACCESOWEB", "USR": dni, "PWD": clave})
        if nombre not in page or page.count(b'valign="top"') != filas:
            raise SystemExit("the portal list of %s is not as expected: %r" % (dni, page[:600]))
    cli.close()
    return ref


# ---------------------------------------------------------------- one run

class Registro:
    def __init__(self):
        self.lock = threading.Lock()
        self.tiempos = {k: [] for k in KINDS}
        self.malas = {k: [] for k in KINDS}
        self.sesiones = set()
        self.logins_web = 0
        self.portal_ok = 0
        self.fallos = {u: 0 for u in FALLIDOS}
        self.informes = {}
        self.pdfs = {}

    def anota(self, kind, t, ok, detalle=""):
        with self.lock:
            self.tiempos[kind].append(t)
            if not ok:
                self.malas[kind].append(detalle)


def entra(sitio, reg, cli, u):
    """A counted login of web user u: its session id, or None when refused."""
    ok, sesion, t, page = login(cli, u, sitio.claves[u])
    reg.anota("login", t, ok, "%s: %r" % (u, page[:200]))
    if not ok:
        return None
    with reg.lock:
        reg.sesiones.add(sesion)
        reg.logins_web += 1
    return sesion


def cliente_login(sitio, reg, i, fin, ref):
    cli = Cliente(sitio.ports, sitio.direccion("login", i))
    u = MEDICOS[i % len(MEDICOS)]
    while time.perf_counter() < fin:
        sesion = entra(sitio, reg, cli, u)
        if not sesion:
            continue
        status, _, page, t = lista(cli, sesion)
        total = total_lista(page)
        reg.anota("lista", t, status == 200 and total == ref[u]["total"], "%s: total %s, %r" % (u, total, page[:200]))
    cli.close()


def cliente_informe(sitio, reg, i, fin, ref):
    cli = Cliente(sitio.ports, sitio.direccion("informe", i))
    u = MEDICOS[i % len(MEDICOS)]
    r = ref[u]
    sesion = entra(sitio, reg, cli, u)
    if not sesion:
        return
    while time.perf_counter() < fin:
        status, tipo, pdf, t = informe(cli, sesion, r["sid"], r["fecha"])
        ok = (status == 200 and tipo.startswith("application/pdf") and pdf.startswith(b"%PDF-")
              and pdf.rstrip().endswith(b"%%EOF") and len(pdf) == r["bytes"])
        reg.anota("informe", t, ok, "%s: %d %s %d bytes %r" % (u, status, tipo, len(pdf), pdf[:120]))
        if ok:
            with reg.lock:
                reg.informes[r["sid"]] = reg.informes.get(r["sid"], 0) + 1
                reg.pdfs.setdefault(hashlib.sha256(pdf).hexdigest(), (pdf, r["paginas"]))
    cli.close()


def cliente_portal(sitio, reg, i, fin, ref):
    cli = Cliente(sitio.ports, sitio.direccion("portal", i))
    dni, clave, nombre, filas = sitio.portal[i % len(sitio.portal)]
    while time.perf_counter() < fin:
        status, _, page, t = cli.post({"ACCION": "ACCESOWEB", "USR": dni, "PWD": clave})
        sesion = hidden(page, "SESIONID")
        ok = status == 200 and nombre in page and page.count(b'valign="top"') == filas and \
            re.fullmatch(r"[0-9]{14}_%s\.[0-9a-f]{32}" % dni, sesion) is not None
        reg.anota("portal", t, ok, "%s: %r" % (dni, page[:300]))
        if ok:
            with reg.lock:
                reg.sesiones.add(sesion)
                reg.portal_ok += 1
    cli.close()


def cliente_fallo(sitio, reg, i, fin, ref):
    cli = Cliente(sitio.ports, sitio.direccion("fallo", i))
    u = FALLIDOS[i % len(FALLIDOS)]
    esperado = ("Acceso no válido: (%s)" % u).encode("cp1252")
    motivo = "Usuario y/o contraseña incorrectos".encode("cp1252")
    while time.perf_counter() < fin:
        status, _, page, t = cli.post({"ACCION": "ACCESO", "USR": u, "PWD": "mala-%d" % random.randrange(10**6)})
        ok = status == 200 and esperado in page and motivo in page and b'data-pagina="menu"' not in page
        reg.anota("fallo", t, ok, "%s: %r" % (u, page[:200]))
        with reg.lock:
            reg.fallos[u] += 1
    cli.close()


def p95(ts):
    ts = sorted(ts)
    return ts[min(len(ts) - 1, int(0.95 * len(ts)))]


def carga():
    return " ".join(open("/proc/loadavg").read().split()[:3])


def una_carga(sitio, ref, n, segundos, servidores):
    antes_s, antes, antes_f, antes_r = sitio.sesiones(), sitio.estado(), sitio.ficheros(), sitio.registradas()
    reg = Registro()
    t0 = time.perf_counter()
    fin = t0 + segundos
    hilos = [threading.Thread(target=f, args=(sitio, reg, i, fin, ref))
             for f in (cliente_login, cliente_informe, cliente_portal, cliente_fallo) for i in range(n)]
    for h in hilos:
        h.start()
    for h in hilos:
        h.join()
    largo = time.perf_counter() - t0
    carga_fin = carga()
    despues_s, despues = sitio.sesiones(), sitio.estado()

    problemas = []
    for kind in KINDS:
        if reg.malas[kind]:
            problemas.append("%d wrong %s answers, the first: %s" % (len(reg.malas[kind]), kind, reg.malas[kind][0]))
    # The report answers read back: the page count of each distinct PDF.
    for pdf, paginas in reg.pdfs.values():
        got = paginas_pdf(pdf, sitio.work)
        if got != paginas:
            problemas.append("a report of %d pages instead of %d" % (got or 0, paginas))
    nuevas = despues_s - antes_s
    if nuevas != reg.sesiones:
        problemas.append("sessions: %d handed out, %d new files; %d handed out without a file, %d files not handed "
                         "out" % (len(reg.sesiones), len(nuevas), len(reg.sesiones - nuevas),
                                  len(nuevas - reg.sesiones)))
    if despues["lopd1_4"] - antes["lopd1_4"] != reg.logins_web:
        problemas.append("LOPD1: %d accepted rows for %d logins" % (despues["lopd1_4"] - antes["lopd1_4"],
                                                                    reg.logins_web))
    enviados = sum(reg.fallos.values()) + len(reg.malas["login"])
    if despues["lopd1_3"] - antes["lopd1_3"] != enviados:
        problemas.append("LOPD1: %d refused rows for %d refused logins" % (despues["lopd1_3"] - antes["lopd1_3"],
                                                                           enviados))
    for u in FALLIDOS:
        crecio = despues["intentos"].get(u, 0) - antes["intentos"].get(u, 0)
        if crecio != reg.fallos[u]:
            problemas.append("INTENTOS of %s grew by %d for %d failed logins" % (u, crecio, reg.fallos[u]))
    for u in MEDICOS:
        if despues["intentos"].get(u, 0) != 0:
            problemas.append("INTENTOS of %s is %d after right logins only" % (u, despues["intentos"][u]))
    for sid, k in reg.informes.items():
        crecio = despues["lopd2"].get(sid, 0) - antes["lopd2"].get(sid, 0)
        if crecio != k:
            problemas.append("LOPD2 of %d grew by %d for %d reports" % (sid, crecio, k))
    if despues["entradas"] - antes["entradas"] != reg.portal_ok:
        problemas.append("WEBDNILOG: %d Entrada rows for %d portal logins" % (despues["entradas"] - antes["entradas"],
                                                                              reg.portal_ok))
    for dni, _, _, _ in sitio.portal:
        if str(despues["portal"].get(dni)) != "0":
            problemas.append("the portal count of %s is %s after right logins only" % (dni, despues["portal"].get(dni)))
    # Each list leaves its CSV file in pdf/ for the session to download
    # (housekeeping removes it later); a report's PDF goes with its answer.
    nuevos = sitio.ficheros() - antes_f
    csv = [f for f in nuevos if re.fullmatch(r"sitio-[ab]/pdf/L[0-9a-f]{32}-[0-9a-f]{16}\.csv", f)]
    if len(csv) != len(reg.tiempos["lista"]) - len(reg.malas["lista"]):
        problemas.append("%d list CSV files for %d lists" % (len(csv), len(reg.tiempos["lista"])))
    enviadas = sum(len(ts) for ts in reg.tiempos.values())
    # A process that finds the day file held by another writes that line
    # nowhere and goes on in a file of another name: the logs may miss a
    # few requests under load, which is how the logger is meant to behave.
    en_log = sitio.registradas() - antes_r
    if en_log > enviadas:
        problemas.append("the program's logs hold %d requests of %d sent" % (en_log, enviadas))
    elif en_log < enviadas:
        print("the program's logs hold %d of the %d requests sent (lines lost to a busy log file)"
              % (en_log, enviadas))
    restos = sorted(nuevos - set(csv))
    if restos:
        problemas.append("%d files left: %s" % (len(restos), ", ".join(restos[:5])))

    print("%d server(s), %d client(s) of each kind, %.1f s; load average at the end %s"
          % (servidores, n, largo, carga_fin))
    for kind in KINDS:
        ts = reg.tiempos[kind]
        if ts:
            print("  %-8s %6d answers %7.1f /s   median %7.1f ms   p95 %7.1f ms   wrong %d"
                  % (kind, len(ts), len(ts) / largo, statistics.median(ts) * 1000, p95(ts) * 1000,
                     len(reg.malas[kind])))
    print("  checked: %d sessions, %d logins, %d failed logins, %d reports (%d distinct PDFs), %d portal logins"
          % (len(reg.sesiones), reg.logins_web, sum(reg.fallos.values()), sum(reg.informes.values()),
             len(reg.pdfs), reg.portal_ok))
    for p in problemas:
        print("  PROBLEM: " + p)
    if not problemas:
        print("  nothing lost: sessions, LOPD1, failed-attempt counts, LOPD2, portal log and counts, list files")
    sys.stdout.flush()
    return not problemas


def rafaga(sitio, k, rondas, u="MED1"):
    """k right logins of one web user sent at once, `rondas` times: how many
    were refused, and the user's failed-attempt count after each round."""
    refusadas, cuentas = [], []
    for _ in range(rondas):
        barrera = threading.Barrier(k)
        malas = []

        def una(i):
            cli = Cliente(sitio.ports, "127.0.9.%d" % (i + 1))
            barrera.wait()
            ok, _, _, page = login(cli, u, sitio.claves[u])
            if not ok:
                m = re.search(rb"Acceso no v.lido: \([^)]*\)\s*([^<]*)", page)
                malas.append(m.group(1).decode("cp1252").strip() if m else repr(page[:100]))
            cli.close()
        hilos = [threading.Thread(target=una, args=(i,)) for i in range(k)]
        for h in hilos:
            h.start()
        for h in hilos:
            h.join()
        refusadas.append(malas)
        cuentas.append(sitio.estado()["intentos"].get(u, 0))
    print("%d right logins of %s at once, %d rounds: refused %s; its failed-attempt count after each round %s"
          % (k, u, rondas, [len(m) for m in refusadas], cuentas))
    for m in sorted({x for r in refusadas for x in r}):
        print("  refused with: " + m)
    return not any(refusadas) and not any(cuentas)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("build", nargs="?", default="build")
    ap.add_argument("--segundos", type=float, default=20)
    ap.add_argument("--clientes", default="1,8,32")
    ap.add_argument("--servidores", default="1,2")
    ap.add_argument("--una-direccion", action="store_true")
    ap.add_argument("--rafaga", type=int, default=0, metavar="K",
                    help="then K right logins of MED1 at once, 5 times")
    a = ap.parse_args()
    build = pathlib.Path(a.build).resolve()
    work = pathlib.Path(tempfile.mkdtemp(prefix="yrloadbench."))
    # The database server runs as its own user when the bench is root.
    work.chmod(0o755)
    propio = None
    bien = True
    sitio = None
    try:
        conn = os.environ.get("YR_PG_CONN")
        if not conn:
            propio = work / "pg"
            out = subprocess.check_output([str(root / "scripts/pg-cluster"), "start", str(propio)]).decode()
            conn = re.search(r"YR_PG_CONN='([^']*)'", out).group(1)
        base = "yrloadbench"
        pg(conn, "DROP DATABASE IF EXISTS %s WITH (FORCE)" % base)
        pg(conn, "CREATE DATABASE %s ENCODING 'UTF8' TEMPLATE template0" % base)
        conn = con_base(conn, base)
        print("max_connections of the PostgreSQL server: %s" % pg(conn, "SHOW max_connections")[0][0])
        sitio = Sitio(build, work, conn, a.una_direccion)
        sitio.sirve(1)
        ref = referencias(sitio)
        for u in MEDICOS:
            print("%s: list total %d; report of %d/%d, %d pages, %d bytes"
                  % (u, ref[u]["total"], ref[u]["sid"], ref[u]["fecha"], ref[u]["paginas"], ref[u]["bytes"]))
        print("portal: %d accounts; clients from %s" % (len(sitio.portal), "127.0.0.1" if a.una_direccion
                                                         else "one loopback address each"))
        print("load average at the start %s" % carga())
        for servidores in (int(x) for x in a.servidores.split(",")):
            sitio.sirve(servidores)
            for n in (int(x) for x in a.clientes.split(",")):
                bien = una_carga(sitio, ref, n, a.segundos, servidores) and bien
        if a.rafaga:
            bien = rafaga(sitio, a.rafaga, 5) and bien
    finally:
        if sitio is not None:
            sitio.para()
        if propio is not None:
            subprocess.call([str(root / "scripts/pg-cluster"), "stop", str(propio)])
        if os.environ.get("BENCH_KEEP"):
            shutil.copytree(work, os.environ["BENCH_KEEP"], dirs_exist_ok=True, symlinks=True)
        shutil.rmtree(work, ignore_errors=True)
    return 0 if bien else 1


if __name__ == "__main__":
    sys.exit(main())
