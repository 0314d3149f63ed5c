#!/usr/bin/env bash
# The site served by a real lighttpd on a free loopback port, read with curl:
# the start page through the CGI program, the style sheet, and nothing of the
# site's settings, templates, sessions, logs or generated files.
set -euo pipefail
src=$1
build=$2
site=$(mktemp -d /tmp/yrhttp.XXXXXX)
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$site"; }
trap cleanup EXIT
"$src/scripts/make-site" "$site" "$build"
port=$("$src/scripts/free-port")
"$src/scripts/lighttpd-conf" "$site" "$port" > "$site/lighttpd.conf"
lighttpd -D -f "$site/lighttpd.conf" &
pid=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/public/estilo.css" && break; sleep 0.1; done

fail=0
# The site's program and qpdf module are copies without debug information;
# the build tree keeps it (the pages below come from the stripped program).
has_debug() { local s; s=$(readelf -S "$1") && grep -q '\.debug_info' <<<"$s"; }
for f in yrweb libyrqpdf.so; do
  if has_debug "$site/$f"; then echo "FAIL the site's $f carries debug information"; fail=1
  else echo "ok   the site's $f is stripped"; fi
done
if grep -qsE '^CMAKE_BUILD_TYPE:STRING=(RelWithDebInfo|Debug)$' "$build/CMakeCache.txt" &&
   ! has_debug "$build/yrweb"; then
  echo "FAIL the build's yrweb lost its debug information"; fail=1
fi
check() {  # url expected-status [text that the body must hold]
  local out code
  out=$(curl -s --path-as-is -w '\n%{http_code}' "http://127.0.0.1:$port/$1")
  code=${out##*$'\n'}
  if [ "$code" != "$2" ]; then echo "FAIL /$1: status $code, expected $2"; fail=1; return; fi
  if [ -n "${3:-}" ] && ! grep -qF -- "$3" <<<"$out"; then echo "FAIL /$1: body lacks $3"; fail=1; return; fi
  echo "ok   /$1 -> $code"
}
check "cgi-bin/yrweb" 200 'name="ACCION" value="ACCESO"'
check "cgi-bin/yrweb?ACCION=" 200 'type="password"'
check "public/estilo.css" 200 ".caja"
check "" 301
for p in cgi-bin/yrweb.ini cgi-bin/index.htm cgi-bin/sesion/ cgi-bin/log/ cgi-bin/pdf/x.pdf cgi-bin/pdf/x.csv \
         cgi-bin/yrweb/extra "cgi-bin/pdf/../yrweb.ini"; do
  check "$p" 403
done
# Each kind of file the site serves goes out with its type.
type_of() { curl -s -o /dev/null -w '%{content_type}' "http://127.0.0.1:$port/$1"; }
for pair in "public/estilo.css text/css" "public/yrweb.js text/javascript" \
            "public/images/salir.gif image/gif" "public/images/ok.png image/png"; do
  read -r f want <<<"$pair"
  t=$(type_of "$f")
  if [ "${t%%;*}" = "$want" ]; then echo "ok   /$f is $want"; else echo "FAIL /$f is '$t', expected $want"; fail=1; fi
done
# A POST through the server reaches the program with its form fields.
body=$(curl -s -d 'ACCION=ACCESO&USR=nadie&PWD=x' "http://127.0.0.1:$port/cgi-bin/yrweb")
if LC_ALL=C grep -q 'Acceso no v.lido: (NADIE)' <<<"$body"; then echo "ok   POST login refusal"; else echo "FAIL POST"; fail=1; fi
# What a page loads: the ODBC driver manager with the site's driver and the C
# library. The program carries its own C++ runtime, and what few requests need
# (drawing, pictures, PDF, crypto, mail, directory, zip, XML) opens on first use.
cargadas=$(cd "$site" && env -i PATH=/usr/bin:/bin GATEWAY_INTERFACE=CGI/1.1 REQUEST_METHOD=GET \
  REMOTE_ADDR=127.0.0.1 QUERY_STRING= LD_DEBUG=files ./yrweb 2>&1 >/dev/null |
  sed -n 's/.*calling init: //p' | xargs -r -n1 basename | sort -u | tr '\n' ' ')
if ! grep -q 'libodbc\.so' <<<"$cargadas"; then echo "FAIL the start page's libraries not seen: $cargadas"; fail=1
elif grep -qE 'lib(stdc\+\+|gcc_s|cairo|pixman|fontconfig|freetype|jpeg|gif|qpdf|qrencode|crypto|ssl|curl|ldap|zip|xml2)[.-]' \
     <<<"$cargadas"; then echo "FAIL the start page loads more than it needs: $cargadas"; fail=1
else echo "ok   the start page loads $cargadas"; fi
[ $fail = 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
