#!/usr/bin/env python3
"""Whole-process time and peak memory of one PDF report request through
yrweb (CGI process, database, site script, report builder, layout,
verification stamp, PDF file sent back) for a demo analysis of about 20 pages,
against WeasyPrint and wkhtmltopdf rendering the same results as an HTML
document, in the same run.

  bench/informe_request_bench.py BUILD_DIR [--runs N (rounds, 15)] [--pages P]
                                 [--sin-sello] [--sin-callgrind] [--paralelo R]

It lays out a demo site (scripts/make-site) in a temporary folder, adds one
analysis whose results carry comments, sized so that its report has exactly P
pages (default 20), and asks for its report as the web user MED1 does. The
demo's root section asks for a verification code, so the report carries its
QR code and page stamps as a user gets it; --sin-sello turns it off on the
bench's own copy of the site. The three tools take turns round after round
(paired, alternating rounds of whole processes): each line gives the median
of the rounds, wall and CPU (user + system of the process), with the best
round beside it, and the ratios are taken per document on the medians. Where
valgrind is installed, the instruction count of one request (callgrind) is
printed too: unlike the times it does not move with the machine's load. Each
PDF is read back with pdftotext: every result and every comment line must be
in all three, or the bench fails. --paralelo R adds R rounds of 8 report
requests at once through lighttpd (each its own session): the median and
95th percentile of their times. BENCH_KEEP=DIR keeps the site and the PDFs.
"""
import html
import re
import importlib.util
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

from sitio_demo import SitioDemo

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
LIVE = "3000-01-01 00:00:00"
SID = 99299


def pages_of(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    raise RuntimeError("no page count for " + pdf)


def demo_tests():
    # demo.py loads its showcase modules from its own folder
    sys.path.insert(0, os.path.join(SOURCE, "site", "db"))
    spec = importlib.util.spec_from_file_location("demo", os.path.join(SOURCE, "site", "db", "demo.py"))
    demo = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(demo)
    return [(t[0], t[1], t[5]) for t in demo.TESTS]


class Sitio(SitioDemo):
    def __init__(self, build, work, sello):
        super().__init__(build, work, sello)
        self.db = sqlite3.connect(self.dir + "db/lab.db")
        self.db.text_factory = bytes
        self.fecha = int(self.db.execute("SELECT MAX(FECHA) FROM ADATOS WHERE SID=99201").fetchone()[0])

    def analisis(self, tests, comment_lines, extra=0):
        """The big analysis: every demo test, each with a comment of that many
        lines, the last one with `extra` lines more."""
        c = self.db
        c.execute("DELETE FROM ADATOS WHERE SID=?", (SID,))
        c.execute("DELETE FROM AVALOR WHERE SID=?", (SID,))
        c.execute("INSERT INTO ADATOS (SID, FECHA, PID, PRUEBAS, GLOBAL, QUIEN, DEMO0, DEMO1, DEMO2, DEMO3, DEMOS, "
                  "CENTRO, FEXTRACCION, BLOQUEADO, ESTADO, PREVISTA, ALTA, BAJA) VALUES "
                  "(?, ?, '900020', ?, 'A', 'ADMISION', 'C01', 'M002', 'AP', 'N', ?, 'C01', ?, '0', 'V', ?, ?, ?)",
                  (SID, self.fecha, "".join("+%s\\" % t[0] for t in tests),
                   "0=Centro de Salud Norte\r\nIDIOMA=", self.fecha, self.fecha, "2020-01-01 08:00:00", LIVE))
        self.comentarios = {}
        for k, (code, desc, units) in enumerate(tests):
            n = comment_lines + (extra if k == len(tests) - 1 else 0)
            lines = ["Comentario %d de %s: valor revisado y confirmado por el laboratorio." % (i + 1, code)
                     for i in range(n)]
            self.comentarios[code] = lines
            c.execute("INSERT INTO AVALOR (SID, FECHA, PRUEBA, MUESTRA, VALOR, COMENTARIO, STATUS, ORDEN, TIPOBIN, "
                      "BINARIO, QVAL, CENTRO, ALTA, BAJA) VALUES (?, ?, ?, '-', ?, ?, 'V', ?, 'X', '', 0, 'LABDEMO', "
                      "?, ?)",
                      (SID, self.fecha, code, "%.1f" % (5 + k % 7), "\r\n".join(lines), (k + 1) * 10,
                       "2020-01-01 08:00:00", LIVE))
        c.commit()

    def peticion(self, out_pdf, prefijo=(), cpu=None):
        """One report request; (seconds, peak resident kB of the CGI process)."""
        return self.informe("XSID=%d&XFECHA=%d" % (SID, self.fecha), out_pdf, prefijo, cpu)

    def html(self, tests, path):
        """The same results as one HTML document (header, one table, comments)."""
        rows = []
        for k, (code, desc, units) in enumerate(tests):
            rows.append("<tr><td>%s</td><td>%.1f</td><td>%s</td></tr>" % (html.escape(desc), 5 + k % 7,
                                                                           html.escape(units)))
            rows.append("<tr><td colspan=3>%s</td></tr>" % "<br>".join(html.escape(x) for x in self.comentarios[code]))
        doc = ("<!DOCTYPE html><html><head><meta charset='utf-8'><style>@page{size:A4;margin:15mm}"
               "body{font-family:Arial;font-size:10pt}td{padding:1mm}</style></head><body>"
               "<h2 style='text-align:center'>Laboratorio de Análisis Clínicos</h2>"
               "<p>Paciente: ORTEGA VIDAL, JULIÁN — Análisis %d</p><table width='100%%'>"
               "<tr><th>Prueba</th><th>Resultado</th><th>Unidades</th></tr>%s</table></body></html>"
               % (SID, "".join(rows)))
        with open(path, "w", encoding="utf-8") as f:
            f.write(doc)


def texto(pdf):
    out = subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True, check=True).stdout
    return re.sub(r"\s+", " ", out)


