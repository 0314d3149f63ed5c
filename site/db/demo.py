#!/usr/bin/env python3
"""The laboratory database of the demo site: schema and demo data.

    demo.py schema --dialect sqlite|postgresql
        prints the schema's statements for that database, one per line group,
        each ended by ";"
    demo.py load (--sqlite FILE | --postgres ODBC-STRING) [--analyses N]
                 [--seed S] [--today YYYY-MM-DD] [--claves FILE] [--ini FILE]
        creates the schema and fills it with a believable laboratory. The data
        depend only on --analyses, --seed and --today. The web passwords come
        from the settings file --claves (lines CODE=password); a code without
        a line gets a fresh random password, which is added to that file. The
        users and their passwords are printed at the end. --ini writes the
        site's nucleus.ini for that database.

Text is written as Windows-1252 bytes, as the program keeps it.
"""
import argparse
import base64
import datetime
import hashlib
import math
import os
import random
import re
import secrets
import sqlite3
import struct
import subprocess
import sys
import zlib

from demo_envios import dispatch_rows, with_test_keys
from demo_evolucion import evolucion_showcase
from demo_graficos import charts_showcase

HERE = os.path.dirname(os.path.abspath(__file__))
LIVE = "3000-01-01 00:00:00"

DIALECTS = {
    "sqlite": {"MEMO": "TEXT", "BLOB": "BLOB", "DOUBLE": "DOUBLE", "PREFIJO": "COLLATE NOCASE"},
    "postgresql": {"MEMO": "TEXT", "BLOB": "BYTEA", "DOUBLE": "DOUBLE PRECISION", "PREFIJO": "varchar_pattern_ops"},
}


# ----------------------------------------------------------------- schema

def schema_statements(dialect):
    """The CREATE statements of schema.sql for a dialect."""
    types = DIALECTS[dialect]
    with open(os.path.join(HERE, "schema.sql"), encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"--[^\n]*", "", text)

    def expand(m):
        name, a, b, rest = m.group(1), int(m.group(2)), int(m.group(3)), m.group(4)
        return ",\n".join("  %s%d %s" % (name, i, rest) for i in range(a, b + 1))

    text = re.sub(r"^\s*(\w+)\{(\d+)\.\.(\d+)\}\s+([^,\n]+)", expand, text, flags=re.M)
    for generic, real in types.items():
        text = re.sub(r"\b%s\b" % generic, real, text)
    return [s.strip() for s in text.split(";") if s.strip()]


def table_columns(statements):
    """{TABLE: {COLUMN: type}} of the CREATE TABLE statements (upper-cased names)."""
    tables = {}
    for s in statements:
        m = re.match(r"CREATE TABLE (\w+) \((.*)\)$", s, re.S)
        if not m:
            continue
        cols = {}
        for line in m.group(2).split("\n"):
            line = line.strip().rstrip(",")
            if not line or line.startswith("PRIMARY KEY"):
                continue
            name, typ = line.split()[0], line.split()[1]
            cols[name.upper()] = typ.upper()
        tables[m.group(1).upper()] = cols
    return tables


# ----------------------------------------------------------------- settings

def stored_password(password, seed):
    """A password as the program stores it (40 characters): "&", 22 characters of salt
    (128 bits in Base64 without padding), "&" and 16 of the PBKDF2-HMAC-SHA256 key (20,000
    rounds, 12 bytes, in Base64) of the password in lower case, with the salt's text as salt.
    The salt comes from the seed, so that a run gives the same rows."""
    salt = base64.b64encode(hashlib.sha256(seed.encode("utf-8")).digest()[:16]).decode("ascii").rstrip("=")
    key = hashlib.pbkdf2_hmac("sha256", password.lower().encode("cp1252"), salt.encode("ascii"), 20000, 12)
    return "&" + salt + "&" + base64.b64encode(key).decode("ascii")


def derived(code, password):
    """A web user's or group's password as the program stores it."""
    return stored_password(password, "sal:" + code + ":" + password)


def read_claves(path):
    claves = {}
    if path and os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                if "=" in line and not line.lstrip().startswith("#"):
                    k, v = line.rstrip("\r\n").split("=", 1)
                    claves[k.strip().upper()] = v
    return claves


def write_claves(path, claves):
    old = os.umask(0o077)
    try:
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            f.write("# Web passwords of the demo site, one CODE=password a line.\n")
            for k in sorted(claves):
                f.write("%s=%s\n" % (k, claves[k]))
        os.replace(path + ".tmp", path)
    finally:
        os.umask(old)


# ----------------------------------------------------------------- catalogue

SECTIONS = [
    # (S1, S2, S3, description, order); the root section's first key is the
    # database's empty key (the empty text: only ORACLE writes it "-"), the
    # other empty keys are SQLNULO, as everywhere in this data.
    ("", "-", "-", "Laboratorio de Análisis Clínicos", 0),
    ("HEM", "-", "-", "Hematología", 10),
    ("HEM", "COA", "-", "Coagulación", 20),
    ("BIO", "-", "-", "Bioquímica", 30),
    ("BIO", "LIP", "-", "Perfil lipídico", 40),
    ("BIO", "ION", "-", "Iones", 50),
    ("HOR", "-", "-", "Hormonas", 60),
    ("SER", "-", "-", "Serología", 70),
    ("ORI", "-", "-", "Orina", 80),
]

SAMPLES = [("SANGRE", "Sangre total (EDTA)"), ("SUERO", "Suero"), ("PLASMA", "Plasma citratado"),
           ("ORINA", "Orina")]

# (code, description, S1, S2, sample, units, decimals, ranges, accredited)
# ranges: list of (sex, age from, age to, low, high) or ("T", normal texts);
# the normal texts stand as one comma list without blanks (a result matches
# one of them exactly) and the report prints that list as it is: a demo test
# has the one text its normal result reads.
TESTS = [
    ("HEMAT", "Hematíes", "HEM", "-", "SANGRE", "x10^6/µL", 2,
     [("H", "14a", "", 4.5, 5.9), ("M", "14a", "", 4.0, 5.2), ("", "", "14a", 3.9, 5.5)], "S"),
    ("HB", "Hemoglobina", "HEM", "-", "SANGRE", "g/dL", 1,
     [("H", "14a", "", 13.5, 17.5), ("M", "14a", "", 12.0, 16.0), ("", "", "14a", 11.0, 15.5)], "S"),
    ("HTO", "Hematocrito", "HEM", "-", "SANGRE", "%", 1,
     [("H", "14a", "", 41, 53), ("M", "14a", "", 36, 46), ("", "", "14a", 33, 45)], "S"),
    ("VCM", "Volumen corpuscular medio", "HEM", "-", "SANGRE", "fL", 1, [("", "", "", 80, 100)], "S"),
    ("HCM", "Hemoglobina corpuscular media", "HEM", "-", "SANGRE", "pg", 1, [("", "", "", 27, 33)], ""),
    ("LEU", "Leucocitos", "HEM", "-", "SANGRE", "x10^3/µL", 2,
     [("", "14a", "", 4.0, 11.0), ("", "", "14a", 5.0, 15.0)], "S"),
    ("NEUT", "Neutrófilos", "HEM", "-", "SANGRE", "%", 1, [("", "", "", 40, 75)], ""),
    ("LINF", "Linfocitos", "HEM", "-", "SANGRE", "%", 1, [("", "", "", 20, 45)], ""),
    ("PLAQ", "Plaquetas", "HEM", "-", "SANGRE", "x10^3/µL", 0, [("", "", "", 150, 400)], "S"),
    ("TP", "Tiempo de protrombina", "HEM", "COA", "PLASMA", "%", 0, [("", "", "", 70, 120)], ""),
    ("INR", "INR", "HEM", "COA", "PLASMA", "", 2, [("", "", "", 0.8, 1.2)], ""),
    ("TTPA", "Tiempo de tromboplastina parcial activada", "HEM", "COA", "PLASMA", "s", 1,
     [("", "", "", 25, 35)], ""),
    ("GLU", "Glucosa", "BIO", "-", "SUERO", "mg/dL", 0, [("", "", "", 70, 110)], "S"),
    ("UREA", "Urea", "BIO", "-", "SUERO", "mg/dL", 0, [("", "", "", 15, 45)], "S"),
    ("CREA", "Creatinina", "BIO", "-", "SUERO", "mg/dL", 2,
     [("H", "", "", 0.7, 1.3), ("M", "", "", 0.6, 1.1)], "S"),
    ("URICO", "Ácido úrico", "BIO", "-", "SUERO", "mg/dL", 1,
     [("H", "", "", 3.5, 7.2), ("M", "", "", 2.6, 6.0)], ""),
    ("GOT", "GOT (AST)", "BIO", "-", "SUERO", "U/L", 0, [("", "", "", 5, 40)], ""),
    ("GPT", "GPT (ALT)", "BIO", "-", "SUERO", "U/L", 0, [("", "", "", 5, 41)], ""),
    ("GGT", "Gamma-glutamil transferasa", "BIO", "-", "SUERO", "U/L", 0,
     [("H", "", "", 8, 61), ("M", "", "", 5, 36)], ""),
    ("FA", "Fosfatasa alcalina", "BIO", "-", "SUERO", "U/L", 0, [("", "", "", 40, 129)], ""),
    ("BILT", "Bilirrubina total", "BIO", "-", "SUERO", "mg/dL", 2, [("", "", "", 0.1, 1.2)], ""),
    ("PROT", "Proteínas totales", "BIO", "-", "SUERO", "g/dL", 1, [("", "", "", 6.4, 8.3)], ""),
    ("ALB", "Albúmina", "BIO", "-", "SUERO", "g/dL", 1, [("", "", "", 3.5, 5.2)], ""),
    ("CA", "Calcio", "BIO", "-", "SUERO", "mg/dL", 1, [("", "", "", 8.5, 10.5)], ""),
    ("PCR", "Proteína C reactiva", "BIO", "-", "SUERO", "mg/L", 1, [("", "", "", 0, 5)], ""),
    ("COL", "Colesterol total", "BIO", "LIP", "SUERO", "mg/dL", 0, [("", "", "", 0, 200)], "S"),
    ("HDL", "Colesterol HDL", "BIO", "LIP", "SUERO", "mg/dL", 0,
     [("H", "", "", 40, 60), ("M", "", "", 50, 70)], ""),
    ("LDL", "Colesterol LDL", "BIO", "LIP", "SUERO", "mg/dL", 0, [("", "", "", 0, 130)], ""),
    ("TG", "Triglicéridos", "BIO", "LIP", "SUERO", "mg/dL", 0, [("", "", "", 0, 150)], "S"),
    ("NA", "Sodio", "BIO", "ION", "SUERO", "mmol/L", 0, [("", "", "", 135, 145)], "S"),
    ("K", "Potasio", "BIO", "ION", "SUERO", "mmol/L", 1, [("", "", "", 3.5, 5.1)], "S"),
    ("CL", "Cloro", "BIO", "ION", "SUERO", "mmol/L", 0, [("", "", "", 98, 107)], ""),
    ("TSH", "Tirotropina (TSH)", "HOR", "-", "SUERO", "µUI/mL", 2, [("", "", "", 0.35, 4.94)], "S"),
    ("T4L", "Tiroxina libre (T4L)", "HOR", "-", "SUERO", "ng/dL", 2, [("", "", "", 0.70, 1.48)], ""),
    ("PSA", "Antígeno prostático específico", "HOR", "-", "SUERO", "ng/mL", 2,
     [("H", "40a", "", 0, 4.0)], ""),
    ("HBSAG", "Antígeno de superficie de hepatitis B", "SER", "-", "SUERO", "", 0,
     [("T", "Negativo")], ""),
    ("VIH", "Anticuerpos anti-VIH 1/2", "SER", "-", "SUERO", "", 0, [("T", "Negativo")], ""),
    ("PH", "pH urinario", "ORI", "-", "ORINA", "", 1, [("", "", "", 5, 8)], ""),
    ("DENS", "Densidad", "ORI", "-", "ORINA", "", 0, [("", "", "", 1005, 1030)], ""),
    ("PROTO", "Proteínas en orina", "ORI", "-", "ORINA", "", 0, [("T", "Negativo")], ""),
    ("GLUO", "Glucosa en orina", "ORI", "-", "ORINA", "", 0, [("T", "Negativo")], ""),
]

PROFILES = [
    ("HEMOGRAMA", "Hemograma completo", "HEM", ["HEMAT", "HB", "HTO", "VCM", "HCM", "LEU", "NEUT", "LINF", "PLAQ"]),
    ("COAGULA", "Estudio de coagulación", "HEM", ["TP", "INR", "TTPA"]),
    ("PLIPIDOS", "Perfil lipídico", "BIO", ["COL", "HDL", "LDL", "TG"]),
    ("PHEPATICO", "Perfil hepático", "BIO", ["GOT", "GPT", "GGT", "FA", "BILT"]),
    ("IONES", "Iones", "BIO", ["NA", "K", "CL"]),
    ("TIROIDES", "Perfil tiroideo", "HOR", ["TSH", "T4L"]),
    ("SISTORINA", "Sistemático de orina", "ORI", ["PH", "DENS", "PROTO", "GLUO"]),
]

# Requested together: (weight, items) where an item is a profile or a test.
REQUESTS = [
    (30, ["HEMOGRAMA", "GLU", "CREA", "PLIPIDOS"]),
    (15, ["HEMOGRAMA", "PHEPATICO", "PCR"]),
    (12, ["GLU", "UREA", "CREA", "IONES"]),
    (10, ["TIROIDES"]),
    (8, ["COAGULA", "HEMOGRAMA"]),
    (8, ["SISTORINA", "CREA"]),
    (6, ["HBSAG", "VIH", "PHEPATICO"]),
    (6, ["PSA", "GLU", "URICO"]),
    (5, ["HEMOGRAMA", "PROT", "ALB", "CA"]),
]

CENTRES = [("C01", "Centro de Salud Norte"), ("C02", "Centro de Salud Río Sur"),
           ("C03", "Hospital Comarcal San Andrés"), ("C04", "Clínica Peña Blanca")]
SERVICES = [("URG", "Urgencias"), ("MI", "Medicina Interna"), ("CAR", "Cardiología"),
            ("PED", "Pediatría"), ("GIN", "Ginecología"), ("AP", "Atención Primaria")]
DOCTOR_NAMES = ["Dra. Núñez Ortega", "Dr. Ibáñez Sáez", "Dra. Castaño Ruiz", "Dr. Peñalver Gil",
                "Dra. Martínez Roig", "Dr. Gómez Llorente", "Dra. Suárez Ferrer", "Dr. Muñoz Vidal",
                "Dra. López Cañete", "Dr. Jiménez Ayala", "Dra. Fernández Oña", "Dr. Sánchez Prieto"]
SURNAMES = ["García", "Fernández", "González", "Rodríguez", "López", "Martínez", "Sánchez", "Pérez",
            "Gómez", "Martín", "Jiménez", "Ruiz", "Hernández", "Díaz", "Moreno", "Muñoz", "Álvarez",
            "Romero", "Alonso", "Gutiérrez", "Navarro", "Torres", "Domínguez", "Vázquez", "Ramos",
            "Gil", "Ramírez", "Serrano", "Blanco", "Molina", "Morales", "Suárez", "Ortega", "Delgado",
            "Castro", "Ortiz", "Rubio", "Marín", "Sanz", "Núñez", "Iglesias", "Medina", "Garrido",
            "Cortés", "Castillo", "Santos", "Lozano", "Guerrero", "Cano", "Prieto", "Méndez", "Cruz",
            "Calvo", "Gallego", "Vidal", "León", "Márquez", "Herrera", "Peña", "Flores", "Cabrera",
            "Campos", "Vega", "Fuentes", "Carrasco", "Díez", "Caballero", "Reyes", "Nieto", "Aguilar",
            "Pascual", "Santana", "Herrero", "Lorenzo", "Montero", "Hidalgo", "Giménez", "Ibáñez",
            "Ferrer", "Durán", "Santiago", "Benítez", "Mora", "Vicente", "Vargas", "Arias", "Carmona",
            "Crespo", "Román", "Pastor", "Soto", "Sáez", "Velasco", "Moya", "Soler", "Parra",
            "Esteban", "Bravo", "Gallardo", "Rojas", "Echevarría", "Muñiz", "Ordóñez", "Zúñiga"]
MEN = ["Antonio", "José", "Manuel", "Francisco", "David", "Juan", "Javier", "Daniel", "Carlos",
       "Jesús", "Alejandro", "Miguel", "José Antonio", "Rafael", "Pedro", "Ángel", "Pablo",
       "Fernando", "Sergio", "Luis", "Jorge", "Alberto", "Álvaro", "Adrián", "Diego", "Raúl",
       "Iñaki", "Joaquín", "Rubén", "Óscar", "Hugo", "Martín", "Nicolás", "Íñigo"]
WOMEN = ["María", "Carmen", "Ana", "Isabel", "Laura", "Cristina", "Marta", "María José", "Lucía",
         "Dolores", "Paula", "Elena", "Sara", "Pilar", "Raquel", "Rocío", "Beatriz", "Noelia",
         "Sofía", "Mónica", "Inés", "Begoña", "Nuria", "Sonia", "Montserrat", "Ángela", "Irene",
         "Alba", "Leire", "Maite", "Concepción", "Eugenia", "Itziar", "Julia"]
STAFF = [("JNUNEZ", "Dra. Julia Núñez Ortega", "JNO", 2), ("AIBANEZ", "Dr. Andrés Ibáñez Sáez", "AIS", 2),
         ("MCASTRO", "María Castro Peña", "MCP", 1), ("TLOPEZ", "Tomás López Cañete", "TLC", 1)]
