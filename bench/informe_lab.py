#!/usr/bin/env python3
"""Writes a laboratory report in the report markup and the same report as
plain HTML with print CSS (for the HTML-to-PDF renderers it is compared with).

  informe_lab.py SECTIONS MARKUP_OUT [HTML_OUT]

Each section is a heading, a result table and a comment; about 1.4 sections
fill a page.
"""
import random
import sys

TESTS = [
    ("Glucosa", "mg/dL", 70, 110), ("Urea", "mg/dL", 10, 50), ("Creatinina", "mg/dL", 0.5, 1.1),
    ("&Aacute;cido &uacute;rico", "mg/dL", 2.4, 5.7), ("Colesterol total", "mg/dL", 120, 200),
    ("Colesterol HDL", "mg/dL", 40, 90), ("Colesterol LDL", "mg/dL", 50, 130),
    ("Triglic&eacute;ridos", "mg/dL", 40, 150), ("Sodio", "mmol/L", 135, 145),
    ("Potasio", "mmol/L", 3.5, 5.1), ("Cloro", "mmol/L", 98, 107), ("Calcio", "mg/dL", 8.5, 10.5),
    ("F&oacute;sforo", "mg/dL", 2.5, 4.5), ("Hierro", "&micro;g/dL", 50, 170),
    ("Ferritina", "ng/mL", 15, 150), ("Transferrina", "mg/dL", 200, 360),
    ("Bilirrubina total", "mg/dL", 0.2, 1.2), ("GOT (AST)", "U/L", 5, 34), ("GPT (ALT)", "U/L", 5, 55),
    ("GGT", "U/L", 9, 36), ("Fosfatasa alcalina", "U/L", 40, 150), ("LDH", "U/L", 125, 243),
    ("Prote&iacute;nas totales", "g/dL", 6.4, 8.3), ("Alb&uacute;mina", "g/dL", 3.5, 5.0),
    ("PCR", "mg/L", 0, 5), ("TSH", "&micro;UI/mL", 0.35, 4.94), ("T4 libre", "ng/dL", 0.7, 1.48),
    ("Vitamina B12", "pg/mL", 187, 883), ("&Aacute;cido f&oacute;lico", "ng/mL", 3.1, 20.5),
    ("Hemoglobina glicada", "%", 4.0, 6.0),
]
SECTIONS = ["BIOQU&Iacute;MICA GENERAL", "PERFIL LIP&Iacute;DICO", "IONES", "PERFIL HEP&Aacute;TICO",
            "METABOLISMO DEL HIERRO", "HORMONAS TIROIDEAS", "VITAMINAS", "PROTE&Iacute;NAS"]
COMMENT = ("Los valores de referencia corresponden a adultos y pueden variar con la edad, el sexo "
           "y el m&eacute;todo de medida. Los resultados marcados con un asterisco quedan fuera del "
           "intervalo de referencia y deben valorarse junto con la cl&iacute;nica del paciente.")


def rows(rng, n):
    out = []
    for i in range(n):
        name, unit, lo, hi = TESTS[(i * 7 + rng.randrange(len(TESTS))) % len(TESTS)]
        span = hi - lo
        value = lo + span * rng.uniform(-0.25, 1.25)
        dec = 2 if hi < 10 else 1 if hi < 100 else 0
        flag = value < lo or value > hi
        out.append((name, f"{value:.{dec}f}", unit, f"{lo:g} - {hi:g}", flag))
    return out


