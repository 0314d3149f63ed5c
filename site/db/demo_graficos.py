"""Chart showcase of the demo site: a patient whose report draws the four
chart tokens (a curve read as "code.N.M", two-sided, negative-low and "Sup"
ranges, a pie), and a patient with 40 earlier analyses for the history graph
pages. Patients 900060-900069, analyses 99601-99699, other codes "GR..."."""

import datetime
import math

LIVE = "3000-01-01 00:00:00"
FROM = "2020-01-01 00:00:00"


def _ts(d, h=0, m=0):
    return "%04d-%02d-%02d %02d:%02d:00" % (d.year, d.month, d.day, h, m)


def _idate(d):
    return d.year * 10000 + d.month * 100 + d.day


def _crlf(lines):
    return "\r\n".join(lines)


def _ref(lo, hi):
    return "\\\\\\%s\\%s\\\\N\\" % (lo, hi)


CHART_TOKENS = _crlf([
    "<H3>Gráficos del análisis</H3>",
    "[GRAFICO", "TITULO=Curva de glucemia", "EJEX=min", "EJEY=mg/dL", "EXISTE=GRCUR", "BANDAALTA=140",
    "BANDABAJA=70", "PUNTOS:", "0,GRCUR.GLU.0", "30,GRCUR.GLU.30", "60,GRCUR.GLU.60", "120,GRCUR.GLU.120",
    "FIN:", "]",
    # Bars in percent of the range's centre: the axis reaches 200 % (its top
    # is also its caption), the range a light blue bar, the value a black one,
    # captions in a readable size. No spacer row ("-") and no group band: a
    # spacer prints its "-" as a caption and a band says nothing to a reader.
    "[GRAFICO2", "TITULO=Glucosa frente a su rango (% del centro del rango)", "EJEY=200", "EXISTE=GRB1",
    "ANCHO=500", "ALTO=300", "TAMBARRA=30", "TAMBARRITA=10", "TAMTEXTO=14", "BARRA=15128749",
    "PUNTOS:", "GRB1,Glucosa", "FIN:", "]",
    "[GRAFICO3", "TITULO=Índices frente a sus límites (% del centro del rango)", "EJEY=250", "EXISTE=GRB2",
    "ANCHO=500", "ALTO=300", "TAMBARRA=30", "TAMBARRITA=10", "TAMTEXTO=14", "BARRA=15128749",
    "PUNTOS:", "GRB2,Indice Z,,", "GRB3,Vitamina B12,FF0000,", "FIN:", "]",
    "<H4>Fórmula leucocitaria (%)</H4>",
    "[GRAFICO4", "EXISTE=GRP1", "RADIO=40", "ANCHO=500", "ALTO=260", "PUNTOS:", "GRP1,Linfocitos,",
    "GRP2,Monocitos,", "GRP3,Neutrofilos,", "FIN:", "]",
    "[GRAFICO", "TITULO=Nunca", "EXISTE=GRNADA", "PUNTOS:", "1,1", "2,2", "FIN:", "]",
])

# (code, description, units, reference line)
CHART_TESTS = [
    ("GRCUR", "Curva de sobrecarga", "", ""),
    ("GRB1", "Glucosa (barras)", "mg/dL", _ref(70, 110)),
    ("GRB2", "Indice Z", "", _ref(-2, 2)),
    ("GRB3", "Vitamina B12 (barras)", "pg/mL", _ref(200, "")),
    ("GRP1", "Linfocitos %", "%", ""),
    ("GRP2", "Monocitos %", "%", ""),
    ("GRP3", "Neutrofilos %", "%", ""),
    ("GRGLU", "Glucosa (historial)", "mg/dL", _ref(70, 110)),
    ("GRHB", "Hemoglobina (historial)", "g/dL", _ref(13, 17)),
    ("GRTXT", "Orina (aspecto)", "", ""),
]

CURVE = _crlf(["@=GLU,0,30,60,120", "GLU=88", "GLU+30=140", "GLU+60=165", "GLU+120=120"])


