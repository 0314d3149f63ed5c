#!/usr/bin/env python3
"""The demo site's report PDFs read back page by page, as a laboratory doctor
reads them: no text under the verification QR code or the page stamp, the
patient identified on every page, one heading per section run and none left
alone at a page's foot, plausible values with their range printed once,
readable chart pages, a molecular report that ends after its last block and
a page header whose rule is alike on every page. Page images of the reports
go to BUILD/artefacts/.

    informes_demo_test.py SOURCE BUILD
"""
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

SOURCE, BUILD = (os.path.abspath(a) for a in sys.argv[1:3])
sys.path.insert(0, os.path.join(SOURCE, "bench"))
from sitio_demo import SitioDemo  # noqa: E402
# The reports looked at: several sections and accredited tests, the report
# blocks, a long check-up, the charts, nothing to report, a molecular page;
# mode G of the history patient, of the chart patient, who has no history,
# and of an analysis whose graphs run to several pages.
INFORMES = [("99101", ""), ("99401", ""), ("99005", ""), ("99601", ""), ("99102", ""), ("99003", ""),
            ("99301", ""), ("99610", "G"), ("99601", "G"), ("99401", "G")]
IMAGENES = ("99101", "99401", "99005", "99601", "99301", "99610G", "99601G", "99401G")
# Further reports whose page images go to BUILD/artefacts/ (their newest date):
# stored documents, the dosing calendar, the check-up with a "<" value, the
# portal patient's analysis, the English ones.
IMAGENES_TODOS = ("99201", "99501", "99003", "95004", "99103", "99203")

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

# Where a printed value of each numeric demo test can lie at all (a sick
# patient included): what a laboratory doctor would call possible. A value
# outside it is a fault of the demo's data, whatever its range says.
PLAUSIBLES = {
    "HEMAT": (1.5, 8), "HB": (5, 22), "HTO": (15, 65), "VCM": (55, 130), "HCM": (15, 45), "LEU": (0.5, 100),
    "NEUT": (5, 95), "LINF": (2, 90), "PLAQ": (10, 1500), "TP": (10, 150), "INR": (0.6, 8), "TTPA": (15, 120),
    "GLU": (40, 600), "UREA": (5, 300), "CREA": (0.3, 12), "URICO": (1, 15), "GOT": (3, 2000), "GPT": (3, 2000),
    "GGT": (3, 1500), "FA": (20, 1000), "BILT": (0.05, 30), "PROT": (3, 12), "ALB": (1.5, 6.5), "CA": (5, 15),
    "PCR": (0.1, 400), "COL": (80, 500), "HDL": (15, 120), "LDL": (20, 400), "LDLC": (20, 400), "TG": (30, 2000),
    "NA": (115, 165), "K": (2, 8), "CL": (80, 125), "TSH": (0.01, 100), "T4L": (0.2, 6), "PSA": (0.01, 100),
    "PH": (4.5, 9), "DENS": (1000, 1040), "BILN": (0.1, 25), "INS": (0.5, 300), "ZINC": (30, 250),
    "VITD": (3, 150), "FERR": (3, 2000), "EVGLU": (40, 600), "EVCOL": (80, 500), "EVHBA": (4, 15),
    "EVTAO": (0.8, 8), "EVCRE": (0.3, 12), "GRB1": (40, 600), "GRB2": (-5, 5), "GRB3": (100, 2000),
    "GRP1": (2, 90), "GRP2": (0.5, 25), "GRP3": (5, 95), "GRGLU": (40, 600), "GRHB": (5, 22), "TAO": (0.8, 8),
}
# Printed states: validated or reported (pending ones never reach a report).
IMPRESOS = "('G','H','I','J','V','W','Y','h','i','j','v','w','y')"


