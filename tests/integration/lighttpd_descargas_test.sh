#!/usr/bin/env bash
# Parallel report downloads through a real lighttpd: 30 clients at once, some
# reading the whole report, some leaving after its first bytes. Every report
# file is gone from pdf/ afterwards, and every file the program made in the
# site is readable by its own user only.
#   tests/integration/lighttpd_descargas_test.sh SOURCE BUILD
set -euo pipefail
src=$1
build=$2
site=$(mktemp -d /tmp/yrdesc.XXXXXX)
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$site"; }
trap cleanup EXIT
"$src/scripts/make-site" "$site" "$build" >/dev/null
port=$("$src/scripts/free-port")
"$src/scripts/lighttpd-conf" "$site" "$port" > "$site/lighttpd.conf"
lighttpd -D -f "$site/lighttpd.conf" &
pid=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/public/estilo.css" && break; sleep 0.1; done

fail=0
# A web user's session, and one of his analyses.
sesion="$(date +%Y%m%d)115900_MED1.0123456789abcdef0123456789abcdef"
printf 'USR=MED1\r\nIP=127.0.0.1\r\nFECHA=%s\r\nHORA=%s\r\nTUSR=0\r\n' "$(date +%Y%m%d)" "$(date +%H%M%S)" \
  > "$site/sesion/$sesion.AUTH"
fecha=$(python3 -c "import sqlite3,sys; print(sqlite3.connect(sys.argv[1]).execute(
  'SELECT FECHA FROM ADATOS WHERE SID=95001').fetchone()[0])" "$site/db/lab.db")
url="http://127.0.0.1:$port/cgi-bin/yrweb?ACCION=INFORME&XSID=95001&XFECHA=$fecha&SESIONID=$sesion"
curl -s -o "$site/uno.pdf" "$url"
if head -c 5 "$site/uno.pdf" | grep -q '%PDF-'; then echo "ok   a report downloads"; else
  echo "FAIL no report:"; head -c 600 "$site/uno.pdf"; fail=1; fi
for i in $(seq 30); do
  if [ $((i % 3)) = 0 ]; then
    # A client that leaves after the first bytes.
    (curl -s -N "$url" | head -c 200 > /dev/null) &
  else
    curl -s -o "$site/d$i.pdf" "$url" &
  fi
done
wait $(jobs -p | grep -v "^$pid\$") 2>/dev/null || true
# The programs still running finish (the server ends those whose client left).
for _ in $(seq 100); do pgrep -f "^$site/yrweb" >/dev/null || break; sleep 0.2; done
whole=0
for f in "$site"/d*.pdf; do head -c 5 "$f" | grep -q '%PDF-' && whole=$((whole + 1)); done
[ "$whole" = 20 ] && echo "ok   20 whole downloads" || { echo "FAIL $whole whole downloads of 20"; fail=1; }
left=$(find "$site/pdf" -type f | wc -l)
if [ "$left" = 0 ]; then echo "ok   pdf/ is empty after 31 downloads"; else
  echo "FAIL $left files left in pdf/:"; ls -l "$site/pdf"; fail=1; fi
# The program's files and the site's secrets: the owner's only.
mios() { find "$site/log" "$site/sesion" "$site/pdf" "$site/tmp" "$site/Env.txt" "$site/nucleus.ini" "$site/db" \
  -type f \( -path "$site/db/*" -a ! -name 'lab.db*' \) -prune -o -type f "$@" -print; }
hechos=$(mios | wc -l)
open=$(mios -perm /077 | wc -l)
if [ "$hechos" -ge 4 ] && [ "$open" = 0 ]; then echo "ok   logs, sessions, database and keys ($hechos files) are the owner's only"; else
  echo "FAIL readable by others ($hechos files):"; mios -perm /077 -ls; fail=1; fi
[ $fail = 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
