#!/usr/bin/env bash
# The installation's keys of a new site: two sites made by scripts/make-site
# get keys of their own, of the forms the stored data needs; a site given its
# peers' keys has those; a site made again keeps its keys. A web user logs in
# on a site with new keys (its password hashes use the new separator).
#   tests/integration/make_site_claves_test.sh SOURCE BUILD
set -euo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/yrclaves.XXXXXX)
trap 'rm -rf "$work"' EXIT
nombres="YRWEB_CLAVE_CFT YRWEB_CLAVE_KODE YRWEB_CLAVE_CHECK YRWEB_SEPARADOR_HASH"
claves() { for k in $nombres; do sed -n "s/^$k=\(.*\)\r$/$k=\1/p" "$1/Env.txt"; done; }
fail=0
"$src/scripts/make-site" "$work/a" "$build" > "$work/a.txt"
"$src/scripts/make-site" "$work/b" "$build" > /dev/null
claves "$work/a" > "$work/a.claves"
claves "$work/b" > "$work/b.claves"
if [ "$(wc -l < "$work/a.claves")" = 4 ] && grep -qE '^YRWEB_CLAVE_CFT=[A-Za-z0-9]{11}$' "$work/a.claves" &&
   grep -qE '^YRWEB_CLAVE_KODE=[A-Z]{4}$' "$work/a.claves" && grep -qE '^YRWEB_CLAVE_CHECK=[A-Za-z]{10}$' "$work/a.claves" &&
   grep -qE '^YRWEB_SEPARADOR_HASH=\*[A-Z]{2}\*$' "$work/a.claves"; then
  echo "ok   a new site has its four keys"
else
  echo "FAIL keys of a new site:"; cat "$work/a.claves"; fail=1
fi
for k in $nombres; do
  if [ "$(grep "^$k=" "$work/a.claves")" = "$(grep "^$k=" "$work/b.claves")" ]; then
    [ "$k" = YRWEB_SEPARADOR_HASH ] && continue  # 676 possible values: the same now and then
    echo "FAIL two sites share $k"; fail=1
  fi
done
[ $fail = 0 ] && echo "ok   two new sites have different keys"
[ "$(stat -c %a "$work/a/Env.txt")" = 600 ] && echo "ok   Env.txt is the owner's only" || { echo "FAIL Env.txt mode"; fail=1; }
# A web user of the new site logs in with the printed password.
pwd_med1=$(awk '$1 == "MED1" {print $NF}' "$work/a.txt")
form="ACCION=ACCESO&USR=MED1&PWD=$pwd_med1"
body=$(cd "$work/a" && printf '%s' "$form" | env -i REQUEST_METHOD=POST REMOTE_ADDR=127.0.0.1 \
  CONTENT_TYPE=application/x-www-form-urlencoded CONTENT_LENGTH=${#form} ./yrweb)
if grep -q 'data-pagina="menu"' <<<"$body"; then echo "ok   MED1 logs in on a site with new keys"; else
  echo "FAIL MED1 on the new site:"; echo "$body" | head -20; fail=1; fi
# Made again: the same keys.
"$src/scripts/make-site" "$work/a" "$build" > /dev/null
claves "$work/a" | diff -u "$work/a.claves" - && echo "ok   a site made again keeps its keys" || fail=1
# Given keys: those.
YRWEB_CLAVE_CFT=PeerCftKey1 YRWEB_CLAVE_KODE=PEER YRWEB_CLAVE_CHECK=PeerChecks YRWEB_SEPARADOR_HASH='*PR*' \
  "$src/scripts/make-site" "$work/c" "$build" > /dev/null
printf '%s\n' YRWEB_CLAVE_CFT=PeerCftKey1 YRWEB_CLAVE_KODE=PEER YRWEB_CLAVE_CHECK=PeerChecks 'YRWEB_SEPARADOR_HASH=*PR*' \
  > "$work/c.esperadas"
claves "$work/c" | diff -u "$work/c.esperadas" - && echo "ok   a site given its peers' keys has those" || fail=1
[ $fail = 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
