#!/usr/bin/env python3
"""Whole-process pages per second of a laboratory report written to PDF: the
layout component (tests/render_markup) against WeasyPrint and wkhtmltopdf on
the same report as HTML, at about 20 and about 200 pages.

  bench/report_pdf_bench.py BUILD_DIR [--smoke] [--runs N]

--smoke renders one small report with the layout component only (the ctest
check); the full run needs the Debian packages weasyprint and wkhtmltopdf.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
LOGO = os.path.join(SOURCE, "tests", "render", "data", "logo.bmp")
SECTIONS_PER_PAGE = 1.8  # measured: 36 sections of the generator fill about 20 pages


def pages_of(pdf):
    out = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        if line.startswith("Pages:"):
            return int(line.split()[1])
    raise RuntimeError("no page count for " + pdf)


def timed(cmd, runs, env=None):
    best = None
    for _ in range(runs):
        t0 = time.perf_counter()
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        dt = time.perf_counter() - t0
        best = dt if best is None or dt < best else best
    return best


def make_report(work, sections):
    markup = os.path.join(work, "informe%d.html" % sections)
    html = os.path.join(work, "informe%d_web.html" % sections)
    subprocess.run([sys.executable, os.path.join(HERE, "informe_lab.py"), str(sections), markup, html],
                   check=True)
    return markup, html


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    build = os.path.abspath(args[0])
    smoke = "--smoke" in args
    runs = int(args[args.index("--runs") + 1]) if "--runs" in args else 3
    tool = os.path.join(build, "tests", "render_markup")
    work = tempfile.mkdtemp(prefix="report_bench_")
    try:
        shutil.copy(LOGO, os.path.join(work, "logo.bmp"))
        if smoke:
            markup, _ = make_report(work, 3)
            pdf = os.path.join(work, "smoke.pdf")
            subprocess.run([tool, markup, pdf], check=True, stdout=subprocess.DEVNULL)
            n = pages_of(pdf)
            print("smoke: %d pages" % n)
            return 0 if n >= 2 else 1
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        rows = []
        for target in (20, 200):
            sections = round(target * SECTIONS_PER_PAGE)
            markup, html = make_report(work, sections)
            results = {}
            pdf = os.path.join(work, "own.pdf")
            t = timed([tool, markup, pdf], runs)
            results["layout component"] = (pages_of(pdf), t)
            if shutil.which("weasyprint"):
                pdf = os.path.join(work, "weasy.pdf")
                t = timed(["weasyprint", "-q", html, pdf], max(1, runs if target == 20 else 1))
                results["WeasyPrint"] = (pages_of(pdf), t)
            if shutil.which("wkhtmltopdf"):
                pdf = os.path.join(work, "wk.pdf")
                cmd = ["wkhtmltopdf", "-q", "--enable-local-file-access", "-s", "A4", html, pdf]
                t = timed(cmd, runs, env)
                results["wkhtmltopdf"] = (pages_of(pdf), t)
            rows.append((target, results))
        own = {}
        for target, results in rows:
            print("~%d pages (best of %d runs, whole processes)" % (target, runs))
            own_pages, own_t = results["layout component"]
            own[target] = own_t
            own_pps = own_pages / own_t
            for name, (pages, t) in results.items():
                pps = pages / t
                ratio = "" if name == "layout component" else "  -> layout component is %.1fx" % (own_pps / pps)
                print("  %-17s %4d pages %8.3f s %8.1f pages/s%s" % (name, pages, t, pps, ratio))
        if 20 in own and 200 in own:
            print("layout component time 200 / 20 pages: %.1fx" % (own[200] / own[20]))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
