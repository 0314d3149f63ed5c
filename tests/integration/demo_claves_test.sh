#!/usr/bin/env bash
# The demo set-up run twice prints the same web passwords and the same
# patient: the passwords are kept outside the site folder, which each run
# lays out anew. The second site accepts the first run's password.
#   tests/integration/demo_claves_test.sh SOURCE BUILD
set -euo pipefail
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/yrdemo.XXXXXX)
trap 'rm -rf "$work"' EXIT
run() {
  YR_DEMO_SITE="$work/site" YR_DEMO_CLAVES="$work/claves.txt" YR_DEMO_SERVE=0 \
    "$src/scripts/demo" "$build" 8080 > "$work/out$1.txt"
  # The lines that carry passwords: the web users and the patient.
  sed -n '/^Usuarios web/,/^Paciente/p' "$work/out$1.txt" > "$work/claves$1.txt"
}
fail=0
run 1
first_site_db=$(stat -c %i "$work/site/db/lab.db")
run 2
[ "$(stat -c %i "$work/site/db/lab.db")" != "$first_site_db" ] || { echo "FAIL the second run did not lay the site out anew"; fail=1; }
users=$(grep -c '^  ' "$work/claves1.txt" || true)
if [ "$users" -ge 3 ] && grep -q '^Paciente .*historia [0-9]\+, contrase' "$work/claves1.txt"; then
  echo "ok   first run prints $users web users and a patient"
else
  echo "FAIL first run printed:"; cat "$work/out1.txt"; fail=1
fi
if diff -u "$work/claves1.txt" "$work/claves2.txt"; then
  echo "ok   both runs print the same passwords"
else
  echo "FAIL the passwords changed between runs"; fail=1
fi
# The password file is outside the site folder and the second site accepts it.
[ -s "$work/claves.txt" ] || { echo "FAIL no password file outside the site"; fail=1; }
pwd_med1=$(awk '$1 == "MED1" {print $NF}' "$work/claves1.txt")
form="ACCION=ACCESO&USR=MED1&PWD=$pwd_med1"
body=$(cd "$work/site" && printf '%s' "$form" | env -i REQUEST_METHOD=POST REMOTE_ADDR=127.0.0.1 \
  CONTENT_TYPE=application/x-www-form-urlencoded CONTENT_LENGTH=${#form} ./yrweb)
if grep -q 'data-pagina="menu"' <<<"$body"; then echo "ok   MED1 logs in with the printed password"; else
  echo "FAIL MED1 with the printed password:"; echo "$body" | head -30; fail=1; fi
[ $fail = 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
