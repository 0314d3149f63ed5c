#!/usr/bin/env python3
"""The portal's new password through a real lighttpd, which ends the CGI
program as soon as its answer is complete: every right request gets its mail
at the site's sink, the link of the last mail activates the last password,
that password opens the account, and nothing of the road is left behind in
the sessions folder.

    lighttpd_portal_test.py SOURCE BUILD [N]

N (default 4) is the number of right requests sent one after another.
"""
import email
import email.policy
import glob
import html
import os
import pathlib
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

SOURCE, BUILD = (os.path.abspath(a) for a in sys.argv[1:3])
sys.path.insert(0, os.path.join(SOURCE, "bench"))
from lighttpd_sitio import free_port, serve  # noqa: E402
N = int(sys.argv[3]) if len(sys.argv) > 3 else 4
DNI, EMAIL = "00000077", "angeles@example.org"

fallos = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        fallos.append(what)


def pide(port, campos):
    """The page that the program answers to a form POST, as text."""
    data = urllib.parse.urlencode(campos).encode()
    with urllib.request.urlopen("http://127.0.0.1:%s/cgi-bin/yrweb" % port, data, timeout=60) as r:
        return r.read().decode("cp1252")


def abre(url):
    with urllib.request.urlopen(url, timeout=60) as r:
        return r.read().decode("cp1252")


def espera_puerto(port):
    for _ in range(200):
        try:
            socket.create_connection(("127.0.0.1", int(port)), timeout=1).close()
            return True
        except OSError:
            time.sleep(0.05)
    return False


def correos(site):
    return sorted(glob.glob(site + "correo/new/*"), key=os.path.getmtime)


def enlace(fichero):
    """The activation link of a mail of the sink."""
    with open(fichero, "rb") as f:
        m = email.message_from_binary_file(f, policy=email.policy.default)
    cuerpo = m.get_body(("html", "plain")).get_content()
    hallado = re.search(r'href="([^"]*ACCION=CONFIRMADNI[^"]*)"', cuerpo)
    return html.unescape(hallado.group(1)) if hallado else None


def main():
    work = tempfile.mkdtemp(prefix="yrportal.")
    site = work + "/site/"
    procesos = []
    try:
        subprocess.run([SOURCE + "/scripts/make-site", site, BUILD], check=True, stdout=subprocess.DEVNULL)
        lighttpd, port = serve(pathlib.Path(site))
        procesos.append(lighttpd.pid)
        mailport = free_port()
        sink = subprocess.run([SOURCE + "/scripts/demo-mail", site, str(port), str(mailport), "1"], check=True,
                              stdout=subprocess.PIPE, text=True).stdout.strip()
        procesos.append(int(sink))
        check(espera_puerto(mailport), "the mail sink listens")

        claves = ["Nueva%02d" % i for i in range(1, N + 1)]
        for clave in claves:
            pagina = pide(port, {"ACCION": "WEBNUEVACLAVE", "USR": DNI, "PWD": clave, "EMAIL": EMAIL})
            if "Nueva contrase&ntilde;a</h1>" not in pagina:
                check(False, "the new password's page for %s: %s" % (clave, pagina[:300]))
        llegados = correos(site)
        for _ in range(200):
            if len(llegados) >= N:
                break
            time.sleep(0.1)
            llegados = correos(site)
        # A mail more than asked for would show on a second look.
        time.sleep(0.5)
        llegados = correos(site)
        print("mails received: %d of %d right requests" % (len(llegados), N))
        check(len(llegados) == N, "one mail for each of the %d right requests" % N)
        registro = "".join(open(f, encoding="cp1252").read() for f in glob.glob(site + "log/*"))
        if not llegados:
            print(registro[-3000:])
            return
        url = enlace(llegados[-1])
        check(url is not None and url.startswith("http://127.0.0.1:%s/" % port), "the mail's link: %s" % url)
        if url:
            check("Nueva contrase&ntilde;a activada" in abre(url), "the newest link activates the new password")
        check("Sus an&aacute;lisis" in pide(port, {"ACCION": "ACCESOWEB", "USR": DNI, "PWD": claves[-1]}),
              "the last new password opens the account")
        restos = glob.glob(site + "sesion/NUEVACLAVE_*")
        check(not restos, "no waiting new password left in sesion/ after its link: %s" % restos)
        registro = "".join(open(f, encoding="cp1252").read() for f in glob.glob(site + "log/*"))
        check("Error tras la respuesta" not in registro and "Error enviando correo" not in registro,
              "the log reports no failure of the work after the answer")
    finally:
        for pid in reversed(procesos):
            try:
                os.kill(pid, 15)
            except OSError:
                pass
        time.sleep(0.2)
        shutil.rmtree(work, ignore_errors=True)
    print("%d passed, %d failed" % (0 if fallos else 1, 1 if fallos else 0))


main()
sys.exit(1 if fallos else 0)
