#!/usr/bin/env bash
# The site in a real headless browser: a fresh site served by lighttpd on a
# free loopback port, driven by tests/integration/browser.mjs as the demo's
# administrator, a group, a web user and the patient that the set-up prints.
# The portal's mail goes to a sink on loopback, as with make demo.
# Screenshots are left in BUILD/artefacts/browser/.
#   tests/integration/browser_test.sh SOURCE BUILD
set -euo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
"$src/scripts/install-browser"
site=$(mktemp -d /tmp/yrbrowser.XXXXXX)
pid=""
sink=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$sink" ] && kill "$sink" 2>/dev/null
  wait 2>/dev/null
  # The site's day log stays with the screenshots.
  [ -d "$build/artefacts/browser" ] && cp -r "$site/log" "$build/artefacts/browser/log" 2>/dev/null
  rm -rf "$site"
}
trap cleanup EXIT
"$src/scripts/make-site" "$site" "$build" > "$site/make-site.txt"
port=$("$src/scripts/free-port")
"$src/scripts/lighttpd-conf" "$site" "$port" > "$site/lighttpd.conf"
# The portal's mail goes to the demo's sink, as with make demo.
sink=$("$src/scripts/demo-mail" "$site" "$port" "$("$src/scripts/free-port")" 1)
lighttpd -D -f "$site/lighttpd.conf" &
pid=$!
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/public/estilo.css" && break; sleep 0.1; done

# The administrator, a group and a web user, with the passwords the set-up
# keeps in demo-claves.txt; the patient that the set-up prints.
accounts=()
for code in ADMIN C01 MED1; do
  password=$(sed -n "s/^$code=//p" "$site/demo-claves.txt" | head -1)
  [ -n "$password" ] || { echo "FAIL no password for $code in demo-claves.txt"; exit 1; }
  accounts+=("$code:$password")
done
patient=$(LC_ALL=C sed -n 's/^Paciente .*historia \([^,]*\), contrase.* \([^ ]*\)$/\1:\2/p' "$site/make-site.txt")
[ -n "$patient" ] || { echo "FAIL the set-up printed no patient"; cat "$site/make-site.txt"; exit 1; }
out="$build/artefacts/browser"
rm -rf "$out" && mkdir -p "$out"
status=0
YR_BROWSER_MODULES="$src/tools/browser/node_modules" YR_SITE_DIR="$site" \
  YR_ADMIN_PASSWORD=$(sed -n "s/^ADMIN=//p" "$site/demo-claves.txt" | head -1) \
  node "$src/tests/integration/browser.mjs" "http://127.0.0.1:$port" "$out" "$site" "$patient" "${accounts[@]}" || status=1
echo "screenshots: $out"
[ $status = 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $status