def valores_plausibles(db):
    """Every numeric live value that a report prints lies in its test's
    plausible band, and every numeric test has one."""
    medidas = {c for c, i in db.execute("SELECT CODIGO, ITEMS FROM PRUEBAS WHERE BAJA>='3000-01-01'") if rango(i)}
    malos, sin_banda, n = [], set(), 0
    for sid, code, valor in db.execute("SELECT SID, PRUEBA, VALOR FROM AVALOR WHERE BAJA>='3000-01-01' "
                                       "AND STATUS IN " + IMPRESOS):
        try:
            v = float(valor)
        except (TypeError, ValueError):
            continue
        if code not in PLAUSIBLES and code not in medidas:
            continue
        n += 1
        if code not in PLAUSIBLES:
            sin_banda.add(code)
            continue
        lo, hi = PLAUSIBLES[code]
        if not lo <= v <= hi:
            malos.append("%s %s=%s (%g - %g)" % (sid, code, valor, lo, hi))
    check(n > 1000 and not malos and not sin_banda, "%d printed demo values lie in their tests' plausible bands %s%s"
          % (n, malos[:8], " (no band: %s)" % sorted(sin_banda) if sin_banda else ""))


def rango(items, sexo=None):
    """(low, high) over the numeric reference lines of a test's ITEMS (with a
    sex: those that may apply to a patient of that sex, so that a value
    outside is out of range whatever the patient's age), or None."""
    lows, highs = [], []
    for line in (items or "").split("\r\n"):
        f = line.split("\\")
        if len(f) < 5 or (sexo is not None and (f[0].startswith("#") or (f[0] and f[0] != sexo))):
            continue
        try:
            lo, hi = float(f[3]), float(f[4])
        except ValueError:
            continue
        lows.append(lo)
        highs.append(hi)
    return (min(lows), max(highs)) if lows else None


def marcas_del_sitio(db):
    params = db.execute("SELECT PARAMS FROM SECCION WHERE SECCION1='' AND SECCION2='-' AND SECCION3='-' "
                        "AND BAJA>='3000-01-01'").fetchone()[0]
    m = re.search(r"^MARCAS=(.*)$", params, re.M)
    return {x.strip() for x in m.group(1).split("|") if x.strip()} if m else {"*"}