def _analysis(sid, fecha, pid, results, day, lang=""):
    alta = _ts(day, 8)
    yield "ADATOS", {"SID": sid, "FECHA": fecha, "PID": pid, "PRUEBAS": "".join("+%s\\" % r[0] for r in results),
                     "GLOBAL": "A", "QUIEN": "ADMISION", "DEMO0": "C01", "DEMO1": "M002", "DEMO2": "AP",
                     "DEMO3": "N", "DEMOS": _crlf(["0=Centro de Salud Norte", "IDIOMA=" + lang]), "CENTRO": "C01",
                     "FEXTRACCION": fecha, "FECHAUX": "", "BLOQUEADO": "0", "COMANA": "", "ESTADO": "V",
                     "PREVISTA": fecha, "VALIDADA": 0, "COMPLETADA": 0, "ALTA": alta, "BAJA": LIVE}
    for k, (code, value, status, kind, payload) in enumerate(results):
        yield "AVALOR", {"SID": sid, "FECHA": fecha, "PRUEBA": code, "MUESTRA": "-", "VALOR": value,
                         "COMENTARIO": "", "STATUS": status, "ORDEN": (k + 1) * 10, "TIPOBIN": kind,
                         "BINARIO": payload, "QVAL": 0, "CENTRO": "LABDEMO", "ANALIZAUX": "", "FECHAUX": "",
                         "ALTA": alta, "BAJA": LIVE}
        yield "BVALOR", {"SID": sid, "FECHA": fecha, "PRUEBA": code, "MUESTRA": "-", "QMOD": "LABDEMO",
                         "QVAL": "JNUNEZ" if status == "V" else "", "QINF": "", "FHMOD": alta,
                         "FHVAL": _ts(day, 12) if status == "V" else LIVE, "FHINF": LIVE, "ALTA": alta, "BAJA": LIVE}


def charts_showcase(today):
    """The rows of the chart showcase, dated from --today."""
    day = today - datetime.timedelta(days=2)
    while day.weekday() >= 5:
        day -= datetime.timedelta(days=1)
    yield "SECCION", {"SECCION1": "GRF", "SECCION2": "-", "SECCION3": "-", "DESCRIPCION": "Gráficos", "GRUPO": 120,
                      "PARAMS": _crlf(["PAGINA=0"]), "CABECERA": CHART_TOKENS, "PIE": None, "ALTA": FROM,
                      "BAJA": LIVE}
    for i, (code, desc, units, ref) in enumerate(CHART_TESTS):
        yield "PRUEBAS", {"CODIGO": code, "DESCRIPCION": desc, "CLASE": "1", "MUESTRA": "", "SELECCIONABLE": "S",
                          "SECCION1": "GRF", "SECCION2": "-", "SECCION3": "-", "ITEMS": ref, "UNIDADES": units,
                          "TITULO": desc, "DECIMALES": 1, "IMPRESO": "1", "GRUPO": 600 + i, "ORDEN": (600 + i) * 10,
                          "ACREDITADA": "", "RESPUESTA": 2, "ALTA": FROM, "BAJA": LIVE}
    yield "IPRUEBAS", {"CODIGO": "GRGLU", "IDIOMA": "INGLES", "TITULO": "Glucose (history)", "UNIDADES": "mg/dL",
                       "ALTA": FROM, "BAJA": LIVE}
    for pid, ape, name, sex in (("900060", "GRAFO", "ELENA", "M"), ("900061", "HISTORIA", "JULIO", "H")):
        yield "PACIENTE", {"PID": pid, "APE1": ape, "APE2": "DEMO", "NOMBRE": name, "SEXO": sex,
                           "FNAC": 19700101, "QUIEN": "ADMISION", "PWD": "DEMO" + pid[-2:], "EXTRA0": "",
                           "CENTRO": "C01", "ALTA": _ts(day - datetime.timedelta(days=400), 8), "BAJA": LIVE}
    fecha = _idate(day)
    yield from _analysis(99601, fecha, "900060", [
        ("GRCUR", "", "V", "C", CURVE), ("GRB1", "121", "V", "X", ""), ("GRB2", "1", "V", "X", ""),
        ("GRB3", "160", "V", "X", ""), ("GRP1", "30", "V", "X", ""), ("GRP2", "6", "V", "X", ""),
        ("GRP3", "64", "V", "X", "")], day)
    # The history patient: today's analysis and 40 earlier ones, a week apart,
    # a course that drifts slowly around the upper end of normal with the
    # week-to-week scatter of a real series; the ten oldest carry the high
    # glucose of the months before treatment.
    yield from _analysis(99610, fecha, "900061", [
        ("GRGLU", "98", "V", "X", ""), ("GRHB", "14.2", "V", "X", ""), ("GRTXT", "Claro", "V", "X", "")], day)
    for k in range(1, 41):
        d = day - datetime.timedelta(days=7 * k)
        glu = 180 + 9 * math.sin(k * 1.3) if k > 30 else 97 + 8 * math.sin(k / 4.0) + 4 * math.sin(k * 1.7)
        hb = 14.4 + 0.5 * math.sin(k / 5.0 + 1) + 0.25 * math.sin(k * 2.3)
        yield from _analysis(99610 + k, _idate(d), "900061", [
            ("GRGLU", "%d" % round(glu), "V", "X", ""), ("GRHB", "%.1f" % hb, "V", "X", ""),
            ("GRTXT", "Turbio", "V", "X", "")], d)
