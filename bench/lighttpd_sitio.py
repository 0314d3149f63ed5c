"""A site folder served by its own lighttpd on a free loopback port, for the
benchmarks that time whole requests."""
import http.client
import pathlib
import subprocess
import time

root = pathlib.Path(__file__).resolve().parent.parent


def free_port():
    return int(subprocess.check_output([str(root / "scripts/free-port")]).decode())


def serve(site):
    port = free_port()
    conf = subprocess.check_output([str(root / "scripts/lighttpd-conf"), str(site), str(port)])
    (site / "lighttpd.conf").write_bytes(conf)
    proc = subprocess.Popen(["lighttpd", "-D", "-f", str(site / "lighttpd.conf")])
    for _ in range(100):
        try:
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
            c.request("GET", "/public/estilo.css")
            c.getresponse().read()
            c.close()
            break
        except OSError:
            time.sleep(0.05)
    return proc, port
