#!/bin/sh
# The service started by scripts/run is named after the planning the
# loopback data server serves: scripts/seed-planning on the sample, on a
# generated base and on a seed without a profile.
#   seed-planning-test.sh SOURCE_DIR QZ_SEED_GEN
set -u
src=$1 gen=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
expect() { # name expected actual
    if [ "$2" = "$3" ]; then echo "ok   $1: $3"; else echo "FAIL $1: expected '$2', got '$3'"; fail=1; fi
}
expect sample DEMO "$("$src/scripts/seed-planning" "$src/tools/loopback/demo.seed")"
for profile in school university; do
    "$gen" --profile "$profile" --random-seed 1 --out "$work/$profile.seed" 2>/dev/null ||
        { echo "FAIL qz-seed-gen --profile $profile"; fail=1; continue; }
    expect "$profile" GEN "$("$src/scripts/seed-planning" "$work/$profile.seed")"
done
grep -v '^profile' "$src/tools/loopback/demo.seed" > "$work/noprofile.seed"
expect "no profile" DEMO "$("$src/scripts/seed-planning" "$work/noprofile.seed")"
"$src/scripts/seed-planning" "$work/absent.seed" 2>/dev/null
expect "missing seed (status)" 2 "$?"
exit $fail
