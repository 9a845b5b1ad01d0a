#!/bin/sh
# Run at build time: what the views library leaves undefined and the static modules define with a
# strong definition is what the executable must link and export for it.
#   corvelle-views-imports.sh NM MODULE IMPORTS EXPORTS ARCHIVE...
# Writes IMPORTS, a linker response file (--undefined for each strongly defined one, then
# --dynamic-list=EXPORTS), and EXPORTS, the dynamic list. Files whose text did not change are left
# as they were, so that the executable is not linked again for nothing.
set -eu
nm=$1 module=$2 imports=$3 exports=$4
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Versioned names ("memcpy@GLIBC_2.14") are the system libraries'.
"$nm" -D -P --undefined-only "$module" | awk '($2 == "U" || $2 == "w") && $1 !~ /@/ { print $1 }' | sort -u >"$work/undefined"
"$nm" -P --defined-only "$@" >"$work/archives"
awk 'NF >= 2 && $2 ~ /^[TDBRGS]$/ { print $1 }' "$work/archives" | sort -u >"$work/strong"
# Vague definitions (vtables, type information, inline functions, template instances) are in
# every object that uses them: exported when the executable has them, never a reason to link an
# object.
awk 'NF >= 2 && $2 ~ /^[VWu]$/ { print $1 }' "$work/archives" | sort -u >"$work/vague"
comm -12 "$work/undefined" "$work/strong" >"$work/linked"
comm -12 "$work/undefined" "$work/vague" | sort -u - "$work/linked" >"$work/taken"
{
  echo "{"
  sed 's/.*/  &;/' "$work/taken"
  echo "};"
} >"$work/exports"
{
  sed 's/^/--undefined=/' "$work/linked"
  echo "--dynamic-list=$exports"
} >"$work/imports"
cmp -s "$work/exports" "$exports" || cp "$work/exports" "$exports"
cmp -s "$work/imports" "$imports" || cp "$work/imports" "$imports"