NIF_LETTERS = "TRWAGMYFPDXBNJZSQVHLCKE"


# Where values of a test with an upper limit only (a range from 0) usually
# start: no laboratory measures a total cholesterol of 12 mg/dL.
USUAL_FLOOR = {"COL": 140, "LDL": 70, "LDLC": 70, "TG": 50, "PCR": 0.4, "PSA": 0.3}


def usual_floor(code, lo):
    return USUAL_FLOOR.get(code, lo) if lo <= 0 else lo


def shown(v, dec):
    """A value as the analyser sends it, with the test's decimals."""
    return ("%.*f" % (dec, v)) if dec > 0 else str(int(round(v)))


def ref_line(r):
    """One reference-range line: sex\\age from\\age to\\low\\high\\normal texts\\type\\comment."""
    if r[0] == "T":
        return "\\\\\\\\\\%s\\N\\" % r[1]
    sex, a, b, lo, hi = r
    return "%s\\%s\\%s\\%s\\%s\\\\N\\" % (sex, a, b, num(lo), num(hi))


def num(v):
    return ("%g" % v) if isinstance(v, float) else str(v)


def age_code_days(code):
    if not code:
        return None
    n, unit = int(code[:-1]), code[-1]
    return n * {"a": 365.25, "m": 30.4375, "d": 1}[unit]


def applicable(ranges, sex, age_days):
    for r in ranges:
        if r[0] == "T":
            return r
        s, a, b, lo, hi = r
        if s and s != sex:
            continue
        if a and age_days < age_code_days(a):
            continue
        if b and age_days >= age_code_days(b):
            continue
        return r
    return None


def print_order(codes):
    """The codes in the order a laboratory prints them: by section (the
    sections' own order), then by the catalogue's order within the section.
    AVALOR.ORDEN follows it, so that a report runs section by section."""
    sections = {(s[0], s[1]): s[-1] for s in SECTIONS}
    sections.update({(s[0], s[1]): s[-1] for s in MODEL_SECTIONS})
    sections.update({(s[0], s[1]): s[3] for s in BLOCKS_SECTIONS})
    sections[("-", "-")] = 0  # tests without a section print in the root's place
    catalogue = {t[0]: (t[2], t[3], i + 1) for i, t in enumerate(TESTS)}
    catalogue.update({t[0]: (t[2], t[3], 100 + i) for i, t in enumerate(MODEL_TESTS)})
    catalogue.update({t[0]: ("BLQ", t[2], 300 + i) for i, t in enumerate(BLOCKS_TESTS)})

    def key(code):
        s1, s2, grupo = catalogue.get(code, ("-", "-", 999))
        return sections.get((s1, s2), sections.get((s1, "-"), 999)), grupo
    return sorted(codes, key=key)


def print_positions(codes):
    """{code: AVALOR.ORDEN} of the codes in print order (10, 20, ...)."""
    return {c: (i + 1) * 10 for i, c in enumerate(print_order(codes))}


# ----------------------------------------------------------------- generator

def ts(d, h=0, m=0, s=0):
    return "%04d-%02d-%02d %02d:%02d:%02d" % (d.year, d.month, d.day, h, m, s)


def idate(d):
    return d.year * 10000 + d.month * 100 + d.day


def crlf(lines):
    return "\r\n".join(lines)


def minimal_pdf(text):
    """A one-page PDF that shows one line of text."""
    content = ("BT /F1 14 Tf 72 770 Td (%s) Tj ET" % text).encode("cp1252")
    objs = [b"<< /Type /Catalog /Pages 2 0 R >>",
            b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
            b"/Contents 5 0 R >>",
            b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
            b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream"]
    out = b"%PDF-1.4\n"
    offsets = []
    for i, o in enumerate(objs, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % i + o + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objs) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objs) + 1, xref)
    return out


