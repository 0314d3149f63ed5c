#!/usr/bin/env python3
"""The demo site's report PDFs read back page by page, as a laboratory doctor
reads them: no text under the verification QR code or the page stamp, the
patient identified on every page, one heading per section run and none left
alone at a page's foot, plausible values with their range printed once, and
readable chart pages. Page images of the reports go to BUILD/artefacts/.

    informes_demo_test.py SOURCE BUILD
"""
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile

SOURCE, BUILD = (os.path.abspath(a) for a in sys.argv[1:3])
sys.path.insert(0, os.path.join(SOURCE, "bench"))
from sitio_demo import SitioDemo  # noqa: E402
# The reports looked at: several sections and accredited tests, the report
# blocks, a long check-up, the charts, nothing to report, a molecular page;
# mode G of the history patient.
INFORMES = [("99101", ""), ("99401", ""), ("99005", ""), ("99601", ""), ("99102", ""), ("99003", ""),
            ("99301", ""), ("99610", "G")]
IMAGENES = ("99101", "99401", "99005", "99601", "99301")

fallos = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        fallos.append(what)


def run(*cmd, **kw):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kw).stdout


class Sitio(SitioDemo):
    def __init__(self, work):
        super().__init__(BUILD, work, sello=True)
        self.db = sqlite3.connect(self.dir + "db/lab.db")
        self.db.text_factory = lambda b: b.decode("cp1252")

    def informe_pdf(self, sid, tipo, out_pdf):
        """The PDF that the INFORME action answers to the web user MED1."""
        fecha = self.db.execute("SELECT FECHA FROM ADATOS WHERE SID=? AND BAJA>='3000-01-01'", (int(sid),)).fetchone()[0]
        super().informe("XSID=%s&XFECHA=%d&TIPO=%s" % (sid, fecha, tipo), out_pdf)


# ------------------------------------------------------------------ reading a PDF back

class Palabra:
    def __init__(self, x0, y0, x1, y1, texto):
        self.x0, self.y0, self.x1, self.y1, self.texto = float(x0), float(y0), float(x1), float(y1), texto

    def corta(self, caja, holgura=0.5):
        x0, y0, x1, y1 = caja
        return self.x0 < x1 - holgura and self.x1 > x0 + holgura and self.y0 < y1 - holgura and self.y1 > y0 + holgura


def paginas(pdf):
    """[(height, [lines: [Palabra]])] of every page, from pdftotext -bbox-layout."""
    html = run("pdftotext", "-bbox-layout", pdf, "-").decode("utf-8")
    out = []
    for page in re.finditer(r'<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>', html, re.S):
        lines = []
        for line in re.finditer(r"<line [^>]*>(.*?)</line>", page.group(3), re.S):
            words = [Palabra(*w.groups()) for w in re.finditer(
                r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*?)</word>',
                line.group(1))]
            for w in words:
                w.texto = w.texto.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">")
            if words:
                lines.append(words)
        out.append((float(page.group(2)), lines))
    return out


def cajas_qr(pdf, work):
    """{page: (x, y, width, height)} in PDF points of the QR codes placed on
    the pages: the symbol is one form XObject (its white square of M x M
    modules first), placed on each page's content at a scale."""
    qdf = os.path.join(work, "qdf.pdf")
    run("qpdf", "--qdf", "--object-streams=disable", pdf, qdf)
    with open(qdf, "rb") as f:
        text = f.read()
    modulos = re.search(rb"stream\n1 g 0 0 (\d+) \1 re f 0 g", text)
    cajas = {}
    if not modulos:
        return cajas
    partes = re.split(rb"%% Contents for page (\d+)", text)
    for n, parte in zip(partes[1::2], partes[2::2]):
        m = re.search(rb"q ([\d.]+) 0 0 \1 ([\d.]+) ([\d.]+) cm /YrQR\d+ Do Q", parte.split(b"endobj")[0])
        if m:
            lado = float(m.group(1)) * int(modulos.group(1))
            cajas[int(n)] = (float(m.group(2)), float(m.group(3)), lado, lado)
    return cajas


def texto_linea(words):
    return " ".join(w.texto for w in words)


def es_sello(words):
    return re.fullmatch(r"Pág\. \d+ de \d+", texto_linea(words)) is not None


# ------------------------------------------------------------------ what the database says

def rango(items):
    """(low, high) over the numeric reference lines of a test's ITEMS, or None."""
    lows, highs = [], []
    for line in (items or "").split("\r\n"):
        f = line.split("\\")
        if len(f) < 5:
            continue
        try:
            lo, hi = float(f[3]), float(f[4])
        except ValueError:
            continue
        lows.append(lo)
        highs.append(hi)
    return (min(lows), max(highs)) if lows else None


