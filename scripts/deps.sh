#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Only what is missing is installed; works as root and, otherwise, through sudo.
set -euo pipefail

PACKAGES=(
  # build tools
  build-essential cmake ninja-build ccache pkg-config
  # libraries
  qt6-base-dev qt6-translations-l10n libsqlite3-dev sqlite3 libminizip-dev zlib1g-dev libfreetype-dev
  unixodbc-dev odbc-mdbtools libsqliteodbc
  # tests
  libgtest-dev libgmock-dev
  # PDF output and independent readers in tests
  ghostscript poppler-utils unzip zip python3 python3-xlrd unrtf
  # report fonts
  fonts-liberation2 fonts-dejavu-core fonts-dejavu-extra
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
else
  SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update
"${SUDO[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
