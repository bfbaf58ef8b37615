#!/usr/bin/env bash
# Checks that cost seconds: every C++ file is formatted as .clang-format says, and no include
# points from a lower layer to a higher one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
if [ -f scripts/check_layers.py ]; then /usr/bin/python3 scripts/check_layers.py; fi
echo "lint: format and layers clean"
