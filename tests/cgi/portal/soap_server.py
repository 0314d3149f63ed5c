# A SOAP/HTTP service on loopback for the remote report tests. Each request
# is checked (path, SOAPAction, Content-Length equal to the bytes that
# arrived) and recorded in OUT/reqN.txt; the answer depends on the request's
# <Parametros>. Usage: soap_server.py OUT PORTFILE PDFFILE.
import base64
import os
import re
import socket
import sys
import threading
import time

out, portfile, pdffile = sys.argv[1], sys.argv[2], sys.argv[3]
NS = "http://tempuri.org/"
ENV = '<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body>%s</s:Body></s:Envelope>'
n = 0
lock = threading.Lock()


def esc(t):
    return t.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def lista(inner):
    return ENV % ('<ObtenerListado_ParticularResponse xmlns="%s"><ObtenerListado_ParticularResult>%s'
                  '</ObtenerListado_ParticularResult></ObtenerListado_ParticularResponse>' % (NS, esc(inner)))


def analisis(ref, ingreso, estado):
    return ("<Analisis><Referencia>%s</Referencia><FIngreso>%s</FIngreso><FEmision>%s</FEmision>"
            "<Estado>%s</Estado><CodigoInternet>W%s</CodigoInternet></Analisis>" % (ref, ingreso, ingreso, estado, ref))


PERSONA = ("<NIF/><Nombre>LUIS</Nombre><Apellidos>REMOTO ALONSO</Apellidos><FNacimiento>19700101</FNacimiento>"
           "<Sexo>V</Sexo>")


# Hostile answers: entities declared in a document type (nested ones that
# grow to gigabytes, an external one naming a file of the machine), and lists
# of many analyses.
RISAS = ('<?xml version="1.0"?><!DOCTYPE s:Envelope [<!ENTITY r0 "risas">'
         + "".join('<!ENTITY r%d "%s">' % (i, ("&r%d;" % (i - 1)) * 10) for i in range(1, 10)) + ']>'
         + lista("").replace("</ObtenerListado_ParticularResult>",
                             "&lt;Paciente&gt;&lt;Nombre&gt;&r9;&lt;/Nombre&gt;&lt;Referencia&gt;&r9;"
                             "&lt;/Referencia&gt;&lt;/Paciente&gt;</ObtenerListado_ParticularResult>"))
EXTERNA = ('<?xml version="1.0"?><!DOCTYPE s:Envelope [<!ENTITY e SYSTEM "file:///etc/passwd">]>'
           + lista("").replace("</ObtenerListado_ParticularResult>",
                               "&lt;Referencia&gt;&e;&lt;/Referencia&gt;</ObtenerListado_ParticularResult>"))

# A list answer of one analysis whose response element carries 50,000
# attributes (the parser's check of each against the earlier ones is
# quadratic).
ATRIBUTOS = lista("<Paciente>" + PERSONA + analisis("7901", "20240305", "4") + "</Paciente>").replace(
    '<ObtenerListado_ParticularResponse xmlns=',
    "<ObtenerListado_ParticularResponse " + " ".join('a%d="%d"' % (i, i) for i in range(50000)) + " xmlns=")


def muchos(n):
    return lista("<Paciente><NIF>33333333P</NIF><Nombre>MIL</Nombre><Apellidos>MUCHOS</Apellidos>"
                 + "".join("<Analisis><Referencia>%d</Referencia></Analisis>" % (100000 + i) for i in range(n))
                 + "</Paciente>")


# What a service built with another SOAP stack sends: a result that holds a
# text and no stream, a null stream, an answer in UTF-16, .NET's "<NIF />",
# fields left out, blanks between the elements, and a SOAP fault.
FAULT = ENV % ('<s:Fault><faultcode>s:Server</faultcode><faultstring xml:lang="es">Error interno</faultstring>'
               '</s:Fault>')


def informe_resultado(texto, resto=""):
    return ENV % ('<ObtenerInforme_ParticularResponse xmlns="%s"><ObtenerInforme_ParticularResult>%s'
                  '</ObtenerInforme_ParticularResult>%s</ObtenerInforme_ParticularResponse>' % (NS, texto, resto))


def utf16(text):
    return '\ufeff<?xml version="1.0" encoding="utf-16"?>'.encode("utf-16-le") + text.encode("utf-16-le")


def net_analisis(ref, ingreso, estado=None):
    e = "" if estado is None else "<Estado>%s</Estado>" % estado
    return ("\r\n    <Analisis>\r\n      <Referencia>%s</Referencia>\r\n      <FIngreso>%s</FIngreso>\r\n      %s"
            "\r\n    </Analisis>" % (ref, ingreso, e))