def valores_plausibles(db):
    """Every numeric live value of the demo that a report prints against its
    test's reference range: within two range widths of the range."""
    rangos = {c: rango(i) for c, i in db.execute("SELECT CODIGO, ITEMS FROM PRUEBAS WHERE BAJA>='3000-01-01'")}
    malos, n = [], 0
    # Values printed: validated or reported (pending ones never reach a report).
    for sid, code, valor in db.execute("SELECT SID, PRUEBA, VALOR FROM AVALOR WHERE BAJA>='3000-01-01' "
                                       "AND STATUS IN ('G','H','I','J','V','W','Y','h','i','j','v','w','y')"):
        r = rangos.get(code)
        try:
            v = float(valor)
        except (TypeError, ValueError):
            continue
        if not r:
            continue
        n += 1
        lo, hi = r
        w = hi - lo
        if not (lo - 2 * w <= v <= hi + 2 * w):
            malos.append("%s %s=%s (%g - %g)" % (sid, code, valor, lo, hi))
    check(n > 1000 and not malos, "%d demo values lie within two range widths of their ranges %s" % (n, malos[:8]))


def barra_rango(pdf, work):
    """The widest horizontal run, in pixels at 72 dpi, of the light blue of the
    range bars on page 1 of a report."""
    base = os.path.join(work, "graf")
    run("pdftoppm", "-r", "72", "-f", "1", "-l", "1", "-singlefile", pdf, base)
    with open(base + ".ppm", "rb") as f:
        data = f.read()
    campos = data.split(maxsplit=4)
    w, h, pix = int(campos[1]), int(campos[2]), campos[4]
    mejor = 0
    for y in range(h):
        fila = pix[y * w * 3:(y + 1) * w * 3]
        n = 0
        for x in range(w):
            r, g, b = fila[3 * x], fila[3 * x + 1], fila[3 * x + 2]
            n = n + 1 if abs(r - 173) < 30 and abs(g - 216) < 30 and abs(b - 230) < 30 else 0
            mejor = max(mejor, n)
    return mejor


