#!/usr/bin/env python3
"""Whole-process time and peak memory of one PDF report request through
yrweb (CGI process, database, site script, report builder, layout, PDF file
sent back) for a demo analysis of about 20 pages, against WeasyPrint and
wkhtmltopdf rendering the same results as an HTML document, in the same run.

  bench/informe_request_bench.py BUILD_DIR [--runs N (rounds, 7)] [--pages P]

It lays out a demo site (scripts/make-site) in a temporary folder, adds one
analysis whose results carry comments, sized so that its report has exactly P
pages (default 20), and asks for its report as the web user MED1 does. The
demo's root section asks for a verification code; the bench turns it off on
its own copy of the site, so that the three documents carry the same content
(bench/verificacion_bench.py measures that step). The three tools take turns
round after round; each keeps its best round. Each PDF is read back with pdftotext: every result and every comment line must be in
all three, or the bench fails. BENCH_KEEP=DIR keeps the site and the PDFs.
"""
import html
import re
import importlib.util
import os
import shutil
import sqlite3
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
    def __init__(self, build, work):
        super().__init__(build, work)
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

    def peticion(self, out_pdf):
        """One report request; (seconds, peak resident kB of the CGI process)."""
        return self.informe("XSID=%d&XFECHA=%d" % (SID, self.fecha), out_pdf)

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


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    build = os.path.abspath(args[0])
    runs = int(args[args.index("--runs") + 1]) if "--runs" in args else 7
    target = int(args[args.index("--pages") + 1]) if "--pages" in args else 20
    work = tempfile.mkdtemp(prefix="informe_bench_")
    try:
        site = Sitio(build, work)
        tests = demo_tests()
        own = os.path.join(work, "yrweb.pdf")
        print("load average at the start: %s (%d cores)" % (carga(), os.cpu_count()))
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

        def timed(cmd, env=None):
            t0 = time.perf_counter()
            subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
            return time.perf_counter() - t0

        # The three take turns, round after round, so that a slower spell of
        # the machine falls on all of them alike; each keeps its best round.
        wk_env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        tools = [("yrweb request", lambda: site.peticion(own))]
        if shutil.which("weasyprint"):
            pdf_w = os.path.join(work, "weasy.pdf")
            tools.append(("WeasyPrint", lambda: (timed(["weasyprint", "-q", page, pdf_w]), 0)))
        if shutil.which("wkhtmltopdf"):
            pdf_k = os.path.join(work, "wk.pdf")
            tools.append(("wkhtmltopdf", lambda: (timed(["wkhtmltopdf", "-q", "-s", "A4", page, pdf_k], wk_env), 0)))
        times = {name: [] for name, _ in tools}
        rss = 0
        for _ in range(runs):
            for name, run in tools:
                t, kb = run()
                times[name].append(t)
                rss = max(rss, kb)
        if pages_of(own) != target:
            print("FAIL the measured report has %d pages, not %d" % (pages_of(own), target))
            return 1
        files = {"yrweb request": own, "WeasyPrint": os.path.join(work, "weasy.pdf"),
                 "wkhtmltopdf": os.path.join(work, "wk.pdf")}
        results = [(name, pages_of(files[name]), min(times[name]), sorted(times[name])[len(times[name]) // 2])
                   for name, _ in tools]
        # The same content in every output.
        salidas = [own] + [os.path.join(work, f) for f in ("weasy.pdf", "wk.pdf")
                           if os.path.exists(os.path.join(work, f))]
        bien = True
        for pdf in salidas:
            perdido = falta(pdf, tests, site.comentarios)
            if perdido:
                bien = False
                print("FAIL %s lacks %d of the results and comments, first: %s"
                      % (os.path.basename(pdf), len(perdido), perdido[0]))
        print("report of %d results, comments of %d lines (%d more on the last), the same in all %d PDFs: %s"
              % (len(tests), lines, extra, len(salidas), "yes" if bien else "NO"))
        print("best (and median) of %d rounds, whole processes, the three taking turns" % runs)
        own_pps = results[0][1] / results[0][2]
        for name, pages, t, med in results:
            pps = pages / t
            ratio = "" if name == "yrweb request" else "  -> yrweb is %.1fx (pages/s), %.1fx (whole document)" % (
                own_pps / pps, t / results[0][2])
            print("  %-14s %4d pages %8.3f s (%.3f) %8.1f pages/s%s" % (name, pages, t, med, pps, ratio))
        print("  peak resident memory of the yrweb request: %.1f MB" % (rss / 1024.0))
        print("load average at the end: %s" % carga())
        return 0 if bien else 1
    finally:
        if os.environ.get("BENCH_KEEP"):  # a folder to keep the site and the three PDFs in
            shutil.copytree(work, os.environ["BENCH_KEEP"], dirs_exist_ok=True)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
