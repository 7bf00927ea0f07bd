#!/usr/bin/env bash
# Fails when a C++ file differs from what clang-format 19 (.clang-format) makes of it. The version
# is pinned: each formats some lines its own way, and Debian 12 and 13 both carry 19.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/require.sh
require git git clang-format-19 clang-format-19
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-19 --dry-run --Werror
echo "clang-format-19: all C++ files formatted"