def falta(pdf, tests, comentarios):
    """What of the results and comments the PDF's text lacks."""
    t = texto(pdf)
    quiere = [desc for _, desc, _ in tests] + [x for code, _, _ in tests for x in comentarios[code]]
    return [x for x in quiere if re.sub(r"\s+", " ", x) not in t]


def ajusta(site, tests, own, target):
    """Comment lines of every result, and extra lines of the last one, that
    make the report exactly `target` pages; None when no length does."""
    lines = 4
    for _ in range(10):  # every result's comment length for a little under `target` pages
        site.analisis(tests, lines)
        site.peticion(own)
        n = pages_of(own)
        if target - 2 <= n <= target:
            break
        nuevo = max(1, int(lines * (target - 1) / n))
        lines = nuevo if nuevo != lines else lines + (1 if n < target - 2 else -1)
    # Then the last result's comment grows a line at a time in halving steps.
    lo, hi = 0, 400
    while lo <= hi:
        extra = (lo + hi) // 2
        site.analisis(tests, lines, extra)
        site.peticion(own)
        n = pages_of(own)
        if n == target:
            return lines, extra
        if n < target:
            lo = extra + 1
        else:
            hi = extra - 1
    return None


def carga():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def timed(cmd, cpu, env=None):
    """Wall seconds of a whole process; its user + system seconds go to `cpu`."""
    t0 = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    _, status, usage = os.wait4(p.pid, 0)
    dt = time.perf_counter() - t0
    if status != 0:
        raise RuntimeError("%s failed (%d)" % (cmd[0], status))
    cpu.append(usage.ru_utime + usage.ru_stime)
    return dt


def instrucciones(site, work):
    """Instructions of one report request under callgrind, or None."""
    valgrind = shutil.which("valgrind")
    if not valgrind:
        return None
    out = os.path.join(work, "callgrind.out")
    site.peticion(os.path.join(work, "callgrind.pdf"),
                  [valgrind, "--tool=callgrind", "--callgrind-out-file=" + out])
    with open(out) as f:
        for line in f:
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    return None


