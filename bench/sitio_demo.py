"""A demo site for the whole-process report benches: laid out by
scripts/make-site in a work folder, its root section with the demo's
verification stamp or (sello=False) without it, and report requests made as
the web user MED1, one CGI process each. The demo's report test uses it too,
with the stamp."""
import datetime
import os
import sqlite3
import subprocess
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
AZAR = ".0123456789abcdef0123456789abcdef"


class SitioDemo:
    def __init__(self, build, work, sello=False):
        self.dir = os.path.join(work, "site") + "/"
        subprocess.run([os.path.join(SOURCE, "scripts", "make-site"), self.dir, build], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if sello:
            return
        db = sqlite3.connect(self.dir + "db/lab.db")
        db.execute("UPDATE SECCION SET PARAMS=REPLACE(PARAMS,'CHECK=S','CHECK=N') "
                   "WHERE SECCION1='' AND SECCION2='-' AND SECCION3='-'")
        db.commit()
        db.close()

    def pide(self, query):
        """The answer of one request (query, without the session) of MED1."""
        t = tempfile.NamedTemporaryFile(dir=self.dir + "tmp", delete=False)
        t.close()
        try:
            self.informe(query, t.name, solo_respuesta=True)
            with open(t.name + ".cgi", "rb") as f:
                return f.read()
        finally:
            for f in (t.name, t.name + ".cgi"):
                if os.path.exists(f):
                    os.remove(f)

    def sesion(self, n=0):
        """A fresh session of MED1 from 127.0.0.1 (n: which of several); its id."""
        now = datetime.datetime.now()
        sesion = now.strftime("%Y%m%d") + "1159%02d_MED1" % n + AZAR
        with open(self.dir + "sesion/" + sesion + ".AUTH", "w") as f:
            f.write("USR=MED1\r\nIP=127.0.0.1\r\nFECHA=%s\r\nHORA=%s\r\nTUSR=0\r\n"
                    % (now.strftime("%Y%m%d"), now.strftime("%H%M%S")))
        return sesion

    def informe(self, query, out_pdf, prefijo=(), cpu=None, solo_respuesta=False):
        """One report request ("ACCION=INFORME&" + query) under a fresh MED1
        session; the PDF of the answer goes to out_pdf. (seconds, peak
        resident kB of the CGI process). `prefijo` runs the program under
        another command (valgrind); a list `cpu` gets the process's user plus
        system seconds. With solo_respuesta the query is the whole request and
        its answer is left in out_pdf + ".cgi"."""
        sesion = self.sesion()
        env = {"GATEWAY_INTERFACE": "CGI/1.1", "SERVER_PROTOCOL": "HTTP/1.1", "SCRIPT_NAME": "/cgi-bin/yrweb",
               "PATH": "/usr/bin:/bin", "REQUEST_METHOD": "GET", "REMOTE_ADDR": "127.0.0.1",
               "QUERY_STRING": "%s%s&SESIONID=%s" % ("" if solo_respuesta else "ACCION=INFORME&", query, sesion)}
        t0 = time.perf_counter()
        with open(out_pdf + ".cgi", "wb") as out:
            p = subprocess.Popen(list(prefijo) + [self.dir + "yrweb"], cwd=self.dir, env=env, stdout=out,
                                 stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
            _, _, usage = os.wait4(p.pid, 0)
        dt = time.perf_counter() - t0
        if cpu is not None:
            cpu.append(usage.ru_utime + usage.ru_stime)
        if solo_respuesta:
            return dt, usage.ru_maxrss
        with open(out_pdf + ".cgi", "rb") as f:
            data = f.read()
        at = data.find(b"%PDF-")
        if at < 0:
            raise RuntimeError("no PDF in the answer: " + data[:400].decode("latin-1"))
        with open(out_pdf, "wb") as f:
            f.write(data[at:])
        return dt, usage.ru_maxrss
