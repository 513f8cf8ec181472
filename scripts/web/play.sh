#!/usr/bin/env bash
# ./play --web [--port N]: builds the web version and serves it on http://127.0.0.1:N/ (8080).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
port=8080
while [ $# -gt 0 ]; do
  case $1 in
    --port) port=${2:-}; shift 2 || true ;;
    --port=*) port=${1#--port=}; shift ;;
    *) echo "./play --web takes --port N only, not '$1'" >&2; exit 2 ;;
  esac
done
if ! [[ $port =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "--port needs a number from 1 to 65535, not '$port'" >&2
  exit 2
fi
"$here/build.sh"
exec node "$here/serve.mjs" "$root/build-web/site" "$port"
