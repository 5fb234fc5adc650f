#!/usr/bin/env bash
# Fails when a layer includes a header of a layer above it. Reads the headers that the
# compiler actually opened for every object of a finished Ninja build (ninja -t deps), so an
# include cannot slip through by a relative path or an extra include folder.
#   widejson -> nothing of the others (it stands alone)
#   md5      -> nothing but platform
#   platform -> nothing of skinui, querylib, app, server, widejson, md5
#   a11y     -> nothing of the others (the accessibility bridge stands alone)
#   skinui   -> nothing of app, querylib, server (the bridge's seam header only)
#   querylib -> nothing of app, skinui, server
#   server   -> nothing of app, skinui; inside it, store (digests, lists, the index) ->
#               nothing of http (the service) or tools (offline commands), and neither of
#               those -> the other or the entry point's files beside them
#   app      -> nothing of server
# Tests, benchmarks, demos and build-time tools are outside the layers.
set -euo pipefail
build=${1:?usage: check_layers.sh BUILD_DIR}
top=$(cd "$(dirname "$0")/.." && pwd)

ninja -C "$build" -t deps | awk -v top="$top/" '
  function layer(path,   rel, first) {
    if (index(path, top) != 1) return ""
    rel = substr(path, length(top) + 1)
    if (rel ~ /(^|\/)(tests|demo)\// || rel ~ /^(bench|tools|build[^\/]*)\//) return ""
    first = rel; sub(/\/.*/, "", first)
    if (first == "server") {
      if (rel ~ /^server\/(store|http|tools)\//) { split(rel, part, "/"); return "server/" part[2] }
      return "server"
    }
    if (first ~ /^(platform|skinui|querylib|app|widejson|md5|a11y)$/) return first
    return ""
  }
  function forbidden(from, to) {
    if (from == to || to == "") return 0
    if (from == "platform" || from == "widejson" || from == "a11y") return 1
    if (from == "md5") return to != "platform"
    if (from == "skinui") return to != "platform" && to != "a11y"
    if (from == "querylib") return to != "platform" && to != "widejson"
    if (from ~ /^server/ && (to == "app" || to == "skinui")) return 1
    if (from == "server/store") return to ~ /^server/
    if (from == "server/http" || from == "server/tools") return to ~ /^server/ && to != "server/store"
    if (from == "app") return to ~ /^server/
    return 0
  }
  /^[^ ]/ { source = ""; next }
  /^    / {
    path = $1
    if (source == "") { source = path; from = layer(path); next }
    if (from == "") next
    to = layer(path)
    if (forbidden(from, to)) {
      key = substr(source, length(top) + 1) " -> " substr(path, length(top) + 1)
      if (!(key in seen)) { seen[key] = 1; print "upward include: " key; bad = 1 }
    }
  }
  END { exit bad }
'
