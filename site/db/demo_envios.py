# ----------------------------------------------------------------- catalogue keys and dispatch rows
# Two things derived from the rows the generator made, after it made them:
# the phonetic key (SOUNDEX) of every catalogue test, which the catalogue's
# search by name compares, and the dispatch table ENVIOSWEB of each centre for
# its last days, which the day batches of kinds C and R and the dispatch status
# list read. A dispatch row is what the administrator's rebuild of the table
# writes: complete when no result is pending, sent when every result is also
# reported. Only the other rows (and so --today) decide them.
import datetime

PENDING = set("PdDFRr")
REPORTED = set("IiHyY")
DISPATCH_DAYS = 5
NEVER = "3000-01-01 00:00:00"

_FOLD = {159: "Y", 221: "Y", 253: "Y", 255: "Y", 199: "C", 231: "C", 208: "D", 240: "D", 209: "Ñ", 241: "Ñ"}
for _lo, _hi, _to in ((192, 198, "A"), (224, 230, "A"), (200, 203, "E"), (232, 235, "E"), (204, 207, "I"),
                      (236, 239, "I"), (210, 214, "O"), (242, 246, "O"), (217, 220, "U"), (249, 252, "U")):
    for _b in range(_lo, _hi + 1):
        _FOLD[_b] = _to
_CODES = {"B": "2", "C": "3", "K": "3", "Q": "3", "S": "3", "X": "3", "Z": "3", "D": "5", "P": "5", "T": "5",
          "F": "1", "J": "4", "L": "6", "M": "7", "N": "7", "Ñ": "7", "R": "8"}


def phonetic_key(text):
    """The phonetic key of a name as the program computes it (first letter, then letter codes)."""
    key, start, prev = "", True, None
    for ch in text:
        if len(key) >= 20:
            break
        b = ch.encode("cp1252", "replace")[0]
        c = chr(b).upper() if b < 128 else _FOLD.get(b, " ")
        if c == "G":
            c = "J"
        elif c in "VW":
            c = "B"
        if not (("A" <= c <= "Z") or c == "Ñ"):
            start, prev = True, None
            continue
        code = None if c == "H" else (c if start else _CODES.get(c))
        if code is not None and code != prev:
            key += code
            start = False
        prev = code
    return key


def with_test_keys(rows):
    """Every catalogue row gets the phonetic key of its description."""
    for table, row in rows:
        if table == "PRUEBAS" and not row.get("SOUNDEX"):
            row = dict(row, SOUNDEX=phonetic_key(row.get("DESCRIPCION") or ""))
        yield table, row


def dispatch_rows(rows, today, centres):
    """ENVIOSWEB rows of each centre for the analyses of its last days."""
    first = int((today - datetime.timedelta(days=DISPATCH_DAYS)).strftime("%Y%m%d"))
    status = {}
    for table, row in rows:
        if table == "AVALOR" and row.get("BAJA") == NEVER:
            status.setdefault((row["SID"], row["FECHA"]), []).append(row.get("STATUS") or "")
    out = []
    for table, row in rows:
        if table != "ADATOS" or row.get("BAJA") != NEVER or row.get("DEMO0") not in centres:
            continue
        if row["FECHA"] < first or row.get("BLOQUEADO") == "1" or (row.get("PID") or "") <= "-":
            continue
        st = status.get((row["SID"], row["FECHA"]), [])
        if not st:
            continue
        complete = not any(s in PENDING for s in st)
        sent = complete and all(s in REPORTED for s in st)
        out.append(("ENVIOSWEB", {"CENTRO": row["DEMO0"], "FECHA": row["FECHA"], "SID": row["SID"],
                                  "COMPLETO": int(complete), "ENVIADO": int(sent), "QUIEN": "", "CUANDO": NEVER}))
    return out