class Demo:
    def __init__(self, analyses, seed, today, claves):
        self.n = analyses
        self.rnd = random.Random(seed)
        self.today = today
        self.claves = claves
        self.users = []  # (code, kind, password) printed at the end
        self.tests = {t[0]: t for t in TESTS}
        self.profiles = {p[0]: p for p in PROFILES}

    def password(self, code):
        if code not in self.claves:
            self.claves[code] = secrets.token_urlsafe(9)
        return self.claves[code]

    def rows(self):
        """(table, {column: value}) for every row of the demo."""
        yield from self.settings()
        yield from self.catalogue()
        yield from self.web()
        yield from self.patients_and_analyses()
        yield from model_showcase(self.today)
        yield from report_variables_showcase(self.today)
        yield from report_showcase(self.today)
        yield from report_blocks_showcase(self.today)
        yield from lists_showcase(self.today)
        yield from documents_showcase(self.today)
        yield from pdf_report_showcase(self.today)
        yield from request_forms_showcase(self.today)
        yield from molecular_showcase(self.today)
        yield from portal_showcase(self.today)
        yield from evolucion_showcase(self.today, sys.modules[__name__])
        yield from charts_showcase(self.today)

    # -- settings and constants
    def settings(self):
        yield "ACCESOS", {"CODIGO": "WEB", "CUANDO": ts(self.today)}
        yield "LOCAL", {"BLOQUE": "SISTEMA", "ITEMS": "GENERAL", "DESCRIPCION": "Constantes del sistema",
                        "LIBRE": crlf(["VERSION=2", "VERSIONFECHA=20000101", "ENACcentro=LABDEMO"])}
        yield "LOCAL", {"BLOQUE": "SISTEMA", "ITEMS": "WEBDNI", "LIBRE": crlf(["FILTRO=", "CAMPOS=0,2"])}
        yield "LOCAL", {"BLOQUE": "SISTEMA", "ITEMS": "NOIMPRIMIR", "LIBRE": ""}
        # The verification step of the reports: the QR code leads to the demo's
        # own verification link (scripts/demo puts in the port it serves on),
        # whose answer is the page written here. Every report has its code in
        # the top right corner, where accredited reports always have it, beside
        # the page stamp; the page margins below keep that strip free.
        yield "XPROCESOS", {"PROCESO": "CHECK2", "PROGRAMA1": crlf([
            "AUXCODE0 = 'http://127.0.0.1:8080/cgi-bin/yrweb?ID=' + AUXCODE1 + '&K=';",
            "AUXCODE3 = '457'; AUXCODE4 = '828'; AUXCODE5 = '68';",
            # The patient at the top of every page, stored documents included.
            # The stamps keep their values from one report to the next of a
            # batch: each language sets its own (empty: the default one).
            "if (IDIOMA = 'INGLES') AUXCODE6 = '528|785|Page {p} of {t}|4|8';",
            "else AUXCODE6 = '';",
            "if (IDIOMA = 'INGLES') AUXCODE7 = '50|805|' + APE1 + ' ' + APE2 + ', ' + NOMBRE + ' - History ' + PID"
            " + ' - Analysis ' + SID + '|4|7';",
            "else AUXCODE7 = '50|805|' + APE1 + ' ' + APE2 + ', ' + NOMBRE + ' - Historia ' + PID"
            " + ' - Análisis ' + SID + ' del ' + SFECHA + '|4|7';",
            "html.add('<!DOCTYPE html><html lang=\"es\"><head><meta charset=\"windows-1252\"><title>Verificación de informe</title>');",
            "html.add('<link rel=\"stylesheet\" href=\"../public/estilo.css\"></head><body><main class=\"caja\">');",
            "html.add('<h1>Informe verificado</h1>');",
            "html.add('<p>El laboratorio emitió el informe del análisis ' + SID + ' del ' + SFECHA + '.</p>');",
            "html.add('<p><a href=\"yrweb\">Página de entrada del laboratorio</a></p></main></body></html>');"])}
        yield "LOCAL", {"BLOQUE": "HOJAS", "ITEMS": "BLOQUEO",
                        "LIBRE": "<!DOCTYPE html><html lang=\"es\"><head><meta charset=\"windows-1252\">"
                                 "<title>Análisis bloqueado</title></head><body><main><h2>Análisis bloqueado</h2>"
                                 "<p>Consulte con el laboratorio.</p></main></body></html>"}
        yield "LOCAL", {"BLOQUE": "HOJAS", "ITEMS": "INCOMPLETO",
                        "LIBRE": "<!DOCTYPE html><html lang=\"es\"><head><meta charset=\"windows-1252\">"
                                 "<title>Informe incompleto</title></head><body><main><h2>Informe incompleto</h2>"
                                 "<p>[INCOMPLETO]</p></main></body></html>"}
        yield "CONSTS", {"BLOQUE": "SISTEMA", "ITEMS": "FESTIVOS", "DESCRIPCION": "Festivos",
                         "LIBRE": crlf(["domingo", "1/ene", "6/ene", "1/may", "15/ago", "12/oct", "1/nov",
                                        "6/dic", "8/dic", "25/dic"])}
        yield "CONSTS", {"BLOQUE": "SISTEMA", "ITEMS": "MARGENES", "DESCRIPCION": "Márgenes",
                         "LIBRE": crlf(["IZDO=50", "DCHO=50", "SUP=85", "INF=40"])}
        yield "CONSTS", {"BLOQUE": "SISTEMA", "ITEMS": "WEB", "DESCRIPCION": "Web",
                         "LIBRE": crlf(["TIEMPO=15", "INTENTOS=5", "CATALOGO=S"])}
        yield "CONSTS", {"BLOQUE": "LOGON", "ITEMS": "*", "DESCRIPCION": "Entrada web", "LIBRE": "ldap=0"}
        yield "CONSTS", {"BLOQUE": "CAT.PRU", "ITEMS": "WEB", "DESCRIPCION": "Ficha de prueba",
                         "LIBRE": "<h2>[DESCRIPCION]</h2><p>Código: [CODIGO]<br>Muestra: [MUESTRA]<br>"
                                  "Unidades: [UNIDADES]</p>"}
        yield "CONSTS", {"BLOQUE": "CAT.PER", "ITEMS": "WEB", "DESCRIPCION": "Ficha de perfil",
                         "LIBRE": "<h2>[DESCRIPCION]</h2><p>Perfil [CODIGO]</p>"}
        for code, name, initials, rank in STAFF:
            yield "USUARIOS", {"CODIGO": code, "NOMBRE": name, "INICIALES": initials, "JERARQUIA": rank}
        for i, (code, name) in enumerate(CENTRES):
            yield "CODIGOS", {"BLOQUE": "DEMO0", "CODIGO": code, "DESCRIPCION": name}
            yield "CLIENTES", {"CODIGO": code, "DESCRIPCION": name, "DISCO": "informes/" + code.lower()}
            yield "Centros", {"desde": (i + 1) * 10000, "hasta": (i + 1) * 10000 + 9999, "centro": code}
        for i, name in enumerate(DOCTOR_NAMES):
            yield "CODIGOS", {"BLOQUE": "DEMO1", "CODIGO": "M%03d" % (i + 1), "DESCRIPCION": name}
        for code, name in SERVICES:
            yield "CODIGOS", {"BLOQUE": "DEMO2", "CODIGO": code, "DESCRIPCION": name}
        yield "CODIGOS", {"BLOQUE": "DEMO3", "CODIGO": "S", "DESCRIPCION": "Urgente"}
        yield "CODIGOS", {"BLOQUE": "DEMO3", "CODIGO": "N", "DESCRIPCION": "Normal"}
        for code, desc, params in [("EDTA", "Tubo EDTA (tapón malva)", ""), ("SUERO", "Tubo de suero (tapón rojo)", ""),
                                   ("CITRATO", "Tubo citrato (tapón azul)", ""),
                                   ("ORINA", "Frasco de orina", "EXTERNA=Orina de primera hora")]:
            yield "TUBOS", {"CODIGO": code, "DESCRIPCION": desc, "PARAMETROS": params}
        yield "IDIOMAS", {"CODIGO": "INGLES", "TEXTOS": crlf(["Hematología=Haematology", "Bioquímica=Biochemistry",
                                                              "Resultado=Result", "Valores de referencia=Reference values"]
                                                             + REPORT_DICTIONARY)}
        yield "CABECERAS", {"CODIGO": "GENERAL", "CABECERA": "<center><b>Laboratorio de Análisis Clínicos</b></center>",
                            "PIE": "<center><small>Informe generado por el laboratorio</small></center>",
                            "PARAMETROS": "FONDOPDF=NO"}
        yield "SCANDEF", {"CODIGO": "HOJA1", "DESCRIPCION": "Volante general", "DEFINICION": REQUEST_SHEET}

    # -- catalogue
    def catalogue(self):
        old = self.today - datetime.timedelta(days=60)
        for s1, s2, s3, desc, order in SECTIONS:
            row = {"SECCION1": s1, "SECCION2": s2, "SECCION3": s3, "DESCRIPCION": desc, "GRUPO": order,
                   "PARAMS": "", "ALTA": "2020-01-01 00:00:00", "BAJA": LIVE}
            if s1 == "":
                row["CABECERA"] = "<h2>Informe de laboratorio</h2>"
                row["PIE"] = "<small>Fin del informe</small>"
            row.update(REPORT_SECTIONS.get((s1, s2, s3), {}))
            yield "SECCION", row
        for code, desc in SAMPLES:
            yield "PRUEBAS", {"CODIGO": code, "DESCRIPCION": desc, "CLASE": "@", "SELECCIONABLE": "S",
                              "SECCION1": "-", "SECCION2": "-", "SECCION3": "-", "ORDEN": 0,
                              "ALTA": "2020-01-01 00:00:00", "BAJA": LIVE}
        for i, (code, desc, s1, s2, sample, units, dec, ranges, accr) in enumerate(TESTS):
            row = {"CODIGO": code, "DESCRIPCION": desc, "CLASE": "1", "MUESTRA": sample, "SELECCIONABLE": "S",
                   "SECCION1": s1, "SECCION2": s2, "SECCION3": "-", "ITEMS": crlf(ref_line(r) for r in ranges),
                   "UNIDADES": units, "TITULO": desc, "DECIMALES": dec, "IMPRESO": "1", "GRUPO": i + 1,
                   "ORDEN": (i + 1) * 10, "ACREDITADA": accr, "RESPUESTA": 1 if s1 in ("HEM", "BIO") else 3,
                   "ALTA": "2020-01-01 00:00:00", "BAJA": LIVE}
            row.update(REPORT_TESTS.get(code, {}))
            yield "PRUEBAS", row
            if code in ("GLU", "COL"):
                # The definition valid until two months ago had other limits.
                prev = dict(row, ITEMS=crlf(["\\\\\\%s\\%s\\\\N\\" % (("74", "106") if code == "GLU" else ("0", "220"))]),
                            ALTA="2020-01-01 00:00:00", BAJA=ts(old))
                yield "PRUEBAS", prev
            yield "CATALOGO", {"CODIGO": code, "ESTADO": "S", "DATOS": "PLAZO=%d días" % row["RESPUESTA"]}
            yield "IPRUEBAS", {"CODIGO": code, "IDIOMA": "INGLES", "TITULO": ENGLISH.get(code, desc),
                               "FACTOR": 1.0, "DECIMALES": dec, "IMPRESO": REPORT_TESTS.get(code, {}).get("IMPRESO", "1"),
                               "ALTA": "2020-01-01 00:00:00", "BAJA": LIVE}
        for code, desc, s1, members in PROFILES:
            yield "PRUEBAS", {"CODIGO": code, "DESCRIPCION": desc, "CLASE": "#", "SELECCIONABLE": "S",
                              "SECCION1": s1, "SECCION2": "-", "SECCION3": "-", "ITEMS": crlf(members),
                              "ORDEN": 0, "ALTA": "2020-01-01 00:00:00", "BAJA": LIVE}
            yield "CATALOGO", {"CODIGO": code, "ESTADO": "S", "DATOS": ""}

    # -- web groups and users
    def web(self):
        orden = 0

        def user(code, group, desc):
            nonlocal orden
            orden += 1
            pwd = self.password(code)
            self.users.append((code, "usuario" + (" del grupo " + group if group else " administrador"), pwd))
            yield "WEBUSR", {"CODIGO": code, "ORDEN": orden, "CLAVE": derived(code, pwd), "GRUPO": group,
                             "DESCRIPCION": desc, "QUIEN": "ADMIN", "ALTA": ts(self.today), "INTENTOS": 0,
                             "CADUCIDAD": 30000101, "TERMINAL": "", "LOGIN": LIVE}
            yield "CONSTS", {"BLOQUE": "IDUSR", "ITEMS": "%09d" % orden, "DESCRIPCION": desc, "VALORT": "WEB",
                             "VALORN": orden}

        yield from user("ADMIN", "", "Administrador VEREDADU")
        for i, (code, name) in enumerate(CENTRES):
            pwd = self.password(code)
            self.users.append((code, "grupo", pwd))
            params = ["SQLWHERE=DEMO0='%s'" % code, 'CONDICION=DEMO0="%s"' % code, "CONSULTA=S", "ESTADO=S",
                      "MONITOR=S", "CATALOGO=S", "PETICIONES=S", "MODELO1=HOJA1", "MODELO2=HOJA1",
                      "IMPPDF=S", "CONLOGO=S", "DEMOSL=DEMO1,DEMO2", "DEMO0=" + code,
                      "PRUEBAS=HEMOGRAMA,GLU,CREA"] + (["DIRECTO=" + DOCS_FOLDER] if code == DOCS_GROUP else [])
            yield "WEBGRUPOS", {"CODIGO": code, "CLAVE": derived(code, pwd), "DESCRIPCION": name,
                                "COMENTARIO": "", "PARAMETROS": crlf(params), "INTENTOS": 0}
            yield from user("MED%d" % (i + 1), code, "Médico de " + name)
            yield from user("ENF%d" % (i + 1), code, "Enfermería de " + name)

    # -- patients, analyses and results
    def patients_and_analyses(self):
        rnd = self.rnd
        npat = max(40, self.n // 4)
        patients = []
        names = {}  # pid: (APE1, APE2, NOMBRE)
        for i in range(npat):
            sex = "H" if rnd.random() < 0.48 else "M"
            r = rnd.random()
            if r < 0.03:
                age_days = rnd.randint(2, 360)
            elif r < 0.12:
                age_days = rnd.randint(365, 14 * 365)
            else:
                age_days = rnd.randint(15 * 365, 95 * 365)
            birth = self.today - datetime.timedelta(days=age_days)
            pid = str(100001 + i)
            name = rnd.choice(MEN if sex == "H" else WOMEN)
            ape1, ape2 = rnd.choice(SURNAMES), rnd.choice(SURNAMES)
            dni_n = rnd.randint(10000000, 79999999)
            row = {"PID": pid, "APE1": ape1.upper(), "APE2": ape2.upper(), "NOMBRE": name.upper(), "SEXO": sex,
                   "FNAC": idate(birth), "QUIEN": "ADMISION",
                   "PWD": "".join(rnd.choice("ABCDEFGHJKLMNPQRSTUVWXYZ23456789") for _ in range(8)),
                   "EXTRA0": "%d%s" % (dni_n, NIF_LETTERS[dni_n % 23]),
                   "EXTRA1": "6%08d" % rnd.randint(0, 99999999),
                   "EXTRAS": crlf(["0=DNI", "1=Teléfono"]),
                   "ALTA": ts(self.today - datetime.timedelta(days=rnd.randint(200, 2000))), "BAJA": LIVE}
            if rnd.random() < 0.05:
                # An earlier version of the record (another phone number).
                changed = self.today - datetime.timedelta(days=rnd.randint(30, 150))
                yield "PACIENTE", dict(row, EXTRA1="9%08d" % rnd.randint(0, 99999999), BAJA=ts(changed, 9, 30))
            yield "PACIENTE", row
            patients.append((pid, sex, birth))
            names[pid] = (row["APE1"], row["APE2"], row["NOMBRE"])

        weights = [w for w, _ in REQUESTS]
        days = 180
        sid_next = {}
        for k in range(self.n):
            # Newer analyses are more frequent than old ones; deterministic order.
            back = int(days * (rnd.random() ** 1.5))
            day = self.today - datetime.timedelta(days=back)
            while day.weekday() == 6:
                day -= datetime.timedelta(days=1)
                back += 1
            pid, sex, birth = rnd.choice(patients)
            if birth > day:
                birth = day - datetime.timedelta(days=30)
            ci = rnd.randrange(len(CENTRES))
            centre = CENTRES[ci][0]
            key = (idate(day), ci)
            sid_next[key] = sid_next.get(key, 0) + 1
            sid = (ci + 1) * 10000 + sid_next[key]
            fecha = idate(day)
            items = rnd.choices(REQUESTS, weights)[0][1]
            doctor = "M%03d" % rnd.randint(1, len(DOCTOR_NAMES))
            service = rnd.choice(SERVICES)
            urgent = "S" if service[0] == "URG" else "N"
            hour, minute = rnd.randint(7, 13), rnd.randint(0, 59)
            alta = ts(day, hour, minute, rnd.randint(0, 59))
            locked = rnd.random() < 0.03
            # State: recent analyses are pending, then validated, then reported.
            if back <= 1:
                state = "P" if rnd.random() < 0.7 else "V"
            elif back <= 7:
                state = rnd.choice(["P", "V", "V", "I"])
            else:
                state = "I" if rnd.random() < 0.9 else "V"
            lang = "INGLES" if rnd.random() < 0.02 else ""
            demos = ["0=" + CENTRES[ci][1], "1=" + DOCTOR_NAMES[int(doctor[1:]) - 1], "2=" + service[1],
                     "3=" + ("Urgente" if urgent == "S" else "Normal")]
            if lang:
                demos.append("IDIOMA=" + lang)
            pruebas = "".join("+%s\\" % it for it in items)
            tests = []
            for it in items:
                tests.extend(self.profiles[it][3] if it in self.profiles else [it])
            age_days = (day - birth).days
            # Drawn in the order requested, printed by section and catalogue.
            codes = [c for c in dict.fromkeys(tests) if not (c == "PSA" and sex != "H")]
            positions = print_positions(codes)
            results = [(positions[c] // 10, c) for c in codes]
            all_reported = state == "I"
            row = {"SID": sid, "FECHA": fecha, "PID": pid, "PRUEBAS": pruebas, "GLOBAL": "I" if all_reported else "A",
                   "QUIEN": "ADMISION", "DEMO0": centre, "DEMO1": doctor, "DEMO2": service[0], "DEMO3": urgent,
                   "DEMO4": "PET%07d" % (k + 1), "DEMOS": crlf(demos), "FEXTRACCION": fecha,
                   "BLOQUEADO": "1" if locked else "0", "COMANA": "Paciente en ayunas" if rnd.random() < 0.2 else "",
                   "ALTA": alta, "BAJA": LIVE}
            yield "ADATOS", row
            validated = ts(day + datetime.timedelta(days=min(back, 1)), 15, rnd.randint(0, 59))
            reported = ts(day + datetime.timedelta(days=min(back, 2)), 18, rnd.randint(0, 59))
            for orden, code in results:
                t = self.tests[code]
                st = state
                if state == "P" and rnd.random() < 0.4:
                    st = "V"
                value, comment = self.value(t, sex, age_days) if st != "P" else ("", "")
                if st == "P" and rnd.random() < 0.3:
                    st = "D"  # waiting for a repeat
                yield "AVALOR", {"SID": sid, "FECHA": fecha, "PRUEBA": code, "MUESTRA": "-", "VALOR": value,
                                 "COMENTARIO": comment, "STATUS": st, "ORDEN": orden * 10, "TIPOBIN": "X",
                                 "QVAL": 0, "ALTA": alta, "BAJA": LIVE}
                if st in ("V", "I"):
                    yield "BVALOR", {"SID": sid, "FECHA": fecha, "PRUEBA": code, "MUESTRA": "-",
                                     "QMOD": "", "QVAL": rnd.choice(STAFF)[0], "QINF": "WEB" if st == "I" else "",
                                     "FHMOD": LIVE, "FHVAL": validated, "FHINF": reported if st == "I" else LIVE,
                                     "ALTA": alta, "BAJA": LIVE}
            tubes = sorted({{"SANGRE": "EDTA", "SUERO": "SUERO", "PLASMA": "CITRATO", "ORINA": "ORINA"}
                            [self.tests[c][4]] for _, c in results})
            for tube in tubes:
                yield "MCT", {"SID": sid, "FECHA": fecha, "TUBO": tube, "CUANDO": alta,
                              "RECIBIDO": ts(day, min(hour + 1, 23), minute)}
            if all_reported:
                yield "LOPD2", {"CUANDO": reported, "QUIEN": "WEB", "FECHA": fecha, "SID": sid, "MODULO": "I"}
                if rnd.random() < 0.2:
                    yield "ADATOSVAL", {"SID": sid, "FECHA": fecha, "QUIEN": rnd.choice(STAFF[:2])[0],
                                        "COMENTARIO": "", "ALTA": reported, "BAJA": LIVE}
                if k % 97 == 0:
                    yield "DOCUMENTOS", {"SID": sid, "FECHA": fecha, "PRUEBA": results[0][1],
                                         "DATOS": minimal_pdf("Documento anexo del análisis %d" % sid),
                                         "ALTA": reported, "BAJA": LIVE}
        # A few pending web requests per centre, for patients of the laboratory
        # (their names as the patient table has them).
        for i, (code, _) in enumerate(CENTRES):
            for j in range(3):
                pid, sex, birth = patients[(i * 7 + j) % len(patients)]
                ape1, ape2, nombre = names[pid]
                loc = "%s-%04d" % (code, j + 1)
                yield "BUZON", {"LOCALIZADOR": loc, "ESTADO": 1, "TIPO": 1, "FECHA": idate(self.today),
                                "SID": 0, "ALTA": ts(self.today, 8, j), "QUIEN": code, "DEMO0": code,
                                "DEMOS": "0=" + CENTRES[i][1], "PID": pid, "APE1": ape1, "APE2": ape2,
                                "NOMBRE": nombre, "SEXO": sex, "FNAC": idate(birth),
                                "XPID": "", "PRUEBAS": "+HEMOGRAMA\\+GLU\\", "LOC": loc}

    def value(self, t, sex, age_days):
        code, dec, ranges = t[0], t[6], t[7]
        r = applicable(ranges, sex, age_days)
        rnd = self.rnd
        if r is None:
            r = ranges[0]
        if r[0] == "T":
            normal = r[1].split(",")
            if rnd.random() < 0.93:
                return normal[0], ""
            return "Positivo", "Confirmar con segunda muestra"
        lo, hi = r[3], r[4]
        floor = usual_floor(code, lo)
        x = rnd.random()
        if x < 0.8:
            v = floor + (hi - floor) * rnd.random()
        elif x < 0.9 and lo > 0:
            # A little below the range, never near nothing.
            v = lo - min(0.15 * (hi - lo), 0.25 * lo) * rnd.random()
        else:
            v = hi + (hi - floor) * 0.3 * rnd.random()
        return shown(v, dec), ("Muestra hemolizada" if rnd.random() < 0.01 else "")


# ----------------------------------------------------------------- model showcase
# A few fixed patients and analyses that show what the analysis model reads:
# ages in days, months and years, unknown sex and birth date, microbiology,
# curve and checklist results, a nested profile with a calculated test,
# numbered sequences, a second validation, audit data of both layouts, a test
# reported without holidays, and an analysis of thirty results. They depend
# only on --today (no random numbers), so that tests can rely on them.

MODEL_SECTIONS = [("MIC", "-", "-", "Microbiología", 90), ("BIO", "FUN", "-", "Pruebas funcionales", 45)]

# (code, description, S1, S2, sample, units, decimals, items, class, kind, formula, days)
MODEL_TESTS = [
    ("BILN", "Bilirrubina neonatal", "BIO", "-", "SUERO", "mg/dL", 1,
     ["\\\\2d\\0\\8\\\\N\\", "\\2d\\6d\\0\\12\\\\N\\", "\\6d\\1m\\0\\1.5\\\\N\\",
      "\\1m\\\\0.1\\1.2\\\\N\\Fuera del periodo neonatal"], "1", "X", "", 1),
    ("INS", "Insulina", "HOR", "-", "SUERO", "µUI/mL", 1, ["\\\\\\2.6\\24.9\\\\N\\"], "1", "X", "", 2),
    ("LDLC", "Colesterol LDL calculado", "BIO", "LIP", "SUERO", "mg/dL", 0,
     ["\\\\\\0\\130\\\\N\\", "#1#H\\18a\\\\0\\160\\\\N\\Varones adultos"], "1", "X", "COL-HDL-TG/5", 1),
    ("UROC", "Urocultivo", "MIC", "-", "ORINA", "", 0, ["\\\\\\\\\\Negativo\\N\\"], "1", "M", "", 3),
    ("SOG", "Sobrecarga oral de glucosa", "BIO", "FUN", "*", "", 0, [], "1", "C", "", 2),
    ("RECUENTO", "Recuento leucocitario manual", "HEM", "-", "SANGRE", "%", 0, [], "1", "P", "", 1),
    ("COV2PCR", "SARS-CoV-2 (PCR)", "MIC", "-", "*", "", 0, ["\\\\\\\\\\Negativo\\N\\"], "1", "X", "", 2),
]

MODEL_PROFILES = [
    ("CHEQUEO", "Chequeo básico", "BIO", ["HEMOGRAMA", "PLIPIDOS", "GLU", "LDLC"]),
    ("CHEQUEO2", "Chequeo completo", "BIO",
     ["HEMOGRAMA", "COAGULA", "PHEPATICO", "IONES", "PLIPIDOS", "TIROIDES", "GLU", "UREA", "CREA", "URICO"]),
]

UROC_BINARIO = "\r\n".join([
    "2\\ECOLI\\Escherichia coli\\KPNEU\\Klebsiella pneumoniae\\>100.000 UFC/mL\\10.000 UFC/mL\\\\\\\\",
    "3\\AMP\\Ampicilina\\CIP\\Ciprofloxacino\\FOS\\Fosfomicina",
    "RR", "SI", "SS",
    ">16\\>16", "<0.25\\1", "<16\\32"])
SOG_BINARIO = "\r\n".join(["@=GLU,INS,0,60,120", "GLU=88", "GLU+60=165", "GLU+120=132", "INS=6.2", "INS+60=48",
                           "INS+120=35"])
RECUENTO_BINARIO = "\r\n".join(["Neutrófilos=62", "Linfocitos=28", "Monocitos=6", "Eosinófilos=3", "Basófilos=1"])


def model_showcase(today):
    """The fixed rows of the model showcase (see above)."""
    old = today - datetime.timedelta(days=60)
    for s1, s2, s3, desc, order in MODEL_SECTIONS:
        yield "SECCION", {"SECCION1": s1, "SECCION2": s2, "SECCION3": s3, "DESCRIPCION": desc, "GRUPO": order,
                          "PARAMS": "", "ALTA": "2020-01-01 00:00:00", "BAJA": LIVE}
    for i, (code, desc, s1, s2, sample, units, dec, items, clase, kind, formula, days) in enumerate(MODEL_TESTS):
        yield "PRUEBAS", {"CODIGO": code, "DESCRIPCION": desc, "CLASE": clase, "MUESTRA": sample,
                          "SELECCIONABLE": "S", "SECCION1": s1, "SECCION2": s2, "SECCION3": "-",
                          "ITEMS": crlf(items), "FORMULA": formula, "UNIDADES": units, "TITULO": desc,
                          "DECIMALES": dec, "IMPRESO": "1", "GRUPO": 100 + i, "ORDEN": (100 + i) * 10,
                          "ACREDITADA": "", "RESPUESTA": days, "ALTA": "2020-01-01 00:00:00", "BAJA": LIVE}
        yield "CATALOGO", {"CODIGO": code, "ESTADO": "S", "DATOS": "PLAZO=%d días" % days}
    for code, desc, s1, members in MODEL_PROFILES:
        yield "PRUEBAS", {"CODIGO": code, "DESCRIPCION": desc, "CLASE": "#", "SELECCIONABLE": "S",
                          "SECCION1": s1, "SECCION2": "-", "SECCION3": "-", "ITEMS": crlf(members),
                          "ORDEN": 0, "ALTA": "2020-01-01 00:00:00", "BAJA": LIVE}
        yield "CATALOGO", {"CODIGO": code, "ESTADO": "S", "DATOS": ""}
    # The lipid profile had no LDL until two months ago.
    yield "PRUEBAS", {"CODIGO": "PLIPIDOS", "DESCRIPCION": "Perfil lipídico", "CLASE": "#", "SELECCIONABLE": "S",
                      "SECCION1": "BIO", "SECCION2": "-", "SECCION3": "-", "ITEMS": crlf(["COL", "HDL", "TG"]),
                      "ORDEN": 0, "ALTA": "2020-01-01 00:00:00", "BAJA": ts(old)}

    day = today - datetime.timedelta(days=2)
    while day.weekday() >= 5:
        day -= datetime.timedelta(days=1)
    fecha = idate(day)
    patients = [
        # (pid, surname 1, surname 2, name, sex, birth)
        ("900001", "VALLE", "OÑATE", "LUCÍA", "M", idate(day - datetime.timedelta(days=12))),
        ("900002", "IBÁÑEZ", "RUIZ", "MARTÍN", "H", (day.year - 1) * 10000 + 715),
        ("900003", "PEÑA", "CASTRO", "ELENA", "M", 19800229),
        ("900004", "SIN", "DATOS", "PACIENTE", "", 0),
    ]
    for pid, a1, a2, name, sex, birth in patients:
        yield "PACIENTE", {"PID": pid, "APE1": a1, "APE2": a2, "NOMBRE": name, "SEXO": sex,
                           "FNAC": birth or None, "QUIEN": "ADMISION", "PWD": "DEMO" + pid[-2:],
                           "EXTRA0": "", "EXTRAS": crlf(["0=DNI"]), "CENTRO": "C01",
                           "ALTA": ts(day - datetime.timedelta(days=30), 8), "BAJA": LIVE}
    # An earlier version of the adult's record (another surname spelling).
    yield "PACIENTE", {"PID": "900003", "APE1": "PENA", "APE2": "CASTRO", "NOMBRE": "ELENA", "SEXO": "M",
                       "FNAC": 19800229, "QUIEN": "ADMISION", "ALTA": ts(day - datetime.timedelta(days=400), 8),
                       "BAJA": ts(day - datetime.timedelta(days=30), 8)}

    alta = ts(day, 8, 15)
    validated = ts(day, 13, 40)
    reported = ts(day, 18, 5)
    rows_of = {
        # sid: (pid, requested items, [(code, sample, value, status, comment, kind, payload)], locked)
        99001: ("900001", ["HEMOGRAMA", "BILN"], [
            ("HEMAT", "-", "4.10", "I", "", "X", ""), ("HB", "-", "15.2", "I", "", "X", ""),
            ("HTO", "-", "46.0", "I", "", "X", ""), ("VCM", "-", "102.3", "I", "", "X", ""),
            ("HCM", "-", "34.1", "I", "", "X", ""), ("LEU", "-", "12.40", "V", "", "X", ""),
            ("NEUT", "-", "55.0", "V", "", "X", ""), ("LINF", "-", "35.0", "V", "", "X", ""),
            ("PLAQ", "-", "280", "V", "", "X", ""), ("BILN", "-", "9.8", "V", "Ictericia fisiológica", "X", "")],
            False),
        99002: ("900002", ["UROC", "SOG", "RECUENTO"], [
            ("UROC", "-", "Positivo", "I", "Infección urinaria", "M", UROC_BINARIO),
            ("SOG", "SUERO", "", "I", "", "C", SOG_BINARIO),
            ("RECUENTO", "-", "", "V", "", "P", RECUENTO_BINARIO)], False),
        99003: ("900003", ["CHEQUEO"], [
            ("GLU", "-", "<20", "V", "Posible glucólisis: repetir con fluoruro", "X", ""),
            ("HEMAT", "-", "4.52", "I", "", "X", ""), ("HB", "-", "13.1", "I", "", "X", ""),
            ("HTO", "-", "39.5", "I", "", "X", ""), ("VCM", "-", "87.4", "I", "", "X", ""),
            ("HCM", "-", "29.0", "I", "", "X", ""), ("LEU", "-", "6.30", "I", "", "X", ""),
            ("NEUT", "-", "58.1", "I", "", "X", ""), ("LINF", "-", "31.2", "I", "", "X", ""),
            ("PLAQ", "-", "245", "I", "", "X", ""), ("COL", "-", "232", "V", "", "X", ""),
            ("HDL", "-", "48", "V", "", "X", ""), ("LDL", "-", "", "P", "", "X", ""),
            ("TG", "-", ">1000", "D", "Repetir con dilución", "X", ""),
            ("LDLC", "-", "", "P", "", "X", "")], False),
        99004: ("900004", ["COV2PCR", "GLU"], [
            ("COV2PCR", "NASOF", "", "P", "", "X", ""), ("GLU", "-", "Hemolizada", "R", "", "X", "")], True),
    }
    # The analysis of thirty results (CHEQUEO2) for the woman as well: values
    # inside her reference ranges, every seventh a little above it.
    thirty = []
    woman_age = (day - datetime.date(1980, 2, 29)).days
    for code in MODEL_PROFILES[1][3]:
        members = PROFILE_MEMBERS.get(code, [code])
        for m in members:
            thirty.append((m, "-", checkup_value(m, "M", woman_age, len(thirty)), "I", "", "X", ""))
    rows_of[99005] = ("900003", MODEL_PROFILES[1][3], thirty, False)

    for sid, (pid, items, results, locked) in rows_of.items():
        yield "ADATOS", {"SID": sid, "FECHA": fecha, "PID": pid, "PRUEBAS": "".join("+%s\\" % i for i in items),
                         "GLOBAL": "A", "QUIEN": "ADMISION", "DEMO0": "C01", "DEMO1": "M001", "DEMO2": "AP",
                         "DEMO3": "N", "DEMO4": "PET%07d" % sid,
                         "DEMOS": crlf(["0=Centro de Salud Norte", "3=Normal", "IDIOMA=", "F0=PÓLIZA-%d" % sid]),
                         "CENTRO": "C01", "FEXTRACCION": idate(day - datetime.timedelta(days=1)),
                         "FECHAUX": "", "BLOQUEADO": "1" if locked else "0", "COMANA": "",
                         "ESTADO": "V", "PREVISTA": fecha, "VALIDADA": 0, "COMPLETADA": 0,
                         "ALTA": alta, "BAJA": LIVE}
        # Stored in an order unlike the print order: the model sorts by ORDEN,
        # which follows the sections and the catalogue.
        positions = print_positions([r[0] for r in results])
        n = len(results)
        stored = [results[(k * 7) % n] for k in range(n)] if n % 7 else results
        for k, (code, sample, value, status, comment, kind, payload) in enumerate(stored):
            orden = positions[code]
            audited = status in ("V", "I")
            row = {"SID": sid, "FECHA": fecha, "PRUEBA": code, "MUESTRA": sample, "VALOR": value,
                   "COMENTARIO": comment, "STATUS": status, "ORDEN": orden, "TIPOBIN": kind, "BINARIO": payload,
                   "QVAL": 0, "CENTRO": "C01", "ANALIZAUX": "", "FECHAUX": "", "ALTA": alta, "BAJA": LIVE}
            if audited and k % 2 == 0:
                # The audit columns of the newer layout, on every second result.
                row.update({"BQMOD": "", "BQVAL": "JNUNEZ", "BQINF": "WEB" if status == "I" else "",
                            "BFHMOD": LIVE, "BFHVAL": validated, "BFHINF": reported if status == "I" else LIVE})
            yield "AVALOR", row
            if audited:
                yield "BVALOR", {"SID": sid, "FECHA": fecha, "PRUEBA": code, "MUESTRA": sample, "QMOD": "",
                                 "QVAL": "AIBANEZ", "QINF": "WEB" if status == "I" else "", "FHMOD": LIVE,
                                 "FHVAL": validated, "FHINF": reported if status == "I" else LIVE,
                                 "ALTA": alta, "BAJA": LIVE}
    # The adult's check-up is reported in two sequences, and validated twice.
    for seq, items in ((1, ["HEMOGRAMA"]), (2, ["PLIPIDOS", "GLU"])):
        yield "XDATOS", {"SID": 99003, "FECHA": fecha, "SECUENCIA": seq, "PID": "",
                         "PRUEBAS": "".join("+%s\\" % i for i in items), "GLOBAL": "A", "QUIEN": "ADMISION",
                         "DEMO0": "C01", "DEMO1": "M001", "DEMOS": crlf(["0=Centro de Salud Norte"]),
                         "CENTRO": "C01", "ESTADO": "V", "ALTA": alta, "BAJA": LIVE}
    yield "ADATOSVAL", {"SID": 99003, "FECHA": fecha, "QUIEN": "JNUNEZ", "COMENTARIO": "Revisado el perfil lipídico",
                        "ALTA": reported, "BAJA": LIVE}


def checkup_value(code, sex, age_days, k):
    """A fixed value of test code for the k-th result of a check-up: within
    the range that applies to the patient, every seventh one above it."""
    t = next(t for t in TESTS if t[0] == code)
    r = applicable(t[7], sex, age_days) or t[7][0]
    lo, hi = usual_floor(code, r[3]), r[4]
    share = 1.12 if k % 7 == 3 else (0.2, 0.45, 0.7, 0.35, 0.6, 0.5)[k % 6]
    return shown(lo + (hi - lo) * share, t[6])


# ----------------------------------------------------------------- report variables showcase
# Two earlier analyses of the adult of the model showcase, one and two years
# before her check-up, so that the report variables find previous results:
# rows refused for a comment that begins with "*" or mentions a date, or for
# an empty value, and a demographic code with assignments.

def report_variables_showcase(today):
    day = today - datetime.timedelta(days=2)
    while day.weekday() >= 5:
        day -= datetime.timedelta(days=1)
    yield "CODIGOS", {"BLOQUE": "DEMO6", "CODIGO": "DOM", "DESCRIPCION": "Envío a domicilio",
                      "ASIGNACIONES": crlf(["CORREO=S", "TEXTO=Envío postal"])}
    earlier = {
        # sid: (days before the check-up, [(code, value, comment)])
        99006: (365, [("GLU", "92", ""), ("COL", "210", ""), ("TG", "140", "*Lipémico"), ("HB", "", ""),
                      ("HDL", "50", "")]),
        99007: (730, [("GLU", "88", ""), ("COL", "190", "Repetido por cambio de fecha"), ("TG", "120", ""),
                      ("HB", "12.9", ""), ("HDL", "47", "*Muestra lipémica")]),
    }
    for sid, (back, results) in earlier.items():
        d = day - datetime.timedelta(days=back)
        fecha = idate(d)
        alta = ts(d, 8, 30)
        yield "ADATOS", {"SID": sid, "FECHA": fecha, "PID": "900003", "PRUEBAS": "+GLU\\+PLIPIDOS\\+HB\\",
                         "GLOBAL": "I", "QUIEN": "ADMISION", "DEMO0": "C01", "DEMO1": "M001", "DEMO2": "AP",
                         "DEMO3": "N", "DEMO4": "PET%07d" % sid, "DEMO6": "DOM",
                         "DEMOS": crlf(["0=Centro de Salud Norte", "3=Normal"]), "CENTRO": "C01",
                         "FEXTRACCION": fecha, "FECHAUX": "", "BLOQUEADO": "0", "COMANA": "",
                         "ESTADO": "I", "PREVISTA": fecha, "VALIDADA": 0, "COMPLETADA": 0,
                         "ALTA": alta, "BAJA": LIVE}
        for k, (code, value, comment) in enumerate(results):
            yield "AVALOR", {"SID": sid, "FECHA": fecha, "PRUEBA": code, "MUESTRA": "-", "VALOR": value,
                             "COMENTARIO": comment, "STATUS": "I", "ORDEN": (k + 1) * 10, "TIPOBIN": "X",
                             "BINARIO": "", "QVAL": 0, "CENTRO": "C01", "ANALIZAUX": "", "FECHAUX": "",
                             "ALTA": alta, "BAJA": LIVE}


PROFILE_MEMBERS = {p[0]: p[3] for p in PROFILES}


ENGLISH = {"HB": "Haemoglobin|Photometric method", "HTO": "Haematocrit", "LEU": "Leukocytes", "PLAQ": "Platelets",
           "GLU": "Glucose", "CREA": "Creatinine", "COL": "Total cholesterol", "TG": "Triglycerides",
           "NA": "Sodium", "K": "Potassium", "TSH": "Thyrotropin (TSH)", "UREA": "Urea",
           "HEMAT": "Red blood cells", "VCM": "Mean corpuscular volume", "HCM": "Mean corpuscular haemoglobin",
           "NEUT": "Neutrophils", "LINF": "Lymphocytes", "TP": "Prothrombin time",
           "TTPA": "Activated partial thromboplastin time", "URICO": "Uric acid", "GGT": "Gamma-glutamyl transferase",
           "FA": "Alkaline phosphatase", "BILT": "Total bilirubin", "PROT": "Total protein", "ALB": "Albumin",
           "CA": "Calcium", "PCR": "C-reactive protein", "HDL": "HDL cholesterol", "LDL": "LDL cholesterol",
           "CL": "Chloride", "T4L": "Free thyroxine (FT4)", "PSA": "Prostate-specific antigen",
           "HBSAG": "Hepatitis B surface antigen", "VIH": "Anti-HIV 1/2 antibodies", "PH": "Urine pH",
           "DENS": "Specific gravity", "PROTO": "Urine protein", "GLUO": "Urine glucose"}


# ----------------------------------------------------------------- report showcase
# What the report builder reads: the print settings of the sections (headers,
# footers, column tables, paragraph and page rules, the ADICIONALES rule),
# print settings and line templates of some tests, English texts, and a few
# fixed analyses of a patient of their own: a report over several sections
# with accredited tests, pathological values, a comment, a textual line and a
# hidden line; an analysis with nothing to report; an analysis in English
# printed before, with a changed value and a test no longer requested. The
# locked analysis of the model showcase (99004) gives the locked page. They
# depend only on --today.

# The report's state in its page header: the report mode (ORIGINAL for a first
# print, AMPLIADO when an earlier print held part of its results, COPIA when
# it held them all), then "(provisional)" while any printed result is
# provisional.
MODO_O_PROVISIONAL = "[MODO_INFORME][PROVISIONAL]"
# The rule under the patient closes the header's table, as its last row: the
# cell's padding keeps what a page begins with clear of it. A rule of its own
# at the header's end draws half its line below the header, where a picture
# that begins a page (the history graph pages) covers it: the rule would look
# thinner on those pages than on the first.
REGLA_CABECERA = "<TR><TD COLSPAN=2><HR></TD></TR></TABLE>"

# The default columns with fixed widths in percent of the table.
COLUMNAS_FIJAS = ["D\\P\\Prueba\\-\\0\\I\\40", "R\\P\\Resultado\\-\\0\\D\\15", "U\\P\\Unidades\\-\\0\\I\\15",
                  "P\\P\\\\N\\0\\C\\5", "V\\P\\Valores de referencia\\-\\-1\\C\\25"]

REPORT_SECTIONS = {
    # Root section: document header and footer with analysis and patient
    # tokens, the signature comment, and report parameters.
    ("", "-", "-"): {
        # The page header: the patient and the analysis on every page.
        "CABECERA": crlf(["<!--ZENTA CAB-->",
                          "<CENTER><H2>[LABORATORIO]</H2></CENTER>",
                          "<TABLE WIDTH=\"100%\"><TR><TD>Paciente: [APELLIDOS], [NOMBRE]</TD>"
                          "<TD>Historia: [HISTORIA]</TD></TR>",
                          "<TR><TD>Análisis [ANALISIS] del [FECHA]</TD><TD>Informe " + MODO_O_PROVISIONAL + "</TD></TR>",
                          REGLA_CABECERA,
                          "<!--ZENTA /CAB-->",
                          "<!--FIRMAPDF-->"]),
        "PIE": crlf(["<BR><CENTER><SMALL>Fin del informe [ANALISIS]</SMALL></CENTER>"]),
        "PARAMS": crlf(["CHECK=S", "MARCAS=*|(+)|(-)", "PENDIENTE.INGLES=Pending",
                        # The first issue of a report is its original.
                        "COMPLETO=ORIGINAL", "COMPLETO.INGLES=ORIGINAL",
                        "PARCIAL.INGLES=PARTIAL", "COPIA.INGLES=COPY",
                        "ValorModificado=&nbsp;(modificado el %s)", "ValorModificado.INGLES=&nbsp;(changed on %s)",
                        "NOMPROVISIONAL=%s (provisional)", "PROVISIONAL=&nbsp;(provisional)",
                        "PROVISIONAL.INGLES=&nbsp;(provisional)",
                        "DEFINITIVO=AMPLIADO", "DEFINITIVO.INGLES=EXTENDED",
                        "ACREDITADA.INGLES=|<br><br><table width=100%><tr><td>&nbsp;&nbsp;&nbsp;&nbsp;</td>"
                        "<td>[$ENAC:100]</td><td valign=top><font size=1><i>Only the tests marked with ^ are "
                        "covered by the laboratory's accreditation.</i></font></td></tr></table><br>"]),
    },
    ("HEM", "-", "-"): {"PARAMS": crlf(["PAGINA=0", "TITULO.INGLES=Haematology"])},
    # Coagulation: its header row, and columns of fixed widths (those of
    # biochemistry), so that its long test names do not push the values,
    # units and ranges to the right of the other tables'.
    ("HEM", "COA", "-"): {"PARAMS": crlf(["PAGINA=0", "TITULO.INGLES=Coagulation"]),
                          "IMPRESION": crlf(COLUMNAS_FIJAS)},
    # Biochemistry: its own columns, PCR hidden. Sections follow one another on
    # the page, as a laboratory's report runs; none asks for a page of its own.
    ("BIO", "-", "-"): {"PARAMS": crlf(["PAGINA=0", "ADICIONALES=-PCR", "TITULO.INGLES=Biochemistry",
                                        "HDRTR=<TR BGCOLOR=\"#CCE0FF\">"]),
                        "IMPRESION": crlf(COLUMNAS_FIJAS)},
    # Lipids: a heading of its own, LDL moved to the end of the section.
    ("BIO", "LIP", "-"): {"PARAMS": crlf(["PAGINA=0", "FMTSEC2=<H4><I>%s</I></H4>", "ADICIONALES=HDL:*",
                                        "TITULO.INGLES=Lipid profile"])},
    # Ions: each line by its own template.
    ("BIO", "ION", "-"): {"PARAMS": crlf(["PAGINA=3", "MODOTABLA=1", "TITULO.INGLES=Ions"]),
                          "PIE": "<SMALL>Iones en suero</SMALL>"},
    # Serology: textual lines, one paragraph each.
    ("SER", "-", "-"): {"PARAMS": crlf(["PAGINA=3", "MODOTABLA=1", "TITULO.INGLES=Serology"]), "CABECERA": " "},
    ("HOR", "-", "-"): {"PARAMS": crlf(["PAGINA=0", "TITULO.INGLES=Hormones"])},
    ("ORI", "-", "-"): {"PARAMS": crlf(["PAGINA=0", "TITULO.INGLES=Urine"])},
}

REPORT_TESTS = {
    "HB": {"TITULO": "Hemoglobina|Método fotométrico"},
    "HBSAG": {"IMPRESO": "0", "IMPRESION": "<P><B>[DESCRIPCION]</B>: [RESULTADO] [PATOLOGICO]</P>"},
    "VIH": {"IMPRESO": "0", "IMPRESION": "<P><B>[DESCRIPCION]</B>: [RESULTADO] [PATOLOGICO]</P>"},
    "NA": {"IMPRESION": "<P>[DESCRIPCION]: [RESULTADO] [UNIDADES] [VALREF] [PATOLOGICO]</P>"},
    "K": {"IMPRESION": "<P>[DESCRIPCION]: [RESULTADO] [UNIDADES] [VALREF] [PATOLOGICO]</P>"},
    "CL": {"IMPRESION": "<P>[DESCRIPCION]: [RESULTADO] [UNIDADES] [VALREF] [PATOLOGICO]</P>"},
}

REPORT_DICTIONARY = ["Negativo=Negative", "Positivo=Positive", "Prueba=Test", "Unidades=Units",
                     "Coagulación=Coagulation", "Iones=Ions"]

REPORT_ISECCION = [
    # The page header of the Spanish report, in English: the patient and the
    # analysis on every page.
    ("", "-", "-", crlf(["<!--ZENTA CAB-->",
                          "<CENTER><H2>Clinical Laboratory</H2></CENTER>",
                          "<TABLE WIDTH=\"100%\"><TR><TD>Patient: [APELLIDOS], [NOMBRE]</TD>"
                          "<TD>History: [HISTORIA]</TD></TR>",
                          "<TR><TD>Analysis [ANALISIS] of [FECHA]</TD><TD>Report " + MODO_O_PROVISIONAL + "</TD></TR>",
                          REGLA_CABECERA,
                          "<!--ZENTA /CAB-->",
                          # Only over tests that an earlier print held.
                          "[?PRUEBASELIMINADAS=\"\":SINELIMINADAS]"
                          "<P>Print [NINFORME]; tests no longer requested: [PRUEBASELIMINADAS]</P>"
                          "[#SINELIMINADAS]"]),
     "<BR><CENTER><SMALL>End of report [ANALISIS]</SMALL></CENTER>"),
]


def report_showcase(today):
    """The fixed rows of the report showcase (see above)."""
    day = today - datetime.timedelta(days=2)
    while day.weekday() >= 5:
        day -= datetime.timedelta(days=1)
    fecha = idate(day)
    alta = ts(day, 8, 0)
    validated = ts(day, 12, 30)
    earlier = ts(day, 10, 0)
    yield "PACIENTE", {"PID": "900010", "APE1": "MARÍN", "APE2": "SOLER", "NOMBRE": "ROSA", "SEXO": "M",
                       "FNAC": 19700315, "QUIEN": "ADMISION", "PWD": "DEMO10", "EXTRA0": "",
                       "EXTRAS": crlf(["0=DNI"]), "CENTRO": "C01",
                       "ALTA": ts(day - datetime.timedelta(days=10), 8), "BAJA": LIVE}
    # A note that is never printed: no template of its own.
    yield "PRUEBAS", {"CODIGO": "OBSINT", "DESCRIPCION": "Observación interna", "CLASE": "1", "MUESTRA": "",
                      "SELECCIONABLE": "N", "SECCION1": "-", "SECCION2": "-", "SECCION3": "-", "ITEMS": "",
                      "UNIDADES": "", "TITULO": "Observación interna", "DECIMALES": 0, "IMPRESO": "0",
                      "GRUPO": 200, "ORDEN": 2000, "ACREDITADA": "", "RESPUESTA": 1,
                      "ALTA": "2020-01-01 00:00:00", "BAJA": LIVE}
    for s1, s2, s3, cab, pie in REPORT_ISECCION:
        yield "ISECCION", {"SECCION1": s1, "SECCION2": s2, "SECCION3": s3, "IDIOMA": "INGLES", "CABECERA": cab,
                           "PIE": pie, "ALTA": "2020-01-01 00:00:00", "BAJA": LIVE}
    analyses = {
        # sid: (language, [(code, value, status, comment)])
        99101: ("", [("HB", "12.6", "V", ""), ("HTO", "38.0", "V", ""), ("LEU", "11.80", "V", ""),
                     ("PLAQ", "212", "V", ""), ("TP", "92", "V", ""), ("INR", "1.05", "V", ""),
                     ("GLU", "132", "V", "Paciente no en ayunas"), ("CREA", "0.82", "V", ""),
                     ("PCR", "3.1", "V", ""), ("COL", "245", "V", ""), ("HDL", "58", "V", ""),
                     ("TG", "160", "J", ""), ("NA", "139", "V", ""), ("K", "5.6", "V", ""),
                     ("HBSAG", "Negativo", "V", ""), ("TSH", "2.10", "V", ""), ("PH", "6.0", "V", ""),
                     ("DENS", "1020", "V", "")]),
        99102: ("", [("OBSINT", "", "V", "")]),
        99103: ("INGLES", [("HB", "14.1", "I", ""), ("GLU", "101", "V", ""), ("COL", "180", "I", ""),
                           ("HBSAG", "Negativo", "I", "")]),
    }
    for sid, (lang, results) in analyses.items():
        yield "ADATOS", {"SID": sid, "FECHA": fecha, "PID": "900010",
                         "PRUEBAS": "".join("+%s\\" % r[0] for r in results), "GLOBAL": "A", "QUIEN": "ADMISION",
                         "DEMO0": "C01", "DEMO1": "M002", "DEMO2": "AP", "DEMO3": "N", "DEMO4": "PET%07d" % sid,
                         "DEMOS": crlf(["0=Centro de Salud Norte", "IDIOMA=" + lang]), "CENTRO": "C01",
                         "FEXTRACCION": fecha, "FECHAUX": "", "BLOQUEADO": "0", "COMANA": "", "ESTADO": "V",
                         "PREVISTA": fecha, "VALIDADA": 0, "COMPLETADA": 0, "ALTA": alta, "BAJA": LIVE}
        positions = print_positions([r[0] for r in results])
        for code, value, status, comment in results:
            yield "AVALOR", {"SID": sid, "FECHA": fecha, "PRUEBA": code, "MUESTRA": "-", "VALOR": value,
                             "COMENTARIO": comment, "STATUS": status, "ORDEN": positions[code], "TIPOBIN": "X",
                             "BINARIO": "", "QVAL": 0, "CENTRO": "LABDEMO", "ANALIZAUX": "", "FECHAUX": "",
                             "ALTA": alta, "BAJA": LIVE}
            yield "BVALOR", {"SID": sid, "FECHA": fecha, "PRUEBA": code, "MUESTRA": "-", "QMOD": "LABDEMO",
                             "QVAL": "JNUNEZ", "QINF": "WEB" if status == "I" else "", "FHMOD": alta,
                             "FHVAL": validated, "FHINF": ts(day, 18, 0) if status == "I" else LIVE,
                             "ALTA": alta, "BAJA": LIVE}
    # The English analysis was printed once before; GLU then had another
    # value and UREA was requested too.
    yield "LOPD2", {"CUANDO": ts(day, 11, 0), "QUIEN": "WEB", "FECHA": fecha, "SID": 99103, "MODULO": "I"}
    for code, value in (("GLU", "99"), ("UREA", "31")):
        yield "AVALOR", {"SID": 99103, "FECHA": fecha, "PRUEBA": code, "MUESTRA": "-", "VALOR": value,
                         "COMENTARIO": "", "STATUS": "I", "ORDEN": 90, "TIPOBIN": "X", "BINARIO": "", "QVAL": 0,
                         "CENTRO": "LABDEMO", "ANALIZAUX": "", "FECHAUX": "", "ALTA": alta, "BAJA": earlier}


# ----------------------------------------------------------------- molecular and barcode showcase
# A patient with one analysis whose PCR result is a stored molecular page
# (GENVALOR): a header with the sample placeholder, a result body with tab
# cells (<t 150>, width from <doc tab=150>), a CODABAR run and bullets, a
# footer that names the method, a further page, and a picture read by a
# query from ANAGRAMAS. English models of the method (GENMODELO 90, code 186
# for a positive result, a signature block), the translation map of LOCAL
# QUORVEN/INGLES, the common header and footer heights (GENMODELO -1), and a
# test printed with the template [CBID sid] (a Code 39 barcode of the SID).
# Registered at 09:00 of the analysis day; only --today decides the rows.
# The molecular pages follow the document's foot, each on a page of its own:
# the analysis is of the report area "molecular biology" (DEMO7 MOL), whose
# destination keeps the page header and leaves the end mark to the last
# molecular page, so that the report ends after its last block.

MOL_LOGO = base64.b64decode(
    "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDABALDA4MChAODQ4SERATGCgaGBYWGDEjJR0oOjM9PDkzODdASFxOQERXRTc4UG1RV19iZ2hnPk1xeXBkeFxlZ2P/"
    "2wBDARESEhgVGC8aGi9jQjhCY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2NjY2P/wAARCAAQACADASIAAhEBAxEB/8QAHwAA"
    "AQUBAQEBAQEAAAAAAAAAAAECAwQFBgcICQoL/8QAtRAAAgEDAwIEAwUFBAQAAAF9AQIDAAQRBRIhMUEGE1FhByJxFDKBkaEII0KxwRVS0fAkM2JyggkKFhcYGRol"
    "JicoKSo0NTY3ODk6Q0RFRkdISUpTVFVWV1hZWmNkZWZnaGlqc3R1dnd4eXqDhIWGh4iJipKTlJWWl5iZmqKjpKWmp6ipqrKztLW2t7i5usLDxMXGx8jJytLT1NXW"
    "19jZ2uHi4+Tl5ufo6erx8vP09fb3+Pn6/8QAHwEAAwEBAQEBAQEBAQAAAAAAAAECAwQFBgcICQoL/8QAtREAAgECBAQDBAcFBAQAAQJ3AAECAxEEBSExBhJBUQdh"
    "cRMiMoEIFEKRobHBCSMzUvAVYnLRChYkNOEl8RcYGRomJygpKjU2Nzg5OkNERUZHSElKU1RVVldYWVpjZGVmZ2hpanN0dXZ3eHl6goOEhYaHiImKkpOUlZaXmJma"
    "oqOkpaanqKmqsrO0tba3uLm6wsPExcbHyMnK0tPU1dbX2Nna4uPk5ebn6Onq8vP09fb3+Pn6/9oADAMBAAIRAxEAPwDCiq5FVOKrkVerM8qoW4quRVTiq5FXFM4K"
    "h//Z")

MOL_HEADER = crlf([
    "logo=G|60,0,80,40|#SELECT ANAGRAMA FROM ANAGRAMAS WHERE CODIGO='MOLLOGO' AND TIPO='JPG'",
    "mt=*|160,5,600,20||0|#<doc><p><b>Detección de SARS-CoV-2 por RT-PCR</b></p></doc>",
    "mm=*|160,25,600,20||0|#<doc><p>Muestra: [MUESTRA]</p></doc>",
    "rl=r,|60,46,700,4|"])
MOL_BODY = crlf([
    "res=*|60,10,700,60||0|#<doc tab=150><p><t 150>Resultado</t><b>NEGATIVO</b></p>"
    "<p><t 150>Muestra nº</t><name name=CODABAR>99301</name></p></doc>",
    "nota=*|60,90,700,120||0|#<doc><p>No se detecta ARN del virus SARS-CoV-2 en la muestra remitida. Un resultado "
    "negativo no excluye la infección cuando la muestra se tomó en los primeros días tras el contagio o fue "
    "insuficiente.</p><bullet>Gen E: no detectado</bullet><br/><bullet>Gen RdRp: no detectado</bullet><br/>"
    "<p><center>Control interno: v&aacute;lido</center></p></doc>"])
MOL_FOOTER = crlf([
    "met=*|60,0,700,20||0|#<doc><p>Método: RT-PCR en tiempo real (AMPLIDIAG)</p></doc>",
    "fir=*|400,25,360,20||0|#<doc><right>Facultativo: Dra. Núñez</right></doc>"])
MOL_PAGE = crlf([
    "an=*|60,20,700,40||0|#<doc><p><b>Anexo</b>: interpretación del resultado de la PCR</p></doc>",
    "an2=*|60,70,700,40||0|#<doc><p>Los genes E y RdRp se amplifican en la misma reacción.</p></doc>",
    "fin=*|60,120,700,20||0|#<doc><center><font size=16>Fin del informe 99301</font></center></doc>"])


def molecular_showcase(today):
    """The fixed rows of the molecular and barcode showcase (see above)."""
    day = today - datetime.timedelta(days=2)
    while day.weekday() >= 5:
        day -= datetime.timedelta(days=1)
    fecha = idate(day)
    alta = ts(day, 8, 0)
    yield "PACIENTE", {"PID": "900030", "APE1": "ROMERO", "APE2": "GIL", "NOMBRE": "TOMÁS", "SEXO": "H",
                       "FNAC": 19850704, "QUIEN": "ADMISION", "PWD": "DEMO20", "EXTRA0": "",
                       "EXTRAS": crlf(["0=DNI"]), "CENTRO": "C01",
                       "ALTA": ts(day - datetime.timedelta(days=5), 8), "BAJA": LIVE}
    # Printed once, by its own template, under the PCR in the microbiology table.
    yield "PRUEBAS", {"CODIGO": "MOLCB", "DESCRIPCION": "Identificación del análisis", "CLASE": "1",
                      "MUESTRA": "", "SELECCIONABLE": "N", "SECCION1": "MIC", "SECCION2": "-", "SECCION3": "-",
                      "ITEMS": "", "UNIDADES": "", "TITULO": "Identificación del análisis", "DECIMALES": 0,
                      "IMPRESO": "0", "GRUPO": 210,
                      "IMPRESION": "<P>[DESCRIPCION]: [CBID sid]</P><P>Validado por: [FIRMA_NOMBRE]</P>",
                      "ORDEN": 2100, "ACREDITADA": "", "RESPUESTA": 1, "ALTA": "2020-01-01 00:00:00", "BAJA": LIVE}
    yield "CODIGOS", {"BLOQUE": "DEMO7", "CODIGO": "MOL", "DESCRIPCION": "Biología molecular"}
    yield "DESTINOS", {"CODIGO": "MOLECULAR", "MODELO": "MOLECULAR", "ORDEN": 10,
                       "PARAMETROS": crlf(["CONDICION=DEMO7=MOL"])}
    # No header of its own (the root section's stands); a footer that prints
    # nothing in place of the root section's end mark.
    yield "CABECERAS", {"CODIGO": "MOLECULAR", "CABECERA": "",
                        "PIE": "<!-- el fin del informe va en la última página molecular -->", "PARAMETROS": ""}
    yield "ANAGRAMAS", {"CODIGO": "MOLLOGO", "TIPO": "JPG", "DESCRIPCION": "Logotipo de biología molecular",
                        "ANAGRAMA": MOL_LOGO, "ANCHO": 32, "ALTO": 16, "ESCALA": 100}
    yield "ADATOS", {"SID": 99301, "FECHA": fecha, "PID": "900030", "PRUEBAS": "+COV2PCR\\+MOLCB\\",
                     "GLOBAL": "A", "QUIEN": "ADMISION", "DEMO0": "C01", "DEMO1": "M002", "DEMO2": "AP",
                     "DEMO3": "N", "DEMO4": "PET0099301", "DEMO7": "MOL",
                     "DEMOS": crlf(["0=Centro de Salud Norte", "7=Biología molecular", "IDIOMA="]),
                     "CENTRO": "C01", "FEXTRACCION": fecha, "FECHAUX": "", "BLOQUEADO": "0", "COMANA": "",
                     "ESTADO": "V", "PREVISTA": fecha, "VALIDADA": 0, "COMPLETADA": 0, "ALTA": alta, "BAJA": LIVE}
    for k, (code, value) in enumerate((("COV2PCR", "NEGATIVO"), ("MOLCB", "99301"))):
        yield "AVALOR", {"SID": 99301, "FECHA": fecha, "PRUEBA": code, "MUESTRA": "-", "VALOR": value,
                         "COMENTARIO": "", "STATUS": "V", "ORDEN": (k + 1) * 10, "TIPOBIN": "X", "BINARIO": "",
                         "QVAL": 0, "CENTRO": "LABDEMO", "ANALIZAUX": "", "FECHAUX": "", "ALTA": alta, "BAJA": LIVE}
        yield "BVALOR", {"SID": 99301, "FECHA": fecha, "PRUEBA": code, "MUESTRA": "-", "QMOD": "LABDEMO",
                         "QVAL": "JNUNEZ", "QINF": "", "FHMOD": alta, "FHVAL": ts(day, 12, 0), "FHINF": LIVE,
                         "ALTA": alta, "BAJA": LIVE}
    yield "GENVALOR", {"sid": 99301, "fecha": fecha, "prueba": "COV2PCR", "alta": ts(day, 9, 0), "estado": 1,
                       "cabeza": MOL_HEADER, "pie": MOL_FOOTER, "valor": MOL_BODY,
                       "paginas": MOL_PAGE + "\r\n:\r\n", "MUESTRA": "Exudado nasofaríngeo", "baja": LIVE}
    yield "GENMODELO", {"idmod": -1, "cabeza": crlf(["c=*|60,0,700,190||0|#<doc><p>cabecera común</p></doc>"]),
                        "pie": crlf(["p=*|60,0,700,40||0|#<doc><p>pie común</p></doc>"]), "modelo": ""}
    yield "GENMODELO", {"idmod": 90,
                        "cabeza": crlf(["mt=*|160,5,600,20||0|#<doc><p><b>SARS-CoV-2 detection by RT-PCR</b></p></doc>",
                                        "mm=*|160,25,600,20||0|#<doc><p>Sample: [MUESTRA]</p></doc>"]),
                        "pie": crlf(["firma=*|60,0,700,10||0|#[FIRMA]",
                                     "met=*|60,20,700,20||0|#<doc><p>Method: real-time RT-PCR (AMPLIDIAG)</p></doc>"]),
                        "modelo": crlf(["res=*|60,10,700,40||0|#<doc><p>Result: <b>NEGATIVE</b> ([COV2PCR])</p></doc>"])}
    yield "GENCODIGOS", {"idcod": 186, "descripcion": "AMPLIDIAG POSITIVO", "pruebas": ",COV2PCR,",
                         "modelo": crlf(["res=*|60,10,700,40||0|#<doc><p>Result: <b>POSITIVE</b> ([COV2PCR])</p></doc>"])}
    yield "GENCODIGOS", {"idcod": 900, "descripcion": "BRESMOL INGLES", "pruebas": ",FIRMA,",
                         "modelo": crlf(["sig=*|400,0,360,30||0|#<doc><right>Signed: Dr. Nunez</right></doc>"])}
    yield "LOCAL", {"BLOQUE": "QUORVEN", "ITEMS": "INGLES", "DESCRIPCION": "Modelos moleculares en inglés",
                    "LIBRE": crlf(["m.90=90", "c.186=186", "sitio1=HOSPITAL NORTE", "sitio2=HOSPITAL SUR",
                                   "sitio3=CENTRO ESTE"])}


# ----------------------------------------------------------------- report blocks showcase
# What the report's own blocks print: pictures of table ANAGRAMAS (CIERTO,
# FALSO and a logo), signers of three ranks with signature pictures, external
# laboratories with their footnotes, an anticoagulation control, antibiograms
# of two germs (shared antibiotics with MIC, numeric and worded counts; and
# antibiotics not shared), curves of 8 and 9 times (one time with only "-"),
# a checklist, GIF and JPEG graphs and automatic conclusions. Pictures are
# drawn here (no picture library needed). Only --today decides the rows.

def gif(w, h, paint, palette):
    """A GIF picture of w x h pixels of four colours; paint(x, y) -> 0..3."""
    bits, nbits, out = 0, 0, bytearray()

    def emit(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += 3
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    # Codes of three bits: a clear code before every second pixel keeps the
    # decoder's code size from growing, so no string table is needed.
    n = 0
    for y in range(h):
        for x in range(w):
            if n % 2 == 0:
                emit(4)
            emit(paint(x, y))
            n += 1
    emit(5)
    if nbits:
        out.append(bits & 0xFF)
    data = bytearray()
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        data += bytes([len(chunk)]) + chunk
    head = b"GIF89a" + struct.pack("<HHBBB", w, h, 0x81, 0, 0) + b"".join(bytes(c) for c in palette)
    return bytes(head + b"," + struct.pack("<HHHHB", 0, 0, w, h, 0) + b"\x02" + data + b"\x00;")


def jpeg_grey_image(w, h, pixel):
    """A baseline JPEG of w x h grey pixels (w, h multiples of 8), pixel(x, y) -> 0..255."""
    def seg(marker, body):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(body) + 2) + body
    q = 2
    zigzag = sorted(((x, y) for y in range(8) for x in range(8)),
                    key=lambda p: (p[0] + p[1], p[0] if (p[0] + p[1]) % 2 == 0 else p[1]))
    cos = [[(math.sqrt(0.5) if u == 0 else 1.0) * 0.5 * math.cos((2 * x + 1) * u * math.pi / 16) for x in range(8)]
           for u in range(8)]
    # Canonical codes: the 12 DC sizes at 4 bits, the 162 AC symbols at 8 bits.
    ac_symbols = [0x00, 0xF0] + [(r << 4) | s for r in range(16) for s in range(1, 11)]
    ac_code = {sym: i for i, sym in enumerate(ac_symbols)}
    bits = []

    def put(value, n):
        for i in range(n - 1, -1, -1):
            bits.append((value >> i) & 1)

    def magnitude(v):
        s = abs(v).bit_length()
        return s, (v if v >= 0 else v + (1 << s) - 1)
    prev = 0
    for by in range(0, h, 8):
        for bx in range(0, w, 8):
            block = [[pixel(bx + x, by + y) - 128 for x in range(8)] for y in range(8)]
            rows = [[sum(cos[u][x] * block[y][x] for x in range(8)) for u in range(8)] for y in range(8)]
            coef = [[sum(cos[v][y] * rows[y][u] for y in range(8)) for u in range(8)] for v in range(8)]
            zz = [int(round(coef[y][x] / q)) for x, y in zigzag]
            s, m = magnitude(zz[0] - prev)
            prev = zz[0]
            put(s, 4)
            if s:
                put(m, s)
            run = 0
            last = max([i for i in range(1, 64) if zz[i]] or [0])
            for i in range(1, last + 1):
                if zz[i] == 0:
                    run += 1
                    continue
                while run > 15:
                    put(ac_code[0xF0], 8)
                    run -= 16
                s, m = magnitude(zz[i])
                put(ac_code[(run << 4) | s], 8)
                put(m, s)
                run = 0
            if last < 63:
                put(ac_code[0x00], 8)
    bits.extend([1] * (-len(bits) % 8))
    scan = bytearray()
    for i in range(0, len(bits), 8):
        b = int("".join(map(str, bits[i:i + 8])), 2)
        scan.append(b)
        if b == 0xFF:
            scan.append(0)
    dht = (bytes([0x00]) + bytes([0, 0, 0, 12] + [0] * 12) + bytes(range(12))
           + bytes([0x10]) + bytes([0] * 7 + [len(ac_symbols)] + [0] * 8) + bytes(ac_symbols))
    return (b"\xff\xd8" + seg(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
            + seg(0xDB, b"\x00" + bytes([q]) * 64)
            + seg(0xC0, b"\x08" + struct.pack(">HH", h, w) + b"\x01\x01\x11\x00")
            + seg(0xC4, dht) + seg(0xDA, b"\x01\x01\x00\x00\x3f\x00") + bytes(scan) + b"\xff\xd9")


def ultrasound(w, h, seed=7):
    """An abdominal ultrasound's look: a fan of speckle under its probe, a dark
    round structure in it, black around."""
    rnd = random.Random(seed)
    noise = [[rnd.random() for _ in range(w)] for _ in range(h)]
    cx, cy, r0, r1, half = w / 2, -20, 40, h + 10, math.radians(38)

    def pixel(x, y):
        dx, dy = x - cx, y - cy
        r, a = math.hypot(dx, dy), math.atan2(dx, dy)
        if r < r0 or r > r1 or abs(a) > half:
            return 0
        depth = (r - r0) / (r1 - r0)
        g = 150 - 90 * depth + 60 * math.exp(-((depth - 0.35) / 0.06) ** 2)
        if math.hypot((x - cx * 1.15) / 42, (y - h * 0.6) / 30) < 1:
            g = 20
        edge = min(1.0, (half - abs(a)) * 25, (r1 - r) / 8, (r - r0) / 8)
        return max(0, min(255, int(edge * g * (0.45 + 0.9 * noise[y][x]))))
    return jpeg_grey_image(w, h, pixel)


WHITE, BLACK, BLUE, RED = (255, 255, 255), (0, 0, 0), (30, 60, 170), (200, 30, 30)

BLOCKS_SECTIONS = [
    # (S1, S2, description, order, params, header, footer)
    ("BLQ", "-", "Bloques del informe", 95,
     ["PAGINA=0", "RESPONSABLE=RJEFE", "EXTERNO=<SMALL>(%d) Determinación realizada por %s</SMALL><BR>"],
     "<H3>[$LOGOLAB:50] Bloques del informe</H3><P>Observaciones: [COMENTARIO_PACIENTE]</P>"
     "<P>Análisis: [COMENTARIO_ANALISIS]</P>",
     "<P>[EXTERNO]</P><P><B>Conclusiones</B>[HAZ@CONCLUSION]</P>"
     "<P>Validado por: [FIRMA_NOMBRE] ([FIRMA_INICIALES])</P>[FIRMA_RUBRICA]"),
    ("BLQ", "MIC", "Microbiología con CMI", 96, ["PAGINA=0", "ANTIBIOGRAMA=5"], "", ""),
    ("BLQ", "MIA", "Microbiología por germen", 97, ["PAGINA=0", "ANTIBIOGRAMA=4"], "", ""),
    ("BLQ", "CUR", "Curvas", 98, ["PAGINA=0"], "", ""),
    ("BLQ", "GRA", "Gráficos", 99, ["PAGINA=0"], "", ""),
    ("BLQ", "TAO", "Anticoagulación", 100, ["PAGINA=0", "MODOTABLA=1", "AUTOCOM=-"], "", ""),
]

# (code, description, S2, kind, units, template)
BLOCKS_TESTS = [
    ("ZINC", "Zinc", "-", "X", "µg/dL", ""),
    ("VITD", "Vitamina D (25-OH)", "-", "X", "ng/mL", ""),
    ("FERR", "Ferritina", "-", "X", "ng/mL", ""),
    ("CHKPRE", "Comprobación preanalítica", "-", "P", "", ""),
    ("HEMOC", "Hemocultivo", "MIC", "M", "", ""),
    ("EXUDA", "Exudado de herida", "MIA", "M", "", ""),
    ("SOG8", "Curva de glucemia", "CUR", "C", "", ""),
    ("SOG9", "Curva de glucemia ampliada", "CUR", "C", "", ""),
    ("ECG", "Electrocardiograma", "GRA", "G", "", ""),
    ("ESPIRO", "Espirometría", "GRA", "G", "", ""),
    ("ECOG", "Ecografía", "GRA", "J", "", ""),
    ("TAO", "Control de anticoagulación oral", "TAO", "X", "",
     "<P><B>[DESCRIPCION]</B>: INR [RESULTADO]. Fármaco: [ANTICOAGULANTE]. Rango: [RANGO-INR]. "
     "Diagnóstico: [DIAGNOSTICO]. Próximo control: [CITA]</P>"),
]

# The reference ranges of the report blocks' own tests.
BLOCKS_RANGES = {"ZINC": (70, 120), "VITD": (30, 100), "FERR": (15, 150)}

HEMOC_BINARIO = "\r\n".join([
    "2\\SAUR\\Staphylococcus aureus\\ECOLI\\Escherichia coli\\10000\\Escaso\\\\\\\\",
    "4\\OXA\\Oxacilina\\GEN\\Gentamicina\\CIP\\Ciprofloxacino\\VAN\\Vancomicina",
    "S-", "SR", "IS", "S-",
    "<0.25\\", "<0.5\\>8", "1\\<0.25", "1\\"])
EXUDA_BINARIO = "\r\n".join([
    "2\\PAER\\Pseudomonas aeruginosa\\SPYO\\Streptococcus pyogenes\\>100000\\Abundante\\\\\\\\",
    "3\\CAZ\\Ceftazidima\\PEN\\Penicilina\\ERI\\Eritromicina",
    "S-", "-S", "-R"])
SOG8_BINARIO = "\r\n".join(["@=GLU,INS,-15,0,30,60,90,120,150,180", "GLU-15=86", "GLU=88", "GLU+30=140",
                            "GLU+60=165", "GLU+90=150", "GLU+120=132", "GLU+150=110", "GLU+180=92",
                            "INS=6.2", "INS+60=48", "INS+120=35"])
SOG9_BINARIO = "\r\n".join(["@=GLU,INS,0,15,30,45,60,90,120,150,180,240", "GLU=90", "GLU+15=118", "GLU+30=142",
                            "GLU+45=160", "GLU+60=171", "GLU+90=158", "GLU+120=131", "GLU+150=104",
                            "GLU+180=95", "GLU+240=-", "INS+240= - ", "INS=5.9", "INS+60=51"])
CHKPRE_BINARIO = "\r\n".join(["Ayuno de 8 horas=1", "Muestra hemolizada=2", "Medicación previa=0",
                              "Etiquetado correcto=1"])


def report_blocks_showcase(today):
    """The fixed rows of the report blocks showcase (see above)."""
    day = today - datetime.timedelta(days=2)
    while day.weekday() >= 5:
        day -= datetime.timedelta(days=1)
    fecha = idate(day)
    alta = ts(day, 7, 45)
    validated = ts(day, 12, 10)

    def tick(x, y):
        return 1 if x % 10 == 0 or y == 30 else 0

    def emblema(x, y):
        # A blue ring with a cross, and three lines of "text" beside it.
        d = (x - 50) ** 2 + (y - 50) ** 2
        if 36 ** 2 <= d <= 46 ** 2 or (d < 36 ** 2 and (abs(x - 50) < 6 or abs(y - 50) < 6)):
            return 2
        return 2 if 110 <= x <= 190 and any(abs(y - c) < 5 for c in (30, 50, 70)) else 0

    logo = gif(200, 101, emblema, [WHITE, BLACK, BLUE, RED])
    cierto = gif(16, 16, lambda x, y: 2 if abs(x - y) < 2 or abs(x + y - 15) < 2 else 0, [WHITE, BLACK, BLUE, RED])
    falso = gif(16, 16, lambda x, y: 3 if 4 <= x <= 11 and 4 <= y <= 11 else 0, [WHITE, BLACK, BLUE, RED])
    for code, desc, pic, w, h, scale in (("LOGOLAB", "Logotipo del laboratorio", logo, 200, 101, 100),
                                         ("CIERTO", "Sí", cierto, 16, 16, 100),
                                         ("FALSO", "No", falso, 16, 16, 100)):
        yield "ANAGRAMAS", {"CODIGO": code, "TIPO": "GIF", "DESCRIPCION": desc, "ANAGRAMA": pic, "ANCHO": w,
                            "ALTO": h, "ESCALA": scale}
    signers = [("RJEFE", "Dr. Ramón Jiménez Ferrer", "RJF", 5), ("LSUAREZ", "Dra. Lucía Suárez Gil", "LSG", 5),
               ("PBECARIO", "Pablo Benítez Cano", "PBC", 3)]
    for i, (code, name, initials, rank) in enumerate(signers):
        pic = gif(160, 40, lambda x, y, i=i: 1 if abs(y - 20 - ((x * (i + 2)) % 17 - 8)) < 2 else 0,
                  [WHITE, BLUE, BLACK, RED])
        yield "USUARIOS", {"CODIGO": code, "NOMBRE": name, "INICIALES": initials, "FIRMA": pic, "JERARQUIA": rank}
    # Numbered below the web users' ids, which count from 1.
    for n, (code, name) in enumerate((("LABREF1", "Laboratorio de Referencia Norte"),
                                      ("LABREF2", "Laboratorio Genético Sur"))):
        yield "CONSTS", {"BLOQUE": "IDUSR", "ITEMS": code, "DESCRIPCION": name, "VALORT": "EXTERNO", "VALORN": -1 - n}
    yield "CONSTS", {"BLOQUE": "SINTROM", "ITEMS": "ACENO", "DESCRIPCION": "Acenocumarol (Sintrom) ", "VALORT": ""}
    for code, family, desc in (("SAUR", "GRAMPOS", "Staphylococcus aureus"), ("ECOLI", "ENTERO", "Escherichia coli"),
                               ("PAER", "NOFERM", "Pseudomonas aeruginosa"),
                               ("SPYO", "GRAMPOS", "Streptococcus pyogenes")):
        yield "BACTERIA", {"CODIGO": code, "FAMILIA": family, "DESCRIPCION": desc, "CLASE": "G",
                           "ALTA": "2020-01-01 00:00:00", "BAJA": LIVE}
    yield "XBACTERIA", {"descriptor": "Staphylococcus aureus", "comenta": "Comprobar sensibilidad a meticilina"}
    for s1, s2, desc, order, params, head, foot in BLOCKS_SECTIONS:
        yield "SECCION", {"SECCION1": s1, "SECCION2": s2, "SECCION3": "-", "DESCRIPCION": desc, "GRUPO": order,
                          "PARAMS": crlf(params + ["TITATB-GRAMPOS=<B>Antibiograma de grampositivos</B>",
                                                   "GERMEN-ENTERO=Enterobacteria aislada"]),
                          "CABECERA": head or None, "PIE": foot or None,
                          "ALTA": "2020-01-01 00:00:00", "BAJA": LIVE}
    for i, (code, desc, s2, kind, units, template) in enumerate(BLOCKS_TESTS):
        yield "PRUEBAS", {"CODIGO": code, "DESCRIPCION": desc, "CLASE": "1", "MUESTRA": "", "SELECCIONABLE": "S",
                          "SECCION1": "BLQ", "SECCION2": s2, "SECCION3": "-",
                          "ITEMS": ref_line(("", "", "") + BLOCKS_RANGES[code]) if code in BLOCKS_RANGES else "",
                          "UNIDADES": units, "TITULO": desc, "DECIMALES": 1, "IMPRESO": "0" if template else "1",
                          "IMPRESION": template or None, "GRUPO": 300 + i, "ORDEN": (300 + i) * 10,
                          "ACREDITADA": "", "RESPUESTA": 2, "ALTA": "2020-01-01 00:00:00", "BAJA": LIVE}
    control = lambda d: "%d/%d/%d" % (d.day, d.month, d.year)
    tao = crlf(["ANTICOAGULANTE=ACENO", "DIAGNOSTICO=Fibrilación auricular", "RANGO-INR=2,0 - 3,0",
                "%s=1 mg" % control(day - datetime.timedelta(days=7)), "%s=1,5 mg" % control(day)])
    results = [
        # (code, value, status, comment, kind, payload, centre, validator)
        ("ZINC", "62", "V", "", "X", "", "LABREF2", "LSUAREZ"),
        ("VITD", "8.5", "V", "", "X", "", "LABREF1", "RJEFE"),
        ("FERR", "35", "V", "", "X", "", "LABREF1", "PBECARIO"),
        ("CHKPRE", "", "V", "", "P", CHKPRE_BINARIO, "LABDEMO", "RJEFE"),
        ("HEMOC", "Positivo", "V", "", "M", HEMOC_BINARIO, "LABDEMO", "RJEFE"),
        ("EXUDA", "Positivo", "V", "", "M", EXUDA_BINARIO, "LABDEMO", "RJEFE"),
        ("SOG8", "", "V", "", "C", SOG8_BINARIO, "LABDEMO", "RJEFE"),
        ("SOG9", "", "V", "", "C", SOG9_BINARIO, "LABDEMO", "RJEFE"),
        ("ECG", "", "V", "", "G", gif(800, 60, tick, [WHITE, RED, BLACK, BLUE]), "LABDEMO", "RJEFE"),
        ("ESPIRO", "", "V", "", "G", gif(600, 60, tick, [WHITE, BLUE, BLACK, RED]), "LABDEMO", "RJEFE"),
        ("ECOG", "", "V", "", "J", ultrasound(320, 240), "LABDEMO", "RJEFE"),
        ("TAO", "2.6", "V", tao, "X", "", "LABDEMO", "RJEFE"),
        ("GLU", "132", "V", "", "X", "", "LABDEMO", "JNUNEZ"),
        ("COL", "245", "V", "", "X", "", "LABDEMO", "JNUNEZ"),
        ("HDL", "38", "V", "", "X", "", "LABDEMO", "JNUNEZ"),
        ("TSH", "", "P", "", "X", "", "LABDEMO", ""),
    ]
    yield "PACIENTE", {"PID": "900040", "APE1": "SANZ", "APE2": "OLIVA", "NOMBRE": "TERESA", "SEXO": "M",
                       "FNAC": 19650704, "QUIEN": "ADMISION", "PWD": "DEMO20", "EXTRA0": "",
                       "COMPAC": crlf(["Paciente anticoagulada", "*nota interna", "", "Alergia a penicilina"]),
                       "CENTRO": "C01", "ALTA": ts(day - datetime.timedelta(days=20), 8), "BAJA": LIVE}
    for sid, rows in ((99401, results), (99402, [r for r in results if r[0] in ("HEMOC", "EXUDA", "ZINC")])):
        yield "ADATOS", {"SID": sid, "FECHA": fecha, "PID": "900040",
                         "PRUEBAS": "".join("+%s\\" % r[0] for r in rows), "GLOBAL": "A", "QUIEN": "ADMISION",
                         "DEMO0": "C01", "DEMO1": "M003", "DEMO2": "AP", "DEMO3": "N", "DEMO5": "PBECARIO",
                         "DEMOS": crlf(["0=Centro de Salud Norte"]), "CENTRO": "C01", "FEXTRACCION": fecha,
                         "FECHAUX": "", "BLOQUEADO": "0", "COMANA": crlf(["Muestra recibida refrigerada"]),
                         "ESTADO": "V", "PREVISTA": fecha, "VALIDADA": 0, "COMPLETADA": 0, "ALTA": alta,
                         "BAJA": LIVE}
        positions = print_positions([r[0] for r in rows])
        for code, value, status, comment, kind, payload, centre, validator in rows:
            yield "AVALOR", {"SID": sid, "FECHA": fecha, "PRUEBA": code, "MUESTRA": "-", "VALOR": value,
                             "COMENTARIO": comment, "STATUS": status, "ORDEN": positions[code], "TIPOBIN": kind,
                             "BINARIO": payload, "QVAL": 0, "CENTRO": centre, "ANALIZAUX": "", "FECHAUX": "",
                             "ALTA": alta, "BAJA": LIVE}
            yield "BVALOR", {"SID": sid, "FECHA": fecha, "PRUEBA": code, "MUESTRA": "-", "QMOD": centre,
                             "QVAL": validator, "QINF": "", "FHMOD": alta,
                             "FHVAL": validated if status == "V" else LIVE, "FHINF": LIVE, "ALTA": alta, "BAJA": LIVE}
    yield "ADATOSVAL", {"SID": 99401, "FECHA": fecha, "QUIEN": "LSUAREZ", "COMENTARIO": "", "ALTA": validated,
                        "BAJA": LIVE}
    # Conclusions: a glucose group, a lipid group and a thyroid group whose
    # only test is pending (it prints nothing).
    groups = [
        ("GLUCEMIA", 1, [("-", "G", "C", ""), ("CABEZA", "G", "T", "<b>Glucemia:</b> "),
                         ("GLU@-", ">=126", "P", "glucemia de [valor] mg/dL, compatible con diabetes. "),
                         ("GLU@-", ">=100<126", "P", "glucemia basal alterada ([VALOR] mg/dL). "),
                         ("NORMAL", "", "N", "glucemia normal. "), ("PIE", "", "N", "")]),
        ("LIPIDOS", 2, [("-", "L", "C", ""), ("CABEZA", "L", "T", "<b>Lípidos:</b> "),
                        ("COL@-", ">200", "P", "colesterol total elevado ([VALOR] mg/dL); "),
                        ("HDL@-", "<40", "P", "colesterol HDL bajo ([VALOR] mg/dL). "),
                        ("NORMAL", "", "N", "perfil lipídico normal. "),
                        ("PIE", "", "N", "<i>Valorar el riesgo cardiovascular.</i>")]),
        ("TIROIDES", 3, [("-", "T", "C", ""), ("CABEZA", "T", "T", "<b>Tiroides:</b> "),
                         ("TSH@-", ">4.5", "P", "TSH elevada. "), ("NORMAL", "", "N", "función tiroidea normal. "),
                         ("PIE", "", "N", "")]),
    ]
    for name, order, rules in groups:
        yield "LOCAL", {"BLOQUE": "CONCLUSION", "ITEMS": name, "DESCRIPCION": name, "VALORN": order}
        for k, (test, cond, kind, text) in enumerate(rules):
            yield "CONCLUSION", {"GRUPO": name, "ORDEN": k + 1, "PRUEBA": test, "CONDICION": cond, "TIPO": kind,
                                 "DATOS": text}


# ----------------------------------------------------------------- analysis lists showcase
# A patient of the first centre with one analysis in each list state: no
# results, every result pending, some pending, validated only (also "h"),
# every result reported, an incident result (INCI) and a locked analysis; a
# patient id with leading zeros that the PIDFMT spelling finds; a name with a
# quote and Windows-1252 letters. Only --today decides the rows.

LISTS_PID = "00000077"
LISTS_INCIDENT = "INCID"


def lists_showcase(today):
    yield "CONSTS", {"BLOQUE": "SISTEMA", "ITEMS": "PIDFMT", "DESCRIPCION": "Formatos de historia",
                     "LIBRE": crlf(["%.8d"])}
    yield "PRUEBAS", {"CODIGO": LISTS_INCIDENT, "DESCRIPCION": "Incidencia de la muestra", "CLASE": "1",
                      "MUESTRA": "-", "SELECCIONABLE": "N", "SECCION1": "-", "SECCION2": "-", "SECCION3": "-",
                      "ITEMS": "", "IMPRESO": "0", "ORDEN": 0, "ALTA": "2020-01-01 00:00:00", "BAJA": LIVE}
    yield "PACIENTE", {"PID": LISTS_PID, "APE1": "O'DONNELL", "APE2": "PEÑA", "NOMBRE": "ÁNGELES", "SEXO": "M",
                       "FNAC": idate(today - datetime.timedelta(days=365 * 41 + 20)), "QUIEN": "ADMISION",
                       "PWD": "DEMO77", "EXTRA0": "12345678Z", "EXTRAS": crlf(["0=DNI"]),
                       "ALTA": ts(today - datetime.timedelta(days=400)), "BAJA": LIVE}
    # (SID, days back, [(test, status, comment)], lock)
    cases = [
        (95001, 3, [], "0"),
        (95002, 4, [("GLU", "P", ""), ("CREA", "D", "")], "0"),
        (95003, 5, [("GLU", "P", ""), ("CREA", "I", "")], "0"),
        (95004, 6, [("GLU", "V", ""), ("CREA", "h", "")], "0"),
        (95005, 7, [("GLU", "I", ""), ("CREA", "Y", ""),
                    (LISTS_INCIDENT, "I", "Muestra recibida fuera de plazo")], "0"),
        (95006, 8, [("GLU", "I", "")], "1"),
    ]
    for sid, back, results, lock in cases:
        day = today - datetime.timedelta(days=back)
        fecha = idate(day)
        alta = ts(day, 9, 0, 0)
        reported = bool(results) and all(st in "HIYiy" for _, st, _ in results)
        yield "ADATOS", {"SID": sid, "FECHA": fecha, "PID": LISTS_PID, "PRUEBAS": "+GLU\\+CREA\\",
                         "GLOBAL": "I" if reported else "A", "QUIEN": "ADMISION", "DEMO0": "C01", "DEMO1": "M001",
                         "DEMO2": "MI", "DEMO3": "N", "DEMO4": "PET%07d" % sid,
                         "DEMOS": crlf(["0=Centro de Salud Norte", "1=Dra. Núñez Ortega", "2=Medicina Interna",
                                        "3=Normal"]),
                         "FEXTRACCION": fecha, "BLOQUEADO": lock, "ALTA": alta, "BAJA": LIVE}
        for orden, (code, status, comment) in enumerate(results):
            yield "AVALOR", {"SID": sid, "FECHA": fecha, "PRUEBA": code, "MUESTRA": "-",
                             "VALOR": "" if status in "PD" else {"GLU": "94", "CREA": "0.78"}.get(code, "1"),
                             "COMENTARIO": comment, "STATUS": status,
                             "ORDEN": (orden + 1) * 10, "TIPOBIN": "X", "QVAL": 0, "ALTA": alta, "BAJA": LIVE}


# ----------------------------------------------------------------- patient portal showcase
# Portal accounts: the lists showcase patient with an active account, the
# model showcase patient waiting for the confirmation of her registration,
# and two patients known only to the remote report service (one active, one
# that has not registered yet, with the access code the laboratory gave him).
# Passwords are kept derived as the portal keeps them.
PORTAL_ACCOUNTS = [
    # (table, dni, password, email, active, access code, centre)
    ("WEBDniAcceso", LISTS_PID, "PORTAL77", "angeles@example.org", True, None, None),
    ("WEBDniAcceso", "900003", "PORTAL03", "elena@example.org", False, None, None),
    ("WEBDniAccesoB", "R1000001X", "REMOTO1", "remoto1@example.org", True, "K1001", "C01"),
    ("WEBDniAccesoB", "R1000002Y", None, None, False, "K1002", "C01"),
]


def portal_password(password, salt):
    """The stored form of a portal password (see stored_password)."""
    return stored_password(password, "portal:" + salt)


def portal_showcase(today):
    for n, (table, dni, password, email, active, code, centre) in enumerate(PORTAL_ACCOUNTS):
        row = {"dni": dni, "alta": ts(today - datetime.timedelta(days=30 - n)),
               "pwd": portal_password(password, "%08x" % (0x5eed0000 + n)) if password else None,
               "email": email, "confirmante": None if active else "20000101000000:GGGGGGGG.0000000000000000",
               "intentos": 0 if active else None}
        if table == "WEBDniAccesoB":
            row.update({"numero": code, "HOST": centre})
        yield table, row
    yield "WEBDNILOG", {"dni": LISTS_PID, "alta": ts(today - datetime.timedelta(days=2), 18, 30), "tipo": "Entrada"}


def name_selector(text):
    """The normalised name kept in SELECTOR: no accents, no particles."""
    fold = {159: "Y", 221: "Y", 253: "Y", 255: "Y", 199: "Ç", 231: "Ç", 208: "D", 240: "D", 209: "Ñ", 241: "Ñ"}
    for lo, hi, to in ((192, 198, "A"), (224, 230, "A"), (200, 203, "E"), (232, 235, "E"), (204, 207, "I"),
                       (236, 239, "I"), (210, 214, "O"), (242, 246, "O"), (217, 220, "U"), (249, 252, "U")):
        for b in range(lo, hi + 1):
            fold[b] = to
    r = " "
    for ch in text:
        b = ch.encode("cp1252", "replace")[0]
        c = chr(b).upper() if b < 128 else fold.get(b, " ")
        if not (c.isascii() and c.isalnum()) and c not in "ÇÑ":
            c = " "
        if c == " " and r[-1] == " ":
            continue
        r += c
    r += " "
    for p in (" DE ", " DEL ", " LA ", " LAS ", " LOS ", " SAN "):
        while p in r:
            r = r.replace(p, " ", 1)
    return r.strip()[:50]


def with_selectors(rows):
    """Every patient row gets the search key of its surnames and name."""
    for table, row in rows:
        if table == "PACIENTE" and not row.get("SELECTOR"):
            row = dict(row, SELECTOR=name_selector("%s %s %s" % (row.get("APE1") or "", row.get("APE2") or "",
                                                                 row.get("NOMBRE") or "")))
        yield table, row

def with_demographic_names(rows):
    """An analysis names the doctor (DEMO1) and service (DEMO2) it carries
    by their codes in its DEMOS memo, as the request form saves them: the
    lists show each code with its analysis's own description as the hint."""
    doctors = {"M%03d" % (i + 1): name for i, name in enumerate(DOCTOR_NAMES)}
    services = dict(SERVICES)
    for table, row in rows:
        if table in ("ADATOS", "XDATOS"):
            lines = [l for l in (row.get("DEMOS") or "").split("\r\n") if l]
            added = []
            for n, names in ((1, doctors), (2, services)):
                name = names.get(row.get("DEMO%d" % n) or "")
                if name and not any(l.startswith("%d=" % n) for l in lines):
                    added.append("%d=%s" % (n, name))
            if added:
                row = dict(row, DEMOS=crlf(lines + added))
        yield table, row

# ----------------------------------------------------------------- end of analysis lists showcase

# ----------------------------------------------------------------- documents and batches showcase
# A patient of the first centre with 25 analyses, one every week back from
# today, for the evolution page: haemoglobin and prothrombin (haematology and
# its coagulation subsection), glucose and creatinine (biochemistry), values
# inside and outside their ranges, a pending result whose value is flagged.
# Its newest analysis keeps two stored documents, one as raw PDF bytes and one
# as Base64 text after "B64". The first centre's group publishes the folder
# public/ficheros/ of the site (DIRECTO). Only --today decides the rows.

DOCS_PID = "00000250"
# The patient of the day batches' analyses.
BATCH_PID = "00000251"
DOCS_GROUP = "C01"
DOCS_FOLDER = "ficheros"
DOCS_FIRST_SID = 96001


def documents_showcase(today):
    import base64
    yield "PACIENTE", {"PID": DOCS_PID, "APE1": "MUÑOZ", "APE2": "GARCÍA", "NOMBRE": "ÍÑIGO", "SEXO": "H",
                       "FNAC": idate(today - datetime.timedelta(days=365 * 52 + 40)), "QUIEN": "ADMISION",
                       "PWD": "DEMO250", "EXTRA0": "23456789D", "EXTRAS": crlf(["0=DNI"]), "CENTRO": "C01",
                       "ALTA": ts(today - datetime.timedelta(days=900)), "BAJA": LIVE}
    yield "PACIENTE", {"PID": BATCH_PID, "APE1": "SERRANO", "APE2": "LUNA", "NOMBRE": "PABLO", "SEXO": "H",
                       "FNAC": idate(today - datetime.timedelta(days=365 * 38 + 10)), "QUIEN": "ADMISION",
                       "PWD": "DEMO251", "EXTRA0": "", "EXTRAS": crlf(["0=DNI"]), "CENTRO": "C01",
                       "ALTA": ts(today - datetime.timedelta(days=900)), "BAJA": LIVE}
    for i in range(25):
        sid = DOCS_FIRST_SID + i
        day = today - datetime.timedelta(days=7 * (i + 1))
        fecha = idate(day)
        alta = ts(day, 8, 30, 0)
        # (test, value, status): every fifth analysis has a high glucose, the
        # newest a pending creatinine whose value would be flagged.
        results = [("HB", "%.1f" % (14.0 + (i % 4) * 0.3), "I"),
                   ("TP", "%d" % (90 + i % 7), "I"),
                   ("GLU", "%d" % (160 if i % 5 == 0 else 90 + i), "I"),
                   ("CREA", "2.50" if i == 0 else "%.2f" % (0.9 + (i % 3) * 0.1), "P" if i == 0 else "I")]
        yield "ADATOS", {"SID": sid, "FECHA": fecha, "PID": DOCS_PID, "PRUEBAS": "+HB\\+TP\\+GLU\\+CREA\\",
                         "GLOBAL": "A" if i == 0 else "I", "QUIEN": "ADMISION", "DEMO0": "C01", "DEMO1": "M001",
                         "DEMO2": "MI", "DEMO3": "N", "DEMO4": "PET%07d" % sid,
                         "DEMOS": crlf(["0=Centro de Salud Norte", "1=Dra. Núñez Ortega", "2=Medicina Interna",
                                        "4=PET%07d" % sid]),
                         "CENTRO": "C01", "FEXTRACCION": fecha, "BLOQUEADO": "0", "ALTA": alta, "BAJA": LIVE}
        for orden, (code, value, status) in enumerate(results):
            yield "AVALOR", {"SID": sid, "FECHA": fecha, "PRUEBA": code, "MUESTRA": "-", "VALOR": value,
                             "COMENTARIO": "", "STATUS": status, "ORDEN": (orden + 1) * 10, "TIPOBIN": "X",
                             "QVAL": 0, "ALTA": alta, "BAJA": LIVE}
    # Day batches: two days back, an analysis validated for printing (G), one
    # already reported and marked "H", one with a pending result; four days
    # back, only an analysis with every result pending.
    for sid, back, status, mark in ((96101, 2, "G", "A"), (96102, 2, "I", "H"), (96103, 2, "P", "A"),
                                    (96104, 4, "P", "A")):
        day = today - datetime.timedelta(days=back)
        fecha = idate(day)
        alta = ts(day, 9, 15, 0)
        yield "ADATOS", {"SID": sid, "FECHA": fecha, "PID": BATCH_PID, "PRUEBAS": "+GLU\\+CREA\\",
                         "GLOBAL": mark, "QUIEN": "ADMISION", "DEMO0": "C01", "DEMO1": "M001", "DEMO2": "MI",
                         "DEMO3": "N", "DEMO4": "PET%07d" % sid, "DEMOS": crlf(["0=Centro de Salud Norte"]),
                         "CENTRO": "C01", "FEXTRACCION": fecha, "BLOQUEADO": "0", "ALTA": alta, "BAJA": LIVE}
        for orden, (code, value) in enumerate((("GLU", "95"), ("CREA", "1.05"))):
            yield "AVALOR", {"SID": sid, "FECHA": fecha, "PRUEBA": code, "MUESTRA": "-",
                             "VALOR": "" if status == "P" else value, "COMENTARIO": "", "STATUS": status,
                             "ORDEN": (orden + 1) * 10, "TIPOBIN": "X", "QVAL": 0, "ALTA": alta, "BAJA": LIVE}
    newest = idate(today - datetime.timedelta(days=7))
    raw = minimal_pdf("Electrocardiograma del paciente %s" % DOCS_PID)
    coded = minimal_pdf("Consentimiento informado del paciente %s" % DOCS_PID)
    yield "DOCUMENTOS", {"SID": DOCS_FIRST_SID, "FECHA": newest, "PRUEBA": "HB", "DATOS": raw,
                         "ALTA": ts(today - datetime.timedelta(days=7), 12), "BAJA": LIVE}
    yield "DOCUMENTOS", {"SID": DOCS_FIRST_SID, "FECHA": newest, "PRUEBA": "GLU",
                         "DATOS": b"B64" + base64.b64encode(coded),
                         "ALTA": ts(today - datetime.timedelta(days=7), 12), "BAJA": LIVE}

# ----------------------------------------------------------------- end of documents and batches showcase

# ----------------------------------------------------------------- pdf report showcase
# The PDF reports of a patient of their own: an analysis with two stored
# documents (one PDF as it stands, one saved as "B64" and Base64) and an
# earlier analysis of the same number, an analysis reported in three numbered
# sequences (1, 2 and 10), and an analysis whose report the site's web script
# makes again in English in the same file. None of their tests is
# accredited. They depend only on --today.

PDF_PATIENT = "900020"
# The web script of the site: the second-language pass of analysis 99203.
PDF_WEB_SCRIPT = "if (SID = '99203') { if (IDIOMA = '') IDIOMA = '*'; }"


def pdf_report_showcase(today):
    """The fixed rows of the pdf report showcase (see above)."""
    import base64
    day = today - datetime.timedelta(days=2)
    while day.weekday() >= 5:
        day -= datetime.timedelta(days=1)
    before = day - datetime.timedelta(days=7)
    alta, validated = ts(day, 8, 0), ts(day, 12, 30)
    yield "PACIENTE", {"PID": PDF_PATIENT, "APE1": "ORTEGA", "APE2": "VIDAL", "NOMBRE": "JULIÁN", "SEXO": "H",
                       "FNAC": 19650704, "QUIEN": "ADMISION", "PWD": "DEMO20", "EXTRA0": "",
                       "EXTRAS": crlf(["0=DNI"]), "CENTRO": "C01",
                       "ALTA": ts(day - datetime.timedelta(days=30), 8), "BAJA": LIVE}
    yield "XPROCESOS", {"PROCESO": "WEB", "PROGRAMA1": PDF_WEB_SCRIPT}
    analyses = [
        # (sid, date, [(code, value, status)])
        (99201, day, [("GOT", "28", "V"), ("GPT", "35", "V"), ("GGT", "72", "V"), ("FA", "95", "V")]),
        (99201, before, [("URICO", "5.1", "I"), ("BILT", "0.8", "I")]),
        (99202, day, [("TP", "88", "V"), ("INR", "1.10", "V"), ("TTPA", "31.2", "V")]),
        (99203, day, [("PROT", "7.1", "V"), ("HCM", "29.5", "V")]),
    ]
    for sid, d, results in analyses:
        fecha = idate(d)
        yield "ADATOS", {"SID": sid, "FECHA": fecha, "PID": PDF_PATIENT,
                         "PRUEBAS": "".join("+%s\\" % r[0] for r in results), "GLOBAL": "A", "QUIEN": "ADMISION",
                         "DEMO0": "C01", "DEMO1": "M002", "DEMO2": "AP", "DEMO3": "N", "DEMO4": "PET%07d" % sid,
                         "DEMOS": crlf(["0=Centro de Salud Norte", "IDIOMA="]), "CENTRO": "C01",
                         "FEXTRACCION": fecha, "FECHAUX": "", "BLOQUEADO": "0", "COMANA": "", "ESTADO": "V",
                         "PREVISTA": fecha, "VALIDADA": 0, "COMPLETADA": 0, "ALTA": ts(d, 8, 0), "BAJA": LIVE}
        for k, (code, value, status) in enumerate(results):
            yield "AVALOR", {"SID": sid, "FECHA": fecha, "PRUEBA": code, "MUESTRA": "-", "VALOR": value,
                             "COMENTARIO": "", "STATUS": status, "ORDEN": (k + 1) * 10, "TIPOBIN": "X",
                             "BINARIO": "", "QVAL": 0, "CENTRO": "LABDEMO", "ANALIZAUX": "", "FECHAUX": "",
                             "ALTA": ts(d, 8, 0), "BAJA": LIVE}
            yield "BVALOR", {"SID": sid, "FECHA": fecha, "PRUEBA": code, "MUESTRA": "-", "QMOD": "LABDEMO",
                             "QVAL": "JNUNEZ", "QINF": "WEB" if status == "I" else "", "FHMOD": ts(d, 8, 0),
                             "FHVAL": ts(d, 12, 30), "FHINF": ts(d, 18, 0) if status == "I" else LIVE,
                             "ALTA": ts(d, 8, 0), "BAJA": LIVE}
    fecha = idate(day)
    yield "DOCUMENTOS", {"SID": 99201, "FECHA": fecha, "PRUEBA": "GOT",
                         "DATOS": minimal_pdf("Documento adjunto de GOT"), "ALTA": validated, "BAJA": LIVE}
    yield "DOCUMENTOS", {"SID": 99201, "FECHA": fecha, "PRUEBA": "GGT",
                         "DATOS": b"B64" + base64.b64encode(minimal_pdf("Documento adjunto de GGT")),
                         "ALTA": validated, "BAJA": LIVE}
    for seq, code in ((1, "TP"), (2, "INR"), (10, "TTPA")):
        yield "XDATOS", {"SID": 99202, "FECHA": fecha, "SECUENCIA": seq, "PID": PDF_PATIENT,
                         "PRUEBAS": "+%s\\" % code, "GLOBAL": "A", "QUIEN": "ADMISION",
                         "DEMO0": "C01", "DEMO1": "M002", "DEMOS": crlf(["0=Centro de Salud Norte"]),
                         "CENTRO": "C01", "ESTADO": "V", "ALTA": alta, "BAJA": LIVE}

# ----------------------------------------------------------------- end of pdf report showcase

# ----------------------------------------------------------------- request forms showcase
# The request sheet of the centres (every element kind, both ADICIONAL
# cells), a tube drawn through its aliquot, and requests of C01 with
# demographic and extra memos.

def _sheet_line(*fields):
    return "|".join(str(f) for f in fields)

_TEXTS = ["", "", "", "", "", "", "", "", "", ""]  # fields 9..18 of a cell
# The sheet is 740 units wide (about 120ex, within the page of a 1200-pixel
# window) and the square logo (40 x 40 pixels) keeps a square box above the
# first row of fields.
REQUEST_SHEET = crlf([
    _sheet_line("G", "logo", 10, 90, 10, 95),
    _sheet_line("B", "HOJA1", 560, 740, 10, 80),
    _sheet_line("C", "TITULO", 110, 540, 10, 60, "", 18, "Volante de petición de análisis", *_TEXTS[1:], 0, "", "",
                "$F0E0D0"),
    _sheet_line("T", "PID", 10, 200, 120, 160, 0, "Nº de historia", 14, 8, ""),
    _sheet_line("T", "APE1", 220, 470, 120, 160, 0, "Primer apellido", 14, 10, ""),
    _sheet_line("T", "NOMBRE", 490, 740, 120, 160, 0, "Nombre", 14, 10, ""),
    _sheet_line("T", "FNAC", 10, 200, 180, 220, 0, "Fecha de nacimiento", 14, 4, ""),
    _sheet_line("T", "HOMBRE", 220, 330, 180, 220, 1, "Hombre", 14, 1, ""),
    _sheet_line("T", "MUJER", 340, 450, 180, 220, 1, "Mujer", 14, 1, ""),
    _sheet_line("T", "DEMO3", 490, 740, 180, 220, 2, "Prioridad", 14, 6, "*"),
    _sheet_line("M", "GLU", 10, 200, 260, 290, "", "Glucosa", 14, 0, 0),
    _sheet_line("M", "CREA", 10, 200, 300, 330, "", "Creatinina", 14, 0, 0),
    _sheet_line("M", "HEMOGRAMA", 10, 200, 340, 370, "", "Hemograma", 14, 1, 0),
    _sheet_line("M", "S", 220, 400, 260, 290, "", "Urgente", 14, 0, 4),
    _sheet_line("C", "ADICIONAL1", 420, 740, 260, 300, "", 14, "Otras pruebas", *_TEXTS[1:], 1),
    _sheet_line("C", "ADICIONAL2", 420, 740, 310, 420, "", 14, "", *_TEXTS[1:], 1),
    _sheet_line("C", "OBSERVA", 10, 740, 440, 520, "", 14, "", *_TEXTS[1:], 1, "", 2),
])


def request_forms_showcase(today):
    yield "TUBOS", {"CODIGO": "EDTA2", "DESCRIPCION": "Tubo EDTA pediátrico",
                    "PARAMETROS": crlf(["ALICUOTA=EDTA", "EXTERNA="])}
    day = idate(today)
    for j, (loc, pid, ape1, nombre, sexo, tests, idioma) in enumerate([
            ("%d_9101" % day, "00000077", "O'DONNELL", "ÁNGELES", "M", "+GLU\\+CREA\\", "INGLES"),
            ("%d_9102" % day, "00000077", "O'DONNELL", "ÁNGELES", "M", "+HEMOGRAMA\\", "")]):
        yield "BUZON", {"LOCALIZADOR": loc, "ESTADO": 1, "TIPO": 1, "FECHA": day, "SID": 9101 + j,
                        "ALTA": ts(today, 9, j), "QUIEN": "C01", "DEMO0": "C01", "DEMO3": "S",
                        "DEMOS": crlf(["0=CENTRO DE SALUD NORTE", "3=URGENTE"] + (["IDIOMA=" + idioma] if idioma else [])),
                        "PID": pid, "APE1": ape1, "APE2": "PEÑA", "NOMBRE": nombre, "SEXO": sexo,
                        "FNAC": idate(today - datetime.timedelta(days=365 * 41 + 20)), "XPID": "",
                        "EXTRA0": "*", "EXTRAS": crlf(["0=12345678Z ampliado"]), "PRUEBAS": tests, "LOC": "*%d" % (9101 + j)}

# ----------------------------------------------------------------- end of request forms showcase

# ----------------------------------------------------------------- loaders

def text_of(v):
    return v if isinstance(v, bytes) else str(v).encode("cp1252")


def grouped(rows):
    """Rows of the same table and columns together, in first-seen order."""
    groups = {}
    for table, row in rows:
        groups.setdefault((table, tuple(row)), []).append(tuple(row.values()))
    return groups


def load_sqlite(path, statements, columns, rows):
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.execute("PRAGMA journal_mode=WAL")
    for s in statements:
        db.execute(s)
    for (table, cols), values in grouped(rows).items():
        types = columns[table.upper()]
        marks = []
        conv = []
        for c in cols:
            typ = types[c.upper()]
            if typ in ("INTEGER", "DOUBLE"):
                marks.append("?")
                conv.append(lambda v: v)
            elif typ == "BLOB":
                marks.append("?")
                conv.append(lambda v: None if v is None else text_of(v))
            else:
                # Bytes cast to TEXT keep their Windows-1252 values as text.
                marks.append("CAST(? AS TEXT)")
                conv.append(lambda v: None if v is None else text_of(v))
        sql = "INSERT INTO %s (%s) VALUES (%s)" % (table, ",".join(cols), ",".join(marks))
        db.executemany(sql, ([f(v) for f, v in zip(conv, vals)] for vals in values))
    db.commit()
    db.close()


def odbc_pairs(conn):
    pairs = {}
    for part in re.findall(r"([^;=]+)=(\{[^}]*\}|[^;]*)", conn):
        pairs[part[0].strip().upper()] = part[1].strip("{}")
    return pairs


def copy_value(v, typ):
    if v is None:
        return b"\\N"
    if typ == "BYTEA":
        return b"\\\\x" + text_of(v).hex().encode()
    b = text_of(v)
    return b.replace(b"\\", b"\\\\").replace(b"\t", b"\\t").replace(b"\n", b"\\n").replace(b"\r", b"\\r")


def load_postgres(conn, statements, columns, rows):
    p = odbc_pairs(conn)
    env = dict(os.environ, PGPASSWORD=p.get("PWD", ""), PGHOST=p.get("SERVER", "127.0.0.1"),
               PGPORT=p.get("PORT", "5432"), PGDATABASE=p.get("DATABASE", ""), PGUSER=p.get("UID", ""),
               PGCLIENTENCODING="WIN1252")
    out = [b"SET client_min_messages TO warning;"]
    schema = p.get("SCHEMA")
    if schema:
        out.append(b"SET search_path TO " + schema.encode() + b";")
    out.append(b"DROP TABLE IF EXISTS " + ",".join(columns).encode() + b" CASCADE;")
    out.extend(s.encode() + b";" for s in statements)
    for (table, cols), values in grouped(rows).items():
        types = [columns[table.upper()][c.upper()] for c in cols]
        out.append(b"COPY %s (%s) FROM STDIN;" % (table.encode(), ",".join(cols).encode()))
        for vals in values:
            out.append(b"\t".join(copy_value(v, t) for v, t in zip(vals, types)))
        out.append(b"\\.")
    data = b"\n".join(out) + b"\n"
    r = subprocess.run(["psql", "-q", "-X", "-1", "-v", "ON_ERROR_STOP=1", "-f", "-"], input=data, env=env,
                       stdout=subprocess.DEVNULL)
    if r.returncode != 0:
        sys.exit("demo.py: psql failed")


def nucleus_ini(base):
    lines = [
        "; Settings of the laboratory data core.",
        "base=" + base,
        "formato=yyyy-mm-dd hh:nn:ss",
        "T3000='3000-01-01 00:00:00'",
        "SQLTOP=LIMIT %d",
        "SQLNULO=-",
        "Tipo=",
        "version=2",
        "global=GLOBAL",
        "BLOQUEO=BLOQUEADO",
        "INCI=INCID",
        "Labo_Nombre=Laboratorio de Análisis Clínicos",
        "DEMO0=Procedencia", "DEMO1=Médico", "DEMO2=Servicio", "DEMO3=Urgente", "DEMO4=Petición",
        "EXTRA0=DNI", "EXTRA1=Teléfono",
        "C_cliente=0", "C_procede=0", "C_doctor=1", "C_servicio=2", "C_urgente=3",
        "TIPOINFORME=N",
        "SEXO0=Indeterminado",
        "DIAS=0",
    ]
    return "\r\n".join(lines) + "\r\n"


def patient_login(rows, pid="900003"):
    """(pid, password) of the showcase patient whose analyses the demo shows first."""
    for t, row in rows:
        if t == "PACIENTE" and row.get("PID") == pid and row.get("BAJA") == LIVE and row.get("PWD"):
            return pid, row["PWD"]
    raise SystemExit("demo: no live patient %s with a password" % pid)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="cmd", required=True)
    s = sub.add_parser("schema")
    s.add_argument("--dialect", choices=sorted(DIALECTS), required=True)
    l = sub.add_parser("load")
    g = l.add_mutually_exclusive_group(required=True)
    g.add_argument("--sqlite", metavar="FILE")
    g.add_argument("--postgres", metavar="ODBC")
    l.add_argument("--analyses", type=int, default=600)
    l.add_argument("--seed", type=int, default=2024)
    l.add_argument("--today", default=datetime.date.today().isoformat())
    l.add_argument("--claves", metavar="FILE")
    l.add_argument("--ini", metavar="FILE")
    l.add_argument("--quiet", action="store_true")
    a = ap.parse_args()

    if a.cmd == "schema":
        for st in schema_statements(a.dialect):
            print(st + ";")
        return

    dialect = "sqlite" if a.sqlite else "postgresql"
    statements = schema_statements(dialect)
    columns = table_columns(statements)
    claves = read_claves(a.claves)
    demo = Demo(a.analyses, a.seed, datetime.date.fromisoformat(a.today), claves)
    rows = list(with_test_keys(with_selectors(with_demographic_names(demo.rows()))))
    rows += dispatch_rows(rows, demo.today, {code for code, _ in CENTRES})
    if a.sqlite:
        load_sqlite(a.sqlite, statements, columns, rows)
        base = "Driver=SQLite3;Database=%s;JournalMode=WAL;Timeout=10000" % os.path.abspath(a.sqlite)
    else:
        load_postgres(a.postgres, statements, columns, rows)
        p = odbc_pairs(a.postgres)
        base = "Driver=PostgreSQL ANSI;Server=%s;Port=%s;Database=%s" % (
            p.get("SERVER", "127.0.0.1"), p.get("PORT", "5432"), p.get("DATABASE", ""))
    if a.claves:
        write_claves(a.claves, claves)
    if a.ini:
        with open(a.ini, "wb") as f:
            f.write(nucleus_ini(base).encode("cp1252"))
    if not a.quiet:
        counts = {}
        for t, _ in rows:
            counts[t] = counts.get(t, 0) + 1
        print("Base de datos: %s (%s)" % (a.sqlite or base, ", ".join(
            "%s %d" % (t, counts[t]) for t in ("PACIENTE", "ADATOS", "AVALOR"))))
        print("Usuarios web (código, clase, contraseña):")
        for code, kind, pwd in demo.users:
            print("  %-6s %-28s %s" % (code, kind, pwd))
        pid, pwd = patient_login(rows)
        print("Paciente (entrada de pacientes de la página de inicio): historia %s, contraseña %s" % (pid, pwd))


if __name__ == "__main__":
    main()