def qr_legible(pdf, work, pagina=1, dpi=150):
    """The text of the QR code that zbarimg reads on a page rendered at dpi."""
    base = os.path.join(work, "qr%d" % pagina)
    run("pdftoppm", "-r", str(dpi), "-f", str(pagina), "-l", str(pagina), "-gray", "-singlefile", pdf, base)
    r = subprocess.run(["zbarimg", "-q", "--raw", base + ".pgm"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return r.stdout.decode("utf-8", "replace").strip()


def imagenes(pdf, artefactos, nombre):
    """Page images of a report at 70 dpi, and the report, in artefacts/."""
    for old in os.listdir(artefactos):
        if old.startswith("informe-%s-" % nombre) or old == "informe-%s.pdf" % nombre:
            os.remove(os.path.join(artefactos, old))
    run("pdftoppm", "-r", "70", "-png", pdf, os.path.join(artefactos, "informe-%s" % nombre))
    shutil.copy(pdf, os.path.join(artefactos, "informe-%s.pdf" % nombre))


def todos_los_informes(sitio, db, work, artefactos):
    """The report of every live demo analysis with a printed result: each
    out-of-range value printed carries a mark, the patient stands on every
    page (stored documents included) and the QR code of its first page reads
    at 150 dpi."""
    marcas = marcas_del_sitio(db)
    # A test's row on an analysis day: the first one withdrawn after it.
    pruebas = {}
    for c, baja, d, i in db.execute("SELECT CODIGO, BAJA, DESCRIPCION, ITEMS FROM PRUEBAS ORDER BY BAJA DESC"):
        pruebas.setdefault(c, []).insert(0, (baja, d, i))

    def ficha(code, fecha):
        # A definition retired at midnight of the analysis's day is not its:
        # BAJA is compared with the start of that day, as the report does.
        dia = "%04d-%02d-%02d 00:00:00" % (fecha // 10000, fecha // 100 % 100, fecha % 100)
        return next(((d, i) for baja, d, i in pruebas.get(code, []) if baja > dia), ("", ""))
    ingles = {c: t for c, t in db.execute("SELECT CODIGO, TITULO FROM IPRUEBAS WHERE IDIOMA='INGLES' "
                                          "AND BAJA>='3000-01-01'")}
    analisis = db.execute("SELECT A.SID, A.FECHA, A.DEMOS, P.PID, P.APE1, P.APE2, P.NOMBRE, P.SEXO FROM ADATOS A "
                          "JOIN PACIENTE P ON P.PID=A.PID AND P.BAJA>='3000-01-01' WHERE A.BAJA>='3000-01-01' "
                          "AND A.BLOQUEADO<>'1' AND EXISTS (SELECT 1 FROM AVALOR V WHERE V.SID=A.SID "
                          "AND V.FECHA=A.FECHA AND V.BAJA>='3000-01-01' AND V.STATUS IN " + IMPRESOS + ") "
                          "ORDER BY A.SID, A.FECHA").fetchall()
    sin_marca, sin_paciente, sin_qr, informes, vistos, acreditados = [], [], [], 0, 0, 0
    espanol, vacias, juntos, estado = [], [], [], []
    # The report's state in its page header.
    modo = re.compile(r"\b(?:Informe|Report) (DEFINITIVO|ORIGINAL|AMPLIADO|PARCIAL|COPIA|COMPLETO|FINAL|EXTENDED|"
                      r"PARTIAL|COPY)( \(provisional\))?")
    # Two words run together at a comma, as a list of normal texts printed
    # without its spaces ("Negativo,No detectado").
    coma = re.compile(r"[a-záéíóúñ],[A-ZÁÉÍÓÚa-záéíóúñ]")
    # The demo's section headings in Spanish, and every heading a page may print.
    secciones = {d for (d,) in db.execute("SELECT DESCRIPCION FROM SECCION WHERE BAJA>='3000-01-01' "
                                           "AND SECCION1<>''") if d}
    titulos = secciones | {m.group(1).strip() for (p,) in db.execute("SELECT PARAMS FROM SECCION WHERE "
                                                                      "BAJA>='3000-01-01'") if p
                           for m in re.finditer(r"^TITULO\.INGLES=(.*)$", p, re.M)}

    for sid, fecha, demos, pid, ape1, ape2, nom, sexo in analisis:
        pdf = os.path.join(work, "todos.pdf")
        try:
            sitio.informe("XSID=%d&XFECHA=%d&TIPO=" % (sid, fecha), pdf)
        except RuntimeError:
            continue
        informes += 1
        if str(sid) in IMAGENES_TODOS:
            imagenes(pdf, artefactos, str(sid))  # the newest date last
        en_ingles = "IDIOMA=INGLES" in (demos or "")
        texto = run("pdftotext", "-layout", pdf, "-").decode("utf-8")
        pags = texto.split("\f")[:-1]
        provisional, cabeceras = "(provisional)" in texto, modo.findall(texto)
        if (not cabeceras or any(m in ("DEFINITIVO", "FINAL") for m, _ in cabeceras)
                or any(bool(p) != provisional for _, p in cabeceras)):
            estado.append("%d: %s%s" % (sid, sorted(set(cabeceras)), " with provisional results" if provisional else ""))
        for n, t in enumerate(pags, 1):
            if not ("%s %s, %s" % (ape1, ape2, nom) in t and re.search(r"\b%s\b" % re.escape(pid), t)):
                sin_paciente.append("%d/%d p%d" % (sid, fecha, n))
        # An accredited report has its code at the fixed size of 40 points,
        # whatever the site asks: read at 200 dpi.
        caja = cajas_qr(pdf, work).get(1)
        if caja and caja[2] < 41:
            acreditados += 1
        if not caja or qr_legible(pdf, work, dpi=200 if caja[2] < 41 else 150) == "":
            sin_qr.append(str(sid))
        for n, t in enumerate(pags, 1):
            filas = [l for l in t.splitlines() if l.strip()]
            juntos += ["%d p%d '%s'" % (sid, n, l.strip()) for l in filas if coma.search(l)]
            if re.search(r"no longer requested:\s*$", t, re.M):
                vacias.append("%d p%d 'tests no longer requested:' over nothing" % (sid, n))
            if "Clinical Laboratory" in t:
                espanol += ["%d p%d '%s'" % (sid, n, l.strip()) for l in filas
                            if l.strip() in secciones or re.search(r"\bPág\.|Sólo las pruebas", l)]
            for k, l in enumerate(filas):
                if not re.match(r"^\s*(Prueba|Test)\s+(Resultado|Result)\b", l):
                    continue
                siguiente = filas[k + 1] if k + 1 < len(filas) else ""
                if (not siguiente or siguiente.strip() in titulos or
                        (": " in siguiente and not re.search(r"\S\s{3,}\S", siguiente.strip()))):
                    vacias.append("%d p%d before '%s'" % (sid, n, siguiente.strip()[:40]))
        lineas = [l.strip() for l in texto.splitlines()]
        for code, valor in db.execute("SELECT PRUEBA, VALOR FROM AVALOR WHERE SID=? AND FECHA=? "
                                      "AND BAJA>='3000-01-01' AND STATUS IN " + IMPRESOS, (sid, fecha)):
            desc, items = ficha(code, fecha)
            r = rango(items, sexo)
            try:
                v = float(valor)
            except (TypeError, ValueError):
                continue
            if not r or not desc:
                continue
            nombres = [desc] + ([ingles[code].split("|")[0]] if en_ingles and code in ingles else [])
            cabe = re.compile(r"^(%s)(?=\s*[(:]|\s\s|$)" % "|".join(re.escape(x) for x in nombres))
            suyas = [l for l in lineas if cabe.match(l) and any(_igual(w, v) for w in l.replace(":", " ").split())]
            if not suyas:
                continue  # not printed as a line of its own (hidden, a chart, a block)
            vistos += 1
            fuera = v < r[0] or v > r[1]
            if fuera and not any(w in marcas for l in suyas for w in l.split()):
                sin_marca.append("%d %s=%s (%g - %g): %s" % (sid, code, valor, r[0], r[1], suyas[0]))
    check(informes > 150, "%d demo reports made" % informes)
    check(vistos > 1000 and not sin_marca, "%d printed values read back: every out-of-range one marked %s"
          % (vistos, sin_marca[:6]))
    check(not sin_paciente, "the patient's name and history on every page of every report %s" % sin_paciente[:8])
    check(not espanol, "no Spanish heading, page stamp or footer on an English page %s" % espanol[:8])
    check(not vacias, "no table head over an empty table %s" % vacias[:8])
    check(not juntos, "no two words joined by a bare comma %s" % juntos[:8])
    check(not estado, "no report headed final; every one headed provisional exactly when it prints a provisional "
          "result %s" % estado[:8])
    check(not sin_qr, "the QR code of every report reads at 150 dpi, of the %d accredited ones at 200 dpi "
          "(not: %d of %d %s)" % (acreditados, len(sin_qr), informes, sin_qr[:8]))


def _numero(valor):
    try:
        float(valor)
        return True
    except (TypeError, ValueError):
        return False


def regla_de_cabecera(pdf, work):
    """Per page, the ink of the header rule along its length: in a 300 dpi
    grey rendering, the darkness summed over the rule's rows of page 1 (and
    two rows either side), every 4 pixels from end to end of the rule."""
    base = os.path.join(work, "regla")
    for f in os.listdir(work):
        if f.startswith("regla-"):
            os.remove(os.path.join(work, f))
    run("pdftoppm", "-r", "300", "-gray", pdf, base)
    hojas = []
    for f in sorted(f for f in os.listdir(work) if f.startswith("regla-")):
        with open(os.path.join(work, f), "rb") as h:
            campos = h.read().split(maxsplit=4)
        hojas.append((int(campos[1]), int(campos[2]), campos[4]))
    w, h, pix = hojas[0]
    # The rule: the first rows in the top third dark over most of the width.
    filas = [y for y in range(h // 3) if sum(1 for v in pix[y * w:(y + 1) * w] if v < 128) > 0.6 * w]
    if not filas:
        return []
    filas = [y for y in filas if y - filas[0] < 12]
    medio = pix[filas[0] * w:(filas[0] + 1) * w]
    x0 = next(x for x in range(w) if medio[x] < 128)
    x1 = max(x for x in range(w) if medio[x] < 128)
    banda = range(filas[0] - 2, filas[-1] + 3)
    return [[sum(255 - p[y * w + x] for y in banda) for x in range(x0 + 4, x1 - 4, 4)] for _, _, p in hojas]


def _igual(palabra, v):
    try:
        return abs(float(palabra) - v) < 1e-9
    except ValueError:
        return False


def fotos(pdf, work, ancho, alto):
    """[(channels, pixel bytes)] of the pictures of ancho x alto pixels that
    the PDF holds, as pdfimages writes them (PPM or PGM, row by row)."""
    base = os.path.join(work, "img")
    for f in os.listdir(work):
        if f.startswith("img-"):
            os.remove(os.path.join(work, f))
    run("pdfimages", pdf, base)
    out = []
    for f in sorted(os.listdir(work)):
        if not f.startswith("img-"):
            continue
        with open(os.path.join(work, f), "rb") as h:
            campos = h.read().split(maxsplit=4)
        if len(campos) == 5 and campos[0] in (b"P5", b"P6") and (int(campos[1]), int(campos[2])) == (ancho, alto):
            out.append((3 if campos[0] == b"P6" else 1, campos[4]))
    return out


def imagen_mas_variada(pdf, work, ancho, alto):
    """The number of distinct grey levels of the most varied picture of
    ancho x alto pixels that the PDF holds (0 when none)."""
    return max([len(set(pix[::canales])) for canales, pix in fotos(pdf, work, ancho, alto)], default=0)


def oscuros_bajo_el_eje(canales, pix):
    """Dark pixels of a 640 x 480 history picture below its frame and its
    ticks (rows 446 to 479): where the dates of its time axis are written."""
    n = 0
    for y in range(446, 480):
        fila = pix[y * 640 * canales:(y + 1) * 640 * canales]
        n += sum(1 for x in range(0, len(fila), canales) if sum(fila[x:x + canales]) < 128 * canales)
    return n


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
        t0 = time.perf_counter()
        todos_los_informes(sitio, db, work, artefactos)
        print("(every report read back in %.1f s)" % (time.perf_counter() - t0))
        # The list of a patient's analyses offers both kinds of report PDF.
        lista = sitio.pide("ACCION=LISTA&PID=900061&CONSULTA=S").decode("cp1252")
        check('name="MODOPDF" value="G"' in lista and "HazParametros(99610," in lista,
              "the analysis list offers the history graph report beside the results")
        # The catalogue page of every test whose normal results are texts
        # prints them as a reader writes them.
        juntos = []
        for (code,) in [(c,) for c, i in db.execute("SELECT CODIGO, ITEMS FROM PRUEBAS WHERE BAJA>='3000-01-01'")
                        if (i or "").startswith("\\" * 5) and len(i) > 8]:
            pagina = sitio.pide("ACCION=AYUDAPRUEBAS&CODIGO=" + code).decode("cp1252")
            refs = re.findall(r"<code>(.*?)</code>", pagina, re.S)
            if not refs or any(re.search(r"[a-záéíóúñ],[A-Za-záéíóúñ]", r) for r in refs):
                juntos.append("%s %s" % (code, refs))
        check(not juntos, "the catalogue pages print the normal texts of a test word by word %s" % juntos)
        # The section headings (the root section's name heads every page).
        secciones = {d for (d,) in db.execute("SELECT DESCRIPCION FROM SECCION WHERE BAJA>='3000-01-01' "
                                               "AND SECCION1<>''") if d}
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
            if (sid, tipo) == ("99601", ""):
                ancho = barra_rango(pdf, work)
                check(ancho >= 12, "99601: the range bars are %d pixels wide at 72 dpi" % ancho)
                check("Fórmula leucocitaria (%)" in texto, "99601: the pie chart has its title")
            if (sid, tipo) == ("99401", ""):
                # The ultrasound is a picture, not a box of one grey.
                niveles = imagen_mas_variada(pdf, work, 320, 240)
                check(niveles >= 64, "99401: the ultrasound picture has %d grey levels" % niveles)
            if tipo == "G":
                check("Gráficos de las pruebas" in texto,
                      "%s: history graph pages under the report's page header" % nombre)
                historias = fotos(pdf, work, 640, 480)
                sin_historia = texto.count("sin resultados anteriores")
                # The header rule is drawn alike on every page, also where a
                # page begins with a graph's picture.
                reglas = regla_de_cabecera(pdf, work)
                distintas = [n for n, r in enumerate(reglas[1:], 2)
                             if len(r) != len(reglas[0]) or max(abs(a - b) for a, b in zip(r, reglas[0])) > 60]
                check(len(reglas) == len(pags) and len(reglas[0]) > 300 and not distintas,
                      "%s: the header rule alike on its %d pages (unlike page 1 on %s)"
                      % (nombre, len(reglas), distintas))
            if sid == "99610" and tipo == "G":
                oscuros = [oscuros_bajo_el_eje(*f) for f in historias]
                check(len(oscuros) == 2 and min(oscuros) > 100 and sin_historia == 0,
                      "%s: two history pictures, each dated under its time axis (dark pixels there: %s)"
                      % (nombre, oscuros))
            if sid == "99601" and tipo == "G":
                # Every printed numeric test of a patient without earlier analyses.
                numericas = sum(1 for (v,) in db.execute(
                    "SELECT VALOR FROM AVALOR WHERE SID=99601 AND BAJA>='3000-01-01' AND STATUS IN " + IMPRESOS)
                    if _numero(v))
                check(not historias and numericas > 0 and sin_historia == numericas,
                      "%s: no one-point picture for a patient without history; each of its %d numeric tests "
                      "says it has no earlier results (%d pictures, %d said)"
                      % (nombre, numericas, len(historias), sin_historia))
            if sid == "99101":
                check(len(pags) <= 2, "99101: %d pages" % len(pags))
            if sid == "99301":
                # One report: each block once, in order, the end mark after
                # the last of them, on the last page.
                bloques = ("Microbiología", "Identificación del análisis", "Detección de SARS-CoV-2 por RT-PCR",
                           "Anexo", "Fin del informe")
                donde = {b: [(n, min(w.y0 for w in l)) for n, (_, lines) in enumerate(pags, 1) for l in lines
                             if texto_linea(l).startswith(b)] for b in bloques}
                veces = {b: len(v) for b, v in donde.items()}
                check(all(v == 1 for v in veces.values()), "99301: each block once %s" % veces)
                orden = [donde[b][0] for b in bloques if donde[b]]
                check(orden == sorted(orden) and donde["Fin del informe"][-1:] == [max(orden)]
                      and max(orden)[0] == len(pags),
                      "99301: blocks in order, 'Fin del informe' after the last, on the last of its %d pages %s"
                      % (len(pags), donde))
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
            if sid + tipo in IMAGENES:
                imagenes(pdf, artefactos, sid + tipo)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("%d failed" % len(fallos))
    return 1 if fallos else 0


if __name__ == "__main__":
    sys.exit(main())
