# An SMTP sink on loopback for the portal tests: every message is written to
# OUT/mailN.eml with the envelope recipients, whether TLS was on and the
# login used. Usage: smtp_sink.py OUT PORTFILE HOST PORT [CERT KEY] (PORT 0:
# any free port); with a certificate
# the server offers STARTTLS, requires it, and accepts the login user/s3cret.
# The recipient rechazado@... is refused (550), as a server refuses a mailbox
# it does not have.
import os
import socket
import ssl
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

out, portfile, host, port = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
tls = len(sys.argv) > 6


def login(session):
    data = getattr(session, "auth_data", None)
    user = getattr(data, "login", None)
    return user.decode() if isinstance(user, bytes) else ""


class Handler:
    n = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        # A mailbox that does not exist here: the local part "rechazado".
        if address.lower().startswith("rechazado@"):
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        Handler.n += 1
        path = os.path.join(out, "mail%d.eml" % Handler.n)
        head = "RCPT: %s\r\nTLS: %d\r\nLOGIN: %s\r\n" % (
            ",".join(envelope.rcpt_tos), 1 if session.ssl else 0,
            login(session))
        with open(path + ".tmp", "wb") as f:
            f.write(head.encode() + envelope.original_content)
        os.rename(path + ".tmp", path)
        return "250 OK"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = getattr(auth_data, "login", None) == b"user" and getattr(auth_data, "password", None) == b"s3cret"
    return AuthResult(success=ok, auth_data=auth_data)


if port == 0:
    s = socket.socket()
    s.bind((host, 0))
    port = s.getsockname()[1]
    s.close()
kw = {}
if tls:
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(sys.argv[5], sys.argv[6])
    kw = dict(tls_context=ctx, require_starttls=True, authenticator=authenticator, auth_require_tls=True)
c = Controller(Handler(), hostname=host, port=port, **kw)
c.start()
with open(portfile + ".tmp", "w") as f:
    f.write(str(port))
os.rename(portfile + ".tmp", portfile)
while True:
    time.sleep(3600)
