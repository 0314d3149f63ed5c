# ----------------------------------------------------------------- evolution showcase
# A patient followed over half a year: the report of his latest analysis
# shows range bars with his previous values, a history table of two tests
# (HISTORIAL with the minimum 3), a dosing calendar of two weeks drawn with
# the tablet pictures T1000 ... T0250, and the evolution report (mode E) with
# the five newest earlier analyses that gave values. Beside him: an earlier
# analysis of the same day with another SID, one whose glucose is "-", a
# pending one, a sixth one that the evolution leaves out, and a patient with
# one earlier analysis only (no history table). Only --today decides the rows.
import datetime
import math

EVO_PATIENT, EVO_FEW = "900050", "900051"
EVO_SECTION = ("EVO", "-", "-")

# (code, description, units, reference line, decimals)
EVO_TESTS = [
    ("EVGLU", "Glucosa basal", "mg/dL", "\\\\\\70\\110\\\\N\\", 0),
    ("EVCOL", "Colesterol total", "mg/dL", "\\\\\\120\\200\\\\N\\", 0),
    ("EVHBA", "Hemoglobina glicada", "%", "\\\\\\4\\6\\\\N\\", 1),
    ("EVCRE", "Creatinina", "mg/dL", "\\\\\\\\1.2\\\\N\\", 2),
    ("EVTAO", "INR (anticoagulación)", "", "\\\\\\2\\3\\\\N\\", 1),
]


def _tablet(m, fraction):
    """A round tablet with the given fraction (out of 4) filled."""
    def paint(x, y):
        dx, dy = x - 31.5, y - 31.5
        if dx * dx + dy * dy > 900:
            return 0
        if dx * dx + dy * dy > 760:
            return 1
        quarter = int((math.atan2(dy, dx) + math.pi) / (2 * math.pi) * 4) % 4
        return 2 if quarter < fraction else 3
    return m.gif(64, 64, paint, [(255, 255, 255), (60, 60, 60), (200, 60, 60), (245, 230, 230)])


