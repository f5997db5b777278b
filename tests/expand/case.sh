#!/bin/sh
# Runs expansion cases: each FILE is a declaration and, after each of its
# `// ARGS:` lines, the lines `// CHECK...` that the viewer run with those
# arguments prints (docs/testing.md). Checks that every FILE holds exactly
# those lines, or with --update writes them in.
#
#   tests/expand/case.sh VIEWER [--update] FILE...
#
# The viewer reads the declaration on standard input: the file without its
# ARGS and CHECK lines, so what it prints never depends on what the file
# expects, and a failure names `<stdin>` wherever the file lives.
set -eu
LC_ALL=C
export LC_ALL

if [ $# -lt 2 ]; then
    echo "usage: tests/expand/case.sh VIEWER [--update] FILE..." >&2
    exit 2
fi
viewer=$1
shift
update=false
if [ "$1" = --update ]; then
    update=true
    shift
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Prints FILE's lines, each after `// TAG: `; an empty line as `// TAG:`,
# so that no CHECK line ends in a space an editor would strip. Output that
# does not end in a line break gets a line saying so.
render() {
    [ -s "$2" ] || return 0
    sed -e "s|^|// $1: |" -e "s|^// $1: \$|// $1:|" "$2"
    if [ "$(tail -c 1 "$2" | od -An -tx1 | tr -d ' \n')" != 0a ]; then
        echo
        echo "// $1: (no line break at the end)"
    fi
}

failed=0
differ=false
for file in "$@"; do
    sed -e '/^\/\/ ARGS:/d' -e '/^\/\/ CHECK/d' "$file" >"$tmp/declaration"
    # The CHECK lines go after the ARGS line they belong to; every other
    # line stays as it is.
    printf '/^\\/\\/ CHECK/d\n' >"$tmp/script"
    n=0
    for at in $(sed -n '/^\/\/ ARGS:/=' "$file"); do
        n=$((n + 1))
        args=$(sed -n "${at}s|^// ARGS:||p" "$file")
        # The arguments split at spaces, with no pattern expansion.
        set -f
        # shellcheck disable=SC2086
        if "$viewer" $args <"$tmp/declaration" >"$tmp/out" 2>"$tmp/err"; then
            code=0
        else
            code=$?
        fi
        set +f
        {
            render CHECK "$tmp/out"
            render CHECK-ERR "$tmp/err"
            echo "// CHECK-EXIT: $code"
        } >"$tmp/block$n"
        printf '%sr %s\n' "$at" "$tmp/block$n" >>"$tmp/script"
    done
    if [ "$n" = 0 ]; then
        echo "$file: no \`// ARGS:\` line, so nothing to run" >&2
        failed=1
        continue
    fi
    sed -f "$tmp/script" "$file" >"$tmp/expected"
    if cmp -s "$tmp/expected" "$file"; then
        continue
    fi
    if $update; then
        cat "$tmp/expected" >"$file"
        echo "updated $file"
    else
        echo "$file: the viewer prints otherwise (+) than the case expects (-)"
        diff -u "$file" "$tmp/expected" | tail -n +3 || true
        failed=1
        differ=true
    fi
done
if $differ; then
    echo "If the new output is right: scripts/update-expand-cases" >&2
fi
exit "$failed"