def paralelo(site, rondas, a_la_vez=8):
    """Seconds of each of `a_la_vez` report requests sent at once, `rondas` times."""
    import http.client
    import threading
    import pathlib
    from lighttpd_sitio import serve
    proc, port = serve(pathlib.Path(site.dir))
    tiempos, fallos = [], []
    sesiones = [site.sesion(i) for i in range(a_la_vez)]

    def una(sesion):
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
        t0 = time.perf_counter()
        c.request("GET", "/cgi-bin/yrweb?ACCION=INFORME&XSID=%d&XFECHA=%d&SESIONID=%s" % (SID, site.fecha, sesion))
        r = c.getresponse()
        body = r.read()
        dt = time.perf_counter() - t0
        c.close()
        if r.status != 200 or not body.startswith(b"%PDF-"):
            fallos.append(r.status)
        tiempos.append(dt)

    try:
        for _ in range(rondas):
            hilos = [threading.Thread(target=una, args=(s,)) for s in sesiones]
            for h in hilos:
                h.start()
            for h in hilos:
                h.join()
    finally:
        proc.terminate()
        proc.wait()
    if fallos:
        raise RuntimeError("%d parallel report requests failed: %s" % (len(fallos), fallos[:3]))
    tiempos.sort()
    return statistics.median(tiempos), tiempos[min(len(tiempos) - 1, int(0.95 * len(tiempos)))]


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    build = os.path.abspath(args[0])
    runs = int(args[args.index("--runs") + 1]) if "--runs" in args else 15
    target = int(args[args.index("--pages") + 1]) if "--pages" in args else 20
    sello = "--sin-sello" not in args
    work = tempfile.mkdtemp(prefix="informe_bench_")
    try:
        site = Sitio(build, work, sello)
        tests = demo_tests()
        own = os.path.join(work, "yrweb.pdf")
        print("load average at the start: %s (%d cores)" % (carga(), os.cpu_count()))
        print("verification stamp: %s" % ("on (the demo's default)" if sello else "off"))
        # Only the results that the report prints with their comments (a test
        # whose result kind the site prints otherwise is left out of all three).
        site.analisis(tests, 1)
        site.peticion(own)
        t = texto(own)
        todos = len(tests)
        tests = [x for x in tests if x[1] in t and ("Comentario 1 de %s:" % x[0]) in t]
        print("%d of the %d demo tests are printed with their comments" % (len(tests), todos))
        medida = ajusta(site, tests, own, target)
        if medida is None:
            print("FAIL no comment length gives a report of exactly %d pages" % target)
            return 1
        lines, extra = medida
        site.analisis(tests, lines, extra)
        page = os.path.join(work, "informe.html")
        site.html(tests, page)

        # The three take turns, round after round, so that a slower spell of
        # the machine falls on all of them alike.
        wk_env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        files = {"yrweb request": own}
        tools = [("yrweb request", lambda cpu: site.peticion(own, (), cpu))]
        if shutil.which("weasyprint"):
            files["WeasyPrint"] = pdf_w = os.path.join(work, "weasy.pdf")
            tools.append(("WeasyPrint", lambda cpu: (timed(["weasyprint", "-q", page, pdf_w], cpu), 0)))
        if shutil.which("wkhtmltopdf"):
            files["wkhtmltopdf"] = pdf_k = os.path.join(work, "wk.pdf")
            tools.append(("wkhtmltopdf",
                          lambda cpu: (timed(["wkhtmltopdf", "-q", "-s", "A4", page, pdf_k], cpu, wk_env), 0)))
        wall = {name: [] for name, _ in tools}
        cpu = {name: [] for name, _ in tools}
        rss = 0
        for _ in range(runs):
            for name, run in tools:
                t, kb = run(cpu[name])
                wall[name].append(t)
                rss = max(rss, kb)
        if pages_of(own) != target:
            print("FAIL the measured report has %d pages, not %d" % (pages_of(own), target))
            return 1
        # The same content in every output.
        bien = True
        for name, _ in tools:
            perdido = falta(files[name], tests, site.comentarios)
            if perdido:
                bien = False
                print("FAIL %s lacks %d of the results and comments, first: %s"
                      % (os.path.basename(files[name]), len(perdido), perdido[0]))
        print("report of %d results, comments of %d lines (%d more on the last), the same in all %d PDFs: %s"
              % (len(tests), lines, extra, len(tools), "yes" if bien else "NO"))
        print("median (best) of %d paired, alternating rounds of whole processes; CPU = user + system" % runs)
        own_w, own_c = statistics.median(wall["yrweb request"]), statistics.median(cpu["yrweb request"])
        for name, _ in tools:
            w, c = statistics.median(wall[name]), statistics.median(cpu[name])
            ratio = "" if name == "yrweb request" else "  -> yrweb is %.1fx by wall, %.1fx by CPU (per document)" % (
                w / own_w, c / own_c)
            print("  %-14s %3d pages  wall %7.3f s (%.3f)  CPU %7.3f s (%.3f)%s"
                  % (name, pages_of(files[name]), w, min(wall[name]), c, min(cpu[name]), ratio))
        print("  peak resident memory of the yrweb request: %.1f MB" % (rss / 1024.0))
        n = None if "--sin-callgrind" in args else instrucciones(site, work)
        if n is not None:
            print("  instructions of one yrweb request (callgrind): %.1f M" % (n / 1e6))
        if "--paralelo" in args:
            rondas = int(args[args.index("--paralelo") + 1])
            med, p95 = paralelo(site, rondas)
            print("  8 report requests at once through lighttpd, %d rounds: median %.3f s, 95th percentile %.3f s"
                  % (rondas, med, p95))
        print("load average at the end: %s" % carga())
        return 0 if bien else 1
    finally:
        if os.environ.get("BENCH_KEEP"):  # a folder to keep the site and the three PDFs in
            shutil.copytree(work, os.environ["BENCH_KEEP"], dirs_exist_ok=True)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