def evolucion_showcase(today, m):
    """The fixed rows of the evolution showcase; m is the demo module (helpers)."""
    day = today - datetime.timedelta(days=2)
    while day.weekday() >= 5:
        day -= datetime.timedelta(days=1)
    live = m.LIVE
    for code, quarters in (("T1000", 4), ("T0750", 3), ("T0500", 2), ("T0250", 1)):
        yield "ANAGRAMAS", {"CODIGO": code, "TIPO": "GIF", "DESCRIPCION": "Comprimido %s" % code[1:],
                            "ANAGRAMA": _tablet(m, quarters), "ANCHO": 64, "ALTO": 64, "ESCALA": 100}
    yield "SECCION", {"SECCION1": "EVO", "SECCION2": "-", "SECCION3": "-", "DESCRIPCION": "Seguimiento",
                      "GRUPO": 120, "ALTA": "2020-01-01 00:00:00", "BAJA": live,
                      "PARAMS": m.crlf(["PAGINA=0", "HISTORIAL=3, EVGLU, EVCOL, EVNADA, 2x",
                                        "TITULO-HISTORIAL=<P><B>Historial de glucosa y colesterol</B></P>",
                                        "CALENDARIO=EVTAO",
                                        "TITULO-CALENDARIO=<P><B>Calendario de dosis</B></P>",
                                        # The dosing lines are read by the calendar, not printed.
                                        "FMTCOM=-"]),
                      "IMPRESION": m.crlf(["D\\P\\Prueba\\-\\0\\I\\28", "R\\P\\Resultado\\-\\0\\D\\12",
                                           "U\\P\\Unidades\\-\\0\\I\\10", "P\\P\\\\-\\0\\C\\5",
                                           "G\\P\\Rango\\-\\0\\C\\30",
                                           "V\\P\\Valores de referencia\\-\\-1\\C\\15"])}
    for i, (code, desc, units, ref, dec) in enumerate(EVO_TESTS):
        yield "PRUEBAS", {"CODIGO": code, "DESCRIPCION": desc, "CLASE": "1", "MUESTRA": "", "SELECCIONABLE": "S",
                          "SECCION1": "EVO", "SECCION2": "-", "SECCION3": "-", "ITEMS": m.crlf([ref]),
                          "UNIDADES": units, "TITULO": desc, "DECIMALES": dec, "IMPRESO": "1",
                          "GRUPO": 500 + i, "ORDEN": (500 + i) * 10, "ACREDITADA": "", "RESPUESTA": 1,
                          "ALTA": "2020-01-01 00:00:00", "BAJA": live}
    # Doses of acenocoumarol in mg, as the anticoagulation clinic writes them,
    # from the Wednesday of the report's week to the Tuesday after (one as a
    # sum of tablets). Lines that do not read are the unit tests' business.
    wednesday = day - datetime.timedelta(days=day.weekday() - 2)
    doses = ["2.5", "2", "1+0.5", "1", "1.5", "0.75", "1"]
    entries = ["%s=%s" % ((wednesday + datetime.timedelta(days=k)).strftime("%d/%m/%Y"), d)
               for k, d in enumerate(doses)]
    tao_comment = m.crlf(["Pauta semanal:"] + entries)
    for pid, ape1, nombre, sex in ((EVO_PATIENT, "MARTÍN", "ENRIQUE", "H"), (EVO_FEW, "ROLDÁN", "PILAR", "M")):
        yield "PACIENTE", {"PID": pid, "APE1": ape1, "APE2": "EVO", "NOMBRE": nombre, "SEXO": sex,
                           "FNAC": 19580312, "QUIEN": "ADMISION", "PWD": "DEMO50", "EXTRA0": "", "CENTRO": "C01",
                           "ALTA": m.ts(day - datetime.timedelta(days=400), 8), "BAJA": live}
    ago = lambda n: day - datetime.timedelta(days=n)
    analyses = [
        # (sid, pid, date, [(code, value, status, comment)])
        (99501, EVO_PATIENT, day, [("EVGLU", "132", "V", ""), ("EVCOL", "245", "V", ""), ("EVHBA", "6.8", "V", ""),
                                   ("EVCRE", "0.9", "V", ""), ("EVTAO", "2.6", "V", tao_comment)]),
        (99502, EVO_PATIENT, day, [("EVGLU", "128", "V", "")]),
        (99503, EVO_PATIENT, ago(30), [("EVGLU", "-", "V", ""), ("EVCOL", "230", "V", ""), ("EVHBA", "7.0", "V", "")]),
        (99504, EVO_PATIENT, ago(45), [("EVGLU", "999", "P", ""), ("EVCOL", "999", "D", "")]),
        (99505, EVO_PATIENT, ago(60), [("EVGLU", "140", "V", ""), ("EVCOL", "238", "I", ""), ("EVTAO", "2.2", "V", "")]),
        (99506, EVO_PATIENT, ago(90), [("EVGLU", "150", "V", ""), ("EVCOL", "250", "V", ""), ("EVHBA", "7.4", "V", "")]),
        (99507, EVO_PATIENT, ago(120), [("EVGLU", "145", "V", "")]),
        (99508, EVO_PATIENT, ago(150), [("EVGLU", "160", "V", ""), ("EVCOL", "260", "V", "")]),
        (99509, EVO_PATIENT, ago(180), [("EVGLU", "171", "V", ""), ("EVCOL", "271", "V", "")]),
        (99510, EVO_FEW, day, [("EVGLU", "101", "V", ""), ("EVCOL", "190", "V", "")]),
        (99511, EVO_FEW, ago(30), [("EVGLU", "95", "V", ""), ("EVCOL", "185", "V", "")]),
    ]
    for sid, pid, d, results in analyses:
        fecha = m.idate(d)
        alta = m.ts(d, 8, 10)
        yield "ADATOS", {"SID": sid, "FECHA": fecha, "PID": pid,
                         "PRUEBAS": "".join("+%s\\" % r[0] for r in results), "GLOBAL": "A", "QUIEN": "ADMISION",
                         "DEMO0": "C01", "DEMO1": "M001", "DEMO2": "AP", "DEMO3": "N",
                         "DEMOS": m.crlf(["0=Centro de Salud Norte"]), "CENTRO": "C01", "FEXTRACCION": fecha,
                         "FECHAUX": "", "BLOQUEADO": "0", "COMANA": "", "ESTADO": "V", "PREVISTA": fecha,
                         "VALIDADA": 0, "COMPLETADA": 0, "ALTA": alta, "BAJA": live}
        for k, (code, value, status, comment) in enumerate(results):
            yield "AVALOR", {"SID": sid, "FECHA": fecha, "PRUEBA": code, "MUESTRA": "-", "VALOR": value,
                             "COMENTARIO": comment, "STATUS": status, "ORDEN": (k + 1) * 10, "TIPOBIN": "X",
                             "BINARIO": "", "QVAL": 0, "CENTRO": "LABDEMO", "ANALIZAUX": "", "FECHAUX": "",
                             "ALTA": alta, "BAJA": live}
            validated = status in "VIJW"
            yield "BVALOR", {"SID": sid, "FECHA": fecha, "PRUEBA": code, "MUESTRA": "-", "QMOD": "LABDEMO",
                             "QVAL": "JNUNEZ" if validated else "", "QINF": "", "FHMOD": alta,
                             "FHVAL": m.ts(d, 12, 0) if validated else live,
                             "FHINF": m.ts(d, 18, 0) if status == "I" else live, "ALTA": alta, "BAJA": live}
