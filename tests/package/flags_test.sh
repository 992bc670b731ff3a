#!/usr/bin/env bash
# A hardened build's compile lines, as the build wrote them (compile_commands.json): each
# game source gets the hardening flags of dpkg-buildflags, and the game's own
# -ffp-contract=off comes after all of them, so that no flag of theirs can change a number.
#
#   flags_test.sh <build directory>
set -uo pipefail
commands=$1/compile_commands.json
[[ -f $commands ]] || { echo "flags: FAIL: no $commands"; exit 1; }
python3 - "$commands" "$(realpath "$1")" <<'PY'
import json, shlex, sys
want = ["-D_FORTIFY_SOURCE=2", "-fstack-protector-strong", "-Werror=format-security"]
checked = 0
for entry in json.load(open(sys.argv[1])):
    # The sources of the game and the service; not what the build made itself.
    if "/src/" not in entry["file"] or entry["file"].startswith(sys.argv[2] + "/"):
        continue
    words = shlex.split(entry.get("command") or " ".join(entry["arguments"]))
    missing = [w for w in want if w not in words]
    if missing:
        sys.exit(f"flags: FAIL: {entry['file']} lacks {missing}")
    contract = [k for k, w in enumerate(words) if w.startswith("-ffp-contract=")]
    if not contract or words[contract[-1]] != "-ffp-contract=off":
        sys.exit(f"flags: FAIL: {entry['file']}: the last -ffp-contract is not off")
    if contract[-1] < max(words.index(w) for w in want):
        sys.exit(f"flags: FAIL: {entry['file']}: -ffp-contract=off comes before a hardening flag")
    checked += 1
if checked == 0:
    sys.exit("flags: FAIL: no game source in the compile lines")
print(f"flags: {checked} game sources hardened, -ffp-contract=off after the hardening flags")
PY