def answer(body):
    params = re.search(r"<Parametros>(.*?)</Parametros>", body, re.S)
    params = params.group(1) if params else ""
    centro = re.search(r"<Centro>(.*?)</Centro>", body, re.S)
    centro = centro.group(1) if centro else ""
    if "ObtenerInforme_Particular" in body:
        if params.startswith("7002|"):
            return [ENV % "<ObtenerInforme_ParticularResponse><Result>ErrorAnalisis</Result>"
                          "</ObtenerInforme_ParticularResponse>"]
        if params.startswith("7004|"):
            return [informe_resultado("UmVzdWx0YWRv")]  # "Resultado", 9 bytes
        if params.startswith("7005|"):
            return [informe_resultado("OK", '<Stream i:nil="true" xmlns:i="http://www.w3.org/2001/XMLSchema-instance"/>')]
        if params.startswith("7006|"):
            return [utf16(informe_resultado("ErrorAnalisis"))]
        if params.startswith("7003|"):
            return [ENV % "<ObtenerInforme_ParticularResponse><Stream>no es base64!</Stream>"
                          "</ObtenerInforme_ParticularResponse>"]
        data = base64.b64encode(open(pdffile, "rb").read()).decode()
        text = ENV % ('<ObtenerInforme_ParticularResponse xmlns="%s"><Stream>%s</Stream>'
                      '</ObtenerInforme_ParticularResponse>' % (NS, data))
        return [text[i:i + 700] for i in range(0, len(text), 700)]  # many pieces
    if params == "R1000001X" and centro == "C01":
        inner = ("<Paciente>" + PERSONA + analisis("7003", "20240305", "4") + analisis("7001", "20240301", "3")
                 + analisis("7002", "20240303", "1") + "</Paciente>")
        return [lista(inner)]
    if params == "R1000003Z" and centro == "C01":
        inner = ("<Paciente>\r\n  <NIF />\r\n  <Nombre>TRES</Nombre>\r\n  <Apellidos>NET</Apellidos>"
                 + net_analisis("7004", "20240201", "3") + net_analisis("7005", "20240202")
                 + net_analisis("7006", "20240203", "4") + "\r\n</Paciente>")
        return [lista(inner)]
    if params == "FALLO" or params.startswith("Perfil=FALLO"):
        return 500, [FAULT]
    if params.startswith("Perfil=NET"):
        inner = ("<Paciente><NIF /><Nombre>ANA</Nombre><Apellidos>UNO</Apellidos>"
                 + net_analisis("7301", "20240301") + net_analisis("7302", "20240301", "2") + "</Paciente>"
                 "<Paciente><NIF>22222222J</NIF><Nombre>EVA</Nombre><Apellidos>DOS</Apellidos>"
                 + net_analisis("7303", "20240301", "4") + "</Paciente>")
        return [lista(inner)]
    if params == "RISAS":
        return [RISAS]
    if params == "EXTERNA":
        return [EXTERNA]
    if params == "ATRIBUTOS":
        return [ATRIBUTOS]
    if params.startswith("Perfil=GRANDE"):
        return [muchos(30000)]
    if params.startswith("Perfil=ENORME"):
        return [muchos(200000)]
    if params == "NOXML":
        return ["<s:Envelope><s:Body><ObtenerListado_ParticularResult>&lt;Paciente"]
    if params.startswith("Perfil=PERF"):
        inner = ("<Paciente><NIF>11111111H</NIF><Nombre>ANA</Nombre><Apellidos>UNO</Apellidos>"
                 "<FNacimiento>19800101</FNacimiento><Sexo>M</Sexo>" + analisis("7101", "20240301120000", "2")
                 + analisis("7102", "20240302", "4") + "</Paciente>"
                 "<Paciente><NIF>22222222J</NIF><Nombre>EVA</Nombre><Apellidos>DOS</Apellidos>"
                 "<FNacimiento>19900101</FNacimiento><Sexo>M</Sexo>" + analisis("7201", "20240303", "3")
                 + "</Paciente>")
        return [lista(inner)]
    return [lista("")]


def serve(conn):
    global n
    conn.settimeout(5)
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(65536)
        if not chunk:
            conn.close()
            return
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    headers = {l.split(":", 1)[0].strip().lower(): l.split(":", 1)[1].strip() for l in lines[1:] if ":" in l}
    length = int(headers.get("content-length", "0"))
    while len(body) < length:
        chunk = conn.recv(65536)
        if not chunk:
            break
        body += chunk
    # Nothing may follow the announced length.
    conn.settimeout(0.3)
    try:
        extra = conn.recv(65536)
    except socket.timeout:
        extra = b""
    text = body.decode("utf-8", "replace")
    op = "ObtenerInforme_Particular" if "ObtenerInforme_Particular" in text else "ObtenerListado_Particular"
    checks = {
        "LINE": lines[0],
        "SOAPACTION": headers.get("soapaction", ""),
        "SOAPACTION_OK": headers.get("soapaction") == '"%sIInformeNET/%s"' % (NS, op),
        "LENGTH_OK": length == len(body) and not extra,
        "ENDS_CRLFCRLF": body.endswith(b"\r\n\r\n"),
        "HOST": headers.get("host", ""),
    }
    with lock:
        n += 1
        k = n
    with open(os.path.join(out, "req%d.txt.tmp" % k), "w") as f:
        f.write("".join("%s=%s\n" % kv for kv in checks.items()) + "BODY=" + text)
    os.rename(os.path.join(out, "req%d.txt.tmp" % k), os.path.join(out, "req%d.txt" % k))
    if "NUNCA" in text:
        time.sleep(30)
        conn.close()
        return
    if "CIERRA" in text:
        conn.close()
        return
    pieces = answer(text)
    status = "200 OK"
    if isinstance(pieces, tuple):
        status = "%d Internal Server Error" % pieces[0]
        pieces = pieces[1]
    pieces = [p if isinstance(p, bytes) else p.encode() for p in pieces]
    charset = "utf-16" if pieces and pieces[0][:2] == b"\xff\xfe" else "utf-8"
    # The short wait above was for the request's end only: a client on a
    # busy machine may take longer than that to read a long answer.
    conn.settimeout(30)
    total = sum(len(p) for p in pieces)
    conn.sendall(("HTTP/1.1 %s\r\nContent-Type: text/xml; charset=%s\r\nContent-Length: %d\r\n"
                  "Connection: close\r\n\r\n" % (status, charset, total)).encode())
    for p in pieces:
        conn.sendall(p)
        if len(pieces) > 1:
            time.sleep(0.002)
    conn.close()


srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", 0))
srv.listen(16)
with open(portfile + ".tmp", "w") as f:
    f.write(str(srv.getsockname()[1]))
os.rename(portfile + ".tmp", portfile)
while True:
    c, _ = srv.accept()
    threading.Thread(target=serve, args=(c,), daemon=True).start()