def main():
    work = tempfile.mkdtemp(prefix="yrinformes.")
    artefactos = os.path.join(BUILD, "artefacts")
    os.makedirs(artefactos, exist_ok=True)
    try:
        sitio = Sitio(work)
        db = sitio.db
        valores_plausibles(db)
        # The list of a patient's analyses offers both kinds of report PDF.
        lista = sitio.pide("ACCION=LISTA&PID=900061&CONSULTA=S").decode("cp1252")
        check('name="MODOPDF" value="G"' in lista and "HazParametros(99610," in lista,
              "the analysis list offers the history graph report beside the results")
        # The section headings (the root section's name heads every page).
        secciones = {d for (d,) in db.execute("SELECT DESCRIPCION FROM SECCION WHERE BAJA>='3000-01-01' "
                                               "AND SECCION1<>'-'") if d}
        for sid, tipo in INFORMES:
            pdf = os.path.join(work, "informe_%s%s.pdf" % (sid, tipo))
            sitio.informe_pdf(sid, tipo, pdf)
            nombre = sid + ("" if not tipo else " (modo %s)" % tipo)
            pags = paginas(pdf)
            qr = cajas_qr(pdf, work)
            check(len(qr) == len(pags) and len(pags) > 0, "%s: a QR code on each of its %d pages" % (nombre, len(pags)))
            # Nothing printed under the QR code or the page stamp.
            tapadas = []
            for n, (alto, lines) in enumerate(pags, 1):
                zonas = []
                if n in qr:
                    left, top, size, _ = qr[n][0], qr[n][1] + qr[n][3], qr[n][2], None
                    zonas.append((left, alto - top, left + size, alto - top + size))
                sellos = [l for l in lines if es_sello(l)]
                check(len(sellos) == 1, "%s p%d: one page stamp %s" % (nombre, n, [texto_linea(l) for l in sellos]))
                for l in sellos:
                    zonas.append((min(w.x0 for w in l), min(w.y0 for w in l), max(w.x1 for w in l),
                                  max(w.y1 for w in l)))
                for l in lines:
                    if es_sello(l):
                        continue
                    for w in l:
                        if any(w.corta(z) for z in zonas):
                            tapadas.append("p%d '%s'" % (n, w.texto))
            check(not tapadas, "%s: no text under the QR code or the stamp %s" % (nombre, tapadas[:6]))
            # Nor text printed in the page header's strip (a page's own header under it).
            encima = []
            cabecera = re.compile(r"(Laboratorio de Análisis Clínicos|Paciente: |Historia: |Análisis %s del |Informe )"
                                  % sid)
            for n, (ancho_pag, lines) in enumerate(pags, 1):
                propias = [l for l in lines if cabecera.match(texto_linea(l))]
                if not propias:
                    continue
                franja = (0, min(w.y0 for l in propias for w in l), 10000, max(w.y1 for l in propias for w in l))
                for l in lines:
                    if l in propias or es_sello(l):
                        continue
                    encima += ["p%d '%s'" % (n, w.texto) for w in l if w.corta(franja)]
            check(not encima, "%s: nothing printed in the page header %s" % (nombre, encima[:6]))
            # The patient on every page: name, history number, analysis and date.
            pid, ape1, ape2, nom = db.execute(
                "SELECT P.PID, P.APE1, P.APE2, P.NOMBRE FROM ADATOS A JOIN PACIENTE P ON P.PID=A.PID "
                "WHERE A.SID=? AND A.BAJA>='3000-01-01' AND P.BAJA>='3000-01-01'", (int(sid),)).fetchone()
            sin = []
            for n, (_, lines) in enumerate(pags, 1):
                t = "\n".join(texto_linea(l) for l in lines)
                ident = ("Paciente: %s %s, %s" % (ape1, ape2, nom) in t and "Historia: %s" % pid in t
                         and re.search(r"Análisis %s del \d\d/\w{3}/\d{4}" % sid, t))
                if not ident:
                    sin.append(n)
            check(not sin, "%s: patient, history, analysis and date on every page (missing on %s)" % (nombre, sin))
            # Headings: one per section run, never the last line of a page.
            vistos, solos = {}, []
            for n, (_, lines) in enumerate(pags, 1):
                cuerpo = [l for l in lines if not es_sello(l)]
                for l in cuerpo:
                    if texto_linea(l) in secciones:
                        vistos[texto_linea(l)] = vistos.get(texto_linea(l), 0) + 1
                if cuerpo:
                    ultima = max(cuerpo, key=lambda l: max(w.y1 for w in l))
                    if texto_linea(ultima) in secciones:
                        solos.append("p%d %s" % (n, texto_linea(ultima)))
            repetidos = {k: v for k, v in vistos.items() if v > 1}
            check(not repetidos, "%s: each section heading once %s" % (nombre, repetidos))
            check(not solos, "%s: no heading alone at a page's foot %s" % (nombre, solos))
            texto = run("pdftotext", "-layout", pdf, "-").decode("utf-8")
            check("((" not in texto, "%s: reference ranges in single brackets" % nombre)
            if sid == "99102":
                check("¡Nada que informar!" in texto and "COMPLETO" not in texto,
                      "99102: nothing to report under a header that does not call it complete")
            if sid == "99601":
                ancho = barra_rango(pdf, work)
                check(ancho >= 12, "99601: the range bars are %d pixels wide at 72 dpi" % ancho)
                check("Fórmula leucocitaria (%)" in texto, "99601: the pie chart has its title")
            if tipo == "G":
                check("Gráficos de las pruebas" in texto,
                      "99610 (modo G): history graph pages under the report's page header")
            if sid == "99101":
                check(len(pags) <= 2, "99101: %d pages" % len(pags))
            if sid == "99301":
                # The molecular block's last line is centred under its justified paragraph.
                todas = [l for _, lines in pags for l in lines]
                control = [l for l in todas if texto_linea(l).startswith("Control interno")]
                parrafo = [l for l in todas if texto_linea(l).startswith("No se detecta ARN")]
                centrada = False
                if control and parrafo:
                    c, p = control[0], parrafo[0]
                    medio = lambda l: (min(w.x0 for w in l) + max(w.x1 for w in l)) / 2
                    centrada = (texto_linea(c) == "Control interno: válido" and abs(medio(c) - medio(p)) < 20
                                and min(w.x0 for w in c) > min(w.x0 for w in p) + 100)
                check(centrada, "99301: 'Control interno: válido' centred in its block")
            if sid == "99005":
                check(len(pags) <= 4 and len(vistos) >= 5,
                      "99005: %d pages, %d section headings" % (len(pags), len(vistos)))
            if sid in IMAGENES:
                for old in os.listdir(artefactos):
                    if old.startswith("informe-%s-" % sid):
                        os.remove(os.path.join(artefactos, old))
                run("pdftoppm", "-r", "70", "-png", pdf, os.path.join(artefactos, "informe-%s" % sid))
                shutil.copy(pdf, os.path.join(artefactos, "informe-%s.pdf" % sid))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d failed" % len(fallos))
    return 1 if fallos else 0


if __name__ == "__main__":
    sys.exit(main())
