#!/usr/bin/env bash
# Installs, builds and runs Marrowtab in command-line mode on the bundled sample database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh release
mkdir -p build/sample
rm -f build/sample/sample.db build/sample/demo.log
/usr/bin/python3 scripts/make_sample_db.py build/sample/sample.db
echo "Sample database: $PWD/build/sample/sample.db"
build/release/marrowtab "database=$PWD/build/sample/sample.db" "logfile=$PWD/build/sample/demo.log"
echo "Command-line run finished; its log: $PWD/build/sample/demo.log"
[ -f build/sample/demo.log ] && cat build/sample/demo.log || true