def markup(sections, rng):
    m = ['<HTML><HEAD><TITLE>Informe de laboratorio</TITLE></HEAD><BODY>',
         '<!--ZENTA CAB-->',
         '<TABLE WIDTH="100%" CELLPADDING=0 CELLSPACING=0><TR><TD WIDTH=230>'
         '<IMG SRC="logo.bmp" WIDTH=200 HEIGHT=75></TD><TD VALIGN=TOP>'
         '<FONT SIZE=5><B>Laboratorio Cl&iacute;nico Central</B></FONT><BR>'
         '<FONT SIZE=1>Avda. de la Salud 12, 28001 Madrid &middot; Tel. 910 000 000 &middot; '
         'laboratorio@example.org</FONT></TD></TR></TABLE>',
         '<HR COLOR="#804000" SIZE=2>',
         '<TABLE WIDTH="100%" BORDER=1 BORDERCOLOR="#A0A0A0" CELLPADDING=3 CELLSPACING=0>'
         '<TR><TD><B>Paciente:</B> GARC&Iacute;A L&Oacute;PEZ, MAR&Iacute;A</TD>'
         '<TD><B>N&ordm; historia:</B> 123456</TD></TR>'
         '<TR><TD><B>Nacimiento:</B> 12/03/1968 (56 a&ntilde;os)</TD><TD><B>Sexo:</B> Mujer</TD></TR>'
         '<TR><TD><B>Solicitante:</B> Dr. Juan P&eacute;rez &middot; Centro de Salud Norte</TD>'
         '<TD><B>Petici&oacute;n:</B> 2024-000123 &middot; 14/03/2024</TD></TR></TABLE><BR>',
         '<!--ZENTA /CAB-->',
         '<!--ZENTA PIE ULTIMO="NO"--><HR SIZE=1><TABLE WIDTH="100%" CELLPADDING=0 CELLSPACING=0><TR>'
         '<TD><FONT SIZE=1>Informe validado por Dra. Ana Ruiz (Col. 28/12345)</FONT></TD>'
         '<TD ALIGN=RIGHT><FONT SIZE=1>P&aacute;gina {NP} de {PT}</FONT></TD></TR></TABLE><!--ZENTA /PIE-->',
         '<!--ZENTA PIE ULTIMO="FINAL"--><HR SIZE=1><TABLE WIDTH="100%" CELLPADDING=0 CELLSPACING=0><TR>'
         '<TD><FONT SIZE=1><B>Fin del informe.</B> Validado por Dra. Ana Ruiz (Col. 28/12345)</FONT></TD>'
         '<TD ALIGN=RIGHT><FONT SIZE=1>P&aacute;gina {NP} de {PT}</FONT></TD></TR></TABLE><!--ZENTA /PIE-->']
    html = []
    for s in range(sections):
        title = SECTIONS[s % len(SECTIONS)]
        rs = rows(rng, 12 + (s * 5) % 17)
        m.append('<!--ZENTA PARRAFO--><H4>%s</H4><!--ZENTA /PARRAFO-->' % title)
        t = ['<TABLE WIDTH="100%" CELLPADDING=2 CELLSPACING=0 CABECERA=1>'
             '<TR><TD BGCOLOR="#DCE6F0" WIDTH=620><B>Prueba</B></TD><TD BGCOLOR="#DCE6F0" ALIGN=RIGHT>'
             '<B>Resultado</B></TD><TD BGCOLOR="#DCE6F0" WIDTH=200>&nbsp;<B>Unidades</B></TD>'
             '<TD BGCOLOR="#DCE6F0"><B>Valores de referencia</B></TD></TR>']
        h = ['<h4>%s</h4><table><thead><tr><th>Prueba</th><th class="r">Resultado</th><th>Unidades</th>'
             '<th>Valores de referencia</th></tr></thead><tbody>' % title]
        for name, val, unit, ref, flag in rs:
            v = '<FONT COLOR="#C00000"><B>%s *</B></FONT>' % val if flag else val
            t.append('<TR><TD>%s</TD><TD ALIGN=RIGHT>%s</TD><TD>&nbsp;%s</TD><TD>%s</TD></TR>'
                     % (name, v, unit, ref))
            hv = '<b class="p">%s *</b>' % val if flag else val
            h.append('<tr><td>%s</td><td class="r">%s</td><td>%s</td><td>%s</td></tr>'
                     % (name, hv, unit, ref))
        t.append('</TABLE>')
        h.append('</tbody></table>')
        m.append(''.join(t))
        m.append('<FONT SIZE=1><I>%s</I></FONT><P>' % COMMENT)
        h.append('<p class="c">%s</p>' % COMMENT)
        html.append(''.join(h))
    m.append('</BODY></HTML>')
    return '\n'.join(m), html


HTML_HEAD = """<!DOCTYPE html><html><head><meta charset="windows-1252"><title>Informe</title><style>
@page { size: A4; margin: 10mm 15mm 15mm 15mm;
  @bottom-right { content: "P\\E1gina " counter(page) " de " counter(pages); font: 8pt Arial; } }
body { font: 10pt Arial, sans-serif; }
header { border-bottom: 2px solid #804000; margin-bottom: 4mm; }
header .lab { font-size: 16pt; font-weight: bold; }
table { width: 100%; border-collapse: collapse; }
table.pac td { border: 1px solid #a0a0a0; padding: 3px; }
thead th { background: #dce6f0; text-align: left; }
thead { display: table-header-group; } tr { page-break-inside: avoid; }
td.r, th.r { text-align: right; } b.p { color: #c00000; }
h4 { font-size: 12pt; margin: 8px 0 4px 0; page-break-after: avoid; }
p.c { font-size: 8pt; font-style: italic; }
</style></head><body>"""


def html_doc(sections_html):
    head = ('<header><img src="logo.bmp" width="76" height="28"> <span class="lab">Laboratorio '
            'Cl&iacute;nico Central</span><br><small>Avda. de la Salud 12, 28001 Madrid</small></header>'
            '<table class="pac"><tr><td><b>Paciente:</b> GARC&Iacute;A L&Oacute;PEZ, MAR&Iacute;A</td>'
            '<td><b>N&ordm; historia:</b> 123456</td></tr><tr><td><b>Nacimiento:</b> 12/03/1968</td>'
            '<td><b>Sexo:</b> Mujer</td></tr></table>')
    return HTML_HEAD + head + ''.join(sections_html) + '</body></html>'


def main():
    n = int(sys.argv[1])
    text, html = markup(n, random.Random(1234))
    with open(sys.argv[2], 'w', encoding='cp1252', newline='\r\n') as f:
        f.write(text)
    if len(sys.argv) > 3:
        with open(sys.argv[3], 'w', encoding='cp1252') as f:
            f.write(html_doc(html))


if __name__ == '__main__':
    main()
